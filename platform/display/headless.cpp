// The headless display: the screen, or one window of it, written to PNG.
#include "../user/painting.h"

#include <qx/display.h>

using namespace qx::user;

QXAPI BOOL WINAPI qxRenderScreenPng(const RECT* area, const char* path) {
    Guard g(Lock());
    return qxWritePng(&Screen(), area, path);
}

QXAPI BOOL WINAPI qxRenderWindowPng(HWND hwnd, const char* path) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    qx::Surface& s = Screen();
    RECT area = qx::gdi::intersect(ScreenRect(w), RECT{0, 0, s.width, s.height});
    // A hidden window shows nothing: its rectangle holds whatever lies beneath it.
    if (!VisibleChain(w) || qx::gdi::isEmpty(area)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return qxWritePng(&s, &area, path);
}
