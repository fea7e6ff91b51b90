// The notifications a list view sends to its parent.
#include "listview_notify.h"

#include "commctrl_notify.h"

namespace qx::controls {

// Each function fills a zeroed structure on the stack, passes its header to SendNotify and returns
// the answer, which is how a refusal gets back to the caller. The header is the structure's first
// member, so its address also serves the receiver as that of the whole structure.
LRESULT NotifyListStateChange(HWND hwnd, UINT code, int index, UINT oldState, UINT newState,
                              LPARAM param) {
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    nm.lParam = param;
    return SendNotify(hwnd, code, &nm.hdr);
}

LRESULT NotifyListItem(HWND hwnd, UINT code, int index, int subItem, LPARAM param) {
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.iSubItem = subItem;
    nm.lParam = param;
    return SendNotify(hwnd, code, &nm.hdr);
}

LRESULT NotifyListActivate(HWND hwnd, UINT code, const LVHITTESTINFO& hit) {
    NMITEMACTIVATE nm{};
    nm.iItem = hit.iItem;
    // Without a row the column is reported as 0, whatever the hit test left there.
    nm.iSubItem = hit.iItem >= 0 ? hit.iSubItem : 0;
    nm.ptAction = hit.pt;
    return SendNotify(hwnd, code, &nm.hdr);
}

LRESULT NotifyListKeyDown(HWND hwnd, WORD vk) {
    NMLVKEYDOWN nm{};
    nm.wVKey = vk;
    return SendNotify(hwnd, LVN_KEYDOWN, &nm.hdr);
}

} // namespace qx::controls
