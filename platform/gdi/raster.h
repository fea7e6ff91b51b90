// Raster primitives on a device context: fills, pen lines and polygons, in logical
// coordinates, clipped to the DC's clip.
#pragma once

#include "devicecontext.h"

namespace qx::gdi {

// Fills a logical rectangle with a colour.
void FillDcRect(DeviceContext& dc, const RECT& logical, COLORREF color);
// Inverts every pixel of a logical rectangle.
void InvertDcRect(DeviceContext& dc, const RECT& logical);
// A line from `a` to `b` with the DC's pen and ROP2; `b` itself is not drawn.
void PenLine(DeviceContext& dc, POINT a, POINT b);
// Fills a polygon (alternate rule, pixel centres) with `color`.
void FillPolygon(DeviceContext& dc, const POINT* points, int count, COLORREF color);
// The pixel of a pen colour combined with `dst` by a ROP2 code.
uint32_t Rop2Pixel(int rop2, uint32_t dst, uint32_t pen);
// The colour of the DC's brush; false for a hollow brush.
bool BrushColor(const DeviceContext& dc, COLORREF& color);

} // namespace qx::gdi
