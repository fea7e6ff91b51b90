// Messages from the page, checked: anything malformed, unknown or out of range is refused,
// and the server then closes that browser's connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::web {

// The largest message a browser may send; a longer one closes the connection.
constexpr size_t kMaxBrowserMessage = 16 * 1024;

struct BrowserInput {
    enum class Kind { Mouse, Key, Text, Paste, Size, Focus, Act } kind;
    unsigned mouseEvent = 0; // a QX_MOUSE_* code
    int x = 0, y = 0;        // screen pixels
    int wheel = 0;           // wheel delta, 120 a notch
    unsigned vk = 0;         // virtual key
    bool down = false;
    std::string text; // typed or pasted text (UTF-8, no control characters)
    std::string id;   // a mirror node
};

// Parses one text message of the page. Answers nothing, with `error` set, when the message is
// not one the page sends.
std::optional<BrowserInput> ParseBrowserInput(std::string_view message, std::string& error);

// The platform's virtual-key code of a KeyboardEvent.code, or 0 when the key is unknown.
unsigned VirtualKeyOfCode(std::string_view code);
// Every KeyboardEvent.code the page may send, for the page to know which keys to forward.
std::vector<std::string> KnownKeyCodes();

} // namespace qx::web
