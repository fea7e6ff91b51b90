// Creating and destroying windows.
#include "input.h"
#include "nonclient.h"
#include "painting.h"
#include "window_geometry.h"
#include "window_manager.h"

#include <algorithm>

using namespace qx::user;

namespace {

// Sends WM_DESTROY parent first, then down through the children. Nothing is freed here, so during
// these messages the handles still resolve; FreeTree does the freeing afterwards.
void SendDestroy(HWND hwnd) {
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // The child list is copied under the lock and walked without it, because the handlers called
    // below may create or destroy windows and so change the original list.
    std::vector<HWND> children;
    {
        Guard g(Lock());
        if (Window* w = Find(hwnd))
            children = w->children;
    }
    for (HWND c : children)
        if (IsWindow(c))
            SendDestroy(c);
}

// Frees the tree bottom up: each child is gone before its parent receives WM_NCDESTROY.
// DestroyWindow calls it after SendDestroy; CreateWindowExA calls it directly when WM_NCCREATE is
// refused, so such a window never gets WM_DESTROY from this path.
void FreeTree(HWND hwnd) {
    std::vector<HWND> children;
    {
        Guard g(Lock());
        if (Window* w = Find(hwnd))
            children = w->children;
    }
    for (HWND c : children)
        FreeTree(c);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    Guard g(Lock());
    // Looked up only after the message, since the handler may have freed the window itself and a
    // pointer taken earlier would dangle.
    Window* w = Find(hwnd);
    if (!w)
        return;
    // Children freed above have already taken themselves out of this list, so what is left here
    // was not freed by the loop. It loses its parent rather than keep a handle about to go stale.
    for (HWND c : w->children)
        if (Window* cw = Find(c))
            cw->parent = nullptr;
    if (Window* p = Find(w->parent))
        std::erase(p->children, hwnd);
    // The shared input state stores plain handles, so each one that names this window is cleared
    // before the handle goes stale.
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
    if (w->queue)
        PurgeWindow(*w->queue, hwnd);
    // Balances the increment in NewWindow. UnregisterClassA refuses a class while this count is
    // above zero.
    w->cls->windows--;
    // Must come last, because Release replaces the record that w points to.
    Release(hwnd);
}

// Where a new window goes: its parent (the desktop for a top-level one), owner and kind.
struct Placement {
    HWND parent;
    HWND owner;
    bool messageOnly;
    bool child;
    bool visible;
};

// Fills in the parent and owner a creation asks for. Lock held; false, with the error set,
// when a child has no parent or the parent or owner is no window.
bool Place(HWND parent, Placement& place) {
    // A message-only window keeps the desktop as its parent, as preset by the caller. Clearing
    // child makes NewWindow treat the menu argument as a menu and not as a control id.
    if (parent == HWND_MESSAGE) {
        place.messageOnly = true;
        place.visible = false;
        place.child = false;
    } else if (place.child) {
        if (!parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return false;
        }
        if (!FindOrFail(parent))
            return false;
        place.parent = parent;
    } else if (parent) {
        if (!FindOrFail(parent))
            return false;
        // An owner is always a root window. If a button inside a dialog is passed as parent, the
        // dialog's top-level window becomes the owner.
        place.owner = RootOf(parent);
    }
    return true;
}

// The styles every top-level window has, and the default position and size: the top left
// corner, three quarters of the screen for a top-level window and nothing for a child.
void ApplyDefaults(bool child, DWORD& style, int& x, int& y, int& cx, int& cy) {
    // The arguments are references, so the adjusted style, position and size reach both NewWindow
    // and the CREATESTRUCTA that the window's procedure sees.
    if (!child) {
        style |= WS_CLIPSIBLINGS;
        // An overlapped window always gets a caption, while a popup keeps exactly the frame it
        // asked for.
        if (!(style & WS_POPUP))
            style |= WS_CAPTION;
    }
    // A default x decides y as well, whatever y holds. In the same way a default cx decides cy
    // below.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (cx == CW_USEDEFAULT) {
        if (child) {
            cx = 0;
            cy = 0;
        } else {
            // A 1024 by 768 screen gives a window of 768 by 576.
            cx = Screen().width * 3 / 4;
            cy = Screen().height * 3 / 4;
        }
    }
}

// The window's record, hidden, linked under its parent (a child last, a top-level window
// first). Lock held; nullptr, with the error set, when the table is full.
HWND NewWindow(const std::shared_ptr<WindowClass>& cls, const Placement& place, DWORD exStyle,
               DWORD style, int& x, int& y, int cx, int cy, HMENU menu, HINSTANCE instance) {
    Window* w = nullptr;
    // Records are held by pointer in the table, so w stays valid while the lock is held, even if
    // the table grows.
    HWND hwnd = Allocate(w);
    if (!hwnd) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    w->cls = cls;
    cls->windows++;
    // The procedure is copied from the class, so a later change of the class's procedure leaves
    // this window alone.
    w->proc = cls->proc;
    // The window starts hidden even when WS_VISIBLE was requested; CreateWindowExA shows it once
    // the creation messages have succeeded.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    // For a child the menu argument carries its control id, so it is stored as a number and never
    // as a menu that DestroyWindow would destroy.
    w->id = place.child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    w->menu = place.child ? nullptr : menu;
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    w->parent = place.parent;
    w->owner = place.owner;
    w->messageOnly = place.messageOnly;
    w->queue = CurrentQueue();
    // Written back through the references, so the creation messages report the clamped position.
    x = ClampPosition(x);
    y = ClampPosition(y);
    w->rect = RECT{x, y, x + ClampExtent(cx), y + ClampExtent(cy)};
    RECT in = FrameInsets(w->style, exStyle);
    // A provisional client area in the window's own coordinates, until WM_NCCALCSIZE answers. The
    // max keeps it from turning inside out: with insets of 8 on both sides and a width of 10,
    // right becomes max(8, 2) = 8, an empty area.
    w->client = RECT{in.left, in.top, std::max(in.left, w->rect.right - w->rect.left - in.right),
                     std::max(in.top, w->rect.bottom - w->rect.top - in.bottom)};
    for (auto& s : w->scroll) {
        s.cbSize = sizeof(SCROLLINFO);
        s.nMax = 100;
    }
    Window* p = Find(place.parent);
    if (place.child)
        p->children.push_back(hwnd);
    else
        p->children.insert(p->children.begin(), hwnd);
    return hwnd;
}

} // namespace

QXAPI HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                                  int x, int y, int cx, int cy, HWND parent, HMENU menu,
                                  HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The desktop is the parent unless Place finds a child's parent. The visible flag is
    // remembered here because the record itself starts out hidden.
    Placement place{Desktop(), nullptr, false, (style & WS_CHILD) != 0, (style & WS_VISIBLE) != 0};
    HWND hwnd;
    {
        // The lock covers placing and linking only. It is released before the first message, as no
        // window procedure may run under it.
        Guard g(Lock());
        if (!Place(parent, place))
            return nullptr;
        ApplyDefaults(place.child, style, x, y, cx, cy);
        hwnd = NewWindow(cls, place, exStyle, style, x, y, cx, cy, menu, instance);
        if (!hwnd)
            return nullptr;
    }
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    // The caller's own parent argument, not the desktop or the root owner that Place worked out.
    cs.hwndParent = parent;
    cs.cx = cx;
    cs.cy = cy;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        // The handler may have destroyed the window itself before refusing it.
        if (IsWindow(hwnd))
            FreeTree(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A handler can also accept the creation and still have destroyed the window, so the handle is
    // checked again after the messages.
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
        // With FALSE the message carries a single RECT, which goes in as the window rectangle and
        // comes back as the client rectangle in the same coordinates.
        SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
        Guard g(Lock());
        if (Window* w = Find(hwnd)) {
            RECT c = params.rgrc[0];
            // Turns the answer into the window's own coordinates. A window at (100,50,400,250)
            // answered with (108,80,392,242) gets the client area (8,30,292,192).
            OffsetRect(&c, -r.left, -r.top);
            c.right = std::max(c.left, c.right);
            c.bottom = std::max(c.top, c.bottom);
            w->client = c;
            // The messages so far may have cached this window with its provisional client area;
            // without the version change ThreadWindowClient would go on answering that.
            WindowTableChanged();
        }
    }
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // Unlike a refused WM_NCCREATE, this goes through DestroyWindow, so the window receives
        // WM_DESTROY too.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    // Read again, since the WM_CREATE handler may have moved or resized the window.
    RECT rc, wr;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        rc = w->client;
        wr = w->rect;
    }
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    // WM_MOVE reports the client area's origin in the parent's coordinates: a window at (100,50)
    // with its client area at (8,30) reports (108,80).
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(wr.left + rc.left, wr.top + rc.top));
    if (place.child && !(exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(hwnd))
        SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, LOWORD(menu)),
                     reinterpret_cast<LPARAM>(hwnd));
    if (place.visible && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    // Showing and notifying run handlers as well, so the window may be gone by now.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

QXAPI BOOL WINAPI IsWindow(HWND hwnd) {
    Guard g(Lock());
    // Makes sure the desktop's record exists before the lookup.
    Desktop();
    return Find(hwnd) != nullptr;
}

QXAPI BOOL WINAPI DestroyWindow(HWND hwnd) {
    HWND parent;
    bool notify;
    std::vector<HWND> owned;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        // Only the thread whose queue the window holds may destroy it, and the desktop can't be
        // destroyed at all.
        if (hwnd == Desktop() || (w->queue && w->queue != CurrentQueue())) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler that calls DestroyWindow again for the same window during its destruction gets
        // success, and the outer call finishes the work.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        parent = IsTopLevel(w) ? nullptr : w->parent;
        notify = parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
        // Owned windows are top-level, so they are found among the desktop's children. They are
        // only collected here, since destroying them sends messages and must wait until the lock
        // is released.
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
            RECT r = ScreenRect(w);
            w->style &= ~WS_VISIBLE;
            ExposeScreen(r);
        } else if (w) {
            // Hidden already, by itself or through an ancestor, so it covered nothing and no
            // screen area needs repainting.
            w->style &= ~WS_VISIBLE;
        }
    }
    FocusLeavingTree(hwnd);
    ActiveWindowGone(hwnd);
    {
        Guard g(Lock());
        InputState& in = Input();
        // Capture held by a descendant is dropped too, before any WM_DESTROY handler runs.
        // IsDescendant doesn't count the window itself, hence the separate comparison.
        if (in.capture && (in.capture == hwnd || IsDescendant(hwnd, in.capture)))
            in.capture = nullptr;
    }
    SendDestroy(hwnd);
    // The menu handle has to be read before FreeTree, which discards the record holding it. It
    // stays nullptr for a child, whose menu argument was an id.
    HMENU menu = nullptr;
    {
        Guard g(Lock());
        if (Window* w = Find(hwnd))
            menu = w->menu;
    }
    FreeTree(hwnd);
    // A window's menu bar goes with it.
    if (menu)
        DestroyMenu(menu);
    return TRUE;
}
