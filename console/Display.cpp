// The headless display: the screen is written to a PNG file after every change.
#include "Display.h"

#include <windows.h>

#include <qx/display.h>

#include <cstdlib>
#include <unistd.h>

namespace qxconsole {

namespace {

std::string ScreenFile() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return std::string(dir) + "/qxconsole-screen.png";
    return "/tmp/qxconsole-" + std::to_string(getuid()) + "-screen.png";
}

class HeadlessDisplay final : public Display {
public:
    bool Start(std::string&) override {
        qxSetDisplaySink(&HeadlessDisplay::Changed, this);
        return true;
    }
    ~HeadlessDisplay() override { qxSetDisplaySink(nullptr, nullptr); }
    std::string Announcement() const override {
        return "qxconsole: no display is attached; the screen is written to " + m_file +
               " after every change (open it in an image viewer). Ctrl+C ends the console.";
    }

private:
    static void CALLBACK Changed(void* context, const RECT*, int count) {
        auto* self = static_cast<HeadlessDisplay*>(context);
        if (count > 0)
            qxRenderScreenPng(nullptr, self->m_file.c_str());
    }
    std::string m_file = ScreenFile();
};

} // namespace

bool ParseDisplayOption(int, char**, int&, DisplayOptions&, std::string&) {
    return false;
}

std::string DisplayUsage() {
    return "";
}

std::unique_ptr<Display> MakeDisplay(const DisplayOptions&) {
    return std::make_unique<HeadlessDisplay>();
}

} // namespace qxconsole
