// View > History: the change history of one store section in a window of its own, with a
// sortable report list and "Revert to here".
#pragma once

#include <windows.h>

#include <string>

namespace qx::console {

// The menu entry's text.
const char* HistoryMenuText(bool hungarian);

// Shows the history of `sectionPath`, owned by `owner`: a window that lives until it is
// closed; one at a time (a second call shows the section in the open one). Its handle, or
// null when it cannot be made.
HWND ShowHistoryWindow(HWND owner, const std::string& sectionPath, bool hungarian);

// The control ids in the window, for those who drive it.
constexpr int kHistoryListId = 1100;
constexpr int kHistoryRevertId = 1101;

} // namespace qx::console
