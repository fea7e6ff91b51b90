// The static control: painting of labels, rectangles and frames.
#include "static_control.h"

#include "classic_painter.h"
#include "control_lifetime.h"
#include "control_support.h"

#include <string>

namespace qx::controls {

namespace {

struct StaticState : StateLifetime {
    HFONT font = nullptr;
    HICON icon = nullptr; // what an SS_ICON static shows; the caller owns it
};

// One table serves all static controls, keyed by window. As a function-local static it is built at
// the first call, not at program start.
WindowStateTable<StaticState>& States() {
    static WindowStateTable<StaticState> table;
    return table;
}

void PaintText(HWND hwnd, HDC hdc, const RECT& client, DWORD style) {
    HBRUSH background = ControlBrush(hwnd, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_WINDOWTEXT);
    // Read back after ControlBrush, because a parent answering WM_CTLCOLORSTATIC chooses the text
    // colour by setting it in the DC.
    const COLORREF textColor = GetTextColor(hdc);
    FillRect(hdc, &client, background);
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE:
        format |= DT_LEFT | DT_SINGLELINE;
        break;
    // SS_LEFT is 0 and comes here, together with any type that has no case of its own.
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX) {
        format |= DT_NOPREFIX;
    }
    // DT_VCENTER needs DT_SINGLELINE, so word wrapping has to go. SS_CENTER with SS_CENTERIMAGE
    // ends up as DT_CENTER, DT_SINGLELINE and DT_VCENTER.
    if (style & SS_CENTERIMAGE) {
        format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    }
    // These styles are values of a two-bit field, not separate flags: SS_WORDELLIPSIS has the bits
    // of both others set. The whole field must be compared.
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS:
        format |= DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        format |= DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        format |= DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    const std::string text = WindowText(hwnd);
    classic::DrawLabel(hdc, text.c_str(), static_cast<int>(text.size()), client, format, textColor,
                       IsWindowEnabled(hwnd) != FALSE);
}

// Draws four strips one pixel thick inside the rectangle. Right and bottom are exclusive, so a 10
// by 5 area gets rows 0 and 4 and columns 0 and 9. The corners are filled twice in the same
// colour, which does not show.
void FrameOf(HDC hdc, const RECT& rc, COLORREF color) {
    classic::FillSolid(hdc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, color);
    classic::FillSolid(hdc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, color);
    classic::FillSolid(hdc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, color);
    classic::FillSolid(hdc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, color);
}

// An icon at the top left corner, or in the middle with SS_CENTERIMAGE, on the dialog's
// background.
void PaintIcon(HWND hwnd, HDC hdc, const RECT& client, DWORD style, HICON icon) {
    FillRect(hdc, &client,
             ControlBrush(hwnd, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_WINDOWTEXT));
    if (icon == nullptr) {
        return;
    }
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    int x = client.left, y = client.top;
    if (style & SS_CENTERIMAGE) {
        x = (client.left + client.right - cx) / 2;
        y = (client.top + client.bottom - cy) / 2;
    }
    DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// Shows `icon` in an SS_ICON static and answers the icon shown before.
HICON SetIcon(HWND hwnd, StaticState& state, DWORD style, HICON icon) {
    if ((style & SS_TYPEMASK) != SS_ICON) {
        return nullptr;
    }
    HICON previous = state.icon;
    state.icon = icon;
    if (icon != nullptr && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) {
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return previous;
}

void Paint(HWND hwnd, const StaticState& state) {
    PaintScope paint(hwnd, state.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT:
        classic::FillSolid(hdc, client, GetSysColor(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYRECT:
        classic::FillSolid(hdc, client, GetSysColor(COLOR_BACKGROUND));
        break;
    case SS_WHITERECT:
        classic::FillSolid(hdc, client, GetSysColor(COLOR_WINDOW));
        break;
    case SS_BLACKFRAME:
        FrameOf(hdc, client, GetSysColor(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYFRAME:
        FrameOf(hdc, client, GetSysColor(COLOR_BACKGROUND));
        break;
    case SS_WHITEFRAME:
        FrameOf(hdc, client, GetSysColor(COLOR_WINDOW));
        break;
    case SS_ETCHEDHORZ:
        classic::FillSolid(hdc, RECT{client.left, client.top, client.right, client.top + 1},
                           shadow);
        classic::FillSolid(hdc, RECT{client.left, client.top + 1, client.right, client.top + 2},
                           light);
        break;
    case SS_ETCHEDVERT:
        classic::FillSolid(hdc, RECT{client.left, client.top, client.left + 1, client.bottom},
                           shadow);
        classic::FillSolid(hdc, RECT{client.left + 1, client.top, client.left + 2, client.bottom},
                           light);
        break;
    case SS_ETCHEDFRAME:
        classic::DrawEtchedFrame(hdc, client, 0, 0);
        break;
    case SS_ICON:
        PaintIcon(hwnd, hdc, client, style, state.icon);
        break;
    default:
        PaintText(hwnd, hdc, client, style);
        break;
    }
}

} // namespace

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlCall<StaticState> call(States(), hwnd, message, wParam, lParam);
    if (call.Answered()) {
        return call.Result();
    }
    StaticState* state = &*call;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        if (!(style & SS_NOTIFY)) {
            return HTTRANSPARENT;
        }
        break;
    case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY) {
            NotifyParent(hwnd, STN_CLICKED);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY) {
            NotifyParent(hwnd, STN_DBLCLK);
        }
        return 0;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0) {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case STM_SETICON:
        return reinterpret_cast<LRESULT>(
            SetIcon(hwnd, *state, style, reinterpret_cast<HICON>(wParam)));
    case STM_SETIMAGE:
        if (wParam != IMAGE_ICON) {
            return 0;
        }
        return reinterpret_cast<LRESULT>(
            SetIcon(hwnd, *state, style, reinterpret_cast<HICON>(lParam)));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(state->icon);
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->icon) : 0;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        if (style & SS_NOTIFY) {
            NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(hwnd, *state);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace qx::controls
