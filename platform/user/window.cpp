// Creating and destroying windows, their words, relations, text, state and geometry.
#include "nonclient.h"
#include "painting.h"
#include "window_manager.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>

using namespace qx::user;

namespace qx::user {
// Focus bookkeeping shared with input.cpp.
void FocusLeavingTree(HWND hwnd);
// DestroyWindow calls this for the window it takes down, and ShowWindow calls it after hiding a
// window without WS_CHILD.
void ActiveWindowGone(HWND hwnd);
} // namespace qx::user

namespace {

// Window positions and sizes are kept within 16 bits so that no sum of a position, a size
// and the positions of the parents can overflow.
constexpr int kCoordLimit = 32767;

// The range is -32768 to 32767, so 40000 becomes 32767.
int ClampPosition(int v) {
    return std::clamp(v, -kCoordLimit - 1, kCoordLimit);
}

// A negative extent becomes 0. Together with ClampPosition this keeps a right or bottom edge at
// 65534 or less.
int ClampExtent(int v) {
    return std::clamp(v, 0, kCoordLimit);
}

// A caller's coordinate moved by an offset, held at the ends of the int range.
LONG Offset(LONG v, LONG by) {
    // The sum is formed in long long, because adding 10 to 2147483647 as a LONG would overflow;
    // here the result stays at 2147483647.
    return static_cast<LONG>(
        std::clamp<long long>(static_cast<long long>(v) + by, INT_MIN, INT_MAX));
}

// Climbs the parents until the next one up is the desktop or there is none. The desktop itself and
// a window without a parent are their own roots; a handle that no longer resolves gives null.
// Callers hold the lock.
HWND RootOf(HWND hwnd) {
    HWND desktop = Desktop();
    Window* w = Find(hwnd);
    while (w && w->parent && w->parent != desktop) {
        hwnd = w->parent;
        w = Find(hwnd);
    }
    return w ? hwnd : nullptr;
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
    // The old index is kept for two uses: as the fallback place when `after` is not a sibling, and
    // to tell whether anything moved.
    size_t old = static_cast<size_t>(it - list.begin());
    // Taking the window out first means the new index counts only the others. With A, B, C, moving
    // A after B leaves B, C, finds B at 0 and inserts at 1, giving B, A, C.
    list.erase(it);
    size_t pos;
    // Index 0 is the top of the stacking order. The topmost handles are treated like HWND_TOP, as
    // no separate topmost group is kept.
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
        pos = 0;
    else if (after == HWND_BOTTOM)
        pos = list.size();
    else {
        auto a = std::find(list.begin(), list.end(), after);
        // An unknown `after` puts the window back where it was, and the caller is told that
        // nothing changed.
        pos = a == list.end() ? old : static_cast<size_t>(a - list.begin()) + 1;
    }
    list.insert(list.begin() + static_cast<ptrdiff_t>(pos), hwnd);
    return pos != old;
}

// Sends WM_DESTROY from the top down: a window hears it before its children. Nothing is released
// here, so handlers can still reach the whole tree; FreeTree does the releasing afterwards.
void SendDestroy(HWND hwnd) {
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        // The children are copied after the window has handled WM_DESTROY, so any it destroyed
        // itself are already gone. The copy lets the lock go before further messages are sent.
        Guard g(Lock());
        if (Window* w = Find(hwnd))
            children = w->children;
    }
    // A handler run for one child may have destroyed a later one in the copy, so each handle is
    // checked again.
    for (HWND c : children)
        if (IsWindow(c))
            SendDestroy(c);
}

// Releases from the bottom up, the reverse of SendDestroy. For a parent with one child the full
// order is WM_DESTROY to parent, WM_DESTROY to child, WM_NCDESTROY to child, WM_NCDESTROY to
// parent.
void FreeTree(HWND hwnd) {
    std::vector<HWND> children;
    {
        Guard g(Lock());
        if (Window* w = Find(hwnd))
            children = w->children;
    }
    for (HWND c : children)
        FreeTree(c);
    // Sent while the window still has its record, so the handler can read its words and free what
    // they point to. The lock is not held, since the handler may call back into these functions.
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    Guard g(Lock());
    // Looked up again because the handler may already have brought the window to its end.
    Window* w = Find(hwnd);
    if (!w)
        return;
    // Children can still be listed here if they were added after the copy above was made. Clearing
    // their parent keeps them from pointing at a released window.
    for (HWND c : w->children)
        if (Window* cw = Find(c))
            cw->parent = nullptr;
    if (Window* p = Find(w->parent))
        std::erase(p->children, hwnd);
    // The shared input state holds plain handles, so each one naming this window has to be cleared
    // before the handle is released.
    InputState& in = Input();
    if (in.focus == hwnd)
        in.focus = nullptr;
    if (in.capture == hwnd)
        in.capture = nullptr;
    if (in.active == hwnd)
        in.active = nullptr;
    if (in.lastClickWindow == hwnd)
        in.lastClickWindow = nullptr;
    ForgetWindowPainting(hwnd);
    // Drops queued messages and timers, and answers pending sends with 0, so a thread waiting on
    // this window does not wait forever.
    if (w->queue)
        PurgeWindow(*w->queue, hwnd);
    // Balances the increment in CreateWindowExA and has to come before Release, as it goes through
    // the window's record.
    w->cls->windows--;
    Release(hwnd);
}

// Finds how many bytes fit in `max` without splitting a UTF-8 character. Bytes of the form
// 10xxxxxx continue a character, so the cut moves back until the first byte left out starts one.
// For 61 C3 A9 and a `max` of 2, byte 2 is A9, so the cut falls back to 1.
size_t Utf8Cut(const std::string& s, size_t max) {
    if (s.size() <= max)
        return s.size();
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

namespace qx::user {

// Copies window text into a caller's buffer of `size` bytes: cut at a whole character and
// zero-terminated. Answers the bytes copied.
LRESULT CopyWindowText(const std::string& text, char* buffer, size_t size) {
    if (!buffer || size == 0)
        return 0;
    // One byte is held back for the terminating zero. With a size of 1 only that zero is written
    // and the answer is 0.
    size_t n = Utf8Cut(text, size - 1);
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// Common path for moving, sizing, restacking, showing and hiding. It asks the window through
// WM_WINDOWPOSCHANGING, works out the client area with WM_NCCALCSIZE, commits everything in one
// locked step, and then reports WM_WINDOWPOSCHANGED. The lock is dropped around each message, so
// the window is looked up again each time it is retaken.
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
        // With SWP_NOMOVE or SWP_NOSIZE the caller's numbers are ignored and the current ones
        // filled in, so the handler sees real values and the later comparison finds no change.
        wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
        wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
        wp.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, cx);
        wp.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, cy);
        wp.flags = flags;
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // Clamped after the message rather than before, because the handler may have written its own
    // position and size into wp.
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
        // Compared with the stored rectangle and not with the flags, so a move to the same place
        // does not count as a move.
        moved = newRect.left != w->rect.left || newRect.top != w->rect.top;
        sized = (newRect.right - newRect.left) != (w->rect.right - w->rect.left) ||
                (newRect.bottom - newRect.top) != (w->rect.bottom - w->rect.top);
    }
    RECT client{};
    // A plain move keeps the client rectangle, which is stored relative to the window's own
    // corner. SWP_FRAMECHANGED forces a new one even at the same size.
    bool newClient = sized || (flags & SWP_FRAMECHANGED);
    if (newClient) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = newRect;
        params.lppos = &wp;
        SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        client = params.rgrc[0];
        // The handler gets and returns coordinates relative to the parent, and the stored client
        // area is relative to the window. A window at 100,50 whose client area starts at 104,73
        // ends up with 4,23.
        OffsetRect(&client, -newRect.left, -newRect.top);
    }
    bool hidden = false;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return false;
        // Visibility and screen rectangle are taken before the record changes; afterwards the area
        // the window used to cover could no longer be worked out.
        bool wasVisible = VisibleChain(w);
        RECT oldScreen = ScreenRect(w);
        w->rect = newRect;
        if (newClient) {
            // A frame larger than the window could leave right below left, so the client area is
            // held at zero width or height.
            client.right = std::max(client.left, client.right);
            client.bottom = std::max(client.top, client.bottom);
            w->client = client;
        }
        // Reorder runs only when SWP_NOZORDER is absent, so callers that set the flag may pass
        // null for `after`, which would otherwise mean HWND_TOP.
        bool zChanged = !(flags & SWP_NOZORDER) && Reorder(w, hwnd, after);
        bool shown = false;
        // Only a real change of the bit counts as shown or hidden, so repeating a request causes
        // no extra repaint.
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
        }
        bool nowVisible = VisibleChain(w);
        // Two areas may need paint: what the old place uncovered, if the window could be seen
        // there, and the window's own tree, if it can be seen now.
        if (!(flags & SWP_NOREDRAW)) {
            if (wasVisible && (moved || sized || hidden || zChanged))
                ExposeScreen(oldScreen);
            if (nowVisible && (moved || sized || shown || zChanged || (flags & SWP_FRAMECHANGED)))
                InvalidateTree(w);
        }
        // The flags are corrected for WM_WINDOWPOSCHANGED so that its handler can tell from them
        // whether the place or the size really changed.
        if (!moved)
            wp.flags |= SWP_NOMOVE;
        if (!sized)
            wp.flags |= SWP_NOSIZE;
    }
    // Done once the lock is released and WS_VISIBLE is already off.
    if (hidden)
        FocusLeavingTree(hwnd);
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return true;
}

} // namespace qx::user

// Creates the record hidden, then lets the window procedure take part: WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE, WM_MOVE, and last ShowWindow if WS_VISIBLE was asked for. Any of these
// handlers may destroy the window, hence the repeated IsWindow checks and the null answer at the
// end.
QXAPI HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                                  int x, int y, int cx, int cy, HWND parent, HMENU menu,
                                  HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    HWND desktop = Desktop();
    HWND hwnd;
    bool wantVisible = style & WS_VISIBLE;
    bool child = style & WS_CHILD;
    {
        Guard g(Lock());
        HWND parentHandle = desktop, owner = nullptr;
        bool messageOnly = false;
        // A message-only window still hangs under the desktop in the tree, but it is flagged so
        // that EnumWindows and FindWindowA pass over it, and it is not shown on creation.
        if (parent == HWND_MESSAGE) {
            messageOnly = true;
            wantVisible = false;
            child = false;
        } else if (child) {
            if (!parent) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (!FindOrFail(parent))
                return nullptr;
            parentHandle = parent;
        } else if (parent) {
            if (!FindOrFail(parent))
                return nullptr;
            // A window without WS_CHILD takes the given parent as owner, not parent. The owner is
            // the root above that window, so passing a button makes its top-level window the
            // owner.
            owner = RootOf(parent);
        }
        if (!child) {
            // The style is completed here, before it is stored and copied into the CREATESTRUCTA,
            // so handlers see the same bits. A window that is neither child nor popup gets a
            // caption.
            style |= WS_CLIPSIBLINGS;
            if (!(style & WS_POPUP))
                style |= WS_CAPTION;
        }
        // CW_USEDEFAULT in x decides for both coordinates, and the given y is then ignored; cx
        // does the same for cy below.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (cx == CW_USEDEFAULT) {
            if (child) {
                cx = 0;
                cy = 0;
            } else {
                // Three quarters of the screen: 1024 by 768 gives 768 by 576.
                cx = Screen().width * 3 / 4;
                cy = Screen().height * 3 / 4;
            }
        }
        Window* w = nullptr;
        hwnd = Allocate(w);
        if (!hwnd) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        w->cls = cls;
        // Counted as soon as the window exists, and taken back by FreeTree, which the failure
        // paths below reach as well.
        cls->windows++;
        w->proc = cls->proc;
        // WS_VISIBLE is held back until ShowWindow at the end, so nothing is painted before
        // WM_CREATE has been handled.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        // The menu argument has two meanings: for a child it carries the control id, for other
        // windows a menu handle.
        w->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
        w->menu = child ? nullptr : menu;
        w->instance = instance;
        // The class's extra bytes start as zero; the window word functions read and write them by
        // byte offset.
        w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        w->parent = parentHandle;
        w->owner = owner;
        w->messageOnly = messageOnly;
        w->queue = CurrentQueue();
        x = ClampPosition(x);
        y = ClampPosition(y);
        w->rect = RECT{x, y, x + ClampExtent(cx), y + ClampExtent(cy)};
        // A first client area from the frame alone, so handlers that run before WM_NCCALCSIZE
        // already find a usable one.
        RECT in = FrameInsets(w->style, exStyle);
        w->client =
            RECT{in.left, in.top, std::max(in.left, w->rect.right - w->rect.left - in.right),
                 std::max(in.top, w->rect.bottom - w->rect.top - in.bottom)};
        for (auto& s : w->scroll) {
            s.cbSize = sizeof(SCROLLINFO);
            s.nMax = 100;
        }
        Window* p = Find(parentHandle);
        // New children go to the bottom of the stacking order, so the list keeps creation order.
        // Top-level windows go to the front and appear above the others.
        if (child)
            p->children.push_back(hwnd);
        else
            p->children.insert(p->children.begin(), hwnd);
    }
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = cx;
    cs.cy = cy;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // Zero from WM_NCCREATE refuses the window. It is freed without WM_DESTROY, as it never
    // received WM_CREATE, but FreeTree still sends WM_NCDESTROY.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (IsWindow(hwnd))
            FreeTree(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    {
        RECT r;
        {
            Guard g(Lock());
            r = Find(hwnd)->rect;
        }
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = r;
        SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
        Guard g(Lock());
        if (Window* w = Find(hwnd)) {
            RECT c = params.rgrc[0];
            // Back to coordinates relative to the window, as in SetWindowPosInternal.
            OffsetRect(&c, -r.left, -r.top);
            c.right = std::max(c.left, c.right);
            c.bottom = std::max(c.top, c.bottom);
            w->client = c;
        }
    }
    // After an answer of -1 the window goes through the full DestroyWindow, so it gets WM_DESTROY
    // too.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    RECT rc, wr;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        rc = w->client;
        wr = w->rect;
    }
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(wr.left + rc.left, wr.top + rc.top));
    // For a child the menu argument is its id, which is what the parent receives in the high word.
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(hwnd))
        SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, LOWORD(menu)),
                     reinterpret_cast<LPARAM>(hwnd));
    if (wantVisible && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

QXAPI BOOL WINAPI IsWindow(HWND hwnd) {
    Guard g(Lock());
    Desktop();
    return Find(hwnd) != nullptr;
}

// Takes down the window, the windows it owns and its children. Owned windows go first; then the
// window is hidden, focus, activation and capture leave it, WM_DESTROY runs down the tree, and
// FreeTree releases it. Only the thread that created the window may do this.
QXAPI BOOL WINAPI DestroyWindow(HWND hwnd) {
    HWND parent;
    bool notify;
    std::vector<HWND> owned;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        if (hwnd == Desktop() || (w->queue && w->queue != CurrentQueue())) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler that calls DestroyWindow again on the same window gets TRUE at once, which
        // keeps the teardown from running twice.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        parent = IsTopLevel(w) ? nullptr : w->parent;
        notify = parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
        // The owned windows are gathered first and destroyed after the lock is released, because
        // destroying them sends messages and changes the desktop's list.
        if (Window* d = Find(Desktop()))
            for (HWND t : d->children)
                if (Window* tw = Find(t); tw && tw->owner == hwnd)
                    owned.push_back(t);
    }
    if (notify)
        SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, GetDlgCtrlID(hwnd)),
                     reinterpret_cast<LPARAM>(hwnd));
    for (HWND o : owned)
        DestroyWindow(o);
    // Hide it first, so that what it covered repaints.
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (w && VisibleChain(w)) {
            // Measured while the window still counts as visible, then exposed after the bit is
            // cleared.
            RECT r = ScreenRect(w);
            w->style &= ~WS_VISIBLE;
            ExposeScreen(r);
        } else if (w) {
            w->style &= ~WS_VISIBLE;
        }
    }
    FocusLeavingTree(hwnd);
    ActiveWindowGone(hwnd);
    {
        Guard g(Lock());
        InputState& in = Input();
        // Capture held by a descendant counts too, since the whole tree is going.
        if (in.capture && (in.capture == hwnd || IsDescendant(hwnd, in.capture)))
            in.capture = nullptr;
    }
    SendDestroy(hwnd);
    HMENU menu = nullptr;
    {
        Guard g(Lock());
        // The menu handle has to be read before FreeTree releases the record. For a child it is
        // null, as the id is kept elsewhere.
        if (Window* w = Find(hwnd))
            menu = w->menu;
    }
    FreeTree(hwnd);
    // A window's menu bar goes with it.
    if (menu)
        DestroyMenu(menu);
    return TRUE;
}

// ---- window words ----

static bool ExtraIndex(const Window* w, int index, size_t size) {
    // The whole value has to fit: with 8 extra bytes, an 8-byte value fits only at 0, while a
    // 4-byte one fits at any offset from 0 to 4. Testing for a negative index first keeps the cast
    // from wrapping.
    return index >= 0 && static_cast<size_t>(index) + size <= w->extra.size();
}

QXAPI LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE:
        // Going through LONG extends the sign, so a style with the WS_POPUP bit comes back
        // negative.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return w->id;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // One index, two relations: the owner for a top-level window, the parent for a child.
        return reinterpret_cast<LONG_PTR>(IsTopLevel(w) ? w->owner : w->parent);
    default:
        if (ExtraIndex(w, index, sizeof(LONG_PTR))) {
            LONG_PTR v;
            // Copied bytewise because the offset need not be aligned.
            memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

QXAPI LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    // Styles take their own path because the window is told before and after. Both messages go out
    // without the lock, so the window is looked up again in between.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        STYLESTRUCT ss{};
        {
            Guard g(Lock());
            Window* w = FindOrFail(hwnd);
            if (!w)
                return 0;
            ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
        }
        ss.styleNew = static_cast<DWORD>(value);
        SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&ss));
        {
            Guard g(Lock());
            Window* w = FindOrFail(hwnd);
            // By now styleNew may hold what the WM_STYLECHANGING handler put there, and that value
            // is the one stored.
            if (!w)
                return 0;
            (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
        }
        SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&ss));
        return static_cast<LONG_PTR>(static_cast<LONG>(ss.styleOld));
    }
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        break;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        if (IsTopLevel(w))
            w->owner = reinterpret_cast<HWND>(value);
        break;
    default:
        if (!ExtraIndex(w, index, sizeof(LONG_PTR))) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        memcpy(&old, w->extra.data() + index, sizeof old);
        memcpy(w->extra.data() + index, &value, sizeof value);
    }
    return old;
}

QXAPI LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return 0;
        // Extra bytes are read 32 bits wide at any offset that fits.
        if (index >= 0) {
            // Only four bytes have to fit here, so offset 4 of 8 extra bytes is valid although
            // GetWindowLongPtrA would refuse it.
            if (!ExtraIndex(w, index, sizeof(LONG))) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            LONG v;
            memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
    }
    // Negative indexes name fields of the window; the pointer-sized version looks them up and its
    // answer is cut to 32 bits.
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

QXAPI LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return 0;
        if (index >= 0) {
            if (!ExtraIndex(w, index, sizeof(LONG))) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            LONG old;
            memcpy(&old, w->extra.data() + index, sizeof old);
            memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(
            SetWindowLongPtrA(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

QXAPI WORD WINAPI GetWindowWord(HWND hwnd, int index) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    if (index == GWLP_ID)
        return static_cast<WORD>(w->id);
    if (!ExtraIndex(w, index, sizeof(WORD))) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}

// ---- relations ----

QXAPI HWND WINAPI GetDesktopWindow(void) {
    return Desktop();
}

// A child answers its parent and a popup its owner. Any other window answers null, even if it has
// an owner.
QXAPI HWND WINAPI GetParent(HWND hwnd) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || hwnd == Desktop())
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

QXAPI HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || hwnd == Desktop())
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent;
    case GA_ROOT:
        return RootOf(hwnd);
    case GA_ROOTOWNER: {
        HWND r = RootOf(hwnd);
        // Alternates between owner and root: from a dialog it goes to the owner's root, then to
        // that window's owner, and stops at a root without one.
        for (Window* rw = Find(r); rw && rw->owner; rw = Find(r))
            r = RootOf(rw->owner);
        return r;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

QXAPI HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    if (cmd == GW_ENABLEDPOPUP)
        return nullptr;
    // The remaining commands walk the parent's child list, where the front is the top of the
    // stacking order; GW_HWNDNEXT therefore goes downwards.
    Window* p = Find(w->parent);
    if (!p)
        return nullptr;
    auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

QXAPI HWND WINAPI GetTopWindow(HWND hwnd) {
    return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD);
}

QXAPI BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    // Only the chain of WS_CHILD windows counts: a top-level window is nobody's child.
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

// Moves the window under a new parent, or under the desktop when null is given, and puts it on top
// of its new siblings. Its rectangle keeps its numbers, now counted from the new parent. Answers
// the former parent.
QXAPI HWND WINAPI SetParent(HWND hwnd, HWND newParent) {
    HWND old;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return nullptr;
        HWND target = newParent ? newParent : Desktop();
        Window* np = FindOrFail(target);
        if (!np)
            return nullptr;
        // Hanging a window under itself or its own descendant would close a loop, and the walks up
        // the parents would not end.
        if (target == hwnd || IsDescendant(hwnd, target)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = w->parent;
        bool visible = VisibleChain(w);
        // Has to happen before the parent changes, since the place on the screen depends on the
        // chain of parents.
        if (visible)
            ExposeScreen(ScreenRect(w));
        if (Window* op = Find(old))
            std::erase(op->children, hwnd);
        w->parent = target;
        np->children.insert(np->children.begin(), hwnd);
        if (VisibleChain(w))
            InvalidateTree(w);
    }
    return old;
}

QXAPI int WINAPI GetDlgCtrlID(HWND hwnd) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}

QXAPI HWND WINAPI GetDlgItem(HWND dlg, int id) {
    Guard g(Lock());
    Window* w = FindOrFail(dlg);
    if (!w)
        return nullptr;
    // Looks at direct children only, from the top of the stacking order; with duplicate ids the
    // first one wins.
    for (HWND c : w->children)
        if (Window* cw = Find(c); cw && static_cast<int>(cw->id) == id)
            return c;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

static void CollectDescendants(HWND hwnd, std::vector<HWND>& out) {
    Window* w = Find(hwnd);
    if (!w)
        return;
    // Each child comes before its own children. The caller holds the lock for the whole walk.
    for (HWND c : w->children) {
        out.push_back(c);
        CollectDescendants(c, out);
    }
}

QXAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc)
        return FALSE;
    std::vector<HWND> all;
    {
        Guard g(Lock());
        HWND root = parent ? parent : Desktop();
        if (!FindOrFail(root))
            return FALSE;
        // The handles are gathered first so that the callback runs without the lock and may create
        // or destroy windows. Those that have gone by their turn are skipped; new ones are not
        // visited.
        CollectDescendants(root, all);
    }
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

QXAPI BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc)
        return FALSE;
    std::vector<HWND> tops;
    {
        Guard g(Lock());
        for (HWND h : Find(Desktop())->children)
            if (Window* w = Find(h); w && !w->messageOnly)
                tops.push_back(h);
    }
    for (HWND h : tops)
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

QXAPI BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc)
        return FALSE;
    std::vector<HWND> tops;
    {
        Guard g(Lock());
        for (HWND h : Find(Desktop())->children)
            if (Window* w = Find(h); w && w->queue && w->queue->threadId == threadId)
                tops.push_back(h);
    }
    for (HWND h : tops)
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

QXAPI HWND WINAPI FindWindowA(LPCSTR className, LPCSTR title) {
    Guard g(Lock());
    auto cls = className ? FindClass(className) : nullptr;
    if (className && !cls)
        return nullptr;
    // Goes from the top of the stacking order. A null class or title matches anything; a title has
    // to equal the stored text exactly, including case.
    for (HWND h : Find(Desktop())->children) {
        Window* w = Find(h);
        if (!w || w->messageOnly)
            continue;
        if (cls && w->cls != cls)
            continue;
        if (title && w->text != title)
            continue;
        return h;
    }
    return nullptr;
}

QXAPI DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    if (pid)
        *pid = GetCurrentProcessId();
    return w->queue ? w->queue->threadId : 0;
}

// ---- text ----

QXAPI BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!FindOrFail(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

QXAPI int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // Cleared first, so the caller finds a terminated buffer even if the handle is bad or the
    // handler writes nothing.
    buffer[0] = 0;
    if (!FindOrFail(hwnd))
        return 0;
    LRESULT n =
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
    // The window procedure may be the program's own, so neither its terminator nor its count is
    // relied on. With a size of 8 the answer lies between 0 and 7.
    buffer[size - 1] = 0;
    return static_cast<int>(std::clamp<LRESULT>(n, 0, size - 1));
}

QXAPI int WINAPI GetWindowTextLengthA(HWND hwnd) {
    if (!FindOrFail(hwnd))
        return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- state ----

QXAPI BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
    bool wasVisible, child;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        // This is the window's own bit, not whether it can be seen: a shown child of a hidden
        // parent counts as visible here, unlike in IsWindowVisible.
        wasVisible = w->style & WS_VISIBLE;
        child = w->style & WS_CHILD;
    }
    bool show = cmd != SW_HIDE;
    // Nothing to change, so no WM_SHOWWINDOW is sent, but showing a window that is already shown
    // may still activate it.
    if (show == wasVisible) {
        if (show && !child && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
            cmd != SW_SHOWMINNOACTIVE)
            SetActiveWindow(hwnd);
        return wasVisible;
    }
    SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    bool activate =
        show && !child && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE;
    if (!activate)
        flags |= SWP_NOACTIVATE;
    SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0, flags);
    // Runs after the window is hidden. A child is never passed on here.
    if (!show && !child)
        ActiveWindowGone(hwnd);
    if (activate)
        SetActiveWindow(hwnd);
    return wasVisible;
}

QXAPI BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && VisibleChain(w);
}

QXAPI BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = w->style & WS_DISABLED;
        // `!enable` is the disabled state asked for. Enabling a window that is already enabled
        // compares false with false and returns before any message is sent.
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // A window being disabled first has to give up what it holds: modes through WM_CANCELMODE,
    // then capture and focus anywhere in its tree. WM_ENABLE follows once that is done.
    if (!enable) {
        SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
        HWND focus = GetFocus();
        bool inTree;
        {
            Guard g(Lock());
            inTree = focus && (focus == hwnd || IsDescendant(hwnd, focus));
            InputState& in = Input();
            if (in.capture && (in.capture == hwnd || IsDescendant(hwnd, in.capture)))
                in.capture = nullptr;
        }
        if (inTree)
            SetFocus(nullptr);
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

QXAPI BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    // Looks at the window's own bit only; a disabled parent does not show here.
    return w && !(w->style & WS_DISABLED);
}

QXAPI BOOL WINAPI IsIconic(HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

QXAPI BOOL WINAPI IsZoomed(HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// ---- geometry ----

QXAPI BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPosInternal(hwnd, nullptr, x, y, cx, cy,
                                SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

QXAPI BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    bool show = flags & SWP_SHOWWINDOW, hide = flags & SWP_HIDEWINDOW;
    if (show || hide) {
        bool visible = IsWindowVisible(hwnd);
        // WM_SHOWWINDOW goes out only if visibility is about to change, and before
        // SetWindowPosInternal changes it.
        if ((show && !visible) || (hide && visible))
            SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    }
    return SetWindowPosInternal(hwnd, after, x, y, cx, cy, flags);
}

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
    Guard g(Lock());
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
    // With client areas at 100,50 and 30,20 the offset is 70,30, so the point 5,5 becomes 75,35.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x = Offset(points[i].x, dx);
        points[i].y = Offset(points[i].y, dy);
    }
    // Zero is also a valid answer, when both origins coincide. Clearing the error lets the caller
    // tell that from a failed lookup.
    SetLastError(0);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

QXAPI BOOL WINAPI AdjustWindowRectEx(LPRECT r, DWORD style, BOOL menu, DWORD exStyle) {
    if (!r)
        return FALSE;
    RECT in = FrameInsets(style, exStyle);
    r->left -= in.left;
    // Turns a wanted client rectangle into a window rectangle by growing it by the frame. A menu
    // adds another 19 at the top.
    r->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
    r->right += in.right;
    r->bottom += in.bottom;
    return TRUE;
}

QXAPI BOOL WINAPI AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(r, style, menu, 0);
}

// ---- properties ----

static std::string PropKey(LPCSTR name) {
    // Numeric names become text such as #123, so they share one map with string names. Strings are
    // lowered, which makes Icon and ICON the same property.
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return key;
}

QXAPI BOOL WINAPI SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !name) {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An existing value under the same key is replaced. Only the handle is kept; what it refers to
    // stays the caller's business.
    w->props[PropKey(name)] = data;
    return TRUE;
}

QXAPI HANDLE WINAPI GetPropA(HWND hwnd, LPCSTR name) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(PropKey(name));
    return it == w->props.end() ? nullptr : it->second;
}

QXAPI HANDLE WINAPI RemovePropA(HWND hwnd, LPCSTR name) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(PropKey(name));
    if (it == w->props.end())
        return nullptr;
    // The handle goes back to the caller, read before the entry is erased.
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

QXAPI int WINAPI EnumPropsA(HWND hwnd, PROPENUMPROCA proc) {
    std::vector<std::pair<std::string, HANDLE>> props;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w || !proc)
            return -1;
        // A copy, so the callback runs without the lock and may remove properties while the walk
        // goes on. It gets the names in the form PropKey made.
        props.assign(w->props.begin(), w->props.end());
    }
    // Stays -1 if there are no properties; otherwise the answer is that of the last callback, with
    // 0 ending the walk early.
    int last = -1;
    for (auto& [name, data] : props) {
        last = proc(hwnd, name.c_str(), data);
        if (!last)
            break;
    }
    return last;
}
