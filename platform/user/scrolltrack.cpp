// Mouse tracking of the standard scroll bars: arrows and track pages that repeat while held,
// and the thumb drag.
#include "nonclient.h"
#include "window_manager.h"

#include <algorithm>

namespace qx::user {

namespace {

// A private timer id on the tracked window; WM_TIMER with it never reaches the window.
constexpr UINT_PTR kRepeatTimer = 0xFFFF5C01u;
constexpr UINT kFirstDelay = 250; // ms before a held arrow or page repeats
constexpr UINT kRepeatDelay = 50; // ms between repeats after that

// The one scroll bar being tracked (the mouse has one capture). Lock held to touch it.
struct Track {
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    ScrollPart part = ScrollPart::None;
    bool over = false; // the mouse is over the pressed part (an arrow shows sunken)
    bool fast = false; // the timer runs at the repeat rate
    int grab = 0;      // offset of the mouse into the thumb when it was pressed
    int trackPos = 0;  // the thumb position while dragging
} g_track;

// The bar's layout in window coordinates and the mouse point relative to the window.
// Lock held; false when the window is gone.
bool Layout(HWND hwnd, int bar, POINT screen, ScrollBarLayout& l, POINT& pt, SCROLLINFO& si) {
    Window* w = Find(hwnd);
    if (!w)
        return false;
    si = w->scroll[bar];
    l = LayoutScrollBar(ScrollBarRect(w, bar), bar == SB_VERT, si, si.nPos,
                        !(w->style & WS_DISABLED));
    RECT s = ScreenRect(w);
    pt = POINT{screen.x - s.left, screen.y - s.top};
    return true;
}

ScrollPart PartAt(const ScrollBarLayout& l, POINT pt) {
    if (!PtInRect(&l.bar, pt))
        return ScrollPart::None;
    if (PtInRect(&l.first, pt))
        return ScrollPart::First;
    if (PtInRect(&l.second, pt))
        return ScrollPart::Second;
    if (!PtInRect(&l.track, pt) || !l.thumbLen)
        return ScrollPart::None;
    int along = l.vertical ? pt.y - l.track.top : pt.x - l.track.left;
    if (along < l.thumbStart)
        return ScrollPart::PageFirst;
    if (along >= l.thumbStart + l.thumbLen)
        return ScrollPart::PageSecond;
    return ScrollPart::Thumb;
}

UINT CodeOf(ScrollPart part) {
    switch (part) {
    case ScrollPart::First:
        return SB_LINEUP;
    case ScrollPart::Second:
        return SB_LINEDOWN;
    case ScrollPart::PageFirst:
        return SB_PAGEUP;
    case ScrollPart::PageSecond:
        return SB_PAGEDOWN;
    default:
        return SB_THUMBTRACK;
    }
}

// Only a bar whose range exceeds its page has anything to scroll.
bool Scrollable(const SCROLLINFO& si) {
    long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
    return range > std::max<long long>(1, si.nPage);
}

void RedrawFrame(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w && VisibleChain(w)) {
        w->ncPending = true;
        if (w->queue)
            w->queue->Notify();
    }
}

void Send(HWND hwnd, int bar, UINT code, int pos) {
    SendMessageA(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

// Ends the tracking: the thumb's final position when it was dragged, the capture and
// SB_ENDSCROLL.
void Finish(bool released) {
    HWND hwnd;
    int bar, pos;
    bool thumb;
    {
        Guard g(Lock());
        hwnd = g_track.hwnd;
        bar = g_track.bar;
        pos = g_track.trackPos;
        thumb = g_track.part == ScrollPart::Thumb;
    }
    if (!hwnd)
        return;
    KillTimer(hwnd, kRepeatTimer);
    // SB_THUMBPOSITION is sent while the drag position still answers SIF_TRACKPOS.
    if (thumb && released && IsWindow(hwnd))
        Send(hwnd, bar, SB_THUMBPOSITION, pos);
    {
        Guard g(Lock());
        g_track = Track{};
        RedrawFrame(hwnd);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (IsWindow(hwnd))
        Send(hwnd, bar, SB_ENDSCROLL, 0);
}

void OnMove(POINT screen) {
    HWND hwnd;
    int bar, pos = 0;
    {
        Guard g(Lock());
        hwnd = g_track.hwnd;
        bar = g_track.bar;
        ScrollBarLayout l;
        POINT pt;
        SCROLLINFO si;
        if (!Layout(hwnd, bar, screen, l, pt, si))
            return;
        if (g_track.part != ScrollPart::Thumb) {
            bool over = PartAt(l, pt) == g_track.part;
            if (over != g_track.over) {
                g_track.over = over;
                RedrawFrame(hwnd);
            }
            return;
        }
        int trackLen = l.vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
        int room = trackLen - l.thumbLen;
        if (room <= 0)
            return;
        int along = (l.vertical ? pt.y - l.track.top : pt.x - l.track.left) - g_track.grab;
        along = std::clamp(along, 0, room);
        long long span =
            static_cast<long long>(si.nMax) - si.nMin + 1 - std::max<long long>(1, si.nPage);
        pos = static_cast<int>(si.nMin + (along * span + room / 2) / room);
        if (pos == g_track.trackPos)
            return;
        g_track.trackPos = pos;
        RedrawFrame(hwnd);
    }
    Send(hwnd, bar, SB_THUMBTRACK, pos);
}

void OnTimer() {
    HWND hwnd;
    int bar;
    ScrollPart part;
    bool fast;
    {
        Guard g(Lock());
        hwnd = g_track.hwnd;
        bar = g_track.bar;
        part = g_track.part;
        fast = g_track.fast;
        g_track.fast = true;
        ScrollBarLayout l;
        POINT pt;
        SCROLLINFO si;
        if (!Layout(hwnd, bar, Input().cursor, l, pt, si))
            return;
        // A page press stops once the thumb has reached the mouse; an arrow repeats only
        // while the mouse stays on it.
        if (part == ScrollPart::Thumb || PartAt(l, pt) != part)
            part = ScrollPart::None;
    }
    if (!fast)
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
    if (part != ScrollPart::None)
        Send(hwnd, bar, CodeOf(part), 0);
}

bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST && m != WM_MOUSEWHEEL) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONUP);
}

} // namespace

bool ScrollBarPress(HWND hwnd, int hit, POINT screen) {
    int bar = hit == HTVSCROLL ? SB_VERT : hit == HTHSCROLL ? SB_HORZ : -1;
    if (bar < 0)
        return false;
    ScrollPart part;
    {
        Guard g(Lock());
        // A tracking whose window died or lost the capture is over.
        if (g_track.hwnd && (!Find(g_track.hwnd) || Input().capture != g_track.hwnd))
            g_track = Track{};
        if (g_track.hwnd)
            return false;
        Window* w = Find(hwnd);
        const UINT disabled = w ? w->scrollDisabled[bar] : 0;
        if (!w || !EnabledChain(w) || !Scrollable(w->scroll[bar]) || disabled == ESB_DISABLE_BOTH)
            return false;
        ScrollBarLayout l;
        POINT pt;
        SCROLLINFO si;
        Layout(hwnd, bar, screen, l, pt, si);
        part = PartAt(l, pt);
        if (part == ScrollPart::None ||
            (part == ScrollPart::First && (disabled & ESB_DISABLE_LTUP)) ||
            (part == ScrollPart::Second && (disabled & ESB_DISABLE_RTDN)))
            return false;
        g_track = Track{hwnd, bar, part, true, false, 0, si.nPos};
        if (part == ScrollPart::Thumb)
            g_track.grab = (l.vertical ? pt.y - l.track.top : pt.x - l.track.left) - l.thumbStart;
        RedrawFrame(hwnd);
    }
    SetCapture(hwnd);
    // The thumb reports only once it moves; arrows and pages act at once and then repeat.
    if (part != ScrollPart::Thumb) {
        SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
        Send(hwnd, bar, CodeOf(part), 0);
    }
    return true;
}

bool ScrollTrackMessage(const MSG& msg) {
    bool timer = msg.message == WM_TIMER && msg.wParam == kRepeatTimer && !msg.lParam;
    if (!timer && !IsMouseMessage(msg.message))
        return false;
    bool lost;
    {
        Guard g(Lock());
        if (!g_track.hwnd || msg.hwnd != g_track.hwnd)
            return false;
        lost = Input().capture != g_track.hwnd;
    }
    if (lost) {
        // Someone else took the capture: the tracking ends and the message goes on.
        Finish(false);
        return timer;
    }
    if (timer)
        OnTimer();
    else if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE)
        OnMove(msg.pt);
    else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
        OnMove(msg.pt);
        Finish(true);
    }
    return true;
}

bool ScrollTrackState(HWND hwnd, int bar, ScrollPart& part, int& pos) {
    // The capture goes when the window is destroyed or hidden, and the tracking with it.
    if (!g_track.hwnd || g_track.hwnd != hwnd || g_track.bar != bar || Input().capture != hwnd)
        return false;
    part = g_track.over || g_track.part == ScrollPart::Thumb ? g_track.part : ScrollPart::None;
    pos = g_track.trackPos;
    return true;
}

} // namespace qx::user
