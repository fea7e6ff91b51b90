// The application: console start, the screenshot run, F5, and the end.
#include "ConsoleApp.h"

#include "MainFrame.h"

#include <qx/display.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx::console {

// Starts the console from the options and configuration, routes keyboard and mouse input, and
// shuts everything down. InitInstance either takes one picture and exits or starts a display;
// ExitInstance takes both down and returns m_exitCode. PreTranslateMessage handles the console's
// own keys first, then dispatches the page's input itself between two PageInput calls. For the
// language, an option replaces the configured value, and Auto leaves it to the first non-empty
// variable: LC_ALL=en_US with LANG=hu_HU gives English.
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
    // Reads `config`, so it has to come before the move into the Console below.
    settings.hungarian = WantsHungarian(m_options.language, config.language);
    settings.trace = m_options.trace;
    settings.configPath =
        m_options.config ? std::filesystem::path(*m_options.config) : DefaultConfigPath();
    m_console = std::make_unique<Console>(std::move(config), std::move(settings));
}

ConsoleApp::~ConsoleApp() {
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
        // A failed picture only changes the exit code; the console is asked to exit either way,
        // and no display is made in this run.
        if (!TakeScreenshot(*m_options.screenshot))
            m_exitCode = 1;
        m_console->Exit();
        return TRUE;
    }
    m_options.display.language = m_console->Hungarian() ? "hu" : "en";
    m_display = MakeDisplay(m_options.display);
    if (!m_display->Start(error)) {
        std::fprintf(stderr, "qxconsole: %s\n", error.c_str());
        m_exitCode = 1;
        // The console has already started here, so its frame and component are taken down again.
        m_console->Stop();
        return FALSE;
    }
    // The lambda holds a plain pointer to the display, so it must be cleared before m_display is
    // destroyed; ExitInstance does that first.
    m_console->SetTextShower(
        [display = m_display.get()](const std::string& title, const std::string& text) {
            return display->ShowText(title, text);
        });
    std::fprintf(stderr, "%s\n", m_display->Announcement().c_str());
    return TRUE;
}

int ConsoleApp::ExitInstance() {
    m_console->SetTextShower(nullptr);
    // The page and the frame are gone; now the component may go.
    m_console->Stop();
    m_display.reset();
    m_pMainWnd = nullptr;
    return m_exitCode;
}

BOOL ConsoleApp::PreTranslateMessage(MSG* pMsg) {
    MainFrame* frame = m_console->Frame();
    const bool keyDown = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
    // Bit 29 is set while Alt is held. F10 arrives as WM_SYSKEYDOWN even without Alt, so the
    // message alone cannot tell the two apart.
    const bool alt = (pMsg->lParam & (1 << 29)) != 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // The console's keys, wherever the focus is (also on nothing).
    if (keyDown && !alt && frame) {
        switch (pMsg->wParam) {
        case VK_F5:
            m_console->Refresh();
            return TRUE;
        case VK_F6:
            frame->CyclePane(shift);
            return TRUE;
        case VK_F1:
            m_console->ShowHelp();
            return TRUE;
        case VK_F10:
            if (shift && pMsg->hwnd == frame->Tree().GetSafeHwnd()) {
                frame->ShowTreeMenu(std::nullopt);
                return TRUE;
            }
            // F10 without Shift, or outside the tree, goes on to the usual handling.
            break;
        case VK_TAB:
            if (frame->TabWithoutFocus(pMsg))
                return TRUE;
            break;
        default:
            break;
        }
    }
    CView* page = m_console->Page();
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    // Anything but keyboard or mouse input to the page or a window inside it takes the normal
    // route.
    if (!input || !frame || !page ||
        (pMsg->hwnd != page->GetSafeHwnd() && !::IsChild(page->GetSafeHwnd(), pMsg->hwnd)))
        return CWinApp::PreTranslateMessage(pMsg);
    // A user's input to the page is dispatched here, so that the console knows what it did.
    MSG msg = *pMsg;
    frame->BeforeInput(msg);
    m_console->PageInput(true);
    // Dispatched here only if the base class has not used the message up.
    if (!CWinApp::PreTranslateMessage(pMsg)) {
        ::TranslateMessage(pMsg);
        ::DispatchMessageA(pMsg);
    }
    m_console->PageInput(false);
    // The input may have closed the console, so the frame is fetched again, not taken from the
    // pointer read at the top.
    if ((frame = m_console->Frame()) != nullptr)
        frame->AfterInput(msg);
    // Tells the caller that the message is done; FALSE would have it dispatched a second time.
    return TRUE;
}

void ConsoleApp::PumpPending() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Peeking has removed the quit message, so it is posted again for the main loop to find.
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
    // Static, because the timer's callback is a plain function and can capture nothing.
    pending = file;
    ::SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) {
        qxRenderScreenPng(nullptr, pending.c_str());
        std::fprintf(stderr, "qxconsole: a message box waits for an answer; %s shows it\n",
                     pending.c_str());
        // The message box still blocks the code below on the stack, so the process ends at once,
        // without running destructors.
        std::_Exit(1);
    });
    // Pumped before the page opens, to work off what the frame's creation left in the queue, and
    // again afterwards, so that the page has handled its own messages before the picture is taken.
    PumpPending();
    m_console->OpenPage();
    PumpPending();
    return qxRenderScreenPng(nullptr, file.c_str()) != FALSE;
}

} // namespace qx::console
