// The window messages the tree and list views answer alike: the scroll bars, focus, enabling
// and painting.
#pragma once

#include "control_support.h"

#include <windows.h>

namespace qx::controls {

// WM_VSCROLL / WM_HSCROLL: where the scroll code in LOWORD(wParam) moves `position` on
// `hwnd`'s `bar`: by `line` or `page` back or forward, to the thumb, to 0 or to `end`. False,
// leaving `target` alone, for a code that does not move.
bool ScrollBarTarget(HWND hwnd, int bar, WPARAM wParam, int position, int line, int page, int end,
                     int& target);

// WM_SETFOCUS / WM_KILLFOCUS: records whether the view has the focus, repaints it (the caret
// row shows the focus) and tells the parent with NM_SETFOCUS or NM_KILLFOCUS.
void OnFocusChange(HWND hwnd, bool& focused, bool gained);

// WM_ENABLE: repaints the whole view in its new state.
void OnEnable(HWND hwnd);

// WM_PAINT and WM_PRINTCLIENT: calls `draw(hdc, area)` with `font` selected, into `given` over
// the whole client area, or without one into the paint DC over the area to update.
template <class Draw> void PaintView(HWND hwnd, HFONT font, HDC given, const Draw& draw) {
    if (given != nullptr) {
        RECT client;
        GetClientRect(hwnd, &client);
        HGDIOBJ old = font != nullptr ? SelectObject(given, font) : nullptr;
        draw(given, client);
        if (old != nullptr) {
            SelectObject(given, old);
        }
        return;
    }
    PaintScope paint(hwnd, font);
    if (paint.Dc() != nullptr) {
        draw(paint.Dc(), paint.Paint().rcPaint);
    }
}

} // namespace qx::controls
