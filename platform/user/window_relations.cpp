// Relations between windows: parents, owners, siblings, children and their enumeration.
#include "painting.h"
#include "window_manager.h"

#include <algorithm>

using namespace qx::user;

// Answers questions about the window tree, searches it and moves windows within it. Parents and
// children are linked by handles, each looked up again with Find, and each children list is in
// z-order, topmost first. The lookups work wholly under the lock. The enumerations collect handles
// under it, release it and only then call back, so callbacks may create, destroy or move windows.
QXAPI HWND WINAPI GetDesktopWindow(void) {
    return Desktop();
}

// A child answers its parent and a popup its owner. Other top-level windows answer nullptr,
// although their parent field holds the desktop.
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
        // Climbs from root to owner to that owner's root until a root has no owner: for a dialog
        // owned by a dialog owned by the main window, the answer is the main window.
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
    // The child and owner queries come before the parent is looked up because they must also work
    // for the desktop, which has none; GetTopWindow(nullptr) relies on this.
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    if (cmd == GW_ENABLEDPOPUP)
        return nullptr;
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
    // Next means further down in z-order: among A, B, C, the one after A is B, and C has none.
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
        // A window put beneath itself or its own descendant would close a loop, and the walks up
        // the parents would never end.
        if (target == hwnd || IsDescendant(hwnd, target)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = w->parent;
        bool visible = VisibleChain(w);
        // Done before the move, because ScreenRect follows the parent links and must still find
        // the old place.
        if (visible)
            ExposeScreen(ScreenRect(w));
        if (Window* op = Find(old))
            std::erase(op->children, hwnd);
        w->parent = target;
        // The window becomes the topmost child. Its rect is not touched, so it keeps the same
        // coordinates, now counted from the new parent's client area.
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
    // Looks at direct children only; when several share an id, the topmost one is answered.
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
    // Each child is followed by its own descendants before the next sibling.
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

// A null class or title matches anything. The title must match exactly, case included, and is read
// from the stored text without sending WM_GETTEXT, since the lock is held. The topmost match wins.
QXAPI HWND WINAPI FindWindowA(LPCSTR className, LPCSTR title) {
    Guard g(Lock());
    auto cls = className ? FindClass(className) : nullptr;
    if (className && !cls)
        return nullptr;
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
