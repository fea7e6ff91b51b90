// Menu objects: the handle table, items, and the menu API.
#include "menu.h"

#include "window_manager.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>

using namespace qx::user;

namespace {

// Sub-menus are referred to by handle inside the items, not by pointer, so a pop-up can be
// destroyed on its own and later lookups simply fail to find it.
struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Handles are never reused, so a destroyed menu's handle stays stale.
struct MenuTable {
    // Guards both `menus` and `next`. It is not recursive: code that already holds it must use the
    // helpers that do not lock (FindMenu, Locate, DestroyLocked), as calling an API such as IsMenu
    // there would lock it twice.
    std::mutex mutex;
    // Owns every live menu. A Menu pointer taken from here is good only while the lock is held,
    // since DestroyMenu on another thread may free it.
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    // Starts above zero and only counts up, so a null HMENU never matches an entry.
    uintptr_t next = 0x40001;
};

// Built on first use, so callers do not depend on the order in which static objects are set up.
MenuTable& Table() {
    static MenuTable table;
    return table;
}

// The menu behind a handle, or nullptr with ERROR_INVALID_MENU_HANDLE. Table lock held.
Menu* FindMenu(HMENU h) {
    auto& menus = Table().menus;
    auto it = menus.find(reinterpret_cast<uintptr_t>(h));
    if (it == menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

// The first menu gets handle 0x40001, the next 0x40002. The handle is a table key, not an address,
// and must never be dereferenced.
HMENU NewMenu(bool popup) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    uintptr_t h = t.next++;
    t.menus.emplace(h, std::move(m));
    return reinterpret_cast<HMENU>(h);
}

// Where an item is: the menu that holds it and its index.
struct ItemRef {
    // Null means not found; `index` has a meaning only when this is set.
    Menu* menu = nullptr;
    size_t index = 0;
};

// By position, or by command id searched depth first through the pop-ups. Table lock held.
ItemRef Locate(Menu* m, UINT item, bool byPosition) {
    // A position counts only the items of `m` itself and never descends into pop-ups.
    if (byPosition)
        return item < m->items.size() ? ItemRef{m, item} : ItemRef{};
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // An item that opens a pop-up never matches by id; only what lies inside the pop-up is
        // searched. Separators are passed over too, so looking for id 0 does not stop at one.
        if (it.popup) {
            // A pop-up destroyed on its own leaves a stale handle here. It is skipped and the
            // search goes on, though FindMenu has then set the last error.
            if (Menu* sub = FindMenu(it.popup))
                if (ItemRef r = Locate(sub, item, false); r.menu)
                    return r;
        } else if (!it.Separator() && it.id == item) {
            return ItemRef{m, i};
        }
    }
    return ItemRef{};
}

// Runs fn on an item under the table lock; `failure` when the menu or the item is missing.
template <typename R, typename Fn>
R WithItem(HMENU h, UINT item, bool byPosition, R failure, Fn fn) {
    // fn runs with the table lock held, so it may use FindMenu but must not call a menu API that
    // locks. `failure` also fixes the return type R, so its type has to suit what fn returns.
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    Menu* m = FindMenu(h);
    if (!m)
        return failure;
    ItemRef r = Locate(m, item, byPosition);
    if (!r.menu) {
        // Replaces whatever error FindMenu left when the search met a stale pop-up.
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return failure;
    }
    return fn(r.menu->items[r.index]);
}

// An item from the flags of AppendMenuA/InsertMenuA.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuItem it;
    // The same argument also carries MF_BYPOSITION, MF_POPUP and the like; only the state bits are
    // stored.
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    // Tested before MF_POPUP, so a separator wins when both are given, and its id, pop-up and text
    // keep their empty defaults.
    if (flags & MF_SEPARATOR) {
        it.type = MF_SEPARATOR;
        return it;
    }
    if (flags & MF_POPUP) {
        it.type = MF_POPUP;
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
    } else {
        it.id = static_cast<UINT>(idOrPopup);
    }
    // A std::string must not be built from a null pointer, so null becomes the empty text.
    it.text = text ? text : "";
    return it;
}

// Both handles are checked before anything changes, so a failed call leaves the menu as it was.
// `position` is an index or a command id, depending on `byPosition`.
bool Insert(HMENU h, UINT position, bool byPosition, MenuItem item) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    Menu* m = FindMenu(h);
    if (!m || (item.popup && !FindMenu(item.popup)))
        return false;
    // A menu holding itself would make the depth-first search in Locate recurse without end.
    if (item.popup && item.popup == h) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (byPosition) {
        // A position past the end appends: with 3 items, position 9 becomes 3. AppendMenuA relies
        // on this by passing UINT_MAX.
        size_t at = std::min<size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
        return true;
    }
    // The new item goes in front of the one with this id, in the menu that holds it, which may be
    // a nested pop-up rather than `h`.
    ItemRef r = Locate(m, position, false);
    if (!r.menu)
        return false;
    r.menu->items.insert(r.menu->items.begin() + static_cast<ptrdiff_t>(r.index), std::move(item));
    return true;
}

// Destroys a menu and everything below it. An unknown handle is ignored, so pop-ups that were
// already destroyed do no harm.
void DestroyLocked(uintptr_t h) {
    auto& menus = Table().menus;
    auto it = menus.find(h);
    if (it == menus.end())
        return;
    // The entry leaves the table before its pop-ups are visited, so a handle met again further
    // down finds nothing and the recursion stops. The local pointer keeps the items alive for the
    // loop below.
    std::unique_ptr<Menu> m = std::move(it->second);
    menus.erase(it);
    for (const MenuItem& item : m->items)
        if (item.popup)
            DestroyLocked(reinterpret_cast<uintptr_t>(item.popup));
}

} // namespace

namespace qx::user {

char MenuItem::Mnemonic() const {
    // Written as i + 1 < size so that empty text does not wrap around and a lone '&' at the end
    // gives no mnemonic.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // A doubled '&' stands for a literal one, so both are skipped: "A && &B" gives 'b'.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // tolower is undefined for negative values, which a plain char above 127 may be; hence the
        // cast to unsigned char.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// The copy is made under the lock, so the caller can walk it freely while the menu changes. Pop-up
// handles in it may go stale meanwhile and have to be looked up again.
std::optional<std::vector<MenuItem>> MenuSnapshot(HMENU h) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    Menu* m = FindMenu(h);
    if (!m)
        return std::nullopt;
    return m->items;
}

HMENU WindowMenu(HWND hwnd) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    // A child window answers null whatever its menu field holds.
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

} // namespace qx::user

QXAPI HMENU WINAPI CreateMenu(void) {
    return NewMenu(false);
}

QXAPI HMENU WINAPI CreatePopupMenu(void) {
    return NewMenu(true);
}

QXAPI BOOL WINAPI DestroyMenu(HMENU h) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    // DestroyLocked says nothing about an unknown handle, so the check here is what gives the
    // caller FALSE and the last error.
    if (!FindMenu(h))
        return FALSE;
    // Windows and parent items that still hold the handle are not updated; lookups through it fail
    // from now on.
    DestroyLocked(reinterpret_cast<uintptr_t>(h));
    return TRUE;
}

QXAPI BOOL WINAPI IsMenu(HMENU h) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    // Asks the map directly instead of FindMenu, so a negative answer leaves the last error alone.
    // Callers such as SetMenu set it themselves.
    return t.menus.count(reinterpret_cast<uintptr_t>(h)) != 0;
}

QXAPI BOOL WINAPI AppendMenuA(HMENU h, UINT flags, UINT_PTR id, LPCSTR text) {
    return Insert(h, UINT_MAX, true, ItemFromFlags(flags, id, text));
}

QXAPI BOOL WINAPI InsertMenuA(HMENU h, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    // `flags` serves twice: MF_BYPOSITION says how to read `position`, the rest describes the new
    // item.
    return Insert(h, position, (flags & MF_BYPOSITION) != 0, ItemFromFlags(flags, id, text));
}

// Only the fields named in fMask are read; the others keep the defaults of MenuItem.
QXAPI BOOL WINAPI InsertMenuItemA(HMENU h, UINT item, BOOL byPosition, LPCMENUITEMINFOA mii) {
    if (!mii || mii->cbSize != sizeof(MENUITEMINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem it;
    if (mii->fMask & (MIIM_TYPE | MIIM_FTYPE))
        it.type = mii->fType & MF_SEPARATOR;
    if (mii->fMask & MIIM_STATE)
        it.state = mii->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    if (mii->fMask & MIIM_ID)
        it.id = mii->wID;
    // A null hSubMenu leaves a plain command item. This has to follow the fType step, which
    // assigns the whole type and would wipe out MF_POPUP.
    if ((mii->fMask & MIIM_SUBMENU) && mii->hSubMenu) {
        it.type |= MF_POPUP;
        it.popup = mii->hSubMenu;
    }
    // The text is read up to its terminator; cch is not consulted.
    if ((mii->fMask & (MIIM_STRING | MIIM_TYPE)) && !it.Separator() && mii->dwTypeData)
        it.text = mii->dwTypeData;
    if (mii->fMask & MIIM_DATA)
        it.data = mii->dwItemData;
    // A separator carries no command, even if the caller passed MIIM_ID.
    if (it.Separator()) {
        it.id = 0;
        it.text.clear();
    }
    return Insert(h, item, byPosition != FALSE, std::move(it));
}

QXAPI BOOL WINAPI GetMenuItemInfoA(HMENU h, UINT item, BOOL byPosition, LPMENUITEMINFOA mii) {
    if (!mii || mii->cbSize != sizeof(MENUITEMINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller's structure is filled in while the lock is held, so all its fields describe the
    // same moment.
    return WithItem(h, item, byPosition != FALSE, FALSE, [&](const MenuItem& it) {
        if (mii->fMask & (MIIM_TYPE | MIIM_FTYPE))
            mii->fType = it.type & MF_SEPARATOR;
        if (mii->fMask & MIIM_STATE)
            mii->fState = it.state;
        if (mii->fMask & MIIM_ID)
            mii->wID = it.id;
        if (mii->fMask & MIIM_SUBMENU)
            mii->hSubMenu = it.popup;
        if (mii->fMask & MIIM_DATA)
            mii->dwItemData = it.data;
        // cch is the buffer size on the way in and the full text length on the way out. For "Open"
        // with cch 3 the buffer gets "Op" and a terminator, and cch becomes 4. With no buffer only
        // the length is reported.
        if (mii->fMask & (MIIM_STRING | MIIM_TYPE)) {
            if (mii->dwTypeData && mii->cch > 0) {
                size_t n = std::min<size_t>(it.text.size(), mii->cch - 1);
                it.text.copy(mii->dwTypeData, n);
                mii->dwTypeData[n] = 0;
            }
            mii->cch = static_cast<UINT>(it.text.size());
        }
        return TRUE;
    });
}

// Shared by RemoveMenu and DeleteMenu, which differ only in `destroy`. By command id the item may
// come out of a nested pop-up.
static BOOL Take(HMENU h, UINT position, UINT flags, bool destroy) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    Menu* m = FindMenu(h);
    if (!m)
        return FALSE;
    ItemRef r = Locate(m, position, (flags & MF_BYPOSITION) != 0);
    if (!r.menu) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Read before the erase, which destroys the item.
    HMENU popup = r.menu->items[r.index].popup;
    r.menu->items.erase(r.menu->items.begin() + static_cast<ptrdiff_t>(r.index));
    if (destroy && popup)
        DestroyLocked(reinterpret_cast<uintptr_t>(popup));
    return TRUE;
}

QXAPI BOOL WINAPI RemoveMenu(HMENU h, UINT position, UINT flags) {
    // A detached pop-up stays in the table with its handle valid, so the caller can attach it
    // elsewhere and is left to destroy it.
    return Take(h, position, flags, false);
}

QXAPI BOOL WINAPI DeleteMenu(HMENU h, UINT position, UINT flags) {
    return Take(h, position, flags, true);
}

QXAPI BOOL WINAPI EnableMenuItem(HMENU h, UINT item, UINT enable) {
    return WithItem(h, item, (enable & MF_BYPOSITION) != 0, -1, [&](MenuItem& it) {
        // The answer is the state before the change; -1 is kept for a missing menu or item.
        UINT old = it.state & (MF_GRAYED | MF_DISABLED);
        // Both bits are replaced together and the others kept: MF_GRAYED on a checked item leaves
        // it checked and grey, and passing neither bit enables it.
        it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
        return static_cast<BOOL>(old);
    });
}

QXAPI DWORD WINAPI CheckMenuItem(HMENU h, UINT item, UINT check) {
    return WithItem(h, item, (check & MF_BYPOSITION) != 0, static_cast<DWORD>(-1),
                    [&](MenuItem& it) {
                        DWORD old = it.state & MF_CHECKED;
                        // Without MF_CHECKED in `check` the mark is cleared; the grey and default
                        // bits stay.
                        it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
                        return old;
                    });
}

QXAPI UINT WINAPI GetMenuState(HMENU h, UINT item, UINT flags) {
    return WithItem(
        h, item, (flags & MF_BYPOSITION) != 0, static_cast<UINT>(-1), [](const MenuItem& it) {
            UINT state = it.type | it.state;
            // For a pop-up the item count goes into bits 8 to 15, so 3 items add 0x300; the cap of
            // 255 keeps it within that byte. FindMenu is used because the lock is already held,
            // and a stale pop-up adds nothing.
            if (it.popup)
                if (Menu* sub = FindMenu(it.popup))
                    state |= static_cast<UINT>(std::min<size_t>(sub->items.size(), 255)) << 8;
            return state;
        });
}

QXAPI int WINAPI GetMenuItemCount(HMENU h) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    Menu* m = FindMenu(h);
    return m ? static_cast<int>(m->items.size()) : -1;
}

QXAPI UINT WINAPI GetMenuItemID(HMENU h, int pos) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    Menu* m = FindMenu(h);
    // The range tests come first so that items[pos] is read only for a valid index. An item with a
    // pop-up answers -1, while a separator answers its id of 0.
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size() || m->items[pos].popup)
        return static_cast<UINT>(-1);
    return m->items[pos].id;
}

QXAPI HMENU WINAPI GetSubMenu(HMENU h, int pos) {
    MenuTable& t = Table();
    std::lock_guard lock(t.mutex);
    Menu* m = FindMenu(h);
    // Null stands for a bad menu, a bad position and an item without a pop-up alike.
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size())
        return nullptr;
    return m->items[pos].popup;
}

QXAPI int WINAPI GetMenuStringA(HMENU h, UINT item, LPSTR buffer, int size, UINT flags) {
    return WithItem(h, item, (flags & MF_BYPOSITION) != 0, 0, [&](const MenuItem& it) {
        // Without a usable buffer the answer is the text length, terminator not counted, so a
        // caller can size its buffer first. This also keeps size - 1 below from wrapping.
        if (!buffer || size <= 0)
            return static_cast<int>(it.text.size());
        size_t n = std::min<size_t>(it.text.size(), static_cast<size_t>(size) - 1);
        it.text.copy(buffer, n);
        buffer[n] = 0;
        // Counts the characters copied, not the full length: "Open" into 3 bytes gives "Op" and
        // the answer 2.
        return static_cast<int>(n);
    });
}

QXAPI HMENU WINAPI GetMenu(HWND hwnd) {
    return WindowMenu(hwnd);
}

QXAPI BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
    // Null is allowed and takes the bar away. The menu is checked before the window lock is taken,
    // so this function never holds both locks at once.
    if (menu && !IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        if (w->style & WS_CHILD) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The previous menu is not destroyed; its handle stays valid and remains the caller's
        // concern.
        w->menu = menu;
    }
    // The client area changes with the bar.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

QXAPI BOOL WINAPI DrawMenuBar(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    // Only asks for a repaint. A window without a menu is quietly left alone, and the answer is
    // still TRUE.
    InvalidateMenuBar(hwnd);
    return TRUE;
}
