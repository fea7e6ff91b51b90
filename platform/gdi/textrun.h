// Laying out a line of UTF-8 text in a font and drawing it: the one place that decides
// advances, so what is measured is what is drawn.
#pragma once

#include "devicecontext.h"

#include <string_view>
#include <vector>

namespace qx::gdi {

struct TextRun {
    std::vector<const Glyph*> glyphs;
    std::vector<int> x;         // pen position of each glyph from the run's start
    std::vector<size_t> offset; // byte offset of each glyph's character
    int width = 0;              // sum of the advances
};

// Lays out `text`; `dx` (one entry per byte, as ExtTextOutA takes them) overrides the
// advances when given: a character advances by the sum of its bytes' entries.
TextRun LayoutText(FontInstance& font, std::string_view text, const INT* dx = nullptr);

// The extent up to the end of each byte of `run`'s text (`length` bytes).
std::vector<int> ByteExtents(const TextRun& run, size_t length);

// Draws `run` with its pen origin at canvas position (x, baseline) in `color`, blending each
// glyph's coverage over the pixels, clipped to `clip` (canvas coordinates).
void DrawRun(const Canvas& canvas, const RectList& clip, const TextRun& run, int x, int baseline,
             COLORREF color);

} // namespace qx::gdi
