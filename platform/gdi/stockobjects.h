// The stock objects every DC starts with and GetStockObject answers.
#pragma once

#include "gdiobject.h"

namespace qx::gdi {

// The handle of stock object `index` (WHITE_BRUSH ... DC_PEN), or nullptr for none.
HGDIOBJ stockObject(int index);
// The 1 by 1 monochrome bitmap a new memory DC holds.
HGDIOBJ defaultBitmap();
// The shared brush of system colour `index`, or nullptr for an unknown index.
HBRUSH sysColorBrush(int index);

// The classic system colour `index`, or false for an unknown index.
bool sysColor(int index, COLORREF& color);

} // namespace qx::gdi
