// The cursor: its position on the screen, which injected mouse input moves, and its shape.
#include "window_manager.h"

using namespace qx::user;

QXAPI BOOL WINAPI GetCursorPos(LPPOINT p) {
    if (!p)
        return FALSE;
    Guard g(Lock());
    *p = Input().cursor;
    return TRUE;
}

QXAPI BOOL WINAPI SetCursorPos(int x, int y) {
    Guard g(Lock());
    Input().cursor = POINT{x, y};
    return TRUE;
}

QXAPI HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    static HCURSOR current = nullptr;
    Guard g(Lock());
    HCURSOR old = current;
    current = cursor;
    return old;
}
