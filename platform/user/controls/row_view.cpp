// The window messages the tree and list views answer alike.
#include "row_view.h"

#include "commctrl_notify.h"
#include "row_navigation.h"

#include <commctrl.h>

namespace qx::controls {

// Turns scroll codes into target positions, and answers focus and enable changes by invalidating
// the whole client area. The target is not clamped: a line up from position 0 with a line of 1
// gives -1, which the caller has to bring into range.
bool ScrollBarTarget(HWND hwnd, int bar, WPARAM wParam, int position, int line, int page, int end,
                     int& target) {
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        target = position - line;
        return true;
    case SB_LINEDOWN:
        target = position + line;
        return true;
    case SB_PAGEUP:
        target = position - page;
        return true;
    case SB_PAGEDOWN:
        target = position + page;
        return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        target = ThumbPosition(hwnd, bar, wParam);
        return true;
    case SB_TOP:
        target = 0;
        return true;
    case SB_BOTTOM:
        target = end;
        return true;
    default:
        return false;
    }
}

void OnFocusChange(HWND hwnd, bool& focused, bool gained) {
    // Stored before the notification goes out, so a parent that calls back into the view already
    // meets the new focus state.
    focused = gained;
    InvalidateRect(hwnd, nullptr, TRUE);
    SendSimpleNotify(hwnd, gained ? NM_SETFOCUS : NM_KILLFOCUS);
}

void OnEnable(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

} // namespace qx::controls
