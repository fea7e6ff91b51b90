// The display interface: the screen's size, its framebuffer and copies of it, and the sink of
// changed rectangles.
#include "../user/screen_access.h"

#include <qx/display.h>

#include <cstring>

using namespace qx::user;

// Exports the screen's operations, most of them passed straight on to the code behind them.
// qxSetScreenSize and qxCopyScreen check their arguments first, and qxCopyScreen copies the pixels
// itself inside the ReadScreen callback that lends it the surface.
QXAPI void WINAPI qxSetDisplaySink(QXDISPLAYSINK sink, void* context) {
    SetDisplaySink(sink, context);
}

QXAPI void WINAPI qxFlushDisplay(void) {
    FlushDisplay();
}

QXAPI BOOL WINAPI qxSetScreenSize(int cx, int cy) {
    if (cx < 64 || cy < 64 || cx > 8192 || cy > 8192) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ResizeScreen(cx, cy);
}

QXAPI BOOL WINAPI qxTrimScreen(void) {
    return TrimScreen();
}

QXAPI const QXSURFACE* WINAPI qxGetScreenSurface(void) {
    return ScreenSurface();
}

QXAPI BOOL WINAPI qxCopyScreen(const RECT* area, uint32_t* out, int outStride) {
    return ReadScreen([&](const qx::Surface& s) -> BOOL {
        if (!area || !out) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const RECT screen{0, 0, s.width, s.height};
        RECT a;
        IntersectRect(&a, area, &screen);
        // The area must lie wholly on the screen: at a width of 800, columns 790 to 810 are
        // refused, not clipped.
        if (!EqualRect(&a, area) || outStride < a.right - a.left) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Strides count pixels, not bytes. The offset into out is computed as ptrdiff_t so that a
        // large stride cannot overflow int.
        for (int y = a.top; y < a.bottom; ++y)
            memcpy(out + static_cast<ptrdiff_t>(y - a.top) * outStride,
                   s.pixels + y * s.stride + a.left,
                   static_cast<size_t>(a.right - a.left) * sizeof(uint32_t));
        return TRUE;
    });
}
