// Menus: the menu table, the menu-bar layout and painting, and the modal menu loop.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qx::user {

struct MenuItem {
    UINT type = MF_STRING; // MF_STRING, MF_SEPARATOR; MF_POPUP when `popup` is set
    UINT state = 0;        // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT
    UINT id = 0;           // the command; 0 for separators and pop-ups
    HMENU popup = nullptr; // the pop-up this item opens
    std::string text;      // '&' marks the mnemonic, a tab starts the accelerator text
    ULONG_PTR data = 0;

    bool Separator() const { return (type & MF_SEPARATOR) != 0; }
    bool Disabled() const { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }
    // The character after the single '&' (lower-cased), or 0.
    char Mnemonic() const;
};

// A copy of a menu's items, for painting and tracking without the menu lock; nullopt for a
// stale handle.
std::optional<std::vector<MenuItem>> MenuSnapshot(HMENU menu);
// The menu a window holds as its bar (what GetMenu answers). Takes the window lock.
HMENU WindowMenu(HWND hwnd);

// The menu font (the non-client metrics' menu font) and the size of an item's text in it,
// mnemonic markers dropped.
HFONT MenuFont();
SIZE MeasureMenuText(const std::string& text);
// Draws an item's text: `color` for an enabled item; a disabled one shows embossed unless
// it is highlighted.
void DrawMenuText(HDC dc, const std::string& text, RECT r, UINT format, bool disabled,
                  bool highlighted, int color);

// ---- The menu bar (menu_bar.cpp) ----

// The height the window's menu bar takes from its non-client area: SM_CYMENU for a
// top-level window with a menu, else 0.
int MenuBarHeight(HWND hwnd);
// The items' rectangles in window coordinates, in menu order.
std::vector<RECT> LayoutMenuBar(HWND hwnd);
// Draws the bar into the window DC; the item at `hot` is shown raised, or sunken when its
// pop-up is open.
void PaintMenuBar(HWND hwnd, HDC windowDc);
// The bar item under a screen point, or -1.
int MenuBarItemAt(HWND hwnd, POINT screen);
// Asks for the bar to be repainted.
void InvalidateMenuBar(HWND hwnd);

// ---- The pop-up window (menu_popup.cpp) ----

// Size of a pop-up showing these items, frame included.
SIZE PopupSize(const std::vector<MenuItem>& items);
int PopupItemHeight(const MenuItem& item);
constexpr int kPopupFrame = 3; // edge plus margin around the items
// Calls `fn(index, rect)` for every item, in client coordinates of a pop-up `width` wide;
// stops when fn answers false. Painting and hit-testing both walk the items through it.
template <typename Fn> void WalkPopupItems(const std::vector<MenuItem>& items, int width, Fn fn) {
    int y = kPopupFrame;
    for (size_t i = 0; i < items.size(); ++i) {
        int h = PopupItemHeight(items[i]);
        RECT r{kPopupFrame, y, width - kPopupFrame, y + h};
        if (!fn(static_cast<int>(i), r))
            return;
        y += h;
    }
}
// Creates the (hidden) window that shows one open pop-up of the menu loop.
HWND CreatePopupWindow();
void PaintPopup(HWND hwnd, HDC dc, const std::vector<MenuItem>& items, int hot);

// ---- The menu loop (menu_loop.cpp) ----

// While the window's bar is tracked: the bar item highlighted and whether its pop-up is open.
// False when the window's bar is not tracked.
bool MenuBarTrackState(HWND hwnd, int& hot, bool& open);
// The items and highlighted item of a pop-up window of the running loop; false otherwise.
bool PopupTrackState(HWND popup, std::vector<MenuItem>& items, int& hot);
// DefWindowProc's WM_SYSCOMMAND SC_KEYMENU (key: the character typed with Alt, 0 for Alt or
// F10 alone) and SC_MOUSEMENU (a press on the bar at `screen`).
void TrackMenuBarByKey(HWND hwnd, char key);
void TrackMenuBarByMouse(HWND hwnd, POINT screen);
// DefWindowProc's part in the keyboard: Alt pressed and released alone opens the bar.
// Answers true when it handled the message.
bool MenuKeyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace qx::user
