// What the files of CWnd share of the calling thread.
#pragma once

#include <afxwin.h>

namespace qx::afx {

// The object whose window CreateEx is creating on this thread; the window's first message
// attaches it.
extern constinit thread_local CWnd* t_pWndInit;
// While UpdateData runs on a window, control notifications to it are ignored, so that the
// exchange itself does not look like user input.
extern constinit thread_local HWND t_hLockoutNotifyWindow;

} // namespace qx::afx
