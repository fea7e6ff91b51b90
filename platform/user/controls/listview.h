// The list view control ("SysListView32") in report view.
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "SysListView32" class. It shows its rows in report view whatever the
// view style: a header child (control id 0, LVM_GETHEADER) holds the columns and their
// widths, rows hold a text in every column, an image, item data and state (LVM_* messages).
// Selection and focus follow the mouse (Ctrl toggles, Shift extends, unless LVS_SINGLESEL)
// and the arrow, Home, End and page keys, each key first reported with LVN_KEYDOWN; every
// state change is announced with LVN_ITEMCHANGING (the parent may refuse) and
// LVN_ITEMCHANGED. A left click sends NM_CLICK when the button is released. Scroll bars
// appear when rows or columns overflow; the header scrolls sideways with the rows. Header
// notifications are passed on to the parent unchanged (from the header, id 0), and a left
// click on a column is then also reported as LVN_COLUMNCLICK. While a deletion is being reported,
// rows can be neither inserted nor deleted.
LRESULT CALLBACK ListViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qx::controls
