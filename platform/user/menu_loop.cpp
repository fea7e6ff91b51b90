// The modal menu loop: menu bars opened by mouse, Alt, F10 or Alt with a mnemonic, and
// TrackPopupMenu. While it runs it takes every mouse and keyboard message of the thread.
#include "menu.h"

#include "window_manager.h"

#include <algorithm>
#include <cctype>

using namespace qx::user;

namespace {

// One open pop-up.
struct Level {
    // Also sent as lParam of WM_MENUSELECT and wParam of WM_UNINITMENUPOPUP, so the owner can tell
    // which pop-up is meant.
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    // The pop-up's own list, taken when it opens. Keys, hit tests and PopupTrackState read this
    // list, so `hot` keeps its meaning even if the owner edits the menu meanwhile.
    std::vector<MenuItem> items;
    // Index into `items`, -1 while nothing is highlighted. It may rest on a disabled item.
    int hot = -1;
    RECT screen{}; // the pop-up window on the screen
};

// One menu session, held on the stack of the function that starts it. `levels` is a chain:
// levels[0] hangs from the bar or stands at the TrackPopupMenu point, and each later level is the
// submenu of the hot item before it.
struct Loop {
    HWND owner = nullptr;
    bool bar = false;          // the owner's menu bar is tracked
    // Survives the closing of the pop-ups: after Escape the title stays highlighted with nothing
    // open, and the arrows go on from there.
    int barHot = -1;           // the bar item highlighted
    bool rightChooses = false; // TPM_RIGHTBUTTON: the right button chooses too
    bool notify = true;        // false with TPM_NONOTIFY: the owner hears nothing
    std::vector<Level> levels;
    // Only a request to stop. Run tests it between messages, and Track then closes what is open.
    bool done = false;
    // The command id picked, 0 when the menu was dismissed without a choice.
    UINT chosen = 0;
};

// The running loop; menus run on the user-interface thread, one loop at a time.
Loop* g_loop = nullptr;
// Alt went down and nothing else was pressed since: its release opens the menu bar.
bool g_altAlone = false;

// Disabled items count as selectable, so the highlight can stop on them; Choose and OpenSubmenu
// are what refuse them.
bool Selectable(const MenuItem& it) {
    return !it.Separator();
}

// The send is synchronous: the owner's handler runs before this returns and may call EndMenu or
// destroy its window. That is why the window is tested at every call and callers look at `done`
// again afterwards.
void Notify(Loop& loop, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (loop.notify && IsWindow(loop.owner))
        SendMessageA(loop.owner, msg, wParam, lParam);
}

void Repaint(HWND wnd) {
    InvalidateRect(wnd, nullptr, FALSE);
}

// A null `it` reports that nothing in `menu` is highlighted. For an item with a submenu the low
// word carries its position instead of a command id.
void MenuSelect(Loop& loop, HMENU menu, int index, const MenuItem* it) {
    if (!it) {
        Notify(loop, WM_MENUSELECT, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(menu));
        return;
    }
    UINT flags = MF_HILITE | it->type | it->state;
    WPARAM id = it->popup ? static_cast<WPARAM>(index) : it->id;
    Notify(loop, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(menu));
}

// `level` must be an open level. An unchanged item returns early, so a mouse moving within one
// item causes no repaint and no repeated WM_MENUSELECT. `hot` is stored before the owner is told,
// so state read from its handler is already the new one.
void Select(Loop& loop, size_t level, int item) {
    Level& l = loop.levels[level];
    if (l.hot == item)
        return;
    l.hot = item;
    Repaint(l.wnd);
    MenuSelect(loop, l.menu, item, item >= 0 ? &l.items[static_cast<size_t>(item)] : nullptr);
}

// Closes the pop-ups from `level` on, deepest first.
void CloseFrom(Loop& loop, size_t level) {
    // With three levels open, level 1 closes index 2, then index 1, and leaves index 0; level 0
    // closes everything. A `level` equal to the count does nothing.
    while (loop.levels.size() > level) {
        Level l = std::move(loop.levels.back());
        // The level leaves the list before its window is destroyed and the owner told, so code run
        // by either no longer finds it through PopupTrackState.
        loop.levels.pop_back();
        if (IsWindow(l.wnd))
            DestroyWindow(l.wnd);
        Notify(loop, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(l.menu), 0);
    }
}

// The next item after `from` (-1: from the start, or the end for dir -1) that is not a
// separator, wrapping around; -1 when there is none.
int Step(const std::vector<MenuItem>& items, int from, int dir) {
    int n = static_cast<int>(items.size());
    int i = from;
    for (int k = 0; k < n; ++k) {
        // Adding n keeps the remainder from going negative: with 4 items, 0 going back gives (0 -
        // 1 + 4) % 4 = 3, and 3 going forward gives 0. The n turns end on `from` itself, so a sole
        // selectable item is found again. An empty list skips the loop and gives -1.
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (Selectable(items[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

// Opens `menu` (item `index` of its parent) with its top-left corner at `at`, kept on the
// screen; when it does not fit below, it opens above `flipY`.
bool Open(Loop& loop, HMENU menu, int index, POINT at, int flipY) {
    // Sent before the snapshot, so items the owner adds or greys in its handler are in the list
    // that is shown.
    Notify(loop, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index, FALSE));
    auto items = MenuSnapshot(menu);
    // The handler may have destroyed the menu or called EndMenu; either way no window is made.
    if (!items || loop.done)
        return false;
    SIZE size = PopupSize(*items);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 1024 wide, a pop-up of 200 asked for at 900 moves to 824. One wider than the
    // screen starts at 0, keeping its left edge visible.
    int x = std::max(0, std::min<int>(at.x, sw - size.cx));
    int y = at.y;
    // On a screen 768 high, a pop-up of 150 at y 700 would end at 850; with flipY 680 it goes to
    // 530, so that its bottom edge meets flipY.
    if (y + size.cy > sh)
        y = std::max(0, flipY - size.cy);
    HWND wnd = CreatePopupWindow();
    if (!wnd)
        return false;
    Level l;
    l.menu = menu;
    l.wnd = wnd;
    l.items = std::move(*items);
    l.screen = RECT{x, y, x + size.cx, y + size.cy};
    // Listed before it is shown, so a lookup by window handle while SetWindowPos runs already
    // finds its items. SWP_NOACTIVATE leaves the activation where it was.
    loop.levels.push_back(std::move(l));
    SetWindowPos(wnd, HWND_TOP, x, y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return true;
}

// Opens the pop-up of the hot item of the deepest level, beside it.
void OpenSubmenu(Loop& loop, bool selectFirst) {
    Level& l = loop.levels.back();
    if (l.hot < 0)
        return;
    const MenuItem& it = l.items[static_cast<size_t>(l.hot)];
    if (!it.popup || it.Disabled())
        return;
    // The item's rectangle counts from the pop-up's own corner, so its top is added to the screen
    // position. With the pop-up at 100, the item at 40 and a kPopupFrame of 3, the submenu starts
    // at 137.
    int top = l.screen.top;
    WalkPopupItems(l.items, l.screen.right - l.screen.left, [&](int i, RECT r) {
        if (i != l.hot)
            return true;
        top += r.top - kPopupFrame;
        return false;
    });
    // The index the new level will get. Open appends to `levels`, which can move the elements and
    // leave `l` and `it` dangling, so the new level is reached through this index afterwards.
    size_t depth = loop.levels.size();
    if (Open(loop, it.popup, l.hot, POINT{l.screen.right - kPopupFrame, top}, top) && selectFirst)
        Select(loop, depth, Step(loop.levels[depth].items, -1, 1));
}

// Index -1 removes the highlight and sends no WM_MENUSELECT.
void SetBarHot(Loop& loop, int index) {
    if (loop.barHot == index)
        return;
    loop.barHot = index;
    InvalidateMenuBar(loop.owner);
    if (auto items = MenuSnapshot(GetMenu(loop.owner)); items && index >= 0)
        MenuSelect(loop, GetMenu(loop.owner), index, &(*items)[static_cast<size_t>(index)]);
}

// Highlights bar item `index` and opens its pop-up.
void OpenBarItem(Loop& loop, int index, bool selectFirst) {
    // Everything open closes first, so the new pop-up becomes level 0.
    CloseFrom(loop, 0);
    SetBarHot(loop, index);
    HMENU bar = GetMenu(loop.owner);
    HMENU popup = GetSubMenu(bar, index);
    std::vector<RECT> rects = LayoutMenuBar(loop.owner);
    RECT wr;
    // The title is highlighted by now, so one without a pop-up, or a greyed one, stays highlighted
    // with nothing open. An index of -1 also ends here.
    if (!popup || static_cast<size_t>(index) >= rects.size() || !GetWindowRect(loop.owner, &wr))
        return;
    if (GetMenuState(bar, static_cast<UINT>(index), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))
        return;
    RECT r = rects[static_cast<size_t>(index)];
    // The layout is relative to the window's corner, while Open wants screen coordinates. The
    // pop-up hangs from the title's bottom, or ends at its top where there is no room below.
    OffsetRect(&r, wr.left, wr.top);
    if (Open(loop, popup, index, POINT{r.left, r.bottom}, r.top)) {
        // SetBarHot asked for a repaint, if at all, before the pop-up existed; the bar's open
        // state has changed since.
        InvalidateMenuBar(loop.owner);
        if (selectFirst)
            Select(loop, 0, Step(loop.levels[0].items, -1, 1));
    }
}

// 0 for a TrackPopupMenu loop, which keeps Left and Right away from the owner's bar.
int BarCount(Loop& loop) {
    return loop.bar ? GetMenuItemCount(GetMenu(loop.owner)) : 0;
}

// The next bar item after `from` in direction `dir` that is not a separator.
int BarStep(Loop& loop, int from, int dir) {
    auto items = MenuSnapshot(GetMenu(loop.owner));
    return items ? Step(*items, from, dir) : -1;
}

// A button released over a separator gets here too, so both kinds are refused and the menu stays
// up. Nothing is sent yet: Track reports the choice once the loop has ended.
void Choose(Loop& loop, const MenuItem& it) {
    if (it.Disabled() || it.Separator())
        return;
    loop.chosen = it.id;
    loop.done = true;
}

// An item of the deepest level chosen by Enter, a mnemonic or a click.
void Activate(Loop& loop, bool byKey) {
    // Acts on the deepest level only, so callers first close whatever lies beyond the level they
    // mean. A submenu opened by key gets its first item highlighted, one opened by mouse none.
    Level& l = loop.levels.back();
    if (l.hot < 0)
        return;
    const MenuItem& it = l.items[static_cast<size_t>(l.hot)];
    if (it.popup)
        OpenSubmenu(loop, byKey);
    else
        Choose(loop, it);
}

// With no pop-up open the letter picks a bar title, the first match winning; otherwise only the
// deepest pop-up is searched. The cast to unsigned char is needed because tolower is undefined for
// negative values.
void Mnemonic(Loop& loop, char ch) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (loop.levels.empty()) {
        auto items = MenuSnapshot(GetMenu(loop.owner));
        for (size_t i = 0; items && i < items->size(); ++i)
            if ((*items)[i].Mnemonic() == ch) {
                OpenBarItem(loop, static_cast<int>(i), true);
                return;
            }
        MessageBeep(0);
        return;
    }
    size_t depth = loop.levels.size() - 1;
    Level& l = loop.levels[depth];
    std::vector<int> matches;
    for (size_t i = 0; i < l.items.size(); ++i)
        if (Selectable(l.items[i]) && l.items[i].Mnemonic() == ch)
            matches.push_back(static_cast<int>(i));
    if (matches.empty()) {
        MessageBeep(0);
        return;
    }
    if (matches.size() > 1) {
        // Several items share the letter: each press moves to the next of them.
        auto next = std::upper_bound(matches.begin(), matches.end(), l.hot);
        // With matches 1, 4 and 6, a highlight on 4 moves to 6, and one on 6 wraps to 1. Nothing
        // is activated; Enter does that.
        Select(loop, depth, next == matches.end() ? matches.front() : *next);
        return;
    }
    // A single match acts at once: it opens its submenu or is chosen. A disabled one is merely
    // highlighted.
    Select(loop, depth, matches.front());
    Activate(loop, true);
}

void Key(Loop& loop, UINT vk) {
    bool open = !loop.levels.empty();
    switch (vk) {
    case VK_ESCAPE:
        // Escape goes back one step. On a bar with two levels open, the first press closes the
        // submenu, the second the pop-up, and the third ends the loop. A TrackPopupMenu menu with
        // one level ends at once.
        if (loop.levels.size() > 1 || (open && loop.bar)) {
            CloseFrom(loop, loop.levels.size() - 1);
            InvalidateMenuBar(loop.owner);
        } else {
            loop.done = true;
        }
        return;
    case VK_MENU:
    case VK_F10:
        loop.done = true;
        return;
    case VK_UP:
    case VK_DOWN: {
        // With only a title highlighted, Up and Down both open its pop-up on the first item.
        if (!open) {
            OpenBarItem(loop, loop.barHot, true);
            return;
        }
        size_t depth = loop.levels.size() - 1;
        Select(loop, depth,
               Step(loop.levels[depth].items, loop.levels[depth].hot, vk == VK_DOWN ? 1 : -1));
        return;
    }
    case VK_RIGHT:
        if (open) {
            const Level& l = loop.levels.back();
            // An item with a submenu keeps Right to itself, even when it is disabled and nothing
            // opens. On other items Right falls through and moves along the bar.
            if (l.hot >= 0 && l.items[static_cast<size_t>(l.hot)].popup) {
                OpenSubmenu(loop, true);
                return;
            }
        }
        [[fallthrough]];
    case VK_LEFT:
        // Inside a submenu Left only goes back to the parent; from the first level it moves to the
        // previous title.
        if (vk == VK_LEFT && loop.levels.size() > 1) {
            CloseFrom(loop, loop.levels.size() - 1);
            return;
        }
        if (loop.bar && BarCount(loop) > 0) {
            int next = BarStep(loop, loop.barHot, vk == VK_RIGHT ? 1 : -1);
            // An open pop-up is replaced by the neighbour's; with none open just the highlight
            // moves.
            if (open)
                OpenBarItem(loop, next, true);
            else
                SetBarHot(loop, next);
        }
        return;
    case VK_RETURN:
        if (!open)
            OpenBarItem(loop, loop.barHot, true);
        else
            Activate(loop, true);
        return;
    default:
        return;
    }
}

// Which level and item lie under a screen point: level -1 for none, item -1 for a gap.
std::pair<int, int> PopupAt(const Loop& loop, POINT pt) {
    // Deepest first, because a submenu overlaps its parent and lies on top where they share a
    // point.
    for (int d = static_cast<int>(loop.levels.size()) - 1; d >= 0; --d) {
        const Level& l = loop.levels[static_cast<size_t>(d)];
        if (!PtInRect(&l.screen, pt))
            continue;
        POINT c{pt.x - l.screen.left, pt.y - l.screen.top};
        int hit = -1;
        WalkPopupItems(l.items, l.screen.right - l.screen.left, [&](int i, RECT r) {
            if (!PtInRect(&r, c))
                return true;
            hit = i;
            return false;
        });
        // A hit on the frame still names the level, so a press there is not taken for one outside
        // the menu.
        return {d, hit};
    }
    return {-1, -1};
}

// `pt` is in screen coordinates. The pop-ups are tried first, then the bar, then a press outside;
// a point within a pop-up goes no further, even if the bar lies beneath it.
void Mouse(Loop& loop, UINT msg, POINT pt) {
    auto [level, item] = PopupAt(loop, pt);
    int barItem = loop.bar ? MenuBarItemAt(loop.owner, pt) : -1;
    bool move = msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE;
    bool down = msg == WM_LBUTTONDOWN || msg == WM_NCLBUTTONDOWN || msg == WM_RBUTTONDOWN ||
                msg == WM_NCRBUTTONDOWN;
    // A right-button press counts as a press in any loop, but its release chooses only with
    // TPM_RIGHTBUTTON.
    bool up = msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP ||
              (loop.rightChooses && (msg == WM_RBUTTONUP || msg == WM_NCRBUTTONUP));
    if (level >= 0) {
        size_t d = static_cast<size_t>(level);
        if (move || down) {
            // A separator is treated like a gap: moving onto it clears the highlight.
            if (item >= 0 && !Selectable(loop.levels[d].items[static_cast<size_t>(item)]))
                item = -1;
            // Acting only on a change keeps a submenu open while the pointer moves over the item
            // it belongs to. On a change the deeper levels close first, since OpenSubmenu works on
            // the deepest level; for a gap it finds no hot item and does nothing.
            if (loop.levels[d].hot != item) {
                CloseFrom(loop, d + 1);
                Select(loop, d, item);
                OpenSubmenu(loop, false);
            }
        } else if (up && item >= 0) {
            // Activate reads the deepest level, so the one under the pointer has to become that.
            CloseFrom(loop, d + 1);
            Select(loop, d, item);
            Activate(loop, false);
        }
        return;
    }
    if (barItem >= 0) {
        // Once a pop-up is open, sliding along the bar switches pop-ups without a press. Releases
        // over the bar do nothing, so the click that opened a menu leaves it open.
        if (move && !loop.levels.empty() && barItem != loop.barHot)
            OpenBarItem(loop, barItem, false);
        else if (down && barItem == loop.barHot && !loop.levels.empty())
            loop.done = true; // a second press on the open menu's title closes it
        else if (down)
            OpenBarItem(loop, barItem, false);
        return;
    }
    if (down)
        loop.done = true; // a press anywhere else dismisses the menu
}

bool IsKey(UINT m) {
    return m >= WM_KEYFIRST && m <= WM_KEYLAST;
}

// The menu bar is in the non-client area, so its mouse messages come in the WM_NC range and both
// ranges are taken.
bool IsMouse(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= 0x00AD);
}

// Key and mouse messages are handled here and not dispatched, so no window gets them while the
// menu is up. Other messages, such as paints and timers, are dispatched as usual.
void Run(Loop& loop) {
    MSG msg;
    while (!loop.done && IsWindow(loop.owner)) {
        // The owner hears that the menu waits for the user, as its idle updates rely on.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Null while only a bar title is highlighted.
            HWND deepest = loop.levels.empty() ? nullptr : loop.levels.back().wnd;
            Notify(loop, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(deepest));
            // The idle handler may have ended the menu or destroyed the owner; without this test
            // GetMessageA would wait for another message before the loop could stop.
            if (loop.done || !IsWindow(loop.owner))
                break;
        }
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT ends the menu; the outer loop must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (IsKey(msg.message)) {
            switch (msg.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // The four arrow codes are consecutive, from VK_LEFT to VK_DOWN. Other keys are
                // translated instead, and their character comes back in a later turn as WM_CHAR,
                // or WM_SYSCHAR with Alt held, for Mnemonic.
                if (msg.wParam == VK_ESCAPE || msg.wParam == VK_MENU || msg.wParam == VK_F10 ||
                    (msg.wParam >= VK_LEFT && msg.wParam <= VK_DOWN) || msg.wParam == VK_RETURN)
                    Key(loop, static_cast<UINT>(msg.wParam));
                else
                    TranslateMessage(&msg);
                break;
            case WM_CHAR:
            case WM_SYSCHAR:
                Mnemonic(loop, static_cast<char>(msg.wParam));
                break;
            default:
                break;
            }
            continue;
        }
        if (IsMouse(msg.message)) {
            Mouse(loop, msg.message, msg.pt);
            continue;
        }
        DispatchMessageA(&msg);
    }
}

// Runs a loop from its start state to the end, then tells the owner what was chosen.
UINT Track(Loop& loop, bool returnCmd) {
    if (g_loop)
        return 0;
    // From here EndMenu and the two state queries see this loop. The pointer is cleared once the
    // pop-ups are closed and before the bar is invalidated, so the bar is repainted without a
    // highlight.
    g_loop = &loop;
    Run(loop);
    CloseFrom(loop, 0);
    g_loop = nullptr;
    if (loop.bar)
        InvalidateMenuBar(loop.owner);
    // Flags of 0xFFFF with a null menu are the platform's sign that the menu has closed.
    Notify(loop, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    Notify(loop, WM_EXITMENULOOP, loop.bar ? FALSE : TRUE, 0);
    // Posted, not sent, so the command is handled after this loop is gone and its handler may open
    // a menu of its own.
    if (loop.chosen && !returnCmd && loop.notify && IsWindow(loop.owner))
        PostMessageA(loop.owner, WM_COMMAND, MAKEWPARAM(loop.chosen, 0), 0);
    return loop.chosen;
}

// The owner must be set before the first Notify. WM_INITMENU comes before any title is highlighted
// or opened, so the owner can update the menu first.
void BeginBar(Loop& loop, HWND hwnd) {
    loop.owner = hwnd;
    loop.bar = true;
    Notify(loop, WM_ENTERMENULOOP, FALSE, 0);
    Notify(loop, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(hwnd)), 0);
}

} // namespace

namespace qx::user {

// Leaves `hot` and `open` untouched when it answers false, as it does for a TrackPopupMenu loop or
// another window's bar.
bool MenuBarTrackState(HWND hwnd, int& hot, bool& open) {
    if (!g_loop || !g_loop->bar || g_loop->owner != hwnd)
        return false;
    hot = g_loop->barHot;
    open = !g_loop->levels.empty();
    return true;
}

// Hands out a copy, which stays valid after the pop-up has closed.
bool PopupTrackState(HWND popup, std::vector<MenuItem>& items, int& hot) {
    if (!g_loop)
        return false;
    for (const Level& l : g_loop->levels)
        if (l.wnd == popup) {
            items = l.items;
            hot = l.hot;
            return true;
        }
    return false;
}

void TrackMenuBarByKey(HWND hwnd, char key) {
    HMENU bar = GetMenu(hwnd);
    if (!bar || g_loop || GetMenuItemCount(bar) <= 0)
        return;
    Loop loop;
    // A letter opens the title that carries it; key 0 only highlights the first title and waits.
    if (key) {
        auto items = MenuSnapshot(bar);
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
        int found = -1;
        for (size_t i = 0; items && i < items->size() && found < 0; ++i)
            if ((*items)[i].Mnemonic() == ch)
                found = static_cast<int>(i);
        // Looked up before BeginBar, so a letter that matches nothing beeps without the owner
        // hearing of a menu loop.
        if (found < 0) {
            MessageBeep(0);
            return;
        }
        BeginBar(loop, hwnd);
        OpenBarItem(loop, found, true);
    } else {
        BeginBar(loop, hwnd);
        SetBarHot(loop, BarStep(loop, -1, 1));
    }
    Track(loop, false);
}

void TrackMenuBarByMouse(HWND hwnd, POINT screen) {
    int item = MenuBarItemAt(hwnd, screen);
    if (item < 0 || g_loop)
        return;
    Loop loop;
    BeginBar(loop, hwnd);
    OpenBarItem(loop, item, false);
    Track(loop, false);
}

// Answers whether the message was used up. The focus may be in a child window, so the menu is
// looked for on the root window.
bool MenuKeyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    switch (msg) {
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU) {
            // A held key repeats; only the first press starts the wait for its release.
            if (!(lParam & (1 << 30)))
                g_altAlone = true;
            return true;
        }
        // Any other key pressed with Alt makes it a combination, and releasing Alt then opens
        // nothing.
        g_altAlone = false;
        return false;
    case WM_KEYDOWN:
        g_altAlone = false;
        return false;
    case WM_SYSKEYUP:
        if ((wParam == VK_MENU && g_altAlone) || wParam == VK_F10) {
            g_altAlone = false;
            if (GetMenu(root))
                SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return true;
        }
        return false;
    case WM_SYSCHAR:
        g_altAlone = false;
        // Bit 29 of lParam is set while Alt is down. The letter travels in lParam of SC_KEYMENU,
        // where a lone Alt sends 0.
        if (GetMenu(root) && (lParam & (1 << 29)))
            SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return true;
    default:
        return false;
    }
}

} // namespace qx::user

QXAPI BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd,
                                 const RECT*) {
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hwnd) || g_loop) {
        SetLastError(g_loop ? ERROR_POPUP_ALREADY_ACTIVE : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Loop loop;
    loop.owner = hwnd;
    loop.rightChooses = (flags & TPM_RIGHTBUTTON) != 0;
    loop.notify = !(flags & TPM_NONOTIFY);
    Notify(loop, WM_ENTERMENULOOP, TRUE, 0);
    Notify(loop, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    auto items = MenuSnapshot(menu);
    // Alignment needs the size before the pop-up exists: at x 300 with a width of 120, right
    // alignment starts it at 180 and centring at 240. Open takes its own snapshot later, after
    // WM_INITMENUPOPUP.
    SIZE size = items ? PopupSize(*items) : SIZE{0, 0};
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    // Set around Open so that EndMenu called from the WM_INITMENUPOPUP handler reaches this loop,
    // and cleared again because Track refuses to start while a loop is registered.
    g_loop = &loop;
    bool opened = Open(loop, menu, 0, POINT{x, y}, y);
    g_loop = nullptr;
    if (!opened) {
        CloseFrom(loop, 0);
        return FALSE;
    }
    UINT chosen = Track(loop, (flags & TPM_RETURNCMD) != 0);
    // With TPM_RETURNCMD the result is the command id and no WM_COMMAND is posted; otherwise it
    // says whether something was chosen.
    return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(chosen) : chosen != 0;
}

QXAPI BOOL WINAPI EndMenu(void) {
    if (!g_loop)
        return FALSE;
    // The menu is still open on return; Run stops after the message in hand.
    g_loop->done = true;
    return TRUE;
}
