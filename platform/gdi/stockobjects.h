// The stock objects every DC starts with and GetStockObject answers.
#pragma once

#include "gdiobject.h"

namespace qx::gdi {

// The handle of stock object `index` (WHITE_BRUSH ... DC_PEN), or nullptr for none.
HGDIOBJ StockObject(int index);
// The 1 by 1 monochrome bitmap a new memory DC holds.
HGDIOBJ DefaultBitmap();
// The shared brush of system colour `index`, or nullptr for an unknown index.
HBRUSH SysColorBrush(int index);

// The classic system colour `index`, or false for an unknown index.
bool SysColor(int index, COLORREF& color);

} // namespace qx::gdi
