// Painting of a header control in the classic look.
#pragma once

#include "header_model.h"

namespace qx::controls {

// Paints every item from left to right in the order they are shown (raised, or pressed flat
// when `pressed` is its index) and the empty rest of the header. HDF_OWNERDRAW items are drawn by
// the parent of `hwnd` through WM_DRAWITEM; HDF_BITMAP items show their bitmap before the text.
void PaintHeader(HWND hwnd, HDC hdc, const RECT& client, const HeaderModel& model, int pressed);

} // namespace qx::controls
