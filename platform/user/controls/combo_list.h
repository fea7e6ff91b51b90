// The drop-down list of a combo box: a pop-up window of the screen while the list is open.
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "ComboLBox" class. Created by a combo box with the combo's handle
// as its creation parameter; it reads the items from the combo (CB_GETCOUNT, CB_GETLBTEXT,
// CB_GETITEMHEIGHT, WM_GETFONT) and keeps the highlighted item (LB_GETCURSEL/LB_SETCURSEL) and
// the first visible one (LB_GETTOPINDEX/LB_SETTOPINDEX). While it holds the mouse capture a
// release over an item chooses it, a press outside the list cancels; the mouse highlights
// the item under it. LB_GETITEMHEIGHT answers its rows' height.
LRESULT CALLBACK ComboListWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qx::controls
