// The open pop-up menus as the web display's accessible mirror reads them.
#include "menu.h"

#include <qx/display.h>

#include <algorithm>
#include <cstring>

// With `out` null nothing is written and the item count comes back, so a caller can size its
// buffer; otherwise the result is the number of entries filled, at most `max`. -1 means `popup` is
// not open in the running loop.
QXAPI int WINAPI qxGetPopupMenuItems(HWND popup, QXMENUITEMSTATE* out, int max) {
    std::vector<qx::user::MenuItem> items;
    int hot = -1;
    if (!qx::user::PopupTrackState(popup, items, hot))
        return -1;
    RECT client;
    GetClientRect(popup, &client);
    int count = 0;
    qx::user::WalkPopupItems(items, client.right, [&](int i, RECT r) {
        if (count >= max || !out)
            return false;
        const qx::user::MenuItem& it = items[static_cast<size_t>(i)];
        QXMENUITEMSTATE& s = out[count++];
        s = QXMENUITEMSTATE{};
        // One byte is kept back so the zeroed entry stays terminated: a 64-byte field would take
        // 63.
        size_t n = std::min(it.text.size(), sizeof s.text - 1);
        memcpy(s.text, it.text.data(), n);
        s.type = it.Separator() ? MF_SEPARATOR : MF_STRING;
        s.state = it.state;
        s.hasPopup = it.popup != nullptr;
        s.highlighted = i == hot;
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ClientToScreen(popup, &a);
        ClientToScreen(popup, &b);
        s.rect = RECT{a.x, a.y, b.x, b.y};
        return true;
    });
    return out ? count : static_cast<int>(items.size());
}

QXAPI BOOL WINAPI qxGetMenuBarState(HWND hwnd, int* hot, BOOL* open) {
    int h = -1;
    bool o = false;
    // Neither output is written unless this window's bar is being tracked; either pointer may be
    // null.
    if (!qx::user::MenuBarTrackState(hwnd, h, o))
        return FALSE;
    if (hot)
        *hot = h;
    if (open)
        *open = o ? TRUE : FALSE;
    return TRUE;
}
