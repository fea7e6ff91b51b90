// A view of 32-bit pixels (0x00RRGGBB) and the clipped raster loops every primitive uses.
#pragma once

#include "region.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qx::gdi {

struct Canvas {
    uint32_t* pixels = nullptr; // row 0, the top row
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0; // pixels from a row to the next; negative for bottom-up storage
    bool mono = false;    // a monochrome bitmap: every pixel is 0 or 0xFFFFFF

    uint32_t* row(int y) const { return pixels + y * stride; }
    RECT bounds() const { return RECT{0, 0, width, height}; }
};

// Coordinates are kept within +-2^28 so that sums of a few of them never overflow; nothing
// that far out is on any surface.
constexpr long long kCoordLimit = 1LL << 28;
inline LONG ClampCoord(long long v) {
    return LONG(v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v);
}
inline RECT ClampRect(const RECT& r) {
    return RECT{ClampCoord(r.left), ClampCoord(r.top), ClampCoord(r.right), ClampCoord(r.bottom)};
}
// The rectangle from (x, y) with a size that may be negative, normalised.
inline RECT RectFromSize(long long x, long long y, long long w, long long h) {
    return RECT{ClampCoord(w < 0 ? x + w : x), ClampCoord(h < 0 ? y + h : y),
                ClampCoord(w < 0 ? x : x + w), ClampCoord(h < 0 ? y : y + h)};
}

inline uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF ToColorRef(uint32_t p) {
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
// The nearest of black and white, as a monochrome surface stores a colour.
inline uint32_t ToMono(uint32_t p) {
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFFu : 0u;
}
// A pixel as the canvas would hold it.
inline uint32_t ForCanvas(const Canvas& c, uint32_t p) {
    return c.mono ? ToMono(p) : (p & 0xFFFFFFu);
}

// Calls span(row, x0, x1, y) for each clipped horizontal run of `area` (canvas coordinates).
template <class Span>
void ForEachSpan(const Canvas& canvas, const RectList& clip, const RECT& area, Span span) {
    for (const RECT& c : clip) {
        RECT r = intersect(intersect(area, c), canvas.bounds());
        if (IsEmpty(r))
            continue;
        for (int y = r.top; y < r.bottom; ++y)
            span(canvas.row(y), static_cast<int>(r.left), static_cast<int>(r.right), y);
    }
}

inline bool InClip(const RectList& clip, int x, int y) {
    for (const RECT& c : clip)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return true;
    return false;
}

// Sets `n` pixels to `p`: a short loop seeds the run, then copies of what is already filled
// double it, so long runs move at the speed of memcpy.
inline void FillPixels(uint32_t* dst, size_t n, uint32_t p) {
    size_t seeded = n < 16 ? n : 16;
    for (size_t i = 0; i < seeded; ++i)
        dst[i] = p;
    while (seeded < n) {
        size_t chunk = std::min(seeded, n - seeded);
        std::memcpy(dst + seeded, dst, chunk * sizeof(uint32_t));
        seeded += chunk;
    }
}

// Fills `area` with pixel `p` (already in the canvas's format).
inline void FillArea(const Canvas& canvas, const RectList& clip, const RECT& area, uint32_t p) {
    ForEachSpan(canvas, clip, area, [p](uint32_t* row, int x0, int x1, int) {
        FillPixels(row + x0, size_t(x1 - x0), p);
    });
}

// Blends colour `p` over the pixel with coverage `alpha` (0..255), red and blue together in
// one multiply and green in another; 0 keeps the pixel and 255 gives `p` exactly.
inline uint32_t blend(uint32_t dst, uint32_t p, unsigned alpha) {
    uint32_t a = alpha + (alpha >> 7); // 0..256
    uint32_t rb = ((p & 0xFF00FFu) * a + (dst & 0xFF00FFu) * (256 - a)) >> 8;
    uint32_t g = ((p & 0x00FF00u) * a + (dst & 0x00FF00u) * (256 - a)) >> 8;
    return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

} // namespace qx::gdi
