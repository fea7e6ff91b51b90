// Screen size and focus requests of the browser, on the window system's thread.
#include "ui_actions.h"

#include <qx/display.h>

#include <vector>

namespace qx::web {

void ResizeScreen(int width, int height) {
    const QXSURFACE* s = qxGetScreenSurface();
    if ((s->width == width && s->height == height) || !qxSetScreenSize(width, height))
        return;
    std::vector<HWND> tops;
    EnumWindows(
        [](HWND h, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    for (HWND h : tops)
        if (IsWindow(h))
            SendMessageA(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
}

bool CanTakeInput(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h))
        if (!IsWindowVisible(h) || !IsWindowEnabled(h))
            return false;
    return hwnd != nullptr;
}

} // namespace qx::web
