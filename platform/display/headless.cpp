// The headless display: the screen, or one window of it, written to PNG.
#include "../user/screen_access.h"

#include <qx/display.h>

using namespace qx::user;

QXAPI BOOL WINAPI qxRenderScreenPng(const RECT* area, const char* path) {
    return ReadScreen([&](const qx::Surface& s) { return qxWritePng(&s, area, path); });
}

QXAPI BOOL WINAPI qxRenderWindowPng(HWND hwnd, const char* path) {
    return ReadScreen([&](const qx::Surface& s) {
        RECT area;
        return VisibleWindowArea(hwnd, &area) && qxWritePng(&s, &area, path);
    });
}
