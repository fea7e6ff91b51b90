// Window classes of the class library and superclasses of foreign classes.
#include "WindowClasses.h"

#include <afxwin.h>

#include "casefold.h"

#include <mutex>
#include <stdio.h>
#include <unordered_map>

namespace qx::afx {

namespace {

// Sees to it that windows get a class whose procedure is AfxWndProc, and remembers the procedure
// this displaces. CreationClass picks or registers the class before a window is created;
// BaseProcOf later finds the displaced procedure from the window's class name. AfxRegisterWndClass
// makes classes on request from a style, cursor, brush and icon. They share one table under a
// mutex that is not recursive, so CreationClass calls RegisterOwnClasses before it takes the lock
// itself.
constexpr const char* kSuperPrefix = "Afx:";

struct ClassTable {
    std::mutex lock;
    bool ownRegistered = false;
    // Folded superclass name -> the base class's procedure.
    std::unordered_map<std::string, WNDPROC> baseProcs;
    // Names made by AfxRegisterWndClass, kept for the life of the process.
    std::unordered_map<std::string, std::string> registeredNames;
};

ClassTable& Table() {
    static ClassTable table;
    return table;
}

bool RegisterOwn(LPCSTR name, UINT style, HBRUSH background) {
    WNDCLASSA wc{};
    // A class that is already there counts as success. This lets RegisterOwnClasses try again
    // after only its first class was registered.
    if (GetClassInfoA(AfxGetInstanceHandle(), name, &wc))
        return true;
    wc.style = style;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

} // namespace

bool RegisterOwnClasses() {
    ClassTable& t = Table();
    std::lock_guard guard(t.lock);
    // The flag is set only when both classes exist, so a failed attempt is repeated on the next
    // call.
    if (!t.ownRegistered)
        t.ownRegistered = RegisterOwn(kWndClass, CS_DBLCLKS, nullptr) &&
                          RegisterOwn(kFrameOrViewClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                      reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return t.ownRegistered;
}

std::string CreationClass(LPCSTR lpszClassName) {
    if (!RegisterOwnClasses())
        return "";
    if (lpszClassName == nullptr)
        return kWndClass;
    // Atoms have no name to derive a superclass name from; the class library's callers pass
    // names.
    if (IS_INTRESOURCE(lpszClassName))
        return "";
    WNDCLASSA wc{};
    if (!GetClassInfoA(AfxGetInstanceHandle(), lpszClassName, &wc))
        return "";
    // Such a class needs no superclass and gets no entry in baseProcs, so BaseProcOf answers NULL
    // for it.
    if (wc.lpfnWndProc == AfxWndProc)
        return lpszClassName;
    std::string super = std::string(kSuperPrefix) + lpszClassName;
    ClassTable& t = Table();
    std::lock_guard guard(t.lock);
    // Window class names ignore case, so "Edit" and "EDIT" must share one superclass and one
    // entry.
    std::string key = qx::text::FoldName(super);
    if (t.baseProcs.count(key) == 0) {
        // The base procedure is saved before it is overwritten. The other fields, among them the
        // style and the extra byte counts, stay those of the base class, whose procedure may rely
        // on them.
        WNDPROC base = wc.lpfnWndProc;
        wc.lpfnWndProc = AfxWndProc;
        wc.lpszClassName = super.c_str();
        wc.hInstance = AfxGetInstanceHandle();
        if (RegisterClassA(&wc) == 0)
            return "";
        // The entry is added only after registration succeeds, and under the same lock as the
        // lookup, so two threads cannot both register the name.
        t.baseProcs.emplace(key, base);
    }
    return super;
}

WNDPROC BaseProcOf(HWND hWnd) {
    char name[256];
    // A result of 0 means the name could not be read, for example because the window is invalid.
    if (GetClassNameA(hWnd, name, sizeof name) <= 0)
        return nullptr;
    ClassTable& t = Table();
    std::lock_guard guard(t.lock);
    auto it = t.baseProcs.find(qx::text::FoldName(name));
    return it == t.baseProcs.end() ? nullptr : it->second;
}

} // namespace qx::afx

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    char key[128];
    // The text built from the arguments is both the lookup key and the class name, so equal
    // arguments give the same class.
    snprintf(key, sizeof key, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
             static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    qx::afx::ClassTable& t = qx::afx::Table();
    std::lock_guard guard(t.lock);
    auto it = t.registeredNames.find(key);
    if (it != t.registeredNames.end())
        return it->second.c_str();
    WNDCLASSA wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = key;
    if (RegisterClassA(&wc) == 0)
        return nullptr;
    // The pointer returned is to the string stored in the map, not to the local buffer. Map
    // elements do not move when the table grows, so it stays valid.
    return t.registeredNames.emplace(key, key).first->second.c_str();
}
