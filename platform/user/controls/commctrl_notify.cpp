// WM_NOTIFY from a common control to its parent.
#include "commctrl_notify.h"

namespace qx::controls {

// Fills the NMHDR and sends it synchronously as WM_NOTIFY, so the parent's answer comes straight
// back; the simple form wraps a zeroed header on its own stack for that call.
LRESULT SendNotify(HWND hwnd, UINT code, NMHDR* header) {
    header->hwndFrom = hwnd;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    header->code = code;
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) {
        return 0;
    }
    return SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT SendSimpleNotify(HWND hwnd, UINT code) {
    NMHDR header{};
    return SendNotify(hwnd, code, &header);
}

} // namespace qx::controls
