// Device context functions: creation, state, origins, colours and modes.
#include "devicecontext.h"
#include "handletable.h"
#include "screen.h"
#include "stockobjects.h"

#include <qx/surface.h>

using namespace qx::gdi;

namespace {

bool ValidSurface(const qx::Surface* s) {
    return s && s->pixels && s->width >= 0 && s->height >= 0 && s->stride >= s->width &&
           s->width <= 65536 && s->height <= 65536;
}

// The owner's clip in surface coordinates; false for a bad list.
bool OwnerClip(const qx::Surface* s, const RECT* rects, int count, RectList& out) {
    if (count < 0 || (count > 0 && !rects))
        return false;
    RECT whole{0, 0, s->width, s->height};
    out = count == 0 ? RectList{whole} : intersect(normalise(rects, size_t(count)), whole);
    return true;
}

} // namespace

HDC WINAPI qxCreateSurfaceDC(qx::Surface* surface, int originX, int originY, const RECT* clipRects,
                             int clipCount) {
    RectList clip;
    if (!ValidSurface(surface) || !OwnerClip(surface, clipRects, clipCount, clip)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dc = std::make_shared<DeviceContext>(surface, originX, originY, std::move(clip));
    HDC hdc = static_cast<HDC>(HandleTable::instance().add(dc));
    if (!hdc)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return hdc;
}

BOOL WINAPI qxSetSurfaceDCClip(HDC hdc, int originX, int originY, const RECT* clipRects,
                               int clipCount) {
    auto dc = DcOf(hdc);
    if (!dc || dc->IsMemory()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Canvas c = dc->canvas();
    qx::Surface s{c.pixels, c.width, c.height, int(c.stride)};
    RectList clip;
    if (!OwnerClip(&s, clipRects, clipCount, clip)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dc->SetOwnerClip(originX, originY, std::move(clip));
    return TRUE;
}

BOOL WINAPI qxSurfaceDCDrawn(HDC hdc) {
    auto dc = DcOf(hdc);
    if (!dc || dc->IsMemory()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return dc->drawn() ? TRUE : FALSE;
}

HDC WINAPI CreateCompatibleDC(HDC) {
    auto bitmap = lookup<Bitmap>(DefaultBitmap(), Kind::Bitmap);
    auto dc = std::make_shared<DeviceContext>(bitmap, DefaultBitmap());
    HDC hdc = static_cast<HDC>(HandleTable::instance().add(dc));
    if (!hdc)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return hdc;
}

BOOL WINAPI DeleteDC(HDC hdc) {
    if (!DcOf(hdc) || !HandleTable::instance().remove(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int WINAPI SaveDC(HDC hdc) {
    auto dc = DcOf(hdc);
    return dc ? dc->save() : 0;
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
    auto dc = DcOf(hdc);
    return dc && dc->restore(nSavedDC);
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    auto dc = DcOf(hdc);
    if (!dc)
        return 0;
    // A memory DC answers for the device it is compatible with, whatever bitmap it holds.
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return ScreenWidth();
    case VERTRES:
        return ScreenHeight();
    case HORZSIZE:
        return ScreenWidth() * 254 / 960;
    case VERTSIZE:
        return ScreenHeight() * 254 / 960;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    auto dc = DcOf(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->state().hPen;
    case OBJ_BRUSH:
        return dc->state().hBrush;
    case OBJ_FONT:
        return dc->state().hFont;
    case OBJ_BITMAP:
        return dc->IsMemory() ? dc->BitmapHandle() : nullptr;
    default:
        return nullptr;
    }
}

namespace {
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, bool relative, LPPOINT old) {
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->state().*field;
    if (old)
        *old = p;
    p = relative ? POINT{ClampCoord(0LL + p.x + x), ClampCoord(0LL + p.y + y)}
                 : POINT{ClampCoord(x), ClampCoord(y)};
    return TRUE;
}
BOOL GetPoint(HDC hdc, POINT DcState::*field, LPPOINT out) {
    auto dc = DcOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->state().*field;
    return TRUE;
}
} // namespace

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::viewportOrg, x, y, false, lppt);
}
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::viewportOrg, dx, dy, true, lppt);
}
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
    return GetPoint(hdc, &DcState::viewportOrg, lppt);
}
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::windowOrg, x, y, false, lppt);
}
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppt) {
    return GetPoint(hdc, &DcState::windowOrg, lppt);
}
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::brushOrg, x, y, false, lppt);
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c) {
    auto dc = DcOf(hdc);
    if (!dc || (c > 0 && !lppt))
        return FALSE;
    for (int i = 0; i < c; ++i)
        lppt[i] = POINT{ClampCoord(0LL + lppt[i].x + dc->DeviceX()),
                        ClampCoord(0LL + lppt[i].y + dc->DeviceY())};
    return TRUE;
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c) {
    auto dc = DcOf(hdc);
    if (!dc || (c > 0 && !lppt))
        return FALSE;
    for (int i = 0; i < c; ++i)
        lppt[i] = POINT{ClampCoord(0LL + lppt[i].x - dc->DeviceX()),
                        ClampCoord(0LL + lppt[i].y - dc->DeviceY())};
    return TRUE;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    auto dc = DcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->state().textColor;
    dc->state().textColor = color & 0xFFFFFF;
    return old;
}
COLORREF WINAPI GetTextColor(HDC hdc) {
    auto dc = DcOf(hdc);
    return dc ? dc->state().textColor : CLR_INVALID;
}
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    auto dc = DcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->state().bkColor;
    dc->state().bkColor = color & 0xFFFFFF;
    return old;
}
COLORREF WINAPI GetBkColor(HDC hdc) {
    auto dc = DcOf(hdc);
    return dc ? dc->state().bkColor : CLR_INVALID;
}
int WINAPI SetBkMode(HDC hdc, int mode) {
    auto dc = DcOf(hdc);
    if (!dc)
        return 0;
    if (mode != OPAQUE && mode != TRANSPARENT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->state().bkMode;
    dc->state().bkMode = mode;
    return old;
}
int WINAPI GetBkMode(HDC hdc) {
    auto dc = DcOf(hdc);
    return dc ? dc->state().bkMode : 0;
}
UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    auto dc = DcOf(hdc);
    if (!dc)
        return GDI_ERROR;
    UINT old = dc->state().textAlign;
    dc->state().textAlign = align;
    return old;
}
UINT WINAPI GetTextAlign(HDC hdc) {
    auto dc = DcOf(hdc);
    return dc ? dc->state().textAlign : GDI_ERROR;
}
int WINAPI SetROP2(HDC hdc, int rop2) {
    auto dc = DcOf(hdc);
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    int old = dc->state().rop2;
    dc->state().rop2 = rop2;
    return old;
}
int WINAPI GetROP2(HDC hdc) {
    auto dc = DcOf(hdc);
    return dc ? dc->state().rop2 : 0;
}
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    auto dc = DcOf(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = dc->state().stretchMode;
    dc->state().stretchMode = mode;
    return old;
}
