// The window system's shared state: the window and class tables, focus, capture and the screen.
#pragma once

#include "rect_list.h"
#include "thread_queue.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qx::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<BYTE> extra;
    int windows = 0;
};

// What a modal loop learns of its dialog. The loop owns it, so it outlives the dialog: a
// dialog destroyed after EndDialog still answers its result.
struct ModalOutcome {
    bool ended = false;
    INT_PTR result = 0;           // EndDialog's
    HWND disabledOwner = nullptr; // the owner the loop disabled, enabled again at the end
};

// What the dialog manager keeps of a dialog beyond its extra words.
struct DialogState {
    UINT defId = 0;
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 0;
    int baseY = 0;
    ModalOutcome* modal = nullptr; // the running modal loop's, nullptr for a modeless dialog
    bool ended = false;
    HWND lastFocus = nullptr;
    // Used when the dialog's class has no room for the dialog words in its extra bytes.
    DLGPROC proc = nullptr;
    LRESULT msgResult = 0;
};

struct Window {
    uint16_t generation = 0;
    bool alive = false;
    bool destroying = false;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::string text;
    HWND parent = nullptr; // the desktop for top-level windows
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, topmost first
    RECT rect{};                // in the parent's client coordinates
    RECT client{};              // in the window's own coordinates (0,0 = its top-left corner)
    std::shared_ptr<ThreadQueue> queue;
    RectList update; // client coordinates
    bool erase = false;
    bool ncPending = false;
    bool internalPaint = false;
    std::map<std::string, HANDLE> props;
    SCROLLINFO scroll[2]{};
    std::unique_ptr<DialogState> dialog;
    bool messageOnly = false;
    HMENU menu = nullptr; // the menu bar of a top-level window
};

// The one lock over the tables, the tree, focus, capture and the screen. It is never held
// while a window procedure runs.
std::recursive_mutex& Lock();
using Guard = std::lock_guard<std::recursive_mutex>;

// The window behind `hwnd`, or nullptr for a stale or foreign value. Lock held.
Window* Find(HWND hwnd);
// As Find, and sets ERROR_INVALID_WINDOW_HANDLE when it answers nullptr.
Window* FindOrFail(HWND hwnd);
HWND Desktop();
// A new table entry; nullptr when the table is full. Lock held.
HWND Allocate(Window*& out);
// Frees the entry; its handle goes stale. Lock held.
void Release(HWND hwnd);
// Every live window (for walks that must survive changes). Lock held.
std::vector<HWND> AllWindows();

// Classes by name (case-insensitive) or atom; registers the built-in ones on first use.
std::shared_ptr<WindowClass> FindClass(LPCSTR nameOrAtom);
void EnsureBuiltinClasses();

// Geometry helpers. Lock held.
RECT ScreenRect(const Window* w);       // the window rectangle on the screen
RECT ClientScreenRect(const Window* w); // the client area on the screen
bool VisibleChain(const Window* w);     // WS_VISIBLE on it and all ancestors
bool EnabledChain(const Window* w);
bool IsTopLevel(const Window* w);
bool IsDescendant(HWND ancestor, HWND hwnd);

// Input state (focus, active window, capture, cursor and keys).
struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    POINT cursor{0, 0};
    BYTE keys[256]{};      // as of the last input taken from the queue
    BYTE asyncKeys[256]{}; // as of the last input injected
    DWORD lastMessageTime = 0;
    POINT lastMessagePos{0, 0};
    // The previous button press, to detect double clicks.
    HWND lastClickWindow = nullptr;
    UINT lastClickButton = 0;
    DWORD lastClickTime = 0;
    POINT lastClickPos{0, 0};
};
InputState& Input(); // lock held

// The thread that calls it, creating its queue on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// Every queue alive (for wake-ups).
std::vector<std::shared_ptr<ThreadQueue>> AllQueues();

// Calls the window's procedure on this thread (the caller checked the thread).
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace qx::user
