// Painting of a header control in the classic look.
#pragma once

#include <commctrl.h>

#include <string>
#include <vector>

namespace qx::controls {

// One column of a header.
struct HeaderItem {
    int width = 0;
    std::string text;
    int format = HDF_LEFT | HDF_STRING;
    HBITMAP bitmap = nullptr;
    LPARAM param = 0;
    int image = 0;
    int order = 0;
};

// The rectangle of item `index` in a header of client height `height`: items are laid side
// by side from x = 0 in index order.
RECT HeaderItemRect(const std::vector<HeaderItem>& items, size_t index, int height);

// Paints every item (raised, or pressed flat when `pressed` is its index) and the empty
// rest of the header. HDF_OWNERDRAW items are drawn by the parent of `hwnd` through
// WM_DRAWITEM; HDF_BITMAP items show their bitmap before the text.
void PaintHeader(HWND hwnd, HDC hdc, const RECT& client, const std::vector<HeaderItem>& items,
                 int pressed);

} // namespace qx::controls
