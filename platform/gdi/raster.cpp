// Fills, lines and polygons.
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qx::gdi {

// Turns logical rectangles, lines and polygons into pixel writes on a device context's canvas. The
// drawing functions hand a WriteLock to drawTarget, and that object lives until the function
// returns, so it outlasts the writes. Coordinates move from logical to canvas space, colours pass
// through ToPixel and ForCanvas, and the DC's clip limits what changes. PenLine also combines each
// pixel with the old one through Rop2Pixel.
void FillDcRect(DeviceContext& dc, const RECT& logical, COLORREF color) {
    DeviceContext::WriteLock writing;
    Canvas c = dc.drawTarget(writing);
    FillArea(c, dc.clip(), dc.ToCanvas(logical), ForCanvas(c, ToPixel(color)));
}

void InvertDcRect(DeviceContext& dc, const RECT& logical) {
    DeviceContext::WriteLock writing;
    Canvas c = dc.drawTarget(writing);
    ForEachSpan(c, dc.clip(), dc.ToCanvas(logical), [](uint32_t* row, int x0, int x1, int) {
        // The mask keeps the result to 24 colour bits: 0x123456 becomes 0xEDCBA9, and a second
        // inversion restores it.
        for (int x = x0; x < x1; ++x)
            row[x] = ~row[x] & 0xFFFFFFu;
    });
}

// Codes without a case of their own, R2_COPYPEN among them, draw the plain pen colour. PenLine
// passes the result through ForCanvas again before storing it.
uint32_t Rop2Pixel(int rop2, uint32_t dst, uint32_t pen) {
    switch (rop2) {
    case R2_BLACK:
        return 0;
    case R2_WHITE:
        return 0xFFFFFF;
    case R2_NOT:
        return ~dst & 0xFFFFFF;
    case R2_XORPEN:
        return (dst ^ pen) & 0xFFFFFF;
    case R2_NOP:
        return dst;
    default:
        return pen;
    }
}

bool BrushColor(const DeviceContext& dc, COLORREF& color) {
    const DcState& st = dc.state();
    // On false `color` keeps the caller's value.
    if (!st.brush || st.brush->style == BS_NULL)
        return false;
    color = st.brush->color;
    return true;
}

namespace {

// On/off run lengths of the styled pens, starting with "on".
const int* DashPattern(int style, int& count) {
    static const int dash[] = {6, 2};
    static const int dot[] = {1, 1};
    static const int dashDot[] = {6, 2, 1, 2};
    static const int dashDotDot[] = {6, 2, 1, 2, 1, 2};
    switch (style) {
    case PS_DASH:
        count = 2;
        return dash;
    case PS_DOT:
        count = 2;
        return dot;
    case PS_DASHDOT:
        count = 4;
        return dashDot;
    case PS_DASHDOTDOT:
        count = 6;
        return dashDotDot;
    default:
        count = 0;
        return nullptr;
    }
}

} // namespace

void PenLine(DeviceContext& dc, POINT a, POINT b) {
    const DcState& st = dc.state();
    const Pen& pen = *st.pen;
    if (pen.style == PS_NULL)
        return;
    DeviceContext::WriteLock writing;
    Canvas c = dc.drawTarget(writing);
    if (!c.pixels)
        return;
    uint32_t color = ForCanvas(c, ToPixel(pen.color));
    uint32_t gap = ForCanvas(c, ToPixel(st.bkColor));
    int count = 0;
    // Only pens one pixel wide are dashed; a wider styled pen gets no pattern and draws solid.
    const int* pattern = pen.width == 1 ? DashPattern(pen.style, count) : nullptr;
    const RectList& clip = dc.clip();
    // The segment is first cut to the canvas with a margin (Liang-Barsky), so a line to a far
    // point costs no more than one across the surface. The end point, when kept, stays
    // excluded; a cut end lies in the margin, where nothing shows.
    double fx0 = double(a.x) + dc.OffsetX(), fy0 = double(a.y) + dc.OffsetY();
    double fx1 = double(b.x) + dc.OffsetX(), fy1 = double(b.y) + dc.OffsetY();
    const double margin = pen.width + 2;
    double t0 = 0, t1 = 1, ddx = fx1 - fx0, ddy = fy1 - fy0;
    // Narrows [t0, t1] against one edge: p < 0 means the line enters there, p > 0 that it leaves,
    // and p == 0 that it runs parallel, so only its side counts. With width 1 (margin 3) and a
    // canvas 50 wide, a level line from x = -100 to 100 gets t0 = 0.485 and t1 = 0.765, and is
    // walked from -3 to 53.
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-ddx, fx0 + margin) || !edge(ddx, c.width + margin - fx0) ||
        !edge(-ddy, fy0 + margin) || !edge(ddy, c.height + margin - fy0))
        return;
    int x = int(std::lround(fx0 + t0 * ddx)), y = int(std::lround(fy0 + t0 * ddy));
    int x1 = t1 < 1 ? int(std::lround(fx0 + t1 * ddx)) : int(fx1);
    int y1 = t1 < 1 ? int(std::lround(fy0 + t1 * ddy)) : int(fy1);
    int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    // Width 3 gives half 1, a square from px - 1 up to px + 2 exclusive; width 2 gives half 0, so
    // the extra pixel falls right and below.
    int half = (pen.width - 1) / 2;
    int run = 0, left = pattern ? pattern[0] : 0;
    auto plot = [&](int px, int py, uint32_t p) {
        if (pen.width == 1) {
            // This path writes through row() directly, so it must test the canvas bounds and the
            // clip itself.
            if (px >= 0 && py >= 0 && px < c.width && py < c.height && InClip(clip, px, py)) {
                uint32_t& d = c.row(py)[px];
                d = ForCanvas(c, Rop2Pixel(st.rop2, d, p));
            }
            return;
        }
        RECT square{px - half, py - half, px - half + pen.width, py - half + pen.width};
        ForEachSpan(c, clip, square, [&](uint32_t* row, int x0, int xe, int) {
            for (int i = x0; i < xe; ++i)
                row[i] = ForCanvas(c, Rop2Pixel(st.rop2, row[i], p));
        });
    };
    // Bresenham, stopping before the end point.
    while (x != x1 || y != y1) {
        if (!pattern || run % 2 == 0)
            plot(x, y, color);
        else if (st.bkMode == OPAQUE)
            plot(x, y, gap);
        // Even runs are on and odd ones off. The patterns have an even number of runs, so wrapping
        // to run 0 keeps that parity: PS_DASH draws six pixels, skips two and starts again.
        if (pattern && --left == 0) {
            run = (run + 1) % count;
            left = pattern[run];
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void FillPolygon(DeviceContext& dc, const POINT* points, int count, COLORREF color) {
    if (count < 3)
        return;
    DeviceContext::WriteLock writing;
    Canvas c = dc.drawTarget(writing);
    uint32_t p = ForCanvas(c, ToPixel(color));
    int ox = dc.OffsetX(), oy = dc.OffsetY();
    long top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min<long>(top, points[i].y);
        bottom = std::max<long>(bottom, points[i].y);
    }
    // Rows are limited to those on the canvas, so a very tall polygon costs no more than the
    // canvas height. `y` stays logical, hence the -oy.
    top = std::max<long>(top, -oy);
    bottom = std::min<long>(bottom, c.height - oy);
    std::vector<double> xs;
    for (long y = top; y < bottom; ++y) {
        double cy = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& p0 = points[i];
            const POINT& p1 = points[(i + 1) % count];
            // The half-open test counts a vertex shared by two edges once and leaves out level
            // edges, which would divide by zero below. A closed outline therefore gives an even
            // number of crossings, paired after sorting.
            if ((p0.y <= cy && p1.y > cy) || (p1.y <= cy && p0.y > cy))
                xs.push_back(p0.x + (cy - p0.y) * double(p1.x - p0.x) / double(p1.y - p0.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixel x is inside when its centre x + 0.5 lies in [xs[i], xs[i+1]).
            auto column = [&](double v) {
                // The clamp comes before the cast because converting a double outside the
                // integer's range is undefined. Crossings at 0 and 4 give columns 0 and 4, filling
                // pixels 0 to 3.
                return ClampCoord((long long)std::clamp(std::ceil(v - 0.5), -1e12, 1e12) + ox);
            };
            RECT span{column(xs[i]), LONG(y + oy), column(xs[i + 1]), LONG(y + oy + 1)};
            FillArea(c, dc.clip(), span, p);
        }
    }
}

} // namespace qx::gdi
