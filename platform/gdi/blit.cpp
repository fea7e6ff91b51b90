// The ternary raster operation loop, with fast paths for the common codes.
#include "blit.h"

#include "raster.h"

#include <algorithm>
#include <vector>

namespace qx::gdi {

// Combines brush, source and destination pixels by the 8-bit truth table in bits 16 to 23 of the
// raster code. A transfer first cuts the target down to the pixels the source can supply, then
// walks the clipped spans, converting between monochrome and colour before applying the table.
// Whether a code needs a source follows from comparing the outputs that differ only in the source
// bit: 0xCC gives 0x33, so it does, and 0xF0 gives 0, so it does not.
bool RopUsesSource(DWORD rop) {
    unsigned code = (rop >> 16) & 0xFF;
    return (((code >> 2) ^ code) & 0x33) != 0;
}

namespace {

// The result for one pixel: bit i of `code` is the output for pattern/source/destination
// bits (P << 2 | S << 1 | D) == i.
inline uint32_t rop3(unsigned code, uint32_t p, uint32_t s, uint32_t d) {
    // The named cases are shortcuts for what the default loop computes. For example, 0x88 sets
    // bits 3 and 7, the two where source and destination are both 1, which is s & d.
    switch (code) {
    case 0xCC:
        return s;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x33:
        return ~s;
    case 0xF0:
        return p;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFF;
    case 0x55:
        return ~d;
    case 0x5A:
        return p ^ d;
    default: {
        uint32_t r = 0;
        for (unsigned i = 0; i < 8; ++i)
            if ((code >> i) & 1)
                r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        return r;
    }
    }
}

} // namespace

void blit(DeviceContext& dst, const RECT& area, const BlitSource* source, DWORD rop) {
    // Declared first so that a surface's lock is held until the last pixel is written.
    DeviceContext::WriteLock writing;
    Canvas canvas = dst.drawTarget(writing);
    if (!canvas.pixels)
        return;
    unsigned code = (rop >> 16) & 0xFF;
    const DcState& st = dst.state();
    COLORREF brush = 0;
    uint32_t pattern = BrushColor(dst, brush) ? ForCanvas(canvas, ToPixel(brush)) : 0;
    RECT target = dst.ToCanvas(area);

    // The source, limited to what exists, and copied first when it overlaps the target.
    Canvas src;
    int sx = 0, sy = 0;
    std::vector<uint32_t> copy;
    if (source && source->canvas.pixels) {
        src = source->canvas;
        // Adding the shift turns a canvas coordinate into a source coordinate.
        int shiftX = source->x - target.left, shiftY = source->y - target.top;
        RECT srcArea{target.left + shiftX, target.top + shiftY, target.right + shiftX,
                     target.bottom + shiftY};
        RECT have = intersect(srcArea, src.bounds());
        if (IsEmpty(have))
            return;
        // Destination pixels with no source pixel stay untouched. With target columns 10 to 50 and
        // a 30-wide source read from 0, the shift is -10 and the target shrinks to 10 to 40.
        target =
            RECT{have.left - shiftX, have.top - shiftY, have.right - shiftX, have.bottom - shiftY};
        sx = shiftX;
        sy = shiftY;
        if (src.pixels == canvas.pixels) {
            int w = have.right - have.left, h = have.bottom - have.top;
            copy.resize(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                std::copy_n(src.row(have.top + y) + have.left, w, copy.data() + size_t(y) * w);
            Canvas c = src;
            c.pixels = copy.data();
            c.width = w;
            c.height = h;
            c.stride = w;
            src = c;
            // The copy starts at the corner of `have`, so its column 0 stands for source column
            // have.left.
            sx = shiftX - have.left;
            sy = shiftY - have.top;
        }
    } else if (source) {
        return;
    }

    const bool hasSource = source != nullptr;
    // Mono to colour turns 0 into the text colour and 1s into the background colour; colour to
    // mono makes only the source's background colour white.
    const bool monoToColor = hasSource && src.mono && !canvas.mono;
    const bool colorToMono = hasSource && !src.mono && canvas.mono;
    const uint32_t fg = ToPixel(st.textColor), bg = ToPixel(st.bkColor);
    const uint32_t srcBk = hasSource ? ToPixel(source->background) : 0;
    ForEachSpan(canvas, dst.clip(), target, [&](uint32_t* row, int x0, int x1, int y) {
        const uint32_t* srow = hasSource ? src.row(y + sy) : nullptr;
        if (code == 0xCC && !monoToColor && !colorToMono) {
            std::copy_n(srow + x0 + sx, x1 - x0, row + x0);
            return;
        }
        for (int x = x0; x < x1; ++x) {
            uint32_t s = 0;
            if (hasSource) {
                s = srow[x + sx] & 0xFFFFFF;
                if (monoToColor)
                    s = s ? bg : fg;
                else if (colorToMono)
                    s = s == srcBk ? 0xFFFFFF : 0;
            }
            // Complementing codes such as 0x33 also set the top byte, which ForCanvas drops.
            row[x] = ForCanvas(canvas, rop3(code, pattern, s, row[x] & 0xFFFFFF));
        }
    });
}

} // namespace qx::gdi
