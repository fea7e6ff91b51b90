// Window text (UTF-8), through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
#include "window_manager.h"

#include <algorithm>
#include <cstring>

#include "utf8.h"

using namespace qx::user;

namespace qx::user {

// Copies window text into a caller's buffer of `size` bytes: cut at a whole character and
// zero-terminated. Answers the bytes copied.
LRESULT CopyWindowText(const std::string& text, char* buffer, size_t size) {
    if (!buffer || size == 0)
        return 0;
    size_t n = qx::text::utf8::CutLength(text, size - 1);
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

} // namespace qx::user

QXAPI BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!FindOrFail(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

QXAPI int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    if (!FindOrFail(hwnd))
        return 0;
    LRESULT n =
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
    buffer[size - 1] = 0;
    return static_cast<int>(std::clamp<LRESULT>(n, 0, size - 1));
}

QXAPI int WINAPI GetWindowTextLengthA(HWND hwnd) {
    if (!FindOrFail(hwnd))
        return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
