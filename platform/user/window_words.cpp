// Window words: styles, the procedure, the id, the user's word and the extra bytes.
#include "window_manager.h"

#include <cstring>

using namespace qx::user;

// True when size bytes starting at index lie wholly inside the window's extra bytes. The sign test
// comes first because a negative index cast to size_t would become huge and could wrap in the sum.
// With 8 extra bytes and size 4, index 4 passes (4 + 4 = 8) and index 5 fails.
static bool ExtraIndex(const Window* w, int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) + size <= w->extra.size();
}

// Shared reader behind GetWindowLongPtrA and GetWindowLongA; both call it with the lock held and a
// window already found.
static LONG_PTR WindowLongPtr(const Window* w, int index) {
    switch (index) {
    case GWL_STYLE:
        // Going through LONG sign-extends the 32-bit style, so 0x80000000 comes back as a negative
        // value where LONG_PTR is 64 bits wide.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return w->id;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(IsTopLevel(w) ? w->owner : w->parent);
    default:
        // Named indexes are negative, so an unknown negative one fails this test too and ends in
        // the error below.
        if (ExtraIndex(w, index, sizeof(LONG_PTR))) {
            LONG_PTR v;
            // The offset need not be aligned for a LONG_PTR, hence a byte copy instead of a
            // pointer cast.
            memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        // A stored zero also returns 0, so the last error is what marks the failure.
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

QXAPI LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    return w ? WindowLongPtr(w, index) : 0;
}

QXAPI LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    // Style changes are announced to the window, so the lock is taken in two short scopes and
    // released around both messages.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        STYLESTRUCT ss{};
        {
            Guard g(Lock());
            Window* w = FindOrFail(hwnd);
            if (!w)
                return 0;
            ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
        }
        ss.styleNew = static_cast<DWORD>(value);
        // The window procedure gets a pointer to ss and may edit styleNew; whatever it leaves
        // there is stored below.
        SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&ss));
        {
            Guard g(Lock());
            // The window is looked up again because handling the message may have destroyed it.
            Window* w = FindOrFail(hwnd);
            if (!w)
                return 0;
            (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
        }
        SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&ss));
        return static_cast<LONG_PTR>(static_cast<LONG>(ss.styleOld));
    }
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        WindowTableChanged();
        break;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        break;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        if (IsTopLevel(w))
            w->owner = reinterpret_cast<HWND>(value);
        break;
    default:
        if (!ExtraIndex(w, index, sizeof(LONG_PTR))) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        // The old bytes must be copied out before the next line overwrites them.
        memcpy(&old, w->extra.data() + index, sizeof old);
        memcpy(w->extra.data() + index, &value, sizeof value);
    }
    return old;
}

QXAPI LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    // Extra bytes are read 32 bits wide at any offset that fits.
    if (index >= 0) {
        if (!ExtraIndex(w, index, sizeof(LONG))) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    // Only negative indexes get here; the result is cut to its low 32 bits.
    return static_cast<LONG>(WindowLongPtr(w, index));
}

QXAPI LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return 0;
        // Extra bytes are handled here because SetWindowLongPtrA would write a whole LONG_PTR and,
        // on 64-bit, overwrite the four bytes after this LONG.
        if (index >= 0) {
            if (!ExtraIndex(w, index, sizeof(LONG))) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            LONG old;
            memcpy(&old, w->extra.data() + index, sizeof old);
            memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
    }
    // The lock's scope has ended by now, since SetWindowLongPtrA takes the lock itself and sends
    // messages for styles.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(
            SetWindowLongPtrA(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    // The LONG is sign-extended, so -1 is stored as -1 at full width.
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

QXAPI WORD WINAPI GetWindowWord(HWND hwnd, int index) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    // The id is the one negative index accepted here, and only its low 16 bits return: 0x12345
    // gives 0x2345.
    if (index == GWLP_ID)
        return static_cast<WORD>(w->id);
    if (!ExtraIndex(w, index, sizeof(WORD))) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}
