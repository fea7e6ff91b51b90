// The button control: behaviour on input and messages, and painting through the classic painter.
#include "button.h"

#include "classic_painter.h"
#include "control_lifetime.h"
#include "control_support.h"
#include "window_state_table.h"

#include <string>

namespace qx::controls {

namespace {

// Turns window messages into button behaviour. ButtonWndProc reaches the window's ButtonState
// through a ControlCall and reads the style afresh for each message it handles, so a changed style
// takes effect at the next one. Mouse, space bar and BM_CLICK all end in Click, which updates the
// check mark and notifies the parent last. State changes only invalidate the window; the drawing
// waits for WM_PAINT, where Paint chooses a painter by Kind.
enum class Kind { Push, Check, Group };

// One record per button window. The `destroyed` flag that is tested after SetFocus comes from the
// StateLifetime base.
struct ButtonState : StateLifetime {
    HFONT font = nullptr;
    // Stays within 0 to 2 (unchecked, checked, indeterminate): Click wraps around and BM_SETCHECK
    // maps other values into the range.
    int check = BST_UNCHECKED;
    bool pushed = false; // shown pressed
    bool focused = false;
    bool mouseTracking = false; // the left button went down here and the capture is ours
    // Set from the space bar's key down to its key up, so that auto-repeated key downs are ignored
    // and a key up without its key down does not click.
    bool spaceDown = false;
};

WindowStateTable<ButtonState>& States() {
    static WindowStateTable<ButtonState> table;
    return table;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// Check boxes and radio buttons share one kind because they share layout and check state. Any type
// not listed, owner-drawn included, behaves as a push button.
Kind KindOf(DWORD style) {
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return Kind::Check;
    case BS_GROUPBOX:
        return Kind::Group;
    default:
        return Kind::Push;
    }
}

bool IsThreeState(DWORD style) {
    const DWORD type = style & BS_TYPEMASK;
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

// Asks for no background erase, since each painter fills the background itself.
void Invalidate(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// An unchanged state causes no repaint, so dragging with the button held repaints only when the
// pointer crosses the edge.
void SetPushed(HWND hwnd, ButtonState& state, bool pushed) {
    if (state.pushed == pushed) {
        return;
    }
    state.pushed = pushed;
    Invalidate(hwnd);
}

// The coordinates must be read as signed: under capture the pointer can be left of or above the
// window, and an x of -1 read unsigned would be 65535.
bool PointInClient(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, pt) != FALSE;
}

bool IsRadio(DWORD style) {
    const DWORD type = style & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Unchecks the other radio buttons of `hwnd`'s group: its siblings from the last one with
// WS_GROUP at or before it up to the next one with WS_GROUP.
void UncheckGroup(HWND hwnd) {
    HWND first = hwnd;
    // A button that has WS_GROUP itself starts the group; if nothing before it has the style, the
    // group starts at the first sibling.
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (previous == nullptr) {
            break;
        }
        first = previous;
    }
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, unchecks A
    // and B where they are radio buttons, and stops at D.
    for (HWND sibling = first; sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling != first && (StyleOf(sibling) & WS_GROUP)) {
            break;
        }
        // Asking for the dialog code leaves other controls in the group alone; DialogCode gives
        // the answer for this class. BM_SETCHECK sends no notification, so the parent hears only
        // of the clicked button.
        if (sibling != hwnd && (SendMessageA(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) {
            SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// Toggles an auto check box or checks an auto radio button (unchecking the rest of its
// group), then tells the parent, which may destroy the button: callers do nothing more with
// the window afterwards.
void Click(HWND hwnd, ButtonState& state) {
    switch (StyleOf(hwnd) & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
        // An indeterminate mark, which can remain from an earlier three-state style, also becomes
        // unchecked here.
        state.check = state.check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
        Invalidate(hwnd);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        state.check = (state.check + 1) % 3;
        Invalidate(hwnd);
        break;
    case BS_AUTORADIOBUTTON:
        if (state.check != BST_CHECKED) {
            state.check = BST_CHECKED;
            Invalidate(hwnd);
        }
        // Runs even if this button was already checked, because BM_SETCHECK can have checked
        // another one in the group meanwhile.
        UncheckGroup(hwnd);
        break;
    // Types without "AUTO" keep their mark; changing it is left to whoever receives BN_CLICKED.
    default:
        break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves both as the mask and as a case. With
// neither bit set the caller's default applies: centred for push buttons, left for the other
// kinds.
UINT HorizontalFormat(DWORD style, UINT fallback) {
    switch (style & BS_CENTER) {
    case BS_LEFT:
        return DT_LEFT;
    case BS_RIGHT:
        return DT_RIGHT;
    case BS_CENTER:
        return DT_CENTER;
    default:
        return fallback;
    }
}

// Where a line of text of `lineHeight` sits vertically in `rc` by the BS_TOP/BS_BOTTOM bits.
LONG LineTop(DWORD style, const RECT& rc, int lineHeight) {
    // BS_VCENTER is likewise both bits together, and it shares the default case with neither bit
    // set. A 13-pixel box in a client area 20 high starts at (20 - 13) / 2 = 3.
    switch (style & BS_VCENTER) {
    case BS_TOP:
        return rc.top;
    case BS_BOTTOM:
        return rc.bottom - lineHeight;
    default:
        return rc.top + (rc.bottom - rc.top - lineHeight) / 2;
    }
}

// The width is measured, but the height is the font's line height, so an empty caption has width 0
// and still a usable height.
SIZE TextSize(HDC hdc, const std::string& text) {
    RECT calc{0, 0, 0, 0};
    if (!text.empty()) {
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &calc,
                  DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    }
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    return SIZE{calc.right - calc.left, tm.tmHeight > 0 ? tm.tmHeight : calc.bottom - calc.top};
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT out{};
    IntersectRect(&out, &a, &b);
    return out;
}

void PaintPush(HDC hdc, const RECT& client, DWORD style, const ButtonState& state,
               const std::string& text, bool enabled) {
    classic::PushButtonLook look;
    look.pressed = state.pushed;
    look.isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    RECT content = classic::DrawPushButton(hdc, client, look);
    UINT format = HorizontalFormat(style, DT_CENTER);
    if (style & BS_MULTILINE) {
        format |= DT_WORDBREAK;
        // DT_VCENTER works only for a single line, so wrapped text is measured on a copy and
        // placed by hand. With content from 10 to 40 and text 26 high, the top becomes 10 + (30 -
        // 26) / 2 = 12 and the bottom 38.
        RECT calc = content;
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &calc, DT_CALCRECT | format);
        const LONG height = calc.bottom - calc.top;
        content.top = LineTop(style, content, height);
        content.bottom = content.top + height;
    } else {
        format |= DT_SINGLELINE;
        format |= (style & BS_VCENTER) == BS_TOP      ? DT_TOP
                  : (style & BS_VCENTER) == BS_BOTTOM ? DT_BOTTOM
                                                      : DT_VCENTER;
    }
    classic::DrawLabel(hdc, text.c_str(), static_cast<int>(text.size()), content, format,
                       GetSysColor(COLOR_BTNTEXT), enabled);
    if (state.focused) {
        // Two pixels of bevel plus one of space, and one more for the default button's black
        // frame. The inset counts from the client area, so the focus rectangle stays put while the
        // pressed caption shifts.
        const int inset = look.isDefault ? 4 : 3;
        classic::DrawFocus(hdc, RECT{client.left + inset, client.top + inset, client.right - inset,
                                     client.bottom - inset});
    }
}

void PaintCheck(HWND hwnd, HDC hdc, const RECT& client, DWORD style, const ButtonState& state,
                const std::string& text, bool enabled) {
    HBRUSH background = ControlBrush(hwnd, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_BTNTEXT);
    // Read after ControlBrush, so that a text colour set in the DC during that call is the one
    // used for the label.
    const COLORREF textColor = GetTextColor(hdc);
    FillRect(hdc, &client, background);

    const int size = classic::kCheckBoxSize;
    const bool boxRight = (style & BS_LEFTTEXT) != 0;
    // BS_LEFTTEXT puts the box at the right edge and the text before it.
    const LONG boxLeft = boxRight ? client.right - size : client.left;
    const LONG boxTop = LineTop(style, client, size);
    const RECT box{boxLeft, boxTop, boxLeft + size, boxTop + size};
    if (IsRadio(style)) {
        classic::DrawRadioButton(hdc, box, state.check == BST_CHECKED, state.pushed, enabled);
    } else {
        classic::DrawCheckBox(hdc, box, state.check == BST_CHECKED,
                              state.check == BST_INDETERMINATE, state.pushed, enabled);
    }

    constexpr int kGap = 4;
    RECT textRect = client;
    if (boxRight) {
        textRect.right = boxLeft - kGap;
    } else {
        textRect.left = boxLeft + size + kGap;
    }
    const SIZE extent = TextSize(hdc, text);
    UINT format = HorizontalFormat(style, DT_LEFT);
    // The area the text really covers, as opposed to the area it is aligned in; the focus
    // rectangle goes around it.
    RECT ink;
    if (style & BS_MULTILINE) {
        format |= DT_WORDBREAK;
        RECT calc = textRect;
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &calc, DT_CALCRECT | format);
        const LONG height = calc.bottom - calc.top;
        textRect.top = LineTop(style, textRect, height);
        textRect.bottom = textRect.top + height;
        ink = RECT{textRect.left, textRect.top, textRect.left + (calc.right - calc.left),
                   textRect.bottom};
    } else {
        format |= DT_SINGLELINE | DT_TOP;
        // Placed in the client area by the same rule as the box, so the two line up: in 20 pixels
        // a 16-pixel line starts at 2 and the 13-pixel box at 3.
        textRect.top = LineTop(style, client, extent.cy);
        textRect.bottom = textRect.top + extent.cy;
        LONG inkLeft = textRect.left;
        // For a text area from 17 to 100 and text 40 wide, centring gives 17 + (83 - 40) / 2 = 38,
        // and right alignment gives 60.
        if ((format & (DT_CENTER | DT_RIGHT)) == DT_CENTER) {
            inkLeft = textRect.left + (textRect.right - textRect.left - extent.cx) / 2;
        } else if (format & DT_RIGHT) {
            inkLeft = textRect.right - extent.cx;
        }
        ink = RECT{inkLeft, textRect.top, inkLeft + extent.cx, textRect.bottom};
    }
    classic::DrawLabel(hdc, text.c_str(), static_cast<int>(text.size()), textRect, format,
                       textColor, enabled);
    // The rectangle grows by one pixel to clear the letters and is then cut to the client area.
    // Without a caption there is nothing to frame, so no focus is shown.
    if (state.focused && !text.empty()) {
        classic::DrawFocus(
            hdc, Intersect(RECT{ink.left - 1, ink.top - 1, ink.right + 1, ink.bottom + 1}, client));
    }
}

// Keeps `hdc` off the visible siblings lying on the group box: the controls a group box
// frames (nested group boxes too) show through it, whichever of them paints first. A sibling
// that holds the whole group box, such as an outer group box, is its background instead.
void ExcludeSiblings(HWND hwnd, HDC hdc, const RECT& client) {
    RECT own;
    GetWindowRect(hwnd, &own);
    // Starts at the first sibling, so windows both before and after the group box in the order are
    // considered.
    for (HWND sibling = GetWindow(hwnd, GW_HWNDFIRST); sibling != nullptr;
         sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling == hwnd || !IsWindowVisible(sibling)) {
            continue;
        }
        RECT other, overlap;
        GetWindowRect(sibling, &other);
        if (!IntersectRect(&overlap, &own, &other) || EqualRect(&overlap, &own)) {
            continue;
        }
        // Moves the overlap from screen to client coordinates: with the group box at x 100 and a
        // sibling at 110, the excluded area starts at 10.
        OffsetRect(&overlap, client.left - own.left, client.top - own.top);
        ExcludeClipRect(hdc, overlap.left, overlap.top, overlap.right, overlap.bottom);
    }
}

void PaintGroup(HWND hwnd, HDC hdc, const RECT& client, DWORD style, const std::string& text,
                bool enabled) {
    HBRUSH background = ControlBrush(hwnd, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_BTNTEXT);
    const COLORREF textColor = GetTextColor(hdc);
    // The exclusions must not outlive this call, so both ways out restore the DC.
    const int saved = SaveDC(hdc);
    ExcludeSiblings(hwnd, hdc, client);
    FillRect(hdc, &client, background);
    const SIZE extent = TextSize(hdc, text);
    constexpr int kCaptionLeft = 8, kCaptionPad = 2;
    RECT frame = client;
    // Lowers the top line to the middle of the caption: a line height of 16 puts it 8 pixels down.
    frame.top += extent.cy / 2;
    if (text.empty()) {
        classic::DrawEtchedFrame(hdc, frame, 0, 0);
        RestoreDC(hdc, saved);
        return;
    }
    LONG captionLeft = client.left + kCaptionLeft;
    UINT align = HorizontalFormat(style, DT_LEFT);
    if ((align & (DT_CENTER | DT_RIGHT)) == DT_CENTER) {
        captionLeft = client.left + (client.right - client.left - extent.cx) / 2;
    } else if (align & DT_RIGHT) {
        captionLeft = client.right - kCaptionLeft - extent.cx;
    }
    const RECT caption{captionLeft, client.top, captionLeft + extent.cx, client.top + extent.cy};
    // The gap is two pixels wider than the caption on each side. A left-aligned caption 50 wide in
    // a client area starting at 0 covers 8 to 58, and the gap 6 to 60.
    classic::DrawEtchedFrame(hdc, frame, caption.left - kCaptionPad, caption.right + kCaptionPad);
    classic::DrawLabel(hdc, text.c_str(), static_cast<int>(text.size()), caption,
                       DT_LEFT | DT_TOP | DT_SINGLELINE, textColor, enabled);
    RestoreDC(hdc, saved);
}

void Paint(HWND hwnd, const ButtonState& state) {
    PaintScope paint(hwnd, state.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    // Style, text and enabled state are read from the window at each paint, so no copy of them has
    // to be kept current.
    const DWORD style = StyleOf(hwnd);
    const std::string text = WindowText(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    switch (KindOf(style)) {
    case Kind::Push:
        PaintPush(hdc, client, style, state, text, enabled);
        break;
    case Kind::Check:
        PaintCheck(hwnd, hdc, client, style, state, text, enabled);
        break;
    case Kind::Group:
        PaintGroup(hwnd, hdc, client, style, text, enabled);
        break;
    }
}

// Tells the dialog code which button is the default and which are radio buttons. UncheckGroup
// depends on the DLGC_RADIOBUTTON answer too.
LRESULT DialogCode(DWORD style) {
    switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    default:
        return KindOf(style) == Kind::Push ? DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON : DLGC_BUTTON;
    }
}

} // namespace

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlCall<ButtonState> call(States(), hwnd, message, wParam, lParam);
    if (call.Answered()) {
        return call.Result();
    }
    // Used even after calls that may destroy the window, so `call` has to stay in scope until the
    // procedure returns.
    ButtonState* state = &*call;
    const DWORD style = StyleOf(hwnd);
    const Kind kind = KindOf(style);
    switch (message) {
    case WM_GETDLGCODE:
        return DialogCode(style);
    case WM_NCHITTEST:
        if (kind == Kind::Group) {
            // Lets mouse input pass to the windows beneath, such as the controls that the group
            // box frames.
            return HTTRANSPARENT;
        }
        break;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0) {
            Invalidate(hwnd);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_SETTEXT: {
        // The default procedure stores the new text first; Paint later reads it back from the
        // window.
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        Invalidate(hwnd);
        return result;
    }
    case WM_ENABLE:
        if (!wParam) {
            state->spaceDown = false;
            if (state->mouseTracking) {
                // Cleared before the capture is released, so that the resulting WM_CAPTURECHANGED
                // finds no press left to cancel. The other releases keep the same order.
                state->mouseTracking = false;
                ReleaseCapture();
            }
            state->pushed = false;
        }
        Invalidate(hwnd);
        return 0;
    case WM_SETFOCUS:
        state->focused = true;
        Invalidate(hwnd);
        if (style & BS_NOTIFY) {
            NotifyParent(hwnd, BN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        // Drops a half-finished press, so a key up that arrives after the focus has returned does
        // not click.
        state->spaceDown = false;
        if (state->mouseTracking) {
            state->mouseTracking = false;
            ReleaseCapture();
        }
        state->pushed = false;
        Invalidate(hwnd);
        if (style & BS_NOTIFY) {
            NotifyParent(hwnd, BN_KILLFOCUS);
        }
        return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses arrives as a double click; handling it as a
    // press makes both count.
    case WM_LBUTTONDBLCLK:
        if (kind == Kind::Group || !IsWindowEnabled(hwnd)) {
            return 0;
        }
        state->mouseTracking = true;
        SetCapture(hwnd);
        if (GetFocus() != hwnd) {
            // The focus change notifies the parent (BN_SETFOCUS, or the old focus's own
            // notification), which may destroy the button.
            SetFocus(hwnd);
            if (state->destroyed) {
                return 0;
            }
        }
        SetPushed(hwnd, *state, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state->mouseTracking) {
            SetPushed(hwnd, *state, PointInClient(hwnd, lParam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (state->mouseTracking) {
            state->mouseTracking = false;
            const bool inside = PointInClient(hwnd, lParam);
            SetPushed(hwnd, *state, false);
            ReleaseCapture();
            if (inside) {
                // Comes last, after the press state and the capture are cleared, because the
                // parent may destroy the button during it.
                Click(hwnd, *state);
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Still set only if the capture went elsewhere in the middle of a press, which cancels the
        // press without a click.
        if (state->mouseTracking) {
            state->mouseTracking = false;
            SetPushed(hwnd, *state, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && kind != Kind::Group) {
            // Ignores auto-repeat, and also a space bar pressed during a mouse press, so one press
            // cannot click twice.
            if (!state->spaceDown && !state->mouseTracking) {
                state->spaceDown = true;
                SetPushed(hwnd, *state, true);
            }
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && state->spaceDown) {
            state->spaceDown = false;
            SetPushed(hwnd, *state, false);
            Click(hwnd, *state);
            return 0;
        }
        break;
    case BM_CLICK:
        if (kind != Kind::Group && IsWindowEnabled(hwnd)) {
            Click(hwnd, *state);
        }
        return 0;
    case BM_GETCHECK:
        // `check` survives a change to a push button style, so the kind decides whether it is
        // reported.
        return kind == Kind::Check ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (kind == Kind::Check) {
            // Only the low two bits count: 2 becomes checked on a two-state button, and 3 becomes
            // unchecked.
            int check = static_cast<int>(wParam & 3);
            if (check == BST_INDETERMINATE && !IsThreeState(style)) {
                check = BST_CHECKED;
            } else if (check > BST_INDETERMINATE) {
                check = BST_UNCHECKED;
            }
            if (check != state->check) {
                state->check = check;
                Invalidate(hwnd);
            }
        }
        return 0;
    case BM_GETSTATE:
        // The parts occupy separate bits: a checked button with the focus gives 1 | 8 = 9.
        return (kind == Kind::Check ? state->check : 0) | (state->pushed ? BST_PUSHED : 0) |
               (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if (kind != Kind::Group) {
            // Changes only the look; no press is started, so no click follows from it.
            SetPushed(hwnd, *state, wParam != 0);
        }
        return 0;
    case BM_SETSTYLE: {
        // Replaces only the type bits; alignment or other style bits in wParam are ignored.
        const DWORD newStyle =
            (style & ~static_cast<DWORD>(BS_TYPEMASK)) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (newStyle != style) {
            SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(newStyle));
        }
        if (LOWORD(lParam) != 0) {
            Invalidate(hwnd);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, since WM_PAINT covers it; erasing here as well would
        // flicker.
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
