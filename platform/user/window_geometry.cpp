// Window geometry: moving, sizing and reordering, rectangles and coordinate mapping.
#include "window_geometry.h"

#include "input.h"
#include "nonclient.h"
#include "painting.h"

#include <algorithm>
#include <climits>

using namespace qx::user;

namespace {

// Window positions and sizes are kept within 16 bits so that no sum of a position, a size
// and the positions of the parents can overflow.
constexpr int kCoordLimit = 32767;

// A caller's coordinate moved by an offset, held at the ends of the int range.
LONG Offset(LONG v, LONG by) {
    // Added in 64 bits, so the sum cannot wrap before it is clamped: 2147483647 moved by 10 stays
    // 2147483647.
    return static_cast<LONG>(
        std::clamp<long long>(static_cast<long long>(v) + by, INT_MIN, INT_MAX));
}

// Reorders `hwnd` among its siblings. Answers whether its place changed. Lock held.
bool Reorder(Window* w, HWND hwnd, HWND after) {
    Window* p = Find(w->parent);
    if (!p)
        return false;
    auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end())
        return false;
    size_t old = static_cast<size_t>(it - list.begin());
    list.erase(it);
    size_t pos;
    // The topmost and non-topmost values are handled as plain top, at index 0.
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
        pos = 0;
    else if (after == HWND_BOTTOM)
        pos = list.size();
    else {
        // Searched after hwnd was taken out, so the index fits the shortened list. Moving A behind
        // C in A,B,C leaves B,C, finds C at 1 and inserts at 2: B,C,A. An unknown sibling, or hwnd
        // itself, is not found and puts the window back at its old place.
        auto a = std::find(list.begin(), list.end(), after);
        pos = a == list.end() ? old : static_cast<size_t>(a - list.begin()) + 1;
    }
    list.insert(list.begin() + static_cast<ptrdiff_t>(pos), hwnd);
    return pos != old;
}

} // namespace

namespace qx::user {

// The range is -32768 to 32767.
int ClampPosition(int v) {
    return std::clamp(v, -kCoordLimit - 1, kCoordLimit);
}

// A negative size becomes 0. With a clamped position, the far edge is at most 65534.
int ClampExtent(int v) {
    return std::clamp(v, 0, kCoordLimit);
}

// Alternates between locked steps and messages sent unlocked. The window is looked up again after
// each message that precedes a locked step, since a handler may have destroyed it; a Window
// pointer must not be carried across one.
bool SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS wp{};
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return false;
        if (hwnd == Desktop()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        wp.hwnd = hwnd;
        wp.hwndInsertAfter = after;
        // Parts the flags exclude are filled from the current rectangle, so the
        // WM_WINDOWPOSCHANGING handler sees real values.
        wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
        wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
        wp.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, cx);
        wp.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, cy);
        wp.flags = flags;
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // Clamped after the message, because the handler can write any position or size into wp.
    wp.x = ClampPosition(wp.x);
    wp.y = ClampPosition(wp.y);
    wp.cx = ClampExtent(wp.cx);
    wp.cy = ClampExtent(wp.cy);
    RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool moved, sized;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return false;
        // Compared with the stored rectangle rather than judged by the flags, so a change made by
        // the handler counts, and a request for the present place does not.
        moved = newRect.left != w->rect.left || newRect.top != w->rect.top;
        sized = (newRect.right - newRect.left) != (w->rect.right - w->rect.left) ||
                (newRect.bottom - newRect.top) != (w->rect.bottom - w->rect.top);
    }
    RECT client{};
    // The client rectangle is relative to the window, so a mere move leaves it valid and skips
    // WM_NCCALCSIZE.
    bool newClient = sized || (flags & SWP_FRAMECHANGED);
    if (newClient) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = newRect;
        params.lppos = &wp;
        SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        // The first rectangle goes in as the proposed window and comes back as the client area, in
        // the same coordinates.
        client = params.rgrc[0];
        OffsetRect(&client, -newRect.left, -newRect.top);
    }
    bool hidden = false;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return false;
        // Both must be read before the rectangle, order and style change, as they tell what has to
        // be exposed afterwards.
        bool wasVisible = VisibleChain(w);
        RECT oldScreen = ScreenRect(w);
        w->rect = newRect;
        if (newClient) {
            client.right = std::max(client.left, client.right);
            client.bottom = std::max(client.top, client.bottom);
            w->client = client;
            WindowTableChanged();
        }
        bool zChanged = !(flags & SWP_NOZORDER) && Reorder(w, hwnd, after);
        bool shown = false;
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        // Comes after the show step, so if both flags are given the window ends up hidden.
        if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
        }
        bool nowVisible = VisibleChain(w);
        if (!(flags & SWP_NOREDRAW)) {
            // The old area is exposed for whatever lay beneath, and the window's own tree is
            // invalidated at its new place. A move of a visible window needs both, hiding only the
            // first, showing only the second.
            if (wasVisible && (moved || sized || hidden || zChanged))
                ExposeScreen(oldScreen);
            if (nowVisible && (moved || sized || shown || zChanged || (flags & SWP_FRAMECHANGED)))
                InvalidateTree(w);
        }
        // Tells the WM_WINDOWPOSCHANGED handler which parts stayed as they were, even if the
        // caller did not exclude them.
        if (!moved)
            wp.flags |= SWP_NOMOVE;
        if (!sized)
            wp.flags |= SWP_NOSIZE;
    }
    if (hidden)
        FocusLeavingTree(hwnd);
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return true;
}

} // namespace qx::user

// The null sibling would mean top of the z-order, but SWP_NOZORDER keeps it from being used.
QXAPI BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPosInternal(hwnd, nullptr, x, y, cx, cy,
                                SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

QXAPI BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    bool show = flags & SWP_SHOWWINDOW, hide = flags & SWP_HIDEWINDOW;
    if (show || hide) {
        bool visible = IsWindowVisible(hwnd);
        // Sent only when visibility is about to change, and before the style bit does: showing a
        // window that is already visible sends nothing.
        if ((show && !visible) || (hide && visible))
            SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    }
    return SetWindowPosInternal(hwnd, after, x, y, cx, cy, flags);
}

// The zero position and size are ignored because of the two flags.
QXAPI BOOL WINAPI BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

QXAPI BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT r) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !r)
        return FALSE;
    *r = ScreenRect(w);
    return TRUE;
}

QXAPI BOOL WINAPI GetClientRect(HWND hwnd, LPRECT r) {
    // Tried before taking the lock; when it answers false, the window table decides.
    if (r != nullptr && ThreadWindowClient(hwnd, *r))
        return TRUE;
    Guard g(Lock());
    // Only the size survives, as client coordinates start at 0,0: a stored client area of
    // 8,30,392,292 is answered as 0,0,384,262.
    Window* w = FindOrFail(hwnd);
    if (!w || !r)
        return FALSE;
    *r = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

QXAPI BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT p) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !p)
        return FALSE;
    // The client area's corner on the screen is the offset between both systems; ScreenToClient
    // subtracts the same corner.
    RECT c = ClientScreenRect(w);
    p->x = Offset(p->x, c.left);
    p->y = Offset(p->y, c.top);
    return TRUE;
}

QXAPI BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT p) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !p)
        return FALSE;
    RECT c = ClientScreenRect(w);
    p->x = Offset(p->x, -c.left);
    p->y = Offset(p->y, -c.top);
    return TRUE;
}

QXAPI int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    Guard g(Lock());
    // A null window stands for the screen, whose origin is 0,0.
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = FindOrFail(from);
        if (!w)
            return 0;
        RECT c = ClientScreenRect(w);
        a = POINT{c.left, c.top};
    }
    if (to) {
        Window* w = FindOrFail(to);
        if (!w)
            return 0;
        RECT c = ClientScreenRect(w);
        b = POINT{c.left, c.top};
    }
    // With client corners at 100,50 and 30,20 the shift is 70,30, so point 5,5 becomes 75,35.
    int dx = a.x - b.x, dy = a.y - b.y;
    // Null points are skipped, yet the shift is still returned.
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x = Offset(points[i].x, dx);
        points[i].y = Offset(points[i].y, dy);
    }
    // Two windows with the same corner also return 0, like a failure, so an old error must not
    // linger and make success look like one.
    SetLastError(0);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Goes from a wanted client area to the window around it. Insets of 8,30,8,8 turn 0,0,400,300 into
// -8,-30,408,308; a menu bar raises only the top edge further.
QXAPI BOOL WINAPI AdjustWindowRectEx(LPRECT r, DWORD style, BOOL menu, DWORD exStyle) {
    if (!r)
        return FALSE;
    RECT in = FrameInsets(style, exStyle);
    r->left -= in.left;
    r->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
    r->right += in.right;
    r->bottom += in.bottom;
    return TRUE;
}

QXAPI BOOL WINAPI AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(r, style, menu, 0);
}
