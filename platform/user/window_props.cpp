// Window properties: named handles kept with a window.
#include "window_manager.h"

#include "casefold.h"

#include <string>

using namespace qx::user;

// Keeps named handles in a map on each window, under the window lock. PropKey makes the map's key:
// an integer name such as 7 becomes "#7", and a string is folded, so that setting, reading and
// removing agree whatever the case. The handles are only stored, so closing them stays with the
// caller.
static std::string PropKey(LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return qx::text::FoldName(name);
}

QXAPI BOOL WINAPI SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !name) {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->props[PropKey(name)] = data;
    return TRUE;
}

QXAPI HANDLE WINAPI GetPropA(HWND hwnd, LPCSTR name) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(PropKey(name));
    return it == w->props.end() ? nullptr : it->second;
}

QXAPI HANDLE WINAPI RemovePropA(HWND hwnd, LPCSTR name) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(PropKey(name));
    if (it == w->props.end())
        return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

QXAPI int WINAPI EnumPropsA(HWND hwnd, PROPENUMPROCA proc) {
    // Works on a copy, so the callback runs without the lock and may add or remove properties. One
    // removed during the walk is still reported. With no properties the answer is -1.
    std::vector<std::pair<std::string, HANDLE>> props;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w || !proc)
            return -1;
        props.assign(w->props.begin(), w->props.end());
    }
    int last = -1;
    for (auto& [name, data] : props) {
        last = proc(hwnd, name.c_str(), data);
        if (!last)
            break;
    }
    return last;
}
