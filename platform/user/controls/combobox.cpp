// The drop-down list combo box: items and selection, the selection field, opening the list.
#include "combobox.h"

#include "casefold.h"
#include "classic_painter.h"
#include "combobox_model.h"
#include "control_lifetime.h"
#include "control_support.h"
#include "utf8.h"
#include "window_state_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace qx::controls {

namespace utf8 = qx::text::utf8;

namespace {

// Runs a drop-down list combo box as one window that shows the selection field, with a popup list
// window made when it opens. Messages reach ComboBoxWndProc, which finds the box's ComboState and
// hands it to OnMessage; keys, typed letters and mouse presses go on from there to Drop, Commit,
// Cancel or SelectByUser. While the list is open it holds the tentative highlight, and `cursel`
// takes that over when Commit runs. Notifications to the parent are synchronous and may destroy
// the box, so code that goes on to notify again checks `destroyed` first.
struct ComboState : StateLifetime {
    HFONT font = nullptr;
    ComboModel model;
    // Index of the selected item, or CB_ERR (-1). Inserting and deleting shift it along with its
    // item, so a value of 0 or more names an item of `model`.
    int cursel = CB_ERR;
    int itemHeight = 0;  // height of a list row; 0 until the font is known
    int fieldHeight = 0; // height of the window: the selection field
    int dropHeight = 0;  // height the window was made with: field and list together
    // Set once CB_SETITEMHEIGHT has given a row height; later font changes then leave `itemHeight`
    // alone.
    bool fixedItemHeight = false;
    bool listScrollBar = false; // WS_VSCROLL was asked for: the list shows a scroll bar
    bool focused = false;
    bool dropped = false;
    // Non-null just while `dropped` is true: the two are set and cleared together, with no call in
    // between.
    HWND list = nullptr;
    qx::text::utf8::LetterGatherer typed; // a UTF-8 letter arriving one byte at a time
};

// One table serves the window procedure and the two callbacks from the list; it is built on first
// use.
WindowStateTable<ComboState>& States() {
    static WindowStateTable<ComboState> table;
    return table;
}

void Invalidate(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

int Count(const ComboState& state) {
    return state.model.Count();
}

// The window itself is not resized here, so callers go on to FitToField. A line height of 16 gives
// a field of 24.
void UpdateMetrics(HWND hwnd, ComboState& state) {
    if (!state.fixedItemHeight) {
        state.itemHeight = LineHeight(hwnd, state.font);
    }
    state.fieldHeight = state.itemHeight + 8;
}

// Keeps the window at the selection field's height.
void FitToField(HWND hwnd, const ComboState& state) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    if (rc.bottom - rc.top != state.fieldHeight) {
        // This sends WM_WINDOWPOSCHANGING with `cy` equal to `fieldHeight`, which that handler
        // lets pass, so `dropHeight` survives the resize.
        SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, state.fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Closes without a word to the parent; the callers choose which notifications follow.
void CloseList(HWND hwnd, ComboState& state) {
    if (!state.dropped) {
        return;
    }
    // The state says closed before the list window goes, so a message that arrives during
    // ReleaseCapture or DestroyWindow finds no open list to close a second time.
    state.dropped = false;
    HWND list = state.list;
    state.list = nullptr;
    if (GetCapture() == list) {
        ReleaseCapture();
    }
    DestroyWindow(list);
    Invalidate(hwnd);
}

// The rows the dropped list shows: as many items as the height the box was made with holds.
int DroppedRows(const ComboState& state) {
    const int rowHeight = std::max(1, state.itemHeight);
    // The 2 is the same allowance Drop adds to the list's height. A box made 122 high with a field
    // of 24 and rows of 16 has room for 96, which is 6 rows.
    const int room = std::max(state.dropHeight - state.fieldHeight - 2, rowHeight);
    const int fit = std::max(1, room / rowHeight);
    // An empty box still shows one row. `fit` is at least 1, as std::clamp needs its upper bound
    // not to lie below the lower.
    return std::clamp(Count(state), 1, fit);
}

void Drop(HWND hwnd, ComboState& state) {
    if (state.dropped || !IsWindowEnabled(hwnd) || !IsWindowVisible(hwnd)) {
        return;
    }
    // The parent hears of the opening before the rows are counted, so items it adds while handling
    // CBN_DROPDOWN count towards the list's height. It may also destroy the box or open the list
    // itself, hence the second test.
    NotifyParent(hwnd, CBN_DROPDOWN);
    if (state.destroyed || state.dropped) {
        return;
    }
    RECT rc;
    GetWindowRect(hwnd, &rc);
    const int rowHeight = std::max(1, state.itemHeight);
    const int rows = DroppedRows(state);
    const bool scrollBar = state.listScrollBar && Count(state) > rows;
    const int height = rows * rowHeight + 2;
    int top = rc.bottom;
    // The list flips above the field when it would pass the bottom of the screen and there is room
    // above. On a screen 1080 high, a field from 1040 to 1064 with a list of 98 would reach 1162,
    // so the list starts at 942. With no room above either, it stays below.
    if (top + height > GetSystemMetrics(SM_CYSCREEN) && rc.top - height >= 0) {
        top = rc.top - height;
    }
    HWND list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WC_COMBOLBOXA, "",
                                WS_POPUP | WS_BORDER | (scrollBar ? WS_VSCROLL : 0), rc.left, top,
                                rc.right - rc.left, height, hwnd, nullptr, nullptr, hwnd);
    if (list == nullptr) {
        return;
    }
    state.list = list;
    state.dropped = true;
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(state.cursel), 0);
    // SW_SHOWNA shows the list without activating it: the focus stays on the box, whose
    // WM_KILLFOCUS would otherwise cancel the list at once. The capture then directs mouse input
    // to the list, so it can notice presses outside its own area.
    ShowWindow(list, SW_SHOWNA);
    SetCapture(list);
    Invalidate(hwnd);
}

// A key on the closed box picked `index`: selects it and, when the selection changed, tells
// the parent that the choice is final (CBN_SELENDOK) and then that it changed.
void SelectByUser(HWND hwnd, ComboState& state, int index) {
    // Choosing the current item again ends here, so Down on the last item sends the parent
    // nothing.
    if (index < 0 || index >= Count(state) || index == state.cursel) {
        return;
    }
    state.cursel = index;
    Invalidate(hwnd);
    NotifyParent(hwnd, CBN_SELENDOK);
    if (!state.destroyed) {
        NotifyParent(hwnd, CBN_SELCHANGE);
    }
}

// The list must still exist when it is asked, so OnKey reads the highlight before Commit closes
// the list.
int Highlighted(const ComboState& state) {
    return state.list != nullptr ? static_cast<int>(SendMessageA(state.list, LB_GETCURSEL, 0, 0))
                                 : state.cursel;
}

// Page Up and Page Down move by the dropped list's rows less one, open or closed.
int PageRows(const ComboState& state) {
    int rows = DroppedRows(state);
    if (state.list != nullptr) {
        RECT rc{};
        GetClientRect(state.list, &rc);
        // An open list is measured as it stands, since items added or deleted after it opened
        // change what DroppedRows gives but not the window's height.
        rows = (rc.bottom - rc.top) / std::max(1, state.itemHeight);
    }
    // Six rows move by five, which keeps one row in view; a list of one row still moves by one.
    return std::max(1, rows - 1);
}

// The index a navigation key leads to from `from`, or -2 when the key does not navigate.
int Navigate(const ComboState& state, WPARAM key, int from) {
    const int last = Count(state) - 1;
    if (last < 0) {
        return -2;
    }
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        // With no selection (-1) the arrows go to the first item. At either end the index stays
        // put, and the answer is still an index, so the key counts as handled.
        return from < 0 ? 0 : std::max(0, from - 1);
    case VK_DOWN:
    case VK_RIGHT:
        return from < 0 ? 0 : std::min(last, from + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    case VK_PRIOR:
        return std::max(0, from - PageRows(state));
    case VK_NEXT:
        // From item 7 of 10 a page of 5 gives 12, held to 9. Without a selection the sum starts at
        // 0 and gives 5.
        return std::min(last, std::max(0, from) + PageRows(state));
    default:
        return -2;
    }
}

// An `index` outside the items, such as the -1 of a list without a highlight, keeps the old
// selection but still closes the list as accepted.
void Commit(HWND hwnd, ComboState& state, int index) {
    if (!state.dropped) {
        return;
    }
    const int old = state.cursel;
    if (index >= 0 && index < Count(state)) {
        state.cursel = index;
    }
    // Worked out before the notifications, whose handlers may move `cursel` themselves.
    const bool changed = state.cursel != old;
    CloseList(hwnd, state);
    // The new selection is in place and the list is closed before the parent hears of either, so a
    // handler that asks for the selection gets the new one.
    NotifyParent(hwnd, CBN_SELENDOK);
    if (state.destroyed) {
        return;
    }
    NotifyParent(hwnd, CBN_CLOSEUP);
    if (changed && !state.destroyed) {
        NotifyParent(hwnd, CBN_SELCHANGE);
    }
}

// Moving the highlight left `cursel` alone, so closing the list is enough to keep the earlier
// selection.
void Cancel(HWND hwnd, ComboState& state) {
    if (!state.dropped) {
        return;
    }
    CloseList(hwnd, state);
    NotifyParent(hwnd, CBN_SELENDCANCEL);
    if (!state.destroyed) {
        NotifyParent(hwnd, CBN_CLOSEUP);
    }
}

bool OnKey(HWND hwnd, ComboState& state, WPARAM key, bool alt) {
    // Alt+F4 is left out, so it goes on to DefWindowProcA and can close the window as usual.
    const bool toggle = (key == VK_F4 && !alt) || (alt && (key == VK_DOWN || key == VK_UP));
    if (toggle) {
        if (state.dropped) {
            Commit(hwnd, state, Highlighted(state));
        } else {
            Drop(hwnd, state);
        }
        return true;
    }
    if (alt) {
        return false;
    }
    if (state.dropped) {
        if (key == VK_RETURN) {
            Commit(hwnd, state, Highlighted(state));
            return true;
        }
        if (key == VK_ESCAPE) {
            Cancel(hwnd, state);
            return true;
        }
        const int target = Navigate(state, key, Highlighted(state));
        if (target >= 0) {
            SendMessageA(state.list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
        }
        // A navigation key is handled even when the highlight cannot move further. Navigate gives
        // -2 for other keys, and for all keys when the box is empty; those go on to
        // DefWindowProcA.
        return target != -2;
    }
    const int target = Navigate(state, key, state.cursel);
    if (target >= 0) {
        SelectByUser(hwnd, state, target);
    }
    return target != -2;
}

// The folded first letter of `text`, 0 for an empty text; a bad byte's character is U+FFFD.
uint32_t Initial(const std::string& text) {
    size_t at = 0;
    return text.empty() ? 0 : qx::text::FoldCodePoint(utf8::Decode(text, at));
}

// A typed letter moves to the next item that starts with it, without regard to case; the
// bytes of a UTF-8 letter are gathered first. A bad byte's character is no letter: it finds
// nothing.
void OnChar(HWND hwnd, ComboState& state, WPARAM code) {
    const auto byte = static_cast<unsigned char>(code);
    // Control characters such as Enter and Escape also arrive as WM_CHAR; they flush the gathered
    // bytes and are not searched for.
    if (code > 0xFF || byte < 0x20) {
        state.typed.Flush();
        return;
    }
    const utf8::TypedBytes typed = state.typed.Add(byte);
    if (typed.letter.empty()) {
        return;
    }
    const uint32_t letter = Initial(typed.letter);
    const int count = Count(state);
    const int from = state.dropped ? Highlighted(state) : state.cursel;
    int found = -1;
    for (int step = 1; step <= count && found < 0; ++step) {
        // With 5 items and index 3 current, the steps try 4, 0, 1, 2 and then 3 itself, so typing
        // the same letter again walks through the items that share it. Without a selection, -1 + 1
        // starts at 0.
        const int index = ((from < 0 ? -1 : from) + step) % count;
        if (Initial(state.model.Text(static_cast<size_t>(index))) == letter) {
            found = index;
        }
    }
    if (found < 0) {
        return;
    }
    // In an open list just the highlight moves, and the parent hears nothing until Commit or
    // Cancel.
    if (state.dropped) {
        SendMessageA(state.list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    } else {
        SelectByUser(hwnd, state, found);
    }
}

void Paint(HWND hwnd, ComboState& state) {
    PaintScope paint(hwnd, state.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    // ControlBrush lets the parent change the colours of `hdc`, so the text colour must be read
    // from `hdc` after this call. A disabled box uses system colours without asking.
    HBRUSH background =
        enabled ? ControlBrush(hwnd, hdc, WM_CTLCOLORLISTBOX, COLOR_WINDOW, COLOR_WINDOWTEXT)
                : GetSysColorBrush(COLOR_BTNFACE);
    const COLORREF textColor = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    const RECT inner = classic::DrawSunkenEdge(hdc, client);
    // Held to the inner width, so that in a very narrow box the button does not start left of the
    // field.
    const int arrowWidth = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), inner.right - inner.left);
    const RECT button{inner.right - arrowWidth, inner.top, inner.right, inner.bottom};
    const RECT field{inner.left, inner.top, button.left, inner.bottom};
    FillRect(hdc, &field, background);
    const RECT selection{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
    // The background, the text colour and the focus mark all follow this one flag, so they change
    // together when the list opens or the focus leaves.
    const bool highlight = state.focused && !state.dropped && enabled;
    if (highlight) {
        FillRect(hdc, &selection, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    if (state.cursel >= 0 && state.cursel < Count(state)) {
        const std::string& text = state.model.Text(static_cast<size_t>(state.cursel));
        RECT textRect{selection.left + 1, selection.top, selection.right - 1, selection.bottom};
        const int oldMode = SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
        // DT_NOPREFIX draws an ampersand in an item as it stands instead of underlining the next
        // letter.
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetBkMode(hdc, oldMode);
    }
    if (highlight) {
        classic::DrawFocus(hdc, selection);
    }
    classic::DrawArrowButton(hdc, button, classic::Arrow::Down, state.dropped, enabled);
}

LRESULT OnMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The height asked for at creation must be kept before FitToField shrinks the window to
        // its field.
        state.dropHeight = create != nullptr ? create->cy : 0;
        UpdateMetrics(hwnd, state);
        FitToField(hwnd, state);
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // Sizes pass unchanged until WM_CREATE has set `fieldHeight`. After that a different
        // height is taken as the drop height and the window keeps its own: sizing a box with a
        // field of 24 to 200 sets `dropHeight` to 200 and `cy` back to 24.
        if (pos != nullptr && !(pos->flags & SWP_NOSIZE) && state.fieldHeight > 0 &&
            pos->cy != state.fieldHeight) {
            state.dropHeight = pos->cy;
            pos->cy = state.fieldHeight;
        }
        break;
    }
    case WM_DESTROY:
        // The list goes with the box, without the notifications Cancel would send. As in
        // CloseList, the state is cleared before the window is destroyed.
        if (state.dropped) {
            state.dropped = false;
            HWND list = state.list;
            state.list = nullptr;
            DestroyWindow(list);
        }
        break;
    case WM_GETDLGCODE:
        // With the list open, Enter and Escape have to reach OnKey; DLGC_WANTALLKEYS keeps a
        // dialog from taking them for its default and cancel buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        UpdateMetrics(hwnd, state);
        FitToField(hwnd, state);
        if (LOWORD(lParam) != 0) {
            Invalidate(hwnd);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_SETFOCUS:
        state.focused = true;
        Invalidate(hwnd);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state.focused = false;
        Invalidate(hwnd);
        // Does nothing on a closed box. On an open one the parent hears CBN_SELENDCANCEL and
        // CBN_CLOSEUP before CBN_KILLFOCUS.
        Cancel(hwnd, state);
        if (!state.destroyed) {
            NotifyParent(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_ENABLE:
        if (!wParam) {
            Cancel(hwnd, state);
        }
        Invalidate(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd) {
            // CBN_SETFOCUS, or the old focus's own notification, may destroy the combo box.
            SetFocus(hwnd);
            if (state.destroyed) {
                return 0;
            }
        }
        // A press on the box closes an open list. A closed one opens if the focus really arrived:
        // a handler may have moved it on, and a list opened without the focus would get no
        // WM_KILLFOCUS to cancel it.
        if (state.dropped) {
            Cancel(hwnd, state);
        } else if (GetFocus() == hwnd) {
            Drop(hwnd, state);
        }
        return 0;
    case WM_KEYDOWN:
        if (OnKey(hwnd, state, wParam, false)) {
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        if (OnKey(hwnd, state, wParam, true)) {
            return 0;
        }
        break;
    case WM_CHAR:
        OnChar(hwnd, state, wParam);
        return 0;
    case WM_GETTEXT: {
        const std::string text =
            state.cursel >= 0 ? state.model.Text(static_cast<size_t>(state.cursel)) : std::string();
        return static_cast<LRESULT>(
            CopyText(text, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam)));
    }
    case WM_GETTEXTLENGTH:
        return state.cursel >= 0 ? static_cast<LRESULT>(
                                       state.model.Text(static_cast<size_t>(state.cursel)).size())
                                 : 0;
    case WM_SETTEXT: {
        // A drop-down list shows only its items: the text selects the item it names.
        const int found =
            state.model.Find(static_cast<WPARAM>(-1), reinterpret_cast<const char*>(lParam), false);
        if (found < 0) {
            return CB_ERR;
        }
        // The program made this choice, not the user, so the parent gets no CBN_SELCHANGE.
        state.cursel = found;
        Invalidate(hwnd);
        return TRUE;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // CBS_SORT matters to CB_ADDSTRING alone; CB_INSERTSTRING puts the item at `wParam` in a
        // sorted box too.
        const int index =
            message == CB_ADDSTRING
                ? state.model.Add(text, (GetWindowLongA(hwnd, GWL_STYLE) & CBS_SORT) != 0)
                : state.model.Insert(static_cast<INT_PTR>(wParam), text);
        if (index == CB_ERR) {
            return CB_ERR;
        }
        // Keeps the same item selected: with item 2 selected, an insert at 2 or before makes it 3.
        // No selection (-1) lies below all indexes and stays.
        if (state.cursel >= index) {
            ++state.cursel;
        }
        if (state.list != nullptr) {
            InvalidateRect(state.list, nullptr, FALSE);
        }
        return index;
    }
    case CB_DELETESTRING: {
        if (!state.model.InRange(wParam)) {
            return CB_ERR;
        }
        const int index = static_cast<int>(wParam);
        state.model.Erase(static_cast<size_t>(index));
        if (state.cursel == index) {
            state.cursel = CB_ERR;
            Invalidate(hwnd);
        } else if (state.cursel > index) {
            // With item 3 selected, deleting item 1 makes it 2. The selected text is the same, so
            // the field needs no repaint.
            --state.cursel;
        }
        if (state.list != nullptr) {
            InvalidateRect(state.list, nullptr, FALSE);
        }
        return Count(state);
    }
    case CB_RESETCONTENT:
        state.model.Clear();
        state.cursel = CB_ERR;
        Invalidate(hwnd);
        if (state.list != nullptr) {
            SendMessageA(state.list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            InvalidateRect(state.list, nullptr, FALSE);
        }
        return CB_OKAY;
    case CB_GETCOUNT:
        return Count(state);
    case CB_GETCURSEL:
        return state.cursel;
    case CB_SETCURSEL: {
        const int index = state.model.InRange(wParam) ? static_cast<int>(wParam) : CB_ERR;
        if (index != state.cursel) {
            state.cursel = index;
            Invalidate(hwnd);
        }
        if (state.list != nullptr) {
            // An open list has to follow, since accepting by key takes its highlight and would
            // otherwise undo this selection.
            SendMessageA(state.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        }
        return index;
    }
    case CB_GETLBTEXT: {
        if (!state.model.InRange(wParam) || lParam == 0) {
            return CB_ERR;
        }
        // The caller's buffer holds CB_GETLBTEXTLEN + 1 bytes by this message's contract.
        const std::string& text = state.model.Text(wParam);
        // The extra byte is the terminating null, which the answered length leaves out.
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN:
        return state.model.InRange(wParam) ? static_cast<LRESULT>(state.model.Text(wParam).size())
                                           : CB_ERR;
    case CB_SETITEMDATA:
        if (!state.model.InRange(wParam)) {
            return CB_ERR;
        }
        state.model.SetData(wParam, static_cast<ULONG_PTR>(lParam));
        return CB_OKAY;
    case CB_GETITEMDATA:
        return state.model.InRange(wParam) ? static_cast<LRESULT>(state.model.Data(wParam))
                                           : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return state.model.Find(wParam, reinterpret_cast<const char*>(lParam),
                                message == CB_FINDSTRING);
    case CB_SELECTSTRING: {
        const int found = state.model.Find(wParam, reinterpret_cast<const char*>(lParam), true);
        if (found >= 0 && found != state.cursel) {
            state.cursel = found;
            Invalidate(hwnd);
        }
        return found;
    }
    case CB_SHOWDROPDOWN:
        if (wParam) {
            Drop(hwnd, state);
        } else if (state.dropped) {
            // Closing by message drops the highlight, keeps `cursel`, and sends CBN_CLOSEUP
            // without CBN_SELENDOK or CBN_SELENDCANCEL.
            CloseList(hwnd, state);
            NotifyParent(hwnd, CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (out == nullptr) {
            return CB_ERR;
        }
        GetWindowRect(hwnd, out);
        // Answers the area of field and list together, open or not: with its top at 100, a box
        // made 122 high gives a bottom of 222. The larger height is taken in case the box was made
        // lower than its field.
        out->bottom = out->top + std::max(state.dropHeight, state.fieldHeight);
        return TRUE;
    }
    case CB_GETITEMHEIGHT:
        return static_cast<INT_PTR>(wParam) == -1 ? state.fieldHeight - 6 : state.itemHeight;
    case CB_SETITEMHEIGHT:
        if (static_cast<INT_PTR>(wParam) != -1) {
            // A row height of 0 or above 255 is refused before anything changes. An accepted 20
            // makes the field 28 high, the same sum as in UpdateMetrics.
            if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) {
                return CB_ERR;
            }
            state.itemHeight = LOWORD(lParam);
            state.fixedItemHeight = true;
            state.fieldHeight = state.itemHeight + 8;
            FitToField(hwnd, state);
            Invalidate(hwnd);
        }
        return 0;
    case WM_ERASEBKGND:
        // Reports the erasing as done: Paint fills the field itself, and erasing first would make
        // it flicker.
        return 1;
    case WM_PAINT:
        Paint(hwnd, state);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// WM_NCCREATE: fills the new window's state.
bool Init(HWND hwnd, ComboState& state, const CREATESTRUCTA*) {
    // The scroll bar and border styles belong to the list, not to the field.
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    // Read before the next line clears the bit; Drop uses the flag to decide whether the list gets
    // WS_VSCROLL.
    state.listScrollBar = (style & WS_VSCROLL) != 0;
    SetWindowLongA(hwnd, GWL_STYLE, style & ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER));
    return true;
}

} // namespace

LRESULT CALLBACK ComboBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        // `call` must live until OnMessage has returned: it holds the state even when the window
        // is destroyed on the way.
        ControlCall<ComboState> call(States(), hwnd, message, wParam, lParam, Init);
        if (call.Answered()) {
            return call.Result();
        }
        return OnMessage(hwnd, *call, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an answer here, so the exception does not leave the window
        // procedure. FALSE refuses the creation of the window.
        return message == WM_NCCREATE ? FALSE : CB_ERRSPACE;
    }
}

// The list calls in from its own procedure: the combo box's state is held as its procedure
// holds it, since the parent may destroy the combo box while hearing of the choice.
void ComboListChose(HWND combo, int index) {
    if (ComboState* state = States().Find(combo)) {
        StateUse use(States(), combo, *state);
        Commit(combo, *state, index);
    }
}

// Takes the same hold as ComboListChose, since Cancel reads `destroyed` after its first
// notification. A box whose state is already gone is passed over.
void ComboListCancelled(HWND combo) {
    if (ComboState* state = States().Find(combo)) {
        StateUse use(States(), combo, *state);
        Cancel(combo, *state);
    }
}

} // namespace qx::controls
