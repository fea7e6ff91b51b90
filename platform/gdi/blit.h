// Block transfers: combining a source image, the brush and the destination by a ternary
// raster operation.
#pragma once

#include "devicecontext.h"

namespace qx::gdi {

struct BlitSource {
    Canvas canvas; // pixels to read; canvas.mono marks a monochrome source
    int x = 0;     // source pixel under the destination's top-left corner
    int y = 0;
    COLORREF background = 0xFFFFFF; // the source DC's background (colour to mono)
};

// True when `rop` reads the source.
bool RopUsesSource(DWORD rop);

// Combines the logical rectangle `area` of `dst` with `source` (null for operations without
// one) by `rop`. The source is read in full before writing when it shares the destination's
// pixels, so overlapping copies work.
void blit(DeviceContext& dst, const RECT& area, const BlitSource* source, DWORD rop);

} // namespace qx::gdi
