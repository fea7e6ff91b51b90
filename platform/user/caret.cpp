// The caret: the one mark of text input, owned by one window: its place, size and hide count.
#include "window_manager.h"

using namespace qx::user;

namespace {

// Keeps a single caret record behind the shared lock, with a null owner meaning that no caret
// exists. Creating a caret replaces the whole record, and moving, showing or hiding one fails
// while there is no owner.
struct Caret {
    HWND owner = nullptr;
    POINT pos{0, 0};
    SIZE size{0, 0};
    int hidden = 1;
} g_caret;

} // namespace

QXAPI BOOL WINAPI CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    Guard g(Lock());
    if (!FindOrFail(hwnd))
        return FALSE;
    // The count starts at 1, so one ShowCaret makes it 0, which is shown; after an extra HideCaret
    // it takes two.
    g_caret = Caret{hwnd, POINT{0, 0}, SIZE{width ? width : 1, height}, 1};
    return TRUE;
}

QXAPI BOOL WINAPI DestroyCaret(void) {
    Guard g(Lock());
    g_caret = Caret{};
    return TRUE;
}

QXAPI BOOL WINAPI SetCaretPos(int x, int y) {
    Guard g(Lock());
    if (!g_caret.owner)
        return FALSE;
    g_caret.pos = POINT{x, y};
    return TRUE;
}

QXAPI BOOL WINAPI GetCaretPos(LPPOINT p) {
    Guard g(Lock());
    if (!p)
        return FALSE;
    *p = g_caret.pos;
    return TRUE;
}

QXAPI BOOL WINAPI ShowCaret(HWND hwnd) {
    Guard g(Lock());
    // A null window stands for the owner, and the count never drops below 0.
    if (!g_caret.owner || (hwnd && hwnd != g_caret.owner) || g_caret.hidden == 0)
        return FALSE;
    --g_caret.hidden;
    return TRUE;
}

QXAPI BOOL WINAPI HideCaret(HWND hwnd) {
    Guard g(Lock());
    if (!g_caret.owner || (hwnd && hwnd != g_caret.owner))
        return FALSE;
    ++g_caret.hidden;
    return TRUE;
}
