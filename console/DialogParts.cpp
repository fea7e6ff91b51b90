// Building the console's dialogs.
#include "DialogParts.h"

namespace qx::console {

std::vector<WORD> EmptyDialogTemplate(WORD cx, WORD cy, DWORD style) {
    std::vector<WORD> words;
    auto dword = [&](DWORD d) {
        words.push_back(LOWORD(d));
        words.push_back(HIWORD(d));
    };
    dword(style);
    dword(0);
    // No controls, at 0, 0; no menu, the default class, an empty title; 8 points.
    for (WORD w : {WORD(0), WORD(0), WORD(0), cx, cy, WORD(0), WORD(0), WORD(0), WORD(8)})
        words.push_back(w);
    for (const char* p = "MS Sans Serif"; *p; ++p)
        words.push_back(static_cast<WORD>(*p));
    words.push_back(0);
    return words;
}

RECT DialogUnits(HWND dlg, int x, int y, int cx, int cy) {
    RECT r{x, y, x + cx, y + cy};
    MapDialogRect(dlg, &r);
    return r;
}

HWND AddControl(HWND dlg, DWORD ex, const char* cls, const char* text, DWORD style, RECT r,
                int id) {
    HWND h = CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, dlg,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageA(h, WM_SETFONT, SendMessageA(dlg, WM_GETFONT, 0, 0), FALSE);
    return h;
}

} // namespace qx::console
