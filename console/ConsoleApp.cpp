// The application: console start, the screenshot run, F5, and the end.
#include "ConsoleApp.h"

#include "MainFrame.h"

#include <qx/display.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qxconsole {

// Runs the console inside the class library's application cycle: the constructor settles the
// settings, InitInstance starts the console and then either takes one picture or starts the
// display, and ExitInstance stops both and returns m_exitCode, where earlier failures were noted.
// The language comes from the option if given, else from the configuration; Auto from either
// leaves it to the first non-empty variable of LC_ALL, LC_MESSAGES and LANG, so hu_HU.UTF-8 there
// means Hungarian.
bool WantsHungarian(const std::optional<Language>& option, Language configured) {
    Language l = option ? *option : configured;
    if (l != Language::Auto)
        return l == Language::Hungarian;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v)
            return std::strncmp(v, "hu", 2) == 0;
    return false;
}

ConsoleApp::ConsoleApp(ConsoleOptions options, ConsoleConfig config)
    : CWinApp("qxconsole"), m_options(std::move(options)) {
    ConsoleSettings settings;
    // Reads config.language here because config is moved into the console below.
    settings.hungarian = WantsHungarian(m_options.language, config.language);
    settings.trace = m_options.trace;
    m_console = std::make_unique<Console>(std::move(config), std::move(settings));
}

ConsoleApp::~ConsoleApp() {
    // Reset by hand so that the console stops before m_display goes; member order alone would
    // destroy the display first.
    m_console.reset();
}

BOOL ConsoleApp::InitInstance() {
    std::string error;
    if (!m_console->Start(error)) {
        std::fprintf(stderr, "qxconsole: %s\n", error.c_str());
        m_exitCode = 1;
        return FALSE;
    }
    m_pMainWnd = m_console->Frame();
    if (m_options.screenshot) {
        if (!TakeScreenshot(*m_options.screenshot))
            m_exitCode = 1;
        // TRUE is returned even when the picture failed; the failure travels in m_exitCode.
        m_console->Exit();
        return TRUE;
    }
    m_display = MakeDisplay(m_options.display);
    if (!m_display->Start(error)) {
        std::fprintf(stderr, "qxconsole: %s\n", error.c_str());
        m_exitCode = 1;
        // The frame and the component already exist at this point, so they are taken down before
        // giving up.
        m_console->Stop();
        return FALSE;
    }
    std::fprintf(stderr, "%s\n", m_display->Announcement().c_str());
    return TRUE;
}

int ConsoleApp::ExitInstance() {
    // The page and the frame are gone; now the component may go.
    m_console->Stop();
    m_display.reset();
    m_pMainWnd = nullptr;
    return m_exitCode;
}

BOOL ConsoleApp::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5) {
        m_console->Refresh();
        // TRUE marks the key as handled, so PumpPending does not dispatch it to the focused
        // window.
        return TRUE;
    }
    return CWinApp::PreTranslateMessage(pMsg);
}

void ConsoleApp::PumpPending() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Peeking has removed WM_QUIT from the queue; it is posted again so that the outer message
        // loop also ends.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    qxFlushDisplay();
}

bool ConsoleApp::TakeScreenshot(const std::string& file) {
    // A question the page asks while opening would wait for an answer nobody gives: the
    // picture is then taken with it showing, and the console ends.
    static std::string pending;
    // The timer callback is a plain function and can capture nothing, so the file name reaches it
    // through a static.
    pending = file;
    ::SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) {
        qxRenderScreenPng(nullptr, pending.c_str());
        std::fprintf(stderr, "qxconsole: a message box waits for an answer; %s shows it\n",
                     pending.c_str());
        // Leaves at once with code 1, without destructors or ExitInstance, because the call stack
        // is still inside the waiting box.
        std::_Exit(1);
    });
    // The first pump handles the frame's waiting messages before the page opens, the second those
    // of the page before the picture is taken.
    PumpPending();
    m_console->OpenPage();
    PumpPending();
    return qxRenderScreenPng(nullptr, file.c_str()) != FALSE;
}

} // namespace qxconsole
