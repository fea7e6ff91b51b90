// WM_NOTIFY from a common control to its parent.
#pragma once

#include <windows.h>

namespace qx::controls {

// Fills the NMHDR at the start of `header` (hwndFrom, idFrom, code) and sends WM_NOTIFY to the
// parent of `hwnd`. Returns the parent's answer, 0 when there is no parent.
LRESULT SendNotify(HWND hwnd, UINT code, NMHDR* header);

// Sends a notification that carries nothing but its NMHDR (NM_CLICK, NM_SETFOCUS, ...).
LRESULT SendSimpleNotify(HWND hwnd, UINT code);

} // namespace qx::controls
