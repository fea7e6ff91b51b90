// The drop-down list of a combo box: its rows, highlight, scrolling and mouse choice.
#include "combo_list.h"

#include "combobox.h"
#include "control_lifetime.h"
#include "control_support.h"
#include "row_navigation.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::controls {

namespace {

// The list keeps no copy of the items: `combo` is asked for them by message whenever they are
// needed, so rows added or removed while the list is open are picked up at the next paint. `hot`
// and `top` are item indexes, not row positions on screen, and are changed through SetHot and
// SetTop, which hold them in range.
struct ListState : StateLifetime {
    HWND combo = nullptr;
    int hot = -1; // the highlighted row's item
    int top = 0;  // the first visible item
    int wheelRest = 0; // wheel movement too small for a row yet, kept for the next message
};

// The table is built on the first call, which spares it any dependence on the order in which
// global objects are initialised.
WindowStateTable<ListState>& States() {
    static WindowStateTable<ListState> table;
    return table;
}

int Count(const ListState& state) {
    return static_cast<int>(SendMessageA(state.combo, CB_GETCOUNT, 0, 0));
}

// At least 1, because VisibleRows and ItemAt divide by this value.
int RowHeight(const ListState& state) {
    return std::max<int>(1, static_cast<int>(SendMessageA(state.combo, CB_GETITEMHEIGHT, 0, 0)));
}

// Counts whole rows: a client height of 85 with rows of 16 gives 5. The lower bound of 1 keeps
// page steps and the scroll limit meaningful in a very short window.
int VisibleRows(HWND hwnd, const ListState& state) {
    RECT client;
    GetClientRect(hwnd, &client);
    return std::max<int>(1, (client.bottom - client.top) / RowHeight(state));
}

std::string ItemText(const ListState& state, int index) {
    // Both an empty item (0) and a failed query (CB_ERR, negative) end here as an empty string.
    const LRESULT length =
        SendMessageA(state.combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) {
        return {};
    }
    // One byte more than the length, for the terminating zero that CB_GETLBTEXT also writes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    SendMessageA(state.combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data());
}

void UpdateScrollBar(HWND hwnd, const ListState& state) {
    if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL)) {
        return;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // With nMax at the last index and nPage at the visible rows, the furthest thumb position is
    // nMax - nPage + 1, which equals the limit in SetTop: 12 items and 5 rows give 11 - 5 + 1 = 7.
    info.nMax = std::max(0, Count(state) - 1);
    info.nPage = static_cast<UINT>(VisibleRows(hwnd, state));
    info.nPos = state.top;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void SetTop(HWND hwnd, ListState& state, int top) {
    // Callers may pass any value, such as top - 1 at the first row or the item count for "bottom".
    // With 12 items and 5 visible rows the result stays within 0 to 7; with fewer items than rows
    // it is 0.
    top = std::clamp(top, 0, std::max(0, Count(state) - VisibleRows(hwnd, state)));
    if (top == state.top) {
        return;
    }
    state.top = top;
    UpdateScrollBar(hwnd, state);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Highlights an item and scrolls just far enough to show it. An index outside the items clears the
// highlight and leaves the scroll position alone.
void SetHot(HWND hwnd, ListState& state, int hot) {
    if (hot < 0 || hot >= Count(state)) {
        hot = -1;
    }
    if (hot >= 0) {
        const int rows = VisibleRows(hwnd, state);
        if (hot < state.top) {
            SetTop(hwnd, state, hot);
        } else if (hot >= state.top + rows) {
            // Puts the item on the last visible row: with top 2 and 5 rows, items 2 to 6 show, and
            // hot 9 moves top to 9 - 5 + 1 = 5.
            SetTop(hwnd, state, hot - rows + 1);
        }
    }
    if (hot != state.hot) {
        state.hot = hot;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// The item under client point `y`, or -1 below the last item.
int ItemAt(const ListState& state, int y) {
    // With top 3 and rows of 16, y = 40 gives 3 + 2 = 5. Division rounds towards zero, so a y of
    // -5 would also yield the top item; the test on y below excludes it.
    const int index = state.top + y / RowHeight(state);
    return y >= 0 && index < Count(state) ? index : -1;
}

// Needed because the mouse capture delivers messages from anywhere on the screen. The coordinates
// are signed and turn negative left of or above the list.
bool InClient(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, pt) != FALSE;
}

// A press beside the client area but inside the window is on the scroll bar: the arrow
// ends scroll by a row, the track between them by a page.
bool OnScrollBarPress(HWND hwnd, ListState& state, LPARAM lParam) {
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &pt);
    // False tells the caller that the press was outside the list, or that there is no scroll bar
    // to hit, and the list is then cancelled.
    if (!PtInRect(&window, pt) || !(GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL)) {
        return false;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    const int y = GET_Y_LPARAM(lParam);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int rows = VisibleRows(hwnd, state);
    if (y < arrow) {
        SetTop(hwnd, state, state.top - 1);
    } else if (y >= client.bottom - arrow) {
        SetTop(hwnd, state, state.top + 1);
    } else if (y < (client.bottom - client.top) / 2) {
        SetTop(hwnd, state, state.top - rows);
    } else {
        SetTop(hwnd, state, state.top + rows);
    }
    return true;
}

void OnVScroll(HWND hwnd, ListState& state, WPARAM wParam) {
    const int rows = VisibleRows(hwnd, state);
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        SetTop(hwnd, state, state.top - 1);
        break;
    case SB_LINEDOWN:
        SetTop(hwnd, state, state.top + 1);
        break;
    case SB_PAGEUP:
        SetTop(hwnd, state, state.top - rows);
        break;
    case SB_PAGEDOWN:
        SetTop(hwnd, state, state.top + rows);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The thumb position travels in the high word and is used directly as an item index,
        // matching the range set in UpdateScrollBar.
        SetTop(hwnd, state, static_cast<SHORT>(HIWORD(wParam)));
        break;
    case SB_TOP:
        SetTop(hwnd, state, 0);
        break;
    case SB_BOTTOM:
        // The item count is past the furthest top; SetTop brings it back to the last full page.
        SetTop(hwnd, state, Count(state));
        break;
    default:
        break;
    }
}

void Paint(HWND hwnd, const ListState& state) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(state.combo, WM_GETFONT, 0, 0));
    PaintScope paint(hwnd, font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH background =
        ControlBrush(state.combo, hdc, WM_CTLCOLORLISTBOX, COLOR_WINDOW, COLOR_WINDOWTEXT);
    // Read after ControlBrush, since whoever answers WM_CTLCOLORLISTBOX may set the text colour on
    // the DC, and before the loop, which changes it row by row.
    const COLORREF textColor = GetTextColor(hdc);
    FillRect(hdc, &client, background);
    const int rowHeight = RowHeight(state);
    const int count = Count(state);
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    // Runs until y leaves the client area, so a last row that fits only in part is drawn too.
    for (int index = state.top, y = client.top; index < count && y < client.bottom;
         ++index, y += rowHeight) {
        const RECT row{client.left, y, client.right, y + rowHeight};
        const bool hot = index == state.hot;
        if (hot) {
            FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        SetTextColor(hdc, hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
        const std::string text = ItemText(state, index);
        RECT textRect{row.left + 2, row.top, row.right - 2, row.bottom};
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (hot) {
            DrawFocusRect(hdc, &row);
        }
    }
    SetBkMode(hdc, oldMode);
}

LRESULT OnMessage(HWND hwnd, ListState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        UpdateScrollBar(hwnd, state);
        return 0;
    case WM_MOUSEACTIVATE:
        // Keeps a click on the list from activating it. If the combo box lost the focus, its
        // WM_KILLFOCUS would cancel the list before the release could choose an item.
        return MA_NOACTIVATE;
    case LB_GETCURSEL:
        return state.hot;
    case LB_SETCURSEL:
        SetHot(hwnd, state, static_cast<int>(static_cast<INT_PTR>(wParam)));
        return state.hot;
    case LB_GETTOPINDEX:
        return state.top;
    case LB_SETTOPINDEX:
        SetTop(hwnd, state, static_cast<int>(wParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return RowHeight(state);
    case LB_GETCOUNT:
        return Count(state);
    case WM_MOUSEMOVE:
        if (InClient(hwnd, lParam)) {
            const int index = ItemAt(state, GET_Y_LPARAM(lParam));
            if (index >= 0) {
                // The highlight stays where it was when the mouse leaves the items, so the
                // keyboard can go on from there.
                SetHot(hwnd, state, index);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (InClient(hwnd, lParam)) {
            const int index = ItemAt(state, GET_Y_LPARAM(lParam));
            if (index >= 0) {
                SetHot(hwnd, state, index);
            }
        } else if (!OnScrollBarPress(hwnd, state, lParam)) {
            // Closing destroys this window: nothing of it is used afterwards.
            ComboListCancelled(state.combo);
        }
        return 0;
    case WM_LBUTTONUP:
        // A release elsewhere is ignored. The click that opens the list ends this way: the capture
        // is set during the press, and the release over the field arrives here without closing
        // anything.
        if (InClient(hwnd, lParam)) {
            const int index = ItemAt(state, GET_Y_LPARAM(lParam));
            if (index >= 0) {
                ComboListChose(state.combo, index);
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window closes the list, as presses outside would no longer
        // be seen. When CloseList itself releases the capture, the combo box is already marked
        // closed and Cancel does nothing.
        if (reinterpret_cast<HWND>(lParam) != hwnd) {
            ComboListCancelled(state.combo);
        }
        return 0;
    case WM_VSCROLL:
        OnVScroll(hwnd, state, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        // The high word is a signed wheel delta, positive when rolled away from the user, hence
        // the subtraction: a positive row count moves towards the first item.
        SetTop(hwnd, state,
               state.top - WheelRows(state.wheelRest, static_cast<short>(HIWORD(wParam))));
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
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
bool Init(HWND, ListState& state, const CREATESTRUCTA* create) {
    if (create == nullptr) {
        return false;
    }
    // Drop passes the combo's window handle as the last argument of CreateWindowExA; it arrives
    // here.
    state.combo = static_cast<HWND>(create->lpCreateParams);
    return true;
}

} // namespace

LRESULT CALLBACK ComboListWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlCall<ListState> call(States(), hwnd, message, wParam, lParam, Init);
    if (call.Answered()) {
        return call.Result();
    }
    // Nearly everything in OnMessage asks the combo box for items or metrics, so once that window
    // is gone the default procedure takes over.
    if (!IsWindow(call->combo)) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return OnMessage(hwnd, *call, message, wParam, lParam);
}

} // namespace qx::controls
