// Parsing and checking the page's messages; the table of keyboard codes.
#include "browser_input.h"

#include <qx/display.h>

#include <nlohmann/json.hpp>

#include <utility>

namespace qx::web {

namespace {

using Json = nlohmann::json;

// Turns one JSON message from the page into a BrowserInput, or refuses it with a short reason.
// ParseBrowserInput checks size and syntax, then Parse chooses the kind by the "t" field and
// checks the fields that kind takes. An unknown field, a wrong type or a value out of range
// refuses the whole message; whatever was filled in by then is dropped with the local object. Key
// names are looked up in a table built on first use, which KnownKeyCodes also lists.
struct KeyCode {
    const char* code;
    unsigned vk;
};

// KeyboardEvent.code names the physical key; the platform's virtual keys follow the US
// layout's engravings, as the platform's own keyboard driver reports them.
constexpr KeyCode kNamedKeys[] = {
    {"Backspace", 0x08},
    {"Tab", 0x09},
    {"Enter", 0x0D},
    {"NumpadEnter", 0x0D},
    {"ShiftLeft", 0x10},
    {"ShiftRight", 0x10},
    {"ControlLeft", 0x11},
    {"ControlRight", 0x11},
    {"AltLeft", 0x12},
    {"AltRight", 0x12},
    {"Pause", 0x13},
    {"CapsLock", 0x14},
    {"Escape", 0x1B},
    {"Space", 0x20},
    {"PageUp", 0x21},
    {"PageDown", 0x22},
    {"End", 0x23},
    {"Home", 0x24},
    {"ArrowLeft", 0x25},
    {"ArrowUp", 0x26},
    {"ArrowRight", 0x27},
    {"ArrowDown", 0x28},
    {"PrintScreen", 0x2C},
    {"Insert", 0x2D},
    {"Delete", 0x2E},
    {"MetaLeft", 0x5B},
    {"MetaRight", 0x5C},
    {"ContextMenu", 0x5D},
    {"NumpadMultiply", 0x6A},
    {"NumpadAdd", 0x6B},
    {"NumpadSubtract", 0x6D},
    {"NumpadDecimal", 0x6E},
    {"NumpadDivide", 0x6F},
    {"NumLock", 0x90},
    {"ScrollLock", 0x91},
    {"Semicolon", 0xBA},
    {"Equal", 0xBB},
    {"Comma", 0xBC},
    {"Minus", 0xBD},
    {"Period", 0xBE},
    {"Slash", 0xBF},
    {"Backquote", 0xC0},
    {"BracketLeft", 0xDB},
    {"Backslash", 0xDC},
    {"BracketRight", 0xDD},
    {"Quote", 0xDE},
    {"IntlBackslash", 0xE2},
};

// Built once, on the first call, and deliberately kept on the heap without being freed, so no
// destructor runs at exit while another thread may still be reading it.
const std::vector<std::pair<std::string, unsigned>>& KeyTable() {
    static const auto* table = [] {
        auto* t = new std::vector<std::pair<std::string, unsigned>>;
        // Letters and top-row digits have their ASCII codes as virtual keys: "KeyA" is 0x41 and
        // "Digit7" is 0x37.
        for (char c = 'A'; c <= 'Z'; ++c)
            t->emplace_back(std::string("Key") + c, static_cast<unsigned>(c));
        for (char c = '0'; c <= '9'; ++c) {
            t->emplace_back(std::string("Digit") + c, static_cast<unsigned>(c));
            // The number pad has its own range: "Numpad7" is 0x67.
            t->emplace_back(std::string("Numpad") + c, 0x60u + static_cast<unsigned>(c - '0'));
        }
        // Function keys count up from 0x70, so "F5" is 0x74.
        for (int f = 1; f <= 12; ++f)
            t->emplace_back("F" + std::to_string(f), 0x70u + static_cast<unsigned>(f - 1));
        for (const KeyCode& k : kNamedKeys)
            t->emplace_back(k.code, k.vk);
        return t;
    }();
    return *table;
}

// The fields each kind of message has, beside "t"; any other field is refused.
bool HasOnly(const Json& j, std::initializer_list<const char*> fields) {
    // This finds surplus fields only; a missing field is noticed by the caller when it reads it.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "t")
            continue;
        bool known = false;
        for (const char* f : fields)
            known = known || it.key() == f;
        if (!known)
            return false;
    }
    return true;
}

// An integer field within [lo, hi]. The parser keeps a number written with a fraction or an
// exponent as a float and one above the signed range as unsigned: each is read as its own
// type, so none can wrap into the range.
bool Int(const Json& j, const char* field, int lo, int hi, int& out) {
    auto it = j.find(field);
    if (it == j.end())
        return false;
    int64_t v;
    // This test must come first, because is_number_integer is also true for unsigned numbers.
    if (it->is_number_unsigned()) {
        auto u = it->get<uint64_t>();
        // Comparing before the cast matters: 18446744073709551615 would turn into -1 and pass a
        // range that starts at -8192.
        if (u > static_cast<uint64_t>(hi < 0 ? 0 : hi))
            return false;
        v = static_cast<int64_t>(u);
    } else if (it->is_number_integer()) {
        v = it->get<int64_t>();
    } else {
        // Floats end here, even whole ones such as 3.0, and so do strings and booleans.
        return false;
    }
    if (v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool Text(const Json& j, const char* field, size_t maxBytes, std::string& out) {
    auto it = j.find(field);
    if (it == j.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    // The limit counts bytes, not characters. The output is filled even when the answer is false,
    // so callers must check the result.
    return out.size() <= maxBytes;
}

// Typed text keeps no control characters; pasted text keeps its first line, tabs as spaces.
std::string Printable(const std::string& s, bool firstLineOnly) {
    // For "a", tab, "b", newline, "c", pasted text gives "a b" and typed text gives "abc". Bytes
    // from 0x80 up pass unchanged, which keeps multi-byte UTF-8 characters whole.
    std::string out;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (firstLineOnly && (c == '\r' || c == '\n'))
            break;
        if (c == '\t' && firstLineOnly)
            out.push_back(' ');
        else if (u >= 0x20 && u != 0x7F)
            out.push_back(c);
    }
    return out;
}

// Applies in both directions: a position may be negative, as long as it is no further than this
// from the origin.
constexpr int kMaxCoordinate = 8192;

bool ParseMouse(const Json& j, BrowserInput& in) {
    in.kind = BrowserInput::Kind::Mouse;
    auto e = j.find("e");
    // This admits the fields of all mouse events together; the branches below refuse those that do
    // not belong to the event at hand.
    if (e == j.end() || !e->is_string() || !HasOnly(j, {"e", "b", "x", "y", "d"}))
        return false;
    if (!Int(j, "x", -kMaxCoordinate, kMaxCoordinate, in.x) ||
        !Int(j, "y", -kMaxCoordinate, kMaxCoordinate, in.y))
        return false;
    std::string kind = *e;
    if (kind == "move") {
        in.mouseEvent = QX_MOUSE_MOVE;
        return !j.contains("b") && !j.contains("d");
    }
    if (kind == "wheel") {
        in.mouseEvent = QX_MOUSE_WHEEL;
        return !j.contains("b") && Int(j, "d", -12000, 12000, in.wheel);
    }
    int button = 0;
    // The range 0 to 2 also keeps the index into the two tables below within bounds.
    if ((kind != "down" && kind != "up") || j.contains("d") || !Int(j, "b", 0, 2, button))
        return false;
    // Ordered as the browser numbers its buttons: 0 left, 1 middle, 2 right. An "up" with button 2
    // gives QX_MOUSE_RIGHTUP.
    static constexpr unsigned kDown[] = {QX_MOUSE_LEFTDOWN, QX_MOUSE_MIDDLEDOWN,
                                         QX_MOUSE_RIGHTDOWN};
    static constexpr unsigned kUp[] = {QX_MOUSE_LEFTUP, QX_MOUSE_MIDDLEUP, QX_MOUSE_RIGHTUP};
    in.mouseEvent = kind == "down" ? kDown[button] : kUp[button];
    return true;
}

bool Parse(const Json& j, BrowserInput& in) {
    auto t = j.find("t");
    // The type is checked before the conversion to a string, which would throw for any other JSON
    // type.
    if (t == j.end() || !t->is_string())
        return false;
    const std::string type = *t;
    if (type == "mouse")
        return ParseMouse(j, in);
    if (type == "key") {
        in.kind = BrowserInput::Kind::Key;
        std::string code;
        auto down = j.find("down");
        // "down" must be a JSON boolean; 0 or 1 is refused.
        if (!HasOnly(j, {"code", "down"}) || !Text(j, "code", 32, code) || down == j.end() ||
            !down->is_boolean())
            return false;
        in.vk = VirtualKeyOfCode(code);
        in.down = *down;
        // A code missing from the key table yields 0, and the message is then refused.
        return in.vk != 0;
    }
    if (type == "text" || type == "paste") {
        in.kind = type == "text" ? BrowserInput::Kind::Text : BrowserInput::Kind::Paste;
        std::string s;
        // The byte limit applies to the text as sent, before Printable filters it. Text that ends
        // up empty is still accepted.
        if (!HasOnly(j, {"s"}) || !Text(j, "s", type == "text" ? 64 : 8192, s))
            return false;
        in.text = Printable(s, type == "paste");
        return true;
    }
    if (type == "size") {
        in.kind = BrowserInput::Kind::Size;
        // Width and height travel in x and y. The bounds are the ones qxSetScreenSize accepts.
        return HasOnly(j, {"w", "h"}) && Int(j, "w", 64, 8192, in.x) && Int(j, "h", 64, 8192, in.y);
    }
    if (type == "focus" || type == "act") {
        in.kind = type == "focus" ? BrowserInput::Kind::Focus : BrowserInput::Kind::Act;
        return HasOnly(j, {"id"}) && Text(j, "id", 64, in.id) && !in.id.empty();
    }
    return false;
}

} // namespace

std::optional<BrowserInput> ParseBrowserInput(std::string_view message, std::string& error) {
    // Checked before parsing, so an oversized message costs no parsing work.
    if (message.size() > kMaxBrowserMessage) {
        error = "message too long";
        return std::nullopt;
    }
    // Parsing checks the UTF-8 too; a depth beyond one object is not one of ours.
    Json j = Json::parse(message, nullptr, false);
    // With exceptions turned off, the parser reports bad text as a discarded value. Arrays and
    // plain values are refused here too, so Parse can look fields up by name.
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    BrowserInput in{};
    if (!Parse(j, in)) {
        error = "unknown or malformed message";
        return std::nullopt;
    }
    return in;
}

unsigned VirtualKeyOfCode(std::string_view code) {
    // Names must match exactly, including case: "keya" finds nothing and gives 0.
    for (const auto& [name, vk] : KeyTable())
        if (name == code)
            return vk;
    return 0;
}

std::vector<std::string> KnownKeyCodes() {
    std::vector<std::string> out;
    for (const auto& entry : KeyTable())
        out.push_back(entry.first);
    return out;
}

} // namespace qx::web
