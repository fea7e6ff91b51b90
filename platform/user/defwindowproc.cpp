// The default window procedure and CallWindowProcA.
#include "menu.h"
#include "nonclient.h"
#include "painting.h"
#include "window_manager.h"

#include <qx/winctrl.h>

namespace qx::user {
// Answers the messages that window procedures pass on, in one switch over the message. Frame,
// scroll bar and menu work goes to other functions, while text, erasing, closing and control
// colours are dealt with here. Several cases turn one message into another: a position change
// sends WM_MOVE and WM_SIZE, and Alt+F4 becomes SC_CLOSE and then WM_CLOSE. Window records are
// read and changed under the lock, but messages are sent only after the guard's scope has closed.
LRESULT CopyWindowText(const std::string& text, char* buffer, size_t size);
}

using namespace qx::user;

namespace {

// The class brush as a brush: values 1..31 name a system colour plus one.
HBRUSH ClassBrush(HWND hwnd) {
    HBRUSH b = reinterpret_cast<HBRUSH>(GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND));
    uintptr_t v = reinterpret_cast<uintptr_t>(b);
    // A class value of 6, which is COLOR_WINDOW + 1, gives the brush of colour 5. Zero is passed
    // through as no brush, and WM_ERASEBKGND then reports the background as not erased.
    if (v > 0 && v <= 31)
        return GetSysColorBrush(static_cast<int>(v - 1));
    return b;
}

void SetText(HWND hwnd, LPCSTR text) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w)
        return;
    w->text = text ? text : "";
    // WS_CAPTION consists of two style bits, so the whole mask is compared; a window with only
    // WS_BORDER has no caption to refresh. The frame is marked as pending and the queue notified,
    // rather than painted here under the lock.
    if ((w->style & WS_CAPTION) == WS_CAPTION && VisibleChain(w)) {
        w->ncPending = true;
        if (w->queue)
            w->queue->Notify();
    }
}

// WM_NCCREATE: the window takes the text it was created with.
LRESULT OnNcCreate(HWND hwnd, LPARAM lParam) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        SetText(hwnd, cs->lpszName);
    return TRUE;
}

// WM_NCLBUTTONDOWN and WM_NCLBUTTONDBLCLK: the menu bar opens its menu, a scroll bar is pressed.
// A second quick press on a scroll bar is another press, not a double click.
LRESULT OnNcButtonDown(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCLBUTTONDOWN && wParam == HTMENU) {
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
        return 0;
    }
    ScrollBarPress(hwnd, static_cast<int>(wParam),
                   POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
}

// WM_NCACTIVATE: a captioned window's frame is drawn again in its new state.
LRESULT OnNcActivate(HWND hwnd) {
    Guard g(Lock());
    if (Window* w = Find(hwnd); w && (w->style & WS_CAPTION) == WS_CAPTION) {
        w->ncPending = true;
        if (w->queue)
            w->queue->Notify();
    }
    return TRUE;
}

// WM_PAINT: the update region is validated by an empty paint.
LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps))
        EndPaint(hwnd, &ps);
    return 0;
}

// WM_ERASEBKGND: the client area is filled with the class brush, if the class has one.
LRESULT OnEraseBackground(HWND hwnd, HDC dc) {
    HBRUSH brush = ClassBrush(hwnd);
    if (!brush)
        return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, brush);
    return 1;
}

// WM_GETTEXT: the window text, cut on a whole character to the caller's buffer.
LRESULT OnGetText(HWND hwnd, WPARAM size, LPARAM buffer) {
    std::string text;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return 0;
        text = w->text;
    }
    return CopyWindowText(text, reinterpret_cast<char*>(buffer), static_cast<size_t>(size));
}

LRESULT OnGetTextLength(HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w ? static_cast<LRESULT>(w->text.size()) : 0;
}

// WM_WINDOWPOSCHANGED: WM_MOVE and WM_SIZE report the client area's new place and size.
LRESULT OnWindowPosChanged(HWND hwnd, LPARAM lParam) {
    auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
    if (!wp)
        return 0;
    RECT c;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return 0;
        c = w->client;
        OffsetRect(&c, w->rect.left, w->rect.top);
    }
    if (!(wp->flags & SWP_NOMOVE))
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
    if (!(wp->flags & SWP_NOSIZE))
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    return 0;
}

// WM_MOUSEACTIVATE: a child asks its parent first.
LRESULT OnMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) {
        LRESULT r = SendMessageA(GetParent(hwnd), WM_MOUSEACTIVATE, wParam, lParam);
        if (r)
            return r;
    }
    return MA_ACTIVATE;
}

// WM_CTLCOLOR*: window text on the given background colour, and its brush.
LRESULT ControlColors(HDC dc, int background) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// WM_SYSCOMMAND: closing, and the menu bar by key or by mouse.
LRESULT OnSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_KEYMENU:
        TrackMenuBarByKey(hwnd, static_cast<char>(lParam));
        break;
    case SC_MOUSEMENU:
        TrackMenuBarByMouse(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    default:
        break;
    }
    return 0;
}

// WM_SYSKEYDOWN: Alt+F4 closes the window; other keys go to the menu bar.
LRESULT OnSysKeyDown(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (wParam == VK_F4 && (lParam & (1 << 29))) {
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    MenuKeyMessage(hwnd, msg, wParam, lParam);
    return 0;
}

} // namespace

QXAPI LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam,
                                     LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

QXAPI LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return OnNcCreate(hwnd, lParam);
    case WM_NCCALCSIZE:
        return NcCalcSize(hwnd, static_cast<BOOL>(wParam), lParam);
    case WM_NCHITTEST:
        return NcHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        NcPaint(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        return OnNcButtonDown(hwnd, msg, wParam, lParam);
    case WM_NCACTIVATE:
        return OnNcActivate(hwnd);
    case WM_PAINT:
        return OnPaint(hwnd);
    case WM_ERASEBKGND:
        return OnEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT:
        SetText(hwnd, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return OnGetText(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return OnGetTextLength(hwnd);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGED:
        return OnWindowPosChanged(hwnd, lParam);
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(hwnd, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(hwnd);
        return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // A child passes them on to its parent.
        if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)
            return SendMessageA(GetParent(hwnd), msg, wParam, lParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        return ControlColors(reinterpret_cast<HDC>(wParam), COLOR_BTNFACE);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return ControlColors(reinterpret_cast<HDC>(wParam), COLOR_WINDOW);
    case WM_SYSCOMMAND:
        return OnSysCommand(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
        return OnSysKeyDown(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        MenuKeyMessage(hwnd, msg, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}
