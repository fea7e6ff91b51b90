// "Send test alert" in the Settings menu: this machine's alert daemon sends its test mail, and
// a message box shows what the mail server (or the local mail folder) answered.
#pragma once

#include "ConsoleMenus.h"

#include <windows.h>

#include <functional>
#include <string>

namespace qx::console {

// Puts the entry at the top of the component's first menu group; its message box stands over
// the window `owner` answers when the entry is chosen.
void AddTestAlertEntry(ConsoleMenus& menus, bool hungarian, std::function<HWND()> owner);

// Asks the daemon at `socket` (empty: where qxalert finds it) and shows the result over owner.
void SendTestAlert(HWND owner, bool hungarian, const std::string& socket = "");

// The message box's text for the daemon's answer; `ok` tells success.
std::string DescribeTestResult(const std::string& answerJson, bool hungarian, bool& ok);

} // namespace qx::console
