// The non-client area: frame widths by style, hit-testing and the classic frame painting.
#pragma once

#include <windows.h>

namespace qx::user {

struct Window;

// The insets of the client area inside the window rectangle for these styles.
RECT FrameInsets(DWORD style, DWORD exStyle);
// DefWindowProc's answers to WM_NCCALCSIZE, WM_NCHITTEST and WM_NCPAINT.
LRESULT NcCalcSize(HWND hwnd, BOOL calcValid, LPARAM lParam);
LRESULT NcHitTest(HWND hwnd, POINT screen);
void NcPaint(HWND hwnd);
// The menu bar's rectangle in window coordinates (empty without a bar).
RECT MenuBarRect(HWND hwnd);

// The parts of a standard scroll bar, in the coordinates of the rectangle it was laid out in.
// `thumbLen` is 0 when the bar shows no thumb (disabled, nothing to scroll or too short).
struct ScrollBarLayout {
    bool vertical = true;
    RECT bar{}, first{}, second{}, track{};
    int thumbStart = 0; // offset of the thumb from the start of the track
    int thumbLen = 0;
};
// `pos` places the thumb: the bar's position, or the drag position while it is dragged.
ScrollBarLayout LayoutScrollBar(RECT bar, bool vertical, const SCROLLINFO& si, int pos,
                                bool enabled);
// The window-relative rectangle of the window's SB_VERT or SB_HORZ bar; empty without one.
// Lock held.
RECT ScrollBarRect(const Window* w, int bar);

// Mouse tracking of the standard scroll bars (scrolltrack.cpp).
// DefWindowProc's answer to a left press on HTVSCROLL/HTHSCROLL: starts tracking (capture,
// the first WM_VSCROLL/WM_HSCROLL and the repeat timer); false when the press is ignored.
bool ScrollBarPress(HWND hwnd, int hit, POINT screen);
// Takes the mouse and timer messages of a tracking in progress; true when `msg` was consumed.
bool ScrollTrackMessage(const MSG& msg);
// The parts of a bar a press can land on: the arrows, the track either side of the thumb.
enum class ScrollPart { None, First, PageFirst, Thumb, PageSecond, Second };
// While `hwnd`'s `bar` is tracked: the part held under the mouse (None once the mouse left an
// arrow or page) and the thumb's drag position. Lock held; false when that bar is not tracked.
bool ScrollTrackState(HWND hwnd, int bar, ScrollPart& part, int& pos);

} // namespace qx::user
