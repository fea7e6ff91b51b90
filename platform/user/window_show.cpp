// Showing, hiding, enabling and disabling windows, and what their state answers.
#include "dialog.h"
#include "input.h"
#include "window_geometry.h"
#include "window_manager.h"

using namespace qx::user;

namespace {

// The focus is about to leave `focus` because it is disabled: the nearest dialog around it
// keeps the control's place, so that Tab goes on from there. Lock held.
void KeepPlaceInDialog(HWND focus) {
    HWND control = focus;
    for (Window* w = Find(focus); w;) {
        HWND parent = w->parent;
        if (DialogState* d = DialogOf(parent)) {
            d->lastFocus = control;
            return;
        }
        control = parent;
        w = Find(parent);
    }
}

} // namespace

// Changes whether windows are visible or enabled and answers questions about their style bits.
// ShowWindow and EnableWindow read the old state under the lock, then release it before sending
// messages or moving focus, as those run window procedures. Both return the state from before the
// call, not whether they succeeded.
QXAPI BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
    bool wasVisible, child;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        wasVisible = w->style & WS_VISIBLE;
        child = w->style & WS_CHILD;
    }
    bool show = cmd != SW_HIDE;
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
    // Only hiding a top-level window can take away the active window, so children skip this step.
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
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        // The standard scroll bars show the window's state: greyed without a thumb while it is
        // disabled, their arrows and thumb again once it is enabled.
        if ((w->style & (WS_HSCROLL | WS_VSCROLL)) && VisibleChain(w)) {
            w->ncPending = true;
            if (w->queue)
                w->queue->Notify();
        }
    }
    if (!enable) {
        SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
        HWND focus = GetFocus();
        bool inTree;
        {
            Guard g(Lock());
            inTree = focus && (focus == hwnd || IsDescendant(hwnd, focus));
            if (inTree)
                KeepPlaceInDialog(focus);
            InputState& in = Input();
            if (in.capture && (in.capture == hwnd || IsDescendant(hwnd, in.capture)))
                in.capture = nullptr;
        }
        // A disabled window cannot have the focus: it goes to nothing, as on the platform.
        if (inTree)
            SetFocus(nullptr);
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Tests the window's own bit only; a disabled parent does not count here, unlike in EnabledChain.
QXAPI BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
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
