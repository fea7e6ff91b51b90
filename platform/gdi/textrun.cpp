// Text layout and glyph drawing.
#include "textrun.h"

#include <algorithm>

namespace qx::gdi {

// Turns UTF-8 text into glyphs with pen positions, then answers extents from that run or draws it.
// LayoutText fixes all positions, and ByteExtents and DrawRun only read them, so both need a run
// it has filled. The glyph, x and offset arrays run in parallel, one entry per decoded character.
TextRun LayoutText(FontInstance& font, std::string_view text, const INT* dx) {
    TextRun run;
    std::vector<char32_t> cps = DecodeUtf8(text.data(), text.size(), &run.offset);
    font.glyphs(cps, run.glyphs);
    run.x.resize(cps.size());
    // The pen stays within the coordinate range however long the text is.
    long long pen = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        pen = std::clamp(pen, -kCoordLimit, kCoordLimit);
        run.x[i] = int(pen);
        if (dx) {
            size_t end = i + 1 < cps.size() ? run.offset[i + 1] : text.size();
            // A two-byte character with entries 5 and 3 advances by 8.
            for (size_t b = run.offset[i]; b < end; ++b)
                pen += dx[b];
        } else {
            pen += run.glyphs[i]->advance;
        }
    }
    run.width = int(std::clamp(pen, -kCoordLimit, kCoordLimit));
    return run;
}

std::vector<int> ByteExtents(const TextRun& run, size_t length) {
    std::vector<int> out(length, 0);
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        size_t end = i + 1 < run.glyphs.size() ? run.offset[i + 1] : length;
        int extent = i + 1 < run.glyphs.size() ? run.x[i + 1] : run.width;
        // Every byte of a character gets the extent of its end: a one-byte character 6 wide, then
        // a two-byte one 7 wide, give 6, 13, 13.
        for (size_t b = run.offset[i]; b < end && b < length; ++b)
            out[b] = extent;
    }
    return out;
}

void DrawRun(const Canvas& canvas, const RectList& clip, const TextRun& run, int x, int baseline,
             COLORREF color) {
    if (!canvas.pixels)
        return;
    uint32_t p = ForCanvas(canvas, ToPixel(color));
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const Glyph& g = *run.glyphs[i];
        if (g.width == 0 || g.height == 0)
            continue;
        int gx = x + run.x[i] + g.left;
        int gy = baseline - g.top;
        RECT box{gx, gy, gx + g.width, gy + g.height};
        ForEachSpan(canvas, clip, box, [&](uint32_t* row, int x0, int x1, int y) {
            // Clipping may start a span right of gx, so coverage is indexed by px - gx.
            const unsigned char* cov = &g.coverage[size_t(y - gy) * size_t(g.width)];
            for (int px = x0; px < x1; ++px) {
                unsigned a = cov[px - gx];
                if (a == 0)
                    continue;
                // A monochrome canvas cannot blend, so coverage from 128 up sets the pixel and
                // less leaves it.
                row[px] = canvas.mono ? (a >= 128 ? p : row[px]) : blend(row[px], p, a);
            }
        });
    }
}

} // namespace qx::gdi
