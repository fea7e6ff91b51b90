// Where the console's screen goes: the one place that chooses the display and takes its
// options. The web display is the default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qx::console {

// The options of the displays.
struct DisplayOptions {
    bool headless = false;            // --headless
    std::string listen = "127.0.0.1"; // --listen ADDR
    std::string tlsCert;              // --tls-cert FILE
    std::string tlsKey;               // --tls-key FILE
    uint16_t port = 0;                // --port N (0: any free port)
    std::string language = "en";      // the console's language, which the page takes
};

// Takes the display option at argv[i] (and its value, advancing i). Answers false when
// argv[i] is no display option; `error` is set when it is one but malformed.
bool ParseDisplayOption(int argc, char** argv, int& i, DisplayOptions& options, std::string& error);
// Checks the display options together once all are read: off loopback a certificate and key
// are required, and they must be usable. False with `error`.
bool CheckDisplayOptions(const DisplayOptions& options, std::string& error);
// The display options' lines of --help.
std::string DisplayUsage();

class Display {
public:
    virtual ~Display() = default;
    // Starts showing the screen; false with `error`.
    virtual bool Start(std::string& error) = 0;
    // What the user is told at start: how to look at the console.
    virtual std::string Announcement() const = 0;
    // Shows a text to the user beside the screen (help); false when this display cannot.
    virtual bool ShowText(const std::string&, const std::string&) { return false; }
};

std::unique_ptr<Display> MakeDisplay(const DisplayOptions& options);

} // namespace qx::console
