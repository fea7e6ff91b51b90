// The window of an open pop-up menu: its size, its item rows and their painting.
#include "menu.h"

#include <algorithm>

namespace qx::user {

namespace {

// Creates, measures and paints the window of an open pop-up menu. The window stores no menu data:
// on WM_PAINT its procedure asks PopupTrackState for the items and the hot index and passes them
// to PaintPopup. PopupSize and PaintPopup rest on the same columns, check mark, text, accelerator
// and arrow, so a width changed in one must change in the other.
constexpr char kPopupClass[] = "#32768";
constexpr int kCheckColumn = 16; // room for the check mark left of the text
constexpr int kArrowColumn = 16; // room for a pop-up's arrow right of the text
constexpr int kAccelGap = 12;    // between the text and the accelerator column
constexpr int kSeparatorHeight = 9;

// Without a tab, find gives npos and substr returns the whole text; "Open\tCtrl+O" gives "Open".
std::string Before(const std::string& text) {
    return text.substr(0, text.find('\t'));
}

// The split is at the first tab, so later tabs stay in the result. Empty means the item has no
// accelerator.
std::string After(const std::string& text) {
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

void CheckMark(HDC dc, RECT r, int color) {
    HBRUSH brush = GetSysColorBrush(color);
    int cx = r.left + (r.right - r.left) / 2 - 3, cy = (r.top + r.bottom) / 2;
    // A tick two pixels thick: down three, then up four.
    for (int i = 0; i < 7; ++i) {
        // The tops of the seven columns run cy-1, cy, cy+1, then cy, cy-1, cy-2, cy-3.
        int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
        RECT px{cx + i, y, cx + i + 1, y + 3};
        FillRect(dc, &px, brush);
    }
}

void Arrow(HDC dc, RECT r, int color) {
    HBRUSH brush = GetSysColorBrush(color);
    int cx = r.right - kArrowColumn / 2 - 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        // The columns are 7, 5, 3 and 1 pixels high, which makes a triangle pointing right.
        RECT line{cx + i, cy - 3 + i, cx + i + 1, cy + 4 - i};
        FillRect(dc, &line, brush);
    }
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        std::vector<MenuItem> items;
        int hot = -1;
        // BeginPaint and EndPaint run even when the menu is no longer tracked; otherwise the
        // region would stay invalid and WM_PAINT would keep coming.
        if (dc && PopupTrackState(hwnd, items, hot))
            PaintPopup(hwnd, dc, items, hot);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // PaintPopup fills the whole client area, so erasing first would just flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click must not take the activation from the window that opened the menu.
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

int PopupItemHeight(const MenuItem& item) {
    return item.Separator() ? kSeparatorHeight : GetSystemMetrics(SM_CYMENU) - 1;
}

SIZE PopupSize(const std::vector<MenuItem>& items) {
    int text = 0, accel = 0, height = 2 * kPopupFrame;
    for (const MenuItem& it : items) {
        height += PopupItemHeight(it);
        if (it.Separator())
            continue;
        text = std::max<int>(text, MeasureMenuText(Before(it.text)).cx);
        std::string a = After(it.text);
        if (!a.empty())
            accel = std::max<int>(accel, MeasureMenuText(a).cx);
    }
    // Text of 50 and accelerators of 30 give 16 + 50 + 12 + 30 + 16 = 124 plus the frame; with no
    // accelerator the gap goes too, leaving 82.
    int width =
        2 * kPopupFrame + kCheckColumn + text + (accel ? kAccelGap + accel : 0) + kArrowColumn;
    return SIZE{std::max(width, 60), height};
}

HWND CreatePopupWindow() {
    // Registration runs once, on the first call, and a failure is remembered for later calls.
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = PopupProc;
        wc.lpszClassName = kPopupClass;
        return RegisterClassA(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    // The window starts hidden and without size; the caller sizes it from PopupSize and shows it.
    return CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, 0, 0, 0, 0,
                           nullptr, nullptr, nullptr, nullptr);
}

void PaintPopup(HWND hwnd, HDC dc, const std::vector<MenuItem>& items, int hot) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    RECT edge = client;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    WalkPopupItems(items, client.right, [&](int i, RECT r) {
        const MenuItem& it = items[static_cast<size_t>(i)];
        if (it.Separator()) {
            // A two-pixel band about the middle: a row from 20 to 29 gets the line from 23 to 25.
            RECT line{r.left, (r.top + r.bottom) / 2 - 1, r.right, (r.top + r.bottom) / 2 + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            return true;
        }
        bool highlighted = i == hot;
        if (highlighted)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        int color = highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
        if (it.state & MF_CHECKED)
            CheckMark(dc, RECT{r.left, r.top, r.left + kCheckColumn, r.bottom},
                      it.Disabled() ? COLOR_GRAYTEXT : color);
        RECT t{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
        DrawMenuText(dc, Before(it.text), t, DT_LEFT, it.Disabled(), highlighted, color);
        std::string accel = After(it.text);
        // The accelerator shares the text's rectangle, aligned right, and an & in it is drawn as
        // it stands.
        if (!accel.empty())
            DrawMenuText(dc, accel, t, DT_RIGHT | DT_NOPREFIX, it.Disabled(), highlighted, color);
        if (it.popup)
            Arrow(dc, r, it.Disabled() ? COLOR_GRAYTEXT : color);
        return true;
    });
}

} // namespace qx::user
