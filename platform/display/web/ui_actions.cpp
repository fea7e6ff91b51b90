// Screen size and focus requests of the browser, on the window system's thread.
#include "ui_actions.h"

#include <qx/display.h>

#include <vector>

namespace qx::web {

// Applies a new screen size to the windows and tells whether a window can be reached by input. The
// window list is collected in full before it is used, so moving or notifying windows does not
// disturb the enumeration.
std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> tops;
    EnumWindows(
        [](HWND h, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    return tops;
}

bool ResizeScreen(int width, int height) {
    const QXSURFACE* s = qxGetScreenSurface();
    const RECT old{0, 0, s->width, s->height};
    if ((s->width == width && s->height == height) || !qxSetScreenSize(width, height))
        return false;
    std::vector<HWND> tops = TopLevelWindows();
    for (HWND h : tops) {
        RECT r;
        if (IsWindowVisible(h) && GetWindowRect(h, &r) && EqualRect(&r, &old))
            MoveWindow(h, 0, 0, width, height, TRUE);
        if (IsWindow(h))
            SendMessageA(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
    }
    return true;
}

bool CanTakeInput(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h))
        if (!IsWindowVisible(h) || !IsWindowEnabled(h))
            return false;
    return hwnd != nullptr;
}

} // namespace qx::web
