// Where the console's screen goes: the one place that chooses the display and takes its
// options. The headless display is the default.
#pragma once

#include <memory>
#include <string>

namespace qxconsole {

// The options of the displays (none yet for the headless one).
struct DisplayOptions {};

// Takes the display option at argv[i] (and its value, advancing i). Answers false when
// argv[i] is no display option; `error` is set when it is one but malformed.
bool ParseDisplayOption(int argc, char** argv, int& i, DisplayOptions& options, std::string& error);
// The display options' lines of --help.
std::string DisplayUsage();

class Display {
public:
    virtual ~Display() = default;
    // Starts showing the screen; false with `error`.
    virtual bool Start(std::string& error) = 0;
    // What the user is told at start: how to look at the console.
    virtual std::string Announcement() const = 0;
};

std::unique_ptr<Display> MakeDisplay(const DisplayOptions& options);

} // namespace qxconsole
