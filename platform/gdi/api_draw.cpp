// Lines, shapes, pixels, fills, focus rectangles and 3-D edges.
#include "handletable.h"
#include "raster.h"
#include "stockobjects.h"

#include <algorithm>

using namespace qx::gdi;

namespace {

COLORREF sys(int index) {
    COLORREF c = 0;
    SysColor(index, c);
    return c;
}

// A brush argument: a brush handle or a system colour index + 1.
bool BrushArgument(HBRUSH hbr, COLORREF& color) {
    auto value = reinterpret_cast<uintptr_t>(hbr);
    if (value >= 1 && value <= 31)
        return SysColor(int(value - 1), color);
    auto brush = lookup<Brush>(hbr, Kind::Brush);
    if (!brush) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    color = brush->style == BS_NULL ? CLR_INVALID : brush->color;
    return true;
}

} // namespace

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->state().position;
    dc->state().position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
    auto dc = DcOf(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc->state().position;
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    PenLine(*dc, dc->state().position, POINT{x, y});
    dc->state().position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
    auto dc = DcOf(hdc);
    if (!dc || !apt || cpt < 2)
        return FALSE;
    for (int i = 0; i + 1 < cpt; ++i)
        PenLine(*dc, apt[i], apt[i + 1]);
    return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
    auto dc = DcOf(hdc);
    if (!dc || !apt || cpt < 2)
        return FALSE;
    COLORREF fill;
    if (BrushColor(*dc, fill))
        FillPolygon(*dc, apt, cpt, fill);
    for (int i = 0; i < cpt; ++i)
        PenLine(*dc, apt[i], apt[(i + 1) % cpt]);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    RECT box = ClampRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                              std::max(top, bottom)});
    left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    const Pen& pen = *dc->state().pen;
    COLORREF fill;
    bool hasFill = BrushColor(*dc, fill);
    if (pen.style == PS_NULL) {
        // Without an outline the fill stops one pixel short on the right and bottom.
        if (hasFill)
            FillDcRect(*dc, RECT{left, top, right - 1, bottom - 1}, fill);
        return TRUE;
    }
    int w = pen.width;
    if (hasFill)
        FillDcRect(*dc, RECT{left + w, top + w, right - w, bottom - w}, fill);
    if (right - left < 1 || bottom - top < 1)
        return TRUE;
    // A wide pen stays inside the rectangle, so the outline runs w/2 in from the edge.
    int in = (w - 1) / 2;
    int l = left + in, t = top + in, r = right - 1 - (w - 1 - in), b = bottom - 1 - (w - 1 - in);
    if (l >= r || t >= b) {
        FillDcRect(*dc, RECT{left, top, right, bottom}, pen.color);
        return TRUE;
    }
    POINT pts[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    for (int i = 0; i < 4; ++i)
        PenLine(*dc, pts[i], pts[i + 1]);
    return TRUE;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    RECT r = RectFromSize(x, y, w, h);
    COLORREF color = 0;
    switch (rop) {
    case BLACKNESS:
        FillDcRect(*dc, r, 0x000000);
        return TRUE;
    case WHITENESS:
        FillDcRect(*dc, r, 0xFFFFFF);
        return TRUE;
    case DSTINVERT:
        InvertDcRect(*dc, r);
        return TRUE;
    case PATCOPY:
        if (BrushColor(*dc, color))
            FillDcRect(*dc, r, color);
        return TRUE;
    case PATINVERT: {
        if (!BrushColor(*dc, color))
            return TRUE;
        DeviceContext::WriteLock writing;
        Canvas c = dc->drawTarget(writing);
        uint32_t p = ForCanvas(c, ToPixel(color));
        ForEachSpan(c, dc->clip(), dc->ToCanvas(r), [&](uint32_t* row, int x0, int x1, int) {
            for (int i = x0; i < x1; ++i)
                row[i] = (row[i] ^ p) & 0xFFFFFF;
        });
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto dc = DcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    DeviceContext::WriteLock writing;
    Canvas c = dc->drawTarget(writing);
    long long lx = 0LL + x + dc->OffsetX(), ly = 0LL + y + dc->OffsetY();
    if (!c.pixels || lx < 0 || ly < 0 || lx >= c.width || ly >= c.height)
        return CLR_INVALID;
    int px = int(lx), py = int(ly);
    if (!InClip(dc->clip(), px, py))
        return CLR_INVALID;
    uint32_t p = ForCanvas(c, ToPixel(color));
    c.row(py)[px] = p;
    return ToColorRef(p);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    auto dc = DcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    Canvas c = dc->canvas();
    long long lx = 0LL + x + dc->OffsetX(), ly = 0LL + y + dc->OffsetY();
    if (!c.pixels || lx < 0 || ly < 0 || lx >= c.width || ly >= c.height)
        return CLR_INVALID;
    int px = int(lx), py = int(ly);
    if (!InClip(dc->clip(), px, py))
        return CLR_INVALID;
    return ToColorRef(c.row(py)[px] & 0xFFFFFF);
}

int WINAPI FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    auto dc = DcOf(hdc);
    COLORREF color;
    if (!dc || !lprc || !BrushArgument(hbr, color))
        return FALSE;
    if (color != CLR_INVALID)
        FillDcRect(*dc, ClampRect(*lprc), color);
    return TRUE;
}

int WINAPI FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    auto dc = DcOf(hdc);
    COLORREF color;
    if (!dc || !lprc || !BrushArgument(hbr, color))
        return FALSE;
    const RECT r = ClampRect(*lprc);
    if (color == CLR_INVALID || r.left >= r.right || r.top >= r.bottom)
        return TRUE;
    FillDcRect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
    FillDcRect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
    FillDcRect(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
    FillDcRect(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
    return TRUE;
}

BOOL WINAPI InvertRect(HDC hdc, const RECT* lprc) {
    auto dc = DcOf(hdc);
    if (!dc || !lprc)
        return FALSE;
    InvertDcRect(*dc, ClampRect(*lprc));
    return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* lprc) {
    auto dc = DcOf(hdc);
    if (!dc || !lprc)
        return FALSE;
    const RECT r = ClampRect(*lprc);
    if (r.left >= r.right || r.top >= r.bottom)
        return TRUE;
    DeviceContext::WriteLock writing;
    Canvas c = dc->drawTarget(writing);
    const RectList& clip = dc->clip();
    int ox = dc->OffsetX(), oy = dc->OffsetY();
    int devX = dc->DeviceX(), devY = dc->DeviceY();
    // Each frame pixel once, so that drawing twice restores the picture.
    auto dot = [&](int x, int y) {
        if (((0LL + x + devX + y + devY) & 1) != 0)
            return;
        long long px = 0LL + x + ox, py = 0LL + y + oy;
        if (c.pixels && px >= 0 && py >= 0 && px < c.width && py < c.height && InClip(clip, px, py))
            c.row(py)[px] = ~c.row(py)[px] & 0xFFFFFF;
    };
    // Only the part over the canvas is walked.
    const int xFrom = std::max<int>(r.left, -ox), xTo = std::min<int>(r.right, c.width - ox);
    const int yFrom = std::max<int>(r.top + 1, -oy);
    const int yTo = std::min<int>(r.bottom - 1, c.height - oy);
    for (int x = xFrom; x < xTo; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = yFrom; y < yTo; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

namespace {

// One ring of an edge: light lines on the top and left, dark on the bottom and right, which
// own the top-right and bottom-left corners.
void ring(DeviceContext& dc, RECT& r, UINT sides, COLORREF topLeft, COLORREF bottomRight) {
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    LONG tlRight = (sides & BF_RIGHT) ? r.right - 1 : r.right;
    LONG tlBottom = (sides & BF_BOTTOM) ? r.bottom - 1 : r.bottom;
    if (sides & BF_TOP)
        FillDcRect(dc, RECT{r.left, r.top, tlRight, r.top + 1}, topLeft);
    if (sides & BF_LEFT)
        FillDcRect(dc, RECT{r.left, r.top, r.left + 1, tlBottom}, topLeft);
    if (sides & BF_RIGHT)
        FillDcRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    if (sides & BF_BOTTOM)
        FillDcRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    if (sides & BF_LEFT)
        ++r.left;
    if (sides & BF_TOP)
        ++r.top;
    if (sides & BF_RIGHT)
        --r.right;
    if (sides & BF_BOTTOM)
        --r.bottom;
}

} // namespace

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
    auto dc = DcOf(hdc);
    if (!dc || !qrc)
        return FALSE;
    RECT r = ClampRect(*qrc);
    UINT sides = grfFlags & BF_RECT;
    bool soft = grfFlags & BF_SOFT;
    bool mono = grfFlags & BF_MONO;
    bool flat = grfFlags & BF_FLAT;
    if (edge & BDR_OUTER) {
        COLORREF tl, br;
        if (mono) {
            tl = br = sys(COLOR_WINDOWFRAME);
        } else if (flat) {
            tl = br = sys(COLOR_BTNSHADOW);
        } else if (edge & BDR_RAISEDOUTER) {
            tl = sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
            br = sys(COLOR_3DDKSHADOW);
        } else {
            tl = sys(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
            br = sys(COLOR_BTNHIGHLIGHT);
        }
        ring(*dc, r, sides, tl, br);
    }
    if (edge & BDR_INNER) {
        COLORREF tl, br;
        if (mono) {
            tl = br = sys(COLOR_WINDOW);
        } else if (flat) {
            tl = br = sys(COLOR_BTNFACE);
        } else if (edge & BDR_RAISEDINNER) {
            tl = sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
            br = sys(COLOR_BTNSHADOW);
        } else {
            tl = sys(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
            br = sys(COLOR_3DLIGHT);
        }
        ring(*dc, r, sides, tl, br);
    }
    if (grfFlags & BF_MIDDLE)
        FillDcRect(*dc, r, sys(mono ? COLOR_WINDOW : COLOR_BTNFACE));
    if (grfFlags & BF_ADJUST)
        *qrc = r;
    return TRUE;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    auto dc = DcOf(hdc);
    auto region = lookup<Region>(hrgn, Kind::Region);
    COLORREF color;
    if (!dc || !region) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!BrushArgument(hbr, color))
        return FALSE;
    if (color != CLR_INVALID)
        for (const RECT& r : region->rects)
            FillDcRect(*dc, r, color);
    return TRUE;
}
