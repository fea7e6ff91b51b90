// The notifications a list view sends to its parent.
#pragma once

#include "listview_model.h"

namespace qx::controls {

// LVN_ITEMCHANGINGA / LVN_ITEMCHANGED for a state change of row `index` (uChanged LVIF_STATE).
// LVN_ITEMCHANGING answers nonzero when the parent forbids the change.
LRESULT NotifyListStateChange(HWND hwnd, UINT code, int index, UINT oldState, UINT newState,
                              LPARAM param);

// LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS (index -1) and LVN_COLUMNCLICK
// (index -1, `subItem` the column): an NMLISTVIEW with the row and its item data.
LRESULT NotifyListItem(HWND hwnd, UINT code, int index, int subItem, LPARAM param);

// NM_CLICK, NM_DBLCLK, NM_RCLICK with the row and column under `pt` (-1 for none).
LRESULT NotifyListActivate(HWND hwnd, UINT code, const LVHITTESTINFO& hit);

// LVN_KEYDOWN with the virtual key.
LRESULT NotifyListKeyDown(HWND hwnd, WORD vk);

} // namespace qx::controls
