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

} // namespace

QXAPI LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam,
                                     LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

QXAPI LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // The name may be a resource ordinal packed into the pointer, which must not be read as a
        // string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            SetText(hwnd, cs->lpszName);
        return TRUE;
    }
    case WM_NCCALCSIZE:
        return NcCalcSize(hwnd, static_cast<BOOL>(wParam), lParam);
    case WM_NCHITTEST:
        return NcHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        NcPaint(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN:
        // A press on the menu bar becomes a system command that still carries the mouse position
        // in lParam. Other hit codes go on to the scroll bar code.
        if (wParam == HTMENU) {
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
            return 0;
        }
        [[fallthrough]];
    case WM_NCLBUTTONDBLCLK:
        // A second quick press on a scroll bar is another press, not a double click.
        ScrollBarPress(hwnd, static_cast<int>(wParam),
                       POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_NCACTIVATE: {
        Guard g(Lock());
        if (Window* w = Find(hwnd); w && (w->style & WS_CAPTION) == WS_CAPTION) {
            w->ncPending = true;
            if (w->queue)
                w->queue->Notify();
        }
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The BeginPaint and EndPaint pair validates the update region; without it WM_PAINT would
        // keep being generated.
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = ClassBrush(hwnd);
        if (!brush)
            return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_SETTEXT:
        SetText(hwnd, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        std::string text;
        {
            // The text is copied under the lock, so the caller's buffer is written after the lock
            // is released.
            Guard g(Lock());
            Window* w = Find(hwnd);
            if (!w)
                return 0;
            text = w->text;
        }
        return CopyWindowText(text, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam));
    }
    case WM_GETTEXTLENGTH: {
        Guard g(Lock());
        Window* w = Find(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGED: {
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
            // The client rectangle is stored relative to the window's corner, so the window's
            // position is added for WM_MOVE. WM_SIZE uses only differences, which the shift leaves
            // unchanged.
            OffsetRect(&c, w->rect.left, w->rect.top);
        }
        if (!(wp->flags & SWP_NOMOVE))
            SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
        if (!(wp->flags & SWP_NOSIZE))
            SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(c.right - c.left, c.bottom - c.top));
        return 0;
    }
    case WM_MOUSEACTIVATE: {
        // The parent is asked first, and a nonzero answer from it decides; otherwise the window is
        // activated.
        if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) {
            LRESULT r = SendMessageA(GetParent(hwnd), WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(hwnd);
        return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // A child hands the message to its parent, so it climbs as long as each parent also leaves
        // it to this procedure.
        if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)
            return SendMessageA(GetParent(hwnd), msg, wParam, lParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // The returned brush paints the control's background. It is a system brush, so the
        // receiver must not delete it.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_SYSCOMMAND:
        // The low four bits of a system command are not part of its code: 0xF063 is still
        // SC_CLOSE, 0xF060.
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
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam says that Alt is down. WM_SYSKEYDOWN also arrives without Alt when no
        // window has the focus, and F4 alone must not close the window.
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        MenuKeyMessage(hwnd, msg, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        MenuKeyMessage(hwnd, msg, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}
