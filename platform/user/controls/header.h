// The header control ("SysHeader32").
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "SysHeader32" class: a row of column items (HDM_*). Dragging a
// divider resizes the item on its left with HDN_BEGINTRACKA, HDN_TRACKA, HDN_ENDTRACKA and the
// HDN_ITEMCHANGINGA/HDN_ITEMCHANGEDA pair (live with HDS_FULLDRAG, else when the button is
// released). A left click on an item sends HDN_ITEMCLICKA (button 0) when the button is
// released over the item it went down on, and releasing the button after a press or a drag
// sends NM_RELEASEDCAPTURE; a right click sends NM_RCLICK alone. With HDS_BUTTONS the item
// looks pressed while the left button is held on it. HDM_LAYOUT answers the header's height: the
// font's line height and 4 pixels.
LRESULT CALLBACK HeaderWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qx::controls
