// The header control ("SysHeader32").
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "SysHeader32" class: a row of column items (HDM_*), shown from left
// to right in their order (HDI_ORDER, HDM_SETORDERARRAY), which painting, hit tests and item
// rectangles follow; an item keeps its index wherever it is shown. With HDS_DRAGDROP an item
// dragged further than SM_CXDRAG is moved to the place of the item it is dropped on, between
// HDN_BEGINDRAG and HDN_ENDDRAG (the parent answering TRUE to either stops it). Dragging a
// divider resizes the item on its left with HDN_BEGINTRACKA, HDN_TRACKA, HDN_ENDTRACKA and the
// HDN_ITEMCHANGINGA/HDN_ITEMCHANGEDA pair (live with HDS_FULLDRAG, else when the button is
// released). A left click on an item sends HDN_ITEMCLICKA (button 0) when the button is
// released over the item it went down on, and releasing the button after a press or a drag
// sends NM_RELEASEDCAPTURE; a right click sends NM_RCLICK alone. With HDS_BUTTONS the item
// looks pressed while the left button is held on it. HDM_LAYOUT answers the header's height: the
// font's line height and 4 pixels.
LRESULT CALLBACK HeaderWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The number of items of header `hwnd`, as HDM_GETITEMCOUNT answers it, without a message: a
// list view asks for its header's columns at every sub-item it is given. 0 for a window that
// is not a header. Only on the header's thread.
int HeaderItemCount(HWND hwnd);

} // namespace qx::controls
