// The tree view control ("SysTreeView32").
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "SysTreeView32" class. Items are inserted, read, changed and
// deleted with the TVM_* messages; the caret item is selected by TVM_SELECTITEM, by the mouse
// (on button release, after NM_CLICK, unless the parent answered NM_CLICK with nonzero) and
// by the arrow, Home, End and page keys, each key first reported with TVN_KEYDOWN. Selection
// changes are announced with TVN_SELCHANGINGA (the parent may refuse) and TVN_SELCHANGEDA
// (old and new item); removed items with TVN_DELETEITEMA. While a deletion is being reported,
// items can be neither inserted nor deleted (TVM_INSERTITEMA answers NULL, TVM_DELETEITEM
// FALSE). The vertical scroll bar appears when the rows overflow; the wheel scrolls three rows
// a notch.
LRESULT CALLBACK TreeViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qx::controls
