// The menu bar: its layout in the non-client area, its painting in the classic look, and the
// menu font shared with the pop-ups.
#include "menu.h"

#include "nonclient.h"
#include "window_manager.h"

namespace qx::user {

namespace {

constexpr int kBarItemPadding = 6; // each side of a bar item's text

// The text before the tab (what a bar shows) and after it (a pop-up's accelerator column).
std::string Label(const std::string& text) {
    // Without a tab, find gives npos and substr returns the whole text. "Open\tCtrl+O" gives
    // "Open".
    return text.substr(0, text.find('\t'));
}

} // namespace

HFONT MenuFont() {
    // Created once, on first use, and shared by all callers, who must not delete it. Later changes
    // to the system's menu font are not picked up.
    static HFONT font = [] {
        NONCLIENTMETRICSA ncm{};
        // The call reads the structure's size from this field, so it has to be set first.
        ncm.cbSize = sizeof ncm;
        if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
            return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        return CreateFontIndirectA(&ncm.lfMenuFont);
    }();
    return font;
}

SIZE MeasureMenuText(const std::string& text) {
    HDC dc = GetDC(nullptr);
    if (!dc)
        return SIZE{0, 0};
    HGDIOBJ old = SelectObject(dc, MenuFont());
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only widens `r` to fit the text and draws nothing.
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    // The shared font has to be out of the DC before the DC is given back.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void DrawMenuText(HDC dc, const std::string& text, RECT r, UINT format, bool disabled,
                  bool highlighted, int color) {
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    format |= DT_SINGLELINE | DT_VCENTER;
    if (disabled && !highlighted) {
        // The classic look: a light copy one pixel down and right under the grey text.
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, text.c_str(), -1, &shadow, format);
    }
    // `color` is a system colour index, not an RGB value, and is ignored for a disabled item.
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : color));
    DrawTextA(dc, text.c_str(), -1, &r, format);
    SelectObject(dc, old);
}

int MenuBarHeight(HWND hwnd) {
    // Goes by the handle alone, so a menu without items still takes a bar's height.
    return WindowMenu(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0;
}

std::vector<RECT> LayoutMenuBar(HWND hwnd) {
    std::vector<RECT> out;
    RECT bar = MenuBarRect(hwnd);
    // No menu and a stale handle both give an empty layout.
    auto items = MenuSnapshot(WindowMenu(hwnd));
    if (!items)
        return out;
    int x = bar.left;
    for (const MenuItem& it : *items) {
        // A text 30 pixels wide makes an item of 42; a separator is a bare gap of 6.
        int w = it.Separator() ? kBarItemPadding
                               : MeasureMenuText(Label(it.text)).cx + 2 * kBarItemPadding;
        // Separators get a rectangle too, so an index here is also the item's position in the
        // menu. MenuBarItemAt and GetMenuItemRect depend on that.
        out.push_back(RECT{x, bar.top, x + w, bar.bottom});
        x += w;
    }
    return out;
}

void PaintMenuBar(HWND hwnd, HDC dc) {
    RECT bar = MenuBarRect(hwnd);
    auto items = MenuSnapshot(WindowMenu(hwnd));
    // Filled before the menu is checked, so a window holding a stale handle shows an empty bar.
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    if (!items)
        return;
    // These values stand when the bar is not tracked: MenuBarTrackState then leaves them alone,
    // and -1 matches no item.
    int hot = -1;
    bool open = false;
    MenuBarTrackState(hwnd, hot, open);
    std::vector<RECT> rects = LayoutMenuBar(hwnd);
    // The layout takes its own snapshot, and the menu may have changed since the one above; the
    // second bound covers a shorter result.
    for (size_t i = 0; i < items->size() && i < rects.size(); ++i) {
        const MenuItem& it = (*items)[i];
        if (it.Separator())
            continue;
        RECT r = rects[i];
        bool highlighted = static_cast<int>(i) == hot;
        if (highlighted) {
            RECT e = r;
            DrawEdge(dc, &e, open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        // The title of an open pop-up moves one pixel down and right, to look pressed along with
        // the sunken edge.
        RECT t = r;
        if (highlighted && open)
            OffsetRect(&t, 1, 1);
        DrawMenuText(dc, Label(it.text), t, DT_CENTER, it.Disabled(), false, COLOR_MENUTEXT);
    }
}

int MenuBarItemAt(HWND hwnd, POINT screen) {
    RECT wr;
    if (!GetWindowRect(hwnd, &wr))
        return -1;
    // The layout is in window coordinates: for a window at (100, 50), screen point (120, 80)
    // becomes (20, 30).
    POINT p{screen.x - wr.left, screen.y - wr.top};
    std::vector<RECT> rects = LayoutMenuBar(hwnd);
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p))
            return static_cast<int>(i);
    return -1;
}

void InvalidateMenuBar(HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w || !w->menu || !VisibleChain(w))
        return;
    // Nothing is painted here; the window is marked and its queue notified, all under the window
    // lock.
    w->ncPending = true;
    if (w->queue)
        w->queue->Notify();
}

} // namespace qx::user

QXAPI BOOL WINAPI GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT out) {
    using namespace qx::user;
    // Only the window's own bar is accepted, not one of its pop-ups.
    if (!out || !menu || WindowMenu(hwnd) != menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<RECT> rects = LayoutMenuBar(hwnd);
    RECT wr;
    if (item >= rects.size() || !GetWindowRect(hwnd, &wr))
        return FALSE;
    *out = rects[item];
    // From window to screen coordinates.
    OffsetRect(out, wr.left, wr.top);
    return TRUE;
}
