// Scroll-bar state of windows with WS_HSCROLL/WS_VSCROLL (drawn with the frame).
#include "nonclient.h"
#include "window_manager.h"

#include <algorithm>

using namespace qx::user;

namespace {

// Holds the range, page, position and disabled arrows of a window's two standard scroll bars. The
// calls that touch this state take the lock, find the bar through Bar, and after a change let
// Normalise pull the values into a consistent state before RedrawFrame asks for a repaint.
// ShowScrollBar works differently: it changes the window style through the public window calls and
// leaves the stored values alone.
SCROLLINFO* Bar(HWND hwnd, int bar) {
    Window* w = FindOrFail(hwnd);
    if (!w)
        return nullptr;
    if (bar != SB_HORZ && bar != SB_VERT) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return nullptr;
    }
    return &w->scroll[bar];
}

// Range first, then page, then position, as each limit depends on the one before. With range
// 0..100 and page 10 the last position is 100 - 9 = 91, so 95 becomes 91. A page of 0 or 1 lets
// the position reach nMax.
void Normalise(SCROLLINFO& s) {
    if (s.nMax < s.nMin)
        s.nMax = s.nMin;
    UINT range = static_cast<UINT>(s.nMax - s.nMin + 1);
    s.nPage = std::min(s.nPage, range);
    int top = s.nMax - std::max(0, static_cast<int>(s.nPage) - 1);
    s.nPos = std::clamp(s.nPos, s.nMin, std::max(s.nMin, top));
}

// Paints nothing itself: it marks the frame as pending and wakes the window's queue. A window that
// is not visible up its chain is skipped. Callers hold the lock.
void RedrawFrame(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w && VisibleChain(w)) {
        w->ncPending = true;
        if (w->queue)
            w->queue->Notify();
    }
}

} // namespace

QXAPI int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw) {
    Guard g(Lock());
    SCROLLINFO* s = Bar(hwnd, bar);
    if (!s || !si)
        return 0;
    if (si->fMask & SIF_RANGE) {
        s->nMin = si->nMin;
        s->nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE)
        s->nPage = si->nPage;
    if (si->fMask & SIF_POS)
        s->nPos = si->nPos;
    // Runs after all masked fields are stored, so a new position is judged against the new range
    // and page. The return value is the position after clamping.
    Normalise(*s);
    if (redraw)
        RedrawFrame(hwnd);
    return s->nPos;
}

QXAPI BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) {
    Guard g(Lock());
    SCROLLINFO* s = Bar(hwnd, bar);
    if (!s || !si)
        return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s->nMin;
        si->nMax = s->nMax;
    }
    if (si->fMask & SIF_PAGE)
        si->nPage = s->nPage;
    if (si->fMask & SIF_POS)
        si->nPos = s->nPos;
    if (si->fMask & SIF_TRACKPOS) {
        // While the thumb is dragged this is the drag position, otherwise the position.
        ScrollPart part;
        int pos;
        // ScrollTrackState fills `part` and `pos` only when it returns true, so it has to be
        // tested first.
        si->nTrackPos =
            ScrollTrackState(hwnd, bar, part, pos) && part == ScrollPart::Thumb ? pos : s->nPos;
    }
    return TRUE;
}

QXAPI int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Guard g(Lock());
    SCROLLINFO* s = Bar(hwnd, bar);
    if (!s)
        return 0;
    // Read before the change, because the caller gets the previous position. A result of 0 can
    // also mean failure.
    int old = s->nPos;
    s->nPos = pos;
    Normalise(*s);
    if (redraw)
        RedrawFrame(hwnd);
    return old;
}

QXAPI int WINAPI GetScrollPos(HWND hwnd, int bar) {
    Guard g(Lock());
    SCROLLINFO* s = Bar(hwnd, bar);
    return s ? s->nPos : 0;
}

QXAPI BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    Guard g(Lock());
    SCROLLINFO* s = Bar(hwnd, bar);
    if (!s)
        return FALSE;
    s->nMin = minPos;
    s->nMax = maxPos;
    // The page and position already stored may not fit the new range and are clamped here too.
    Normalise(*s);
    if (redraw)
        RedrawFrame(hwnd);
    return TRUE;
}

QXAPI BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    Guard g(Lock());
    SCROLLINFO* s = Bar(hwnd, bar);
    if (!s)
        return FALSE;
    if (minPos)
        *minPos = s->nMin;
    if (maxPos)
        *maxPos = s->nMax;
    return TRUE;
}

QXAPI BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    DWORD bits = 0;
    if (bar == SB_HORZ)
        bits = WS_HSCROLL;
    else if (bar == SB_VERT)
        bits = WS_VSCROLL;
    else if (bar == SB_BOTH)
        bits = WS_HSCROLL | WS_VSCROLL;
    // No bits means `bar` was none of the three accepted values.
    if (!bits) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    DWORD next = show ? (style | bits) : (style & ~bits);
    // A style that already matches skips the frame recalculation, and the call still succeeds.
    if (next != style) {
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(next));
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

// Stores which arrows are disabled, for ScrollBarPress to consult: one flag blocks its arrow, both
// flags block the whole bar. Zero enables both again. FALSE is returned for an error and also when
// nothing changed.
QXAPI BOOL WINAPI EnableScrollBar(HWND hwnd, UINT bars, UINT arrows) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    if (bars != SB_HORZ && bars != SB_VERT && bars != SB_BOTH) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    if (arrows & ~static_cast<UINT>(ESB_DISABLE_BOTH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool changed = false;
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (bars != SB_BOTH && static_cast<UINT>(bar) != bars)
            continue;
        // Compared before the store and gathered over both bars, so one differing bar is enough
        // for a redraw.
        changed |= w->scrollDisabled[bar] != arrows;
        w->scrollDisabled[bar] = arrows;
    }
    if (changed)
        RedrawFrame(hwnd);
    return changed;
}
