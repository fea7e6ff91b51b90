// Moving through rows by wheel and by key, shared by the tree and list views and the combo
// box's list.
#pragma once

#include <windows.h>

#include <algorithm>

namespace qx::controls {

// The row a navigation key (Up, Down, Home, End, Page Up, Page Down) moves to in `count` rows
// (at least one) of which `page` show at once, from `current` (-1: none), kept within the rows.
// Returns false, leaving `row` alone, for any other key.
inline bool RowForKey(WPARAM key, int current, int count, int page, int& row) {
    const int step = std::max(1, page - 1);
    int target;
    switch (key) {
    case VK_UP:
        target = current < 0 ? 0 : current - 1;
        break;
    case VK_DOWN:
        target = current + 1;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR:
        target = std::max(0, current) - step;
        break;
    case VK_NEXT:
        target = std::max(0, current) + step;
        break;
    default:
        return false;
    }
    row = std::clamp(target, 0, count - 1);
    return true;
}

// One wheel notch (120 units) scrolls three rows. `rest` keeps the movement not yet turned
// into a row, so that fine-grained wheels that send small deltas still scroll; it starts
// afresh when the direction turns. Returns the rows to scroll, positive upwards.
inline int WheelRows(int& rest, int delta) {
    constexpr int kUnitsPerRow = 120 / 3;
    if ((rest < 0 && delta > 0) || (rest > 0 && delta < 0)) {
        rest = 0;
    }
    rest += delta;
    const int rows = rest / kUnitsPerRow;
    rest -= rows * kUnitsPerRow;
    return rows;
}

// The thumb position of SB_THUMBTRACK/SB_THUMBPOSITION on `hwnd`'s `bar`. The 16-bit
// position in HIWORD(wParam) cannot reach past 65,535, so the bar's 32-bit SIF_TRACKPOS is
// taken when its low 16 bits agree with the message; a position sent by a program (which may
// differ from the bar) keeps the message's value.
inline int ThumbPosition(HWND hwnd, int bar, WPARAM wParam) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    const int sent = static_cast<int>(HIWORD(wParam));
    if (GetScrollInfo(hwnd, bar, &si) && (si.nTrackPos & 0xFFFF) == sent) {
        return si.nTrackPos;
    }
    return sent;
}

} // namespace qx::controls
