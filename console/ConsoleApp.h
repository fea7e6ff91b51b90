// The console as an application of the class library: its start, message loop and end.
#pragma once

#include "Console.h"
#include "Options.h"

#include <afxwin.h>

#include <memory>

namespace qx::console {

class ConsoleApp : public CWinApp {
public:
    ConsoleApp(ConsoleOptions options, ConsoleConfig config);
    ~ConsoleApp() override;

    // Starts the console (and with --screenshot takes the picture and ends); FALSE when it
    // cannot start (the message is on stderr).
    BOOL InitInstance() override;
    int ExitInstance() override;
    // The console's keys wherever the focus is: F5 refreshes, F6 changes the pane, F1 tells
    // about the console, Shift+F10 opens the tree's context menu, Tab with no focus goes on in
    // the page. A user's input to the page is dispatched here.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    Console* GetConsole() const { return m_console.get(); }
    // Handles every message waiting, as Run does, without waiting for more; then reports the
    // screen's changes.
    void PumpPending();
    int ExitCode() const { return m_exitCode; }

private:
    bool TakeScreenshot(const std::string& file);

    ConsoleOptions m_options;
    std::unique_ptr<Console> m_console;
    std::unique_ptr<Display> m_display;
    int m_exitCode = 0;
};

// Hungarian when --lang says so, else the configuration's language, else LANG and friends.
bool WantsHungarian(const std::optional<Language>& option, Language configured);

} // namespace qx::console
