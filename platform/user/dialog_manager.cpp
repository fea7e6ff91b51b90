// The dialog manager: the dialog class's procedure, keyboard navigation, default button.
#include "dialog.h"
#include "dialog_mnemonic.h"

#include <qx/winctrl.h>

using namespace qx::user;

namespace qx::user {
DLGPROC DialogProcOf(HWND hwnd);
LRESULT DialogMsgResult(HWND hwnd);
void SetDialogMsgResult(HWND hwnd, LRESULT value);
} // namespace qx::user

namespace {

// Takes the code rather than the window, so a caller that already has it sends nothing more. Radio
// buttons and check boxes report neither bit.
bool IsPushButton(UINT code) {
    return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

UINT DialogCode(HWND hwnd, WPARAM key = 0, LPARAM msg = 0) {
    return static_cast<UINT>(SendMessageA(hwnd, WM_GETDLGCODE, key, msg));
}

// Gives a push button the default look or the plain one, keeping its other style bits.
void SetButtonLook(HWND button, bool isDefault) {
    // The mask clears the four type bits and the high word: a low word of 0x0301 becomes 0x0300,
    // then gets 1 for the default look or 0 for the plain one. TRUE asks for a redraw.
    DWORD style = static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE));
    SendMessageA(button, BM_SETSTYLE,
                 (style & 0xFFF0) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
}

// The direct child of `dlg` that holds `hwnd`, or nullptr.
HWND ControlOf(HWND dlg, HWND hwnd) {
    // Climbs one parent at a time, so the edit inside a combo box answers the combo box. Starting
    // from the dialog itself or from a window outside it ends at the desktop or at null, hence
    // nullptr.
    while (hwnd && GetAncestor(hwnd, GA_PARENT) != dlg) {
        hwnd = GetAncestor(hwnd, GA_PARENT);
        if (!hwnd || hwnd == GetDesktopWindow())
            return nullptr;
    }
    return hwnd;
}

std::vector<HWND> Controls(HWND dlg) {
    // The list is copied under the lock, so callers can send messages to the controls without
    // holding it. Its order is the tab order that the navigation functions walk.
    Guard g(Lock());
    Window* w = Find(dlg);
    return w ? w->children : std::vector<HWND>{};
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

bool Reachable(HWND hwnd) {
    // Only the control's own style bits count, not those of its parents, so a control is reachable
    // even while the dialog itself is still hidden.
    DWORD s = StyleOf(hwnd);
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

UINT DefId(HWND dlg) {
    Guard g(Lock());
    DialogState* d = DialogOf(dlg);
    return d ? d->defId : 0;
}

void SaveFocus(HWND dlg) {
    HWND focus = GetFocus();
    Guard g(Lock());
    // A focus outside the dialog is ignored, which keeps the control remembered earlier.
    if (DialogState* d = DialogOf(dlg); d && focus && IsDescendant(dlg, focus))
        d->lastFocus = focus;
}

void RestoreFocus(HWND dlg) {
    HWND target;
    {
        Guard g(Lock());
        DialogState* d = DialogOf(dlg);
        if (!d)
            return;
        target = d->lastFocus;
    }
    // The remembered handle may have been destroyed or moved to another parent since it was saved.
    // Then, as when nothing was saved, the first tab stop takes the focus.
    if (!target || !IsWindow(target) || !IsChild(dlg, target))
        target = GetNextDlgTabItem(dlg, nullptr, FALSE);
    else if (!Reachable(target)) // disabled or hidden since: the next one in the tab order
        target = GetNextDlgTabItem(dlg, target, FALSE);
    if (target)
        DialogSetFocus(dlg, target);
}

LRESULT DefaultDialogMessage(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case DM_GETDEFID: {
        // An id that was set wins over what the buttons show. Without one, the first control with
        // the default look supplies it, and 0 tells the caller that there is none.
        if (UINT id = DefId(dlg))
            return MAKELONG(id, DC_HASDEFID);
        for (HWND c : Controls(dlg))
            if (DialogCode(c) & DLGC_DEFPUSHBUTTON)
                return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID: {
        UINT old;
        {
            // The ids are swapped under the lock, but the looks change after its release because
            // that sends messages to the buttons. Setting the same id again is harmless: its
            // button loses the look and then gets it back.
            Guard g(Lock());
            DialogState* d = DialogOf(dlg);
            if (!d)
                return FALSE;
            old = d->defId;
            d->defId = static_cast<UINT>(wParam);
        }
        if (HWND b = old ? GetDlgItem(dlg, static_cast<int>(old)) : nullptr;
            b && (DialogCode(b) & DLGC_DEFPUSHBUTTON))
            SetButtonLook(b, false);
        if (HWND b = GetDlgItem(dlg, static_cast<int>(wParam));
            b && (DialogCode(b) & DLGC_UNDEFPUSHBUTTON))
            SetButtonLook(b, true);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means wParam is the control's handle. Otherwise wParam is a
        // direction: zero for the next tab stop, nonzero for the previous one.
        HWND target = LOWORD(lParam)
                          ? reinterpret_cast<HWND>(wParam)
                          : GetNextDlgTabItem(dlg, ControlOf(dlg, GetFocus()), wParam != 0);
        if (target)
            DialogSetFocus(dlg, target);
        return 0;
    }
    case WM_SETFOCUS:
        RestoreFocus(dlg);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            SaveFocus(dlg);
        else
            RestoreFocus(dlg);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam)
            SaveFocus(dlg);
        return DefWindowProcA(dlg, msg, wParam, lParam);
    case WM_CLOSE: {
        // The command is posted, so WM_CLOSE has returned before the dialog procedure acts on it.
        // A dialog without a cancel button still gets IDCANCEL, with a null control; a disabled
        // one blocks closing.
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            MessageBeep(0);
        else
            PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETFONT: {
        Guard g(Lock());
        if (DialogState* d = DialogOf(dlg)) {
            HFONT font = reinterpret_cast<HFONT>(wParam);
            // ownsFont decides whether WM_NCDESTROY deletes the font. A font passed in here never
            // becomes the dialog's own, while setting the owned font again keeps the ownership.
            if (d->ownsFont && d->font != font)
                d->ownsFont = false; // the dialog's own font stays valid for its controls
            d->font = font;
        }
        return 0;
    }
    case WM_GETFONT: {
        Guard g(Lock());
        DialogState* d = DialogOf(dlg);
        return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    }
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The question goes through the dialog's own procedure, so a dialog procedure can choose
        // the background by returning a brush. That brush is only used here, not deleted.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageA(dlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dlg)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_3DFACE);
        RECT r;
        GetClientRect(dlg, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_NCDESTROY: {
        HFONT owned = nullptr;
        {
            Guard g(Lock());
            // Clearing the flag along with taking the handle makes sure the font is deleted once.
            // By this message the child windows are already gone, so no control still draws with
            // it.
            if (DialogState* d = DialogOf(dlg); d && d->ownsFont) {
                owned = d->font;
                d->ownsFont = false;
            }
        }
        if (owned)
            DeleteObject(owned);
        return DefWindowProcA(dlg, msg, wParam, lParam);
    }
    default:
        return DefWindowProcA(dlg, msg, wParam, lParam);
    }
}

// Messages whose dialog-procedure answer is the message's result itself rather than
// DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

void SendCommand(HWND dlg, int id, HWND control) {
    // This is sent, not posted, so the dialog may have been ended or destroyed by the time it
    // returns; callers should not rely on `dlg` afterwards.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

} // namespace

namespace qx::user {

void DialogSetFocus(HWND dlg, HWND control) {
    if (!control)
        return;
    HWND old = ControlOf(dlg, GetFocus());
    // The looks follow once the focus has moved: activating the dialog on the way may move
    // the focus itself first.
    SetFocus(control);
    HWND focus = GetFocus();
    // The focus may have been refused, or moved on by a handler during SetFocus. The looks then
    // stay untouched. A focus inside the control, such as a combo box's edit, counts as success.
    if (focus != control && ControlOf(dlg, focus) != control)
        return;
    UINT code = DialogCode(control);
    if (IsPushButton(code)) {
        // A push button with the focus shows the default look; the others lose it.
        for (HWND c : Controls(dlg))
            if (c != control && (DialogCode(c) & DLGC_DEFPUSHBUTTON))
                SetButtonLook(c, false);
        if (code & DLGC_UNDEFPUSHBUTTON)
            SetButtonLook(control, true);
    } else if (old && old != control && IsPushButton(DialogCode(old))) {
        // Leaving the push buttons: the default id shows the look again.
        HWND def = DefId(dlg) ? GetDlgItem(dlg, static_cast<int>(DefId(dlg))) : nullptr;
        // For example, with default id 1 and the focus going from button 2 to an edit control,
        // button 2 turns plain and button 1 gets the default look. If the button left is the
        // default one, it keeps its look.
        if (old != def && (DialogCode(old) & DLGC_DEFPUSHBUTTON))
            SetButtonLook(old, false);
        if (def && (DialogCode(def) & DLGC_UNDEFPUSHBUTTON))
            SetButtonLook(def, true);
    }
    if (code & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

} // namespace qx::user

QXAPI LRESULT WINAPI DefDlgProcA(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (DLGPROC proc = DialogProcOf(dlg)) {
        // Clears the result left by an earlier message. A nested message to the same dialog clears
        // it too, so a dialog procedure should set DWLP_MSGRESULT last, just before it returns
        // nonzero.
        SetDialogMsgResult(dlg, 0);
        INT_PTR handled = proc(dlg, msg, wParam, lParam);
        // The procedure may have destroyed the dialog. Its stored result can't be read any more
        // then, and the default handling must not run.
        if (!IsWindow(dlg))
            return handled;
        if (handled)
            return AnswersDirectly(msg) ? handled : DialogMsgResult(dlg);
    }
    if (!IsWindow(dlg))
        return 0;
    return DefaultDialogMessage(dlg, msg, wParam, lParam);
}

QXAPI HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    if (!IsWindow(dlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> list = Controls(dlg);
    int n = static_cast<int>(list.size());
    if (n == 0)
        return nullptr;
    HWND current = ctl ? ControlOf(dlg, ctl) : nullptr;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == current)
            start = i;
    // The loop's first step leaves `start`, so with three controls going forward from 2 tests 0
    // first, and going back from 0 tests 2 first.
    if (start < 0)
        start = previous ? 0 : n - 1; // with no current control, begin at either end
    int step = previous ? -1 : 1;
    // Running k up to n comes back to the starting control last, so a lone tab stop answers
    // itself. Adding n before the second remainder keeps the index from going negative: (-1 % 3 +
    // 3) % 3 is 2.
    for (int k = 1; k <= n; ++k) {
        HWND c = list[static_cast<size_t>(((start + step * k) % n + n) % n)];
        if ((StyleOf(c) & WS_TABSTOP) && Reachable(c))
            return c;
    }
    return current;
}

QXAPI HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    if (!IsWindow(dlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> list = Controls(dlg);
    int n = static_cast<int>(list.size());
    HWND current = ctl ? ControlOf(dlg, ctl) : nullptr;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == current)
            at = i;
    // A control that is not in the dialog, or null, answers the first child without checking
    // whether it is reachable.
    if (at < 0)
        return n ? list.front() : nullptr;
    // The group runs from the control with WS_GROUP up to the next one with it.
    int first = at;
    while (first > 0 && !(StyleOf(list[static_cast<size_t>(first)]) & WS_GROUP))
        --first;
    int end = at + 1;
    while (end < n && !(StyleOf(list[static_cast<size_t>(end)]) & WS_GROUP))
        ++end;
    int size = end - first;
    int step = previous ? -1 : 1;
    for (int k = 1; k < size; ++k) {
        // Wraps inside the group: with first 2, size 3 and at 4, one step forward gives 2 + (2 +
        // 1) % 3, which is 2. WS_TABSTOP is not required, so arrows reach radio buttons that Tab
        // skips.
        int i = first + (((at - first) + step * k) % size + size) % size;
        if (Reachable(list[static_cast<size_t>(i)]))
            return list[static_cast<size_t>(i)];
    }
    return current;
}

namespace {

// Where Tab goes on from when nothing has the focus: the control that had it last (a control
// disabled while it had the focus keeps its place), if it is still one of the dialog's.
HWND PlaceWithoutFocus(HWND dlg) {
    HWND place;
    {
        Guard g(Lock());
        DialogState* d = DialogOf(dlg);
        place = d ? d->lastFocus : nullptr;
    }
    // Answers the direct child, as the tab search expects; nullptr makes Tab begin at an end of
    // the order.
    return place && IsWindow(place) && IsChild(dlg, place) ? ControlOf(dlg, place) : nullptr;
}

} // namespace

// TRUE means the message has been dealt with, by navigation or by dispatching it here, so the
// caller must not dispatch it again. FALSE leaves it entirely to the caller.
QXAPI BOOL WINAPI IsDialogMessageA(HWND dlg, LPMSG msg) {
    if (!msg || !IsWindow(dlg))
        return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))
        return FALSE;
    // The key and the message go along so that a control can claim this one key with
    // DLGC_WANTMESSAGE. The code belongs to the window the message is for, which may lie inside
    // `control`.
    UINT code = msg->hwnd ? DialogCode(msg->hwnd, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    // With the focus on nothing, keys arrive as system keys (without Alt) at the dialog.
    const bool tabWithoutFocus = msg->message == WM_SYSKEYDOWN && msg->wParam == VK_TAB &&
                                 !(msg->lParam & (1 << 29)) && !GetFocus();
    if ((msg->message == WM_KEYDOWN || tabWithoutFocus) && !(code & DLGC_WANTMESSAGE)) {
        HWND control = ControlOf(dlg, GetFocus());
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            if (!control)
                control = PlaceWithoutFocus(dlg);
            if (HWND next = GetNextDlgTabItem(dlg, control, GetKeyState(VK_SHIFT) < 0))
                DialogSetFocus(dlg, next);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            // Breaking out of the switch, here and for Tab, lets the message reach the control
            // through the dispatch at the end.
            if (code & DLGC_WANTARROWS)
                break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = control ? GetNextDlgGroupItem(dlg, control, back) : nullptr;
            if (next && next != control) {
                DialogSetFocus(dlg, next);
                // Arrowing onto a radio button also selects it; the click makes it notify the
                // dialog as a mouse click would.
                if (DialogCode(next) & DLGC_RADIOBUTTON)
                    SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            // A focused push button is pressed by Enter itself; otherwise the default id is
            // told, even when its button is hidden.
            if (control && IsPushButton(DialogCode(control))) {
                if (IsWindowEnabled(control))
                    SendCommand(dlg, GetDlgCtrlID(control), control);
                return TRUE;
            }
            // Asking by message lets the dialog procedure supply its own default. The high word
            // has to be checked, since a plain 0 means no default id and leads to IDOK.
            DWORD def = static_cast<DWORD>(SendMessageA(dlg, DM_GETDEFID, 0, 0));
            if (HIWORD(def) == DC_HASDEFID) {
                int id = LOWORD(def);
                HWND button = GetDlgItem(dlg, id);
                if (!button || IsWindowEnabled(button))
                    SendCommand(dlg, id, button);
                else
                    MessageBeep(0);
            } else {
                SendCommand(dlg, IDOK, GetDlgItem(dlg, IDOK));
            }
            return TRUE;
        }
        case VK_ESCAPE: {
            // A missing cancel button still sends IDCANCEL, so Escape works in dialogs without
            // one. A disabled one swallows the key.
            HWND cancel = GetDlgItem(dlg, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel))
                SendCommand(dlg, IDCANCEL, cancel);
            return TRUE;
        }
        default:
            break;
        }
    }
    // Letters choose a control by its mnemonic: Alt+letter always, a plain letter when the
    // focus does not take characters itself.
    const bool mnemonic =
        msg->message == WM_SYSCHAR ||
        (msg->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)));
    // A true answer can also mean that the byte is held as part of an unfinished UTF-8 letter and
    // may be dispatched later. Dispatching it here as well would deliver it twice.
    if (mnemonic && DialogMnemonic(dlg, *msg))
        return TRUE;
    // Turns key presses into character messages, which come back through this function later and
    // are then tried as mnemonics.
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}
