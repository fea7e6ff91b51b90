// Input: injection, routing by hit-testing, capture, focus, activation and key state.
#include "input.h"
#include "message_pump.h"
#include "window_manager.h"

#include <qx/display.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

using namespace qx::user;

namespace {

struct RawEvent {
    enum class Kind { Mouse, Key, Char, Text };
    RawEvent() = default;
    RawEvent(Kind k, UINT c, bool d, POINT p, int wheel, DWORD t)
        : kind(k), code(c), down(d), pt(p), delta(wheel), time(t) {}

    Kind kind = Kind::Mouse;
    UINT code = 0; // mouse event, virtual key or character byte
    bool down = false;
    POINT pt{0, 0};
    int delta = 0;
    DWORD time = 0;
    std::string text; // Text: its bytes, taken one WM_CHAR at a time from `at`
    size_t at = 0;
    unsigned merged = 1; // the mouse moves this one stands for
};

// The raw input queue is bounded by its load: an event weighs one, a text one a byte. A
// mouse move or wheel step merges into the last event when that is one of its kind, so a
// flood of them takes no room. An event that does not fit is refused, except a release of a
// key or button that is down: it always goes in, so none stays down, and at most one is owed
// per key.
constexpr size_t kMaxRawLoad = 16384;
// Input taken without a break for this long yields to painting and to the display, until
// the loop next finds nothing else to do.
constexpr auto kMaxInputStreak = std::chrono::milliseconds(16);

std::mutex g_rawMutex;
std::deque<RawEvent> g_raw;
size_t g_rawLoad = 0;
ULONGLONG g_injected = 0; // units: a byte of text, else one event (a merged move too)
ULONGLONG g_taken = 0;
std::optional<std::chrono::steady_clock::time_point> g_streakStart;
bool g_yielding = false;

size_t Load(const RawEvent& e) {
    return e.kind == RawEvent::Kind::Text ? e.text.size() - e.at : 1;
}

// Queues `e` by the rule above; `owedRelease` tells that `e` releases a key or button that
// is down. Answers false when it was refused.
bool Inject(RawEvent e, bool owedRelease = false) {
    {
        std::lock_guard lock(g_rawMutex);
        RawEvent* last = g_raw.empty() ? nullptr : &g_raw.back();
        const bool mouse = e.kind == RawEvent::Kind::Mouse;
        if (mouse && last && last->kind == RawEvent::Kind::Mouse && last->code == e.code &&
            e.code == QX_MOUSE_MOVE) {
            last->pt = e.pt;
            last->time = e.time;
            ++last->merged;
            ++g_injected;
            return true;
        }
        if (mouse && last && last->kind == RawEvent::Kind::Mouse && last->code == e.code &&
            e.code == QX_MOUSE_WHEEL && last->pt.x == e.pt.x && last->pt.y == e.pt.y &&
            std::abs(last->delta + e.delta) <= 0x7FFF) {
            last->delta += e.delta;
            last->time = e.time;
            ++last->merged;
            ++g_injected;
            return true;
        }
        const size_t load = Load(e);
        if (g_rawLoad + load > kMaxRawLoad && !owedRelease)
            return false;
        g_rawLoad += load;
        g_injected += load;
        g_raw.push_back(std::move(e));
    }
    for (auto& q : AllQueues())
        q->Notify();
    return true;
}

// Bit 0x80 means held and bit 0x01 is the toggle. From 0x00 a press gives 0x81, a repeated press
// leaves 0x81, the release gives 0x01 and the next press 0x80.
void SetKey(BYTE* keys, UINT vk, bool down) {
    if (vk > 255)
        return;
    // The toggle flips just on the change from up to down, so this test must come before the held
    // bit is written; otherwise auto-repeat would flip it or no press would.
    if (down && !(keys[vk] & 0x80))
        keys[vk] ^= 0x01;
    keys[vk] = static_cast<BYTE>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
    // The sided keys move their plain key too.
    UINT plain = 0;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        plain = VK_SHIFT;
    else if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        plain = VK_CONTROL;
    else if (vk == VK_LMENU || vk == VK_RMENU)
        plain = VK_MENU;
    // The plain key takes over the held bit alone; its toggle bit stays as it was.
    if (plain)
        keys[plain] = static_cast<BYTE>(down ? (keys[plain] | 0x80) : (keys[plain] & ~0x80));
}

// Answers false for moves and the wheel and leaves `vk` and `down` untouched, so callers may read
// them after true, or must initialise them first.
bool MouseButton(UINT event, UINT& vk, bool& down) {
    switch (event) {
    case QX_MOUSE_LEFTDOWN:
        vk = VK_LBUTTON;
        down = true;
        return true;
    case QX_MOUSE_LEFTUP:
        vk = VK_LBUTTON;
        down = false;
        return true;
    case QX_MOUSE_RIGHTDOWN:
        vk = VK_RBUTTON;
        down = true;
        return true;
    case QX_MOUSE_RIGHTUP:
        vk = VK_RBUTTON;
        down = false;
        return true;
    case QX_MOUSE_MIDDLEDOWN:
        vk = VK_MBUTTON;
        down = true;
        return true;
    case QX_MOUSE_MIDDLEUP:
        vk = VK_MBUTTON;
        down = false;
        return true;
    default:
        return false;
    }
}

// Reads the plain VK_SHIFT and VK_CONTROL entries, which SetKey also moves for the left and right
// keys.
WPARAM MouseKeys(const BYTE* keys) {
    WPARAM mk = 0;
    if (keys[VK_LBUTTON] & 0x80)
        mk |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        mk |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80)
        mk |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        mk |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        mk |= MK_CONTROL;
    return mk;
}

// The deepest window under the screen point inside `container`; windows answering
// HTTRANSPARENT, and disabled ones when `skipDisabled`, let the point through to what lies
// below them. Sends WM_NCHITTEST, so the window lock must not be held.
HWND HitTest(HWND container, POINT pt, LRESULT& hit, bool skipDisabled = false) {
    // The child list is copied because WM_NCHITTEST runs window procedures without the lock, and
    // these may create, destroy or reorder windows. Each handle is therefore looked up again
    // before use.
    std::vector<HWND> children;
    {
        Guard g(Lock());
        Window* w = Find(container);
        if (!w)
            return nullptr;
        children = w->children;
    }
    for (HWND c : children) {
        {
            Guard g(Lock());
            Window* cw = Find(c);
            if (!cw || !(cw->style & WS_VISIBLE) || cw->messageOnly ||
                (skipDisabled && (cw->style & WS_DISABLED)))
                continue;
            RECT r = ScreenRect(cw);
            if (!PtInRect(&r, pt))
                continue;
        }
        LRESULT r = SendMessageA(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        if (r == HTTRANSPARENT)
            continue;
        // Children are searched just when the point is in the client area; a caption or border hit
        // ends at this window. If no child takes the point, the window itself is the answer.
        if (r == HTCLIENT) {
            LRESULT inner;
            if (HWND deeper = HitTest(c, pt, inner, skipDisabled)) {
                hit = inner;
                return deeper;
            }
        }
        hit = r;
        return c;
    }
    return nullptr;
}

// Fills `out` and answers true when a window should get the event. False means the event is used
// up without a message, though the cursor position and button state have already been updated.
bool RouteMouse(const RawEvent& e, MSG& out) {
    UINT vk = 0;
    bool down = false;
    bool button = MouseButton(e.code, vk, down);
    HWND target;
    LRESULT hit = HTCLIENT;
    WPARAM mk;
    {
        Guard g(Lock());
        InputState& in = Input();
        in.cursor = e.pt;
        if (button)
            SetKey(in.keys, vk, down);
        // Taken after SetKey, so a press message carries its own button's MK_ flag and a release
        // message no longer does.
        mk = MouseKeys(in.keys);
        target = in.capture;
    }
    // The wheel goes to the focus window, regardless of capture or what lies under the pointer,
    // with screen coordinates. The high word of wParam holds the signed delta: -120 becomes
    // 0xFF88.
    if (e.code == QX_MOUSE_WHEEL) {
        HWND focus = GetFocus();
        if (!focus)
            return false;
        out = MSG{focus,  WM_MOUSEWHEEL, MAKEWPARAM(mk, e.delta), MAKELPARAM(e.pt.x, e.pt.y),
                  e.time, e.pt};
        return true;
    }
    // With capture there is no hit test and `hit` stays HTCLIENT. Disabled windows are not skipped
    // here: one under the pointer is found and then swallows the event below, so a click does not
    // fall through to the window behind it.
    if (!target) {
        target = HitTest(Desktop(), e.pt, hit);
        if (!target)
            return false;
    }
    HWND root;
    {
        Guard g(Lock());
        Window* w = Find(target);
        if (!w || !EnabledChain(w))
            return false; // disabled windows get no input
        root = GetAncestor(target, GA_ROOT);
    }
    UINT message;
    switch (e.code) {
    case QX_MOUSE_MOVE:
        message = WM_MOUSEMOVE;
        break;
    case QX_MOUSE_LEFTDOWN:
        message = WM_LBUTTONDOWN;
        break;
    case QX_MOUSE_LEFTUP:
        message = WM_LBUTTONUP;
        break;
    case QX_MOUSE_RIGHTDOWN:
        message = WM_RBUTTONDOWN;
        break;
    case QX_MOUSE_RIGHTUP:
        message = WM_RBUTTONUP;
        break;
    case QX_MOUSE_MIDDLEDOWN:
        message = WM_MBUTTONDOWN;
        break;
    default:
        message = WM_MBUTTONUP;
        break;
    }
    // A press in a root that is not active first asks the target. MA_NOACTIVATE delivers the click
    // without activating; the two EAT answers drop the click, with or without activation.
    if (button && down && root && root != GetActiveWindow()) {
        LRESULT ma = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                  MAKELPARAM(hit, message));
        if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT)
            SetActiveWindow(root);
        if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
            return false;
    }
    Guard g(Lock());
    // The hit test and the activation messages may have destroyed the target, so the earlier
    // pointer cannot be reused.
    Window* w = Find(target);
    if (!w)
        return false;
    InputState& in = Input();
    if (button && down) {
        // A second press of the same button, soon and near, is a double click.
        int dx = std::abs(e.pt.x - in.lastClickPos.x), dy = std::abs(e.pt.y - in.lastClickPos.y);
        // `message` is still the plain button-down code here, so a left press followed by a right
        // press does not match. The unsigned time difference stays right when the tick count
        // wraps.
        bool dbl = (w->cls->style & CS_DBLCLKS) && in.lastClickWindow == target &&
                   in.lastClickButton == message &&
                   e.time - in.lastClickTime <= GetDoubleClickTime() &&
                   dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 1 &&
                   dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 + 1;
        if (dbl) {
            message += 2; // WM_xBUTTONDOWN + 2 is WM_xBUTTONDBLCLK
            // Forgetting the window keeps a third quick press from pairing with the second:
            // presses at 0, 300 and 600 ms give down, double click, down.
            in.lastClickWindow = nullptr;
        } else {
            in.lastClickWindow = target;
            in.lastClickButton = message;
            in.lastClickTime = e.time;
            in.lastClickPos = e.pt;
        }
    }
    out = MSG{};
    out.hwnd = target;
    out.time = e.time;
    out.pt = e.pt;
    // Capture is read again because a handler may have taken it during the hit test or activation;
    // the captor gets client messages even for a non-client hit. Coordinates can be negative then:
    // 10 pixels left of the client area gives a low word of 0xFFF6.
    if (hit == HTCLIENT || in.capture == target) {
        RECT c = ClientScreenRect(w);
        out.message = message;
        out.wParam = mk;
        out.lParam = MAKELPARAM(e.pt.x - c.left, e.pt.y - c.top);
    } else {
        // Client and non-client mouse messages run in the same order, so shifting the base
        // converts them: WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN. These carry
        // the hit code and screen coordinates.
        out.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        out.wParam = static_cast<WPARAM>(hit);
        out.lParam = MAKELPARAM(e.pt.x, e.pt.y);
    }
    return true;
}

bool RouteKey(const RawEvent& e, MSG& out) {
    Guard g(Lock());
    InputState& in = Input();
    const bool wasDown = e.kind == RawEvent::Kind::Key && e.code <= 255 && (in.keys[e.code] & 0x80);
    if (e.kind == RawEvent::Kind::Key)
        SetKey(in.keys, e.code, e.down);
    HWND target = in.focus;
    out = MSG{};
    out.time = e.time;
    out.pt = in.cursor;
    if (e.kind == RawEvent::Kind::Char) {
        if (!target)
            return false;
        out.message = WM_CHAR;
        out.wParam = e.code;
        out.lParam = 1;
    } else {
        bool alt = in.keys[VK_MENU] & 0x80;
        bool sys = alt || !target || e.code == VK_MENU || e.code == VK_F10;
        if (!target)
            target = in.active;
        if (!target)
            return false;
        out.message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        out.wParam = e.code;
        LPARAM l = 1;
        if (alt)
            l |= 1 << 29;
        // Bit 30 is the key's state before: a press of a key already down is a repeat.
        if (!e.down)
            l |= (1u << 30) | (1u << 31);
        else if (wasDown)
            l |= 1u << 30;
        out.lParam = static_cast<LPARAM>(static_cast<DWORD>(l));
    }
    Window* w = Find(target);
    if (!w || !EnabledChain(w))
        return false;
    out.hwnd = target;
    return true;
}

} // namespace

namespace qx::user {

bool InputPending() {
    std::lock_guard lock(g_rawMutex);
    if (g_raw.empty()) {
        g_streakStart.reset();
        return false;
    }
    if (g_yielding)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (!g_streakStart)
        g_streakStart = now;
    else if (now - *g_streakStart > kMaxInputStreak)
        g_yielding = true;
    return !g_yielding;
}

void EndInputYield() {
    {
        std::lock_guard lock(g_rawMutex);
        g_streakStart.reset();
        if (!g_yielding)
            return;
        g_yielding = false;
        if (g_raw.empty())
            return;
    }
    // A loop about to wait must see the input that waited while it painted.
    for (auto& q : AllQueues())
        q->Notify();
}

bool TakeInput(MSG& out) {
    RawEvent e;
    {
        std::lock_guard lock(g_rawMutex);
        if (g_raw.empty())
            return false;
        RawEvent& front = g_raw.front();
        if (front.kind == RawEvent::Kind::Text) {
            // A text goes out a byte at a time, and stays first until its last byte.
            e = RawEvent{RawEvent::Kind::Char,
                         static_cast<unsigned char>(front.text[front.at]),
                         true,
                         POINT{0, 0},
                         0,
                         front.time};
            ++g_taken;
            --g_rawLoad;
            if (++front.at == front.text.size())
                g_raw.pop_front();
        } else {
            e = std::move(front);
            g_raw.pop_front();
            g_taken += e.merged;
            --g_rawLoad;
        }
    }
    bool routed = e.kind == RawEvent::Kind::Mouse ? RouteMouse(e, out) : RouteKey(e, out);
    if (!routed)
        return false;
    std::shared_ptr<ThreadQueue> target;
    {
        Guard g(Lock());
        Window* w = Find(out.hwnd);
        if (!w)
            return false;
        target = w->queue;
        if (target && target != CurrentQueue()) {
            // Input for another thread's window waits in that thread's queue.
            std::lock_guard lock(target->mutex);
            target->posted.push_back(out);
            target->signaled = true;
            target->wake.notify_all();
            return false;
        }
    }
    return true;
}

// The focus is in a window that is hidden or destroyed: hand it to the parent, if any.
void FocusLeavingTree(HWND hwnd) {
    HWND next = nullptr;
    {
        Guard g(Lock());
        HWND focus = Input().focus;
        // Nothing happens when the focus is elsewhere, so hiding an unrelated window leaves it
        // alone.
        if (!focus || (focus != hwnd && !IsDescendant(hwnd, focus)))
            return;
        Window* w = Find(hwnd);
        if (w && (w->style & WS_CHILD)) {
            Window* p = Find(w->parent);
            if (p && VisibleChain(p) && EnabledChain(p))
                next = w->parent;
        }
    }
    // Called without the lock because SetFocus sends messages. A top-level window, or a child
    // whose parent is hidden or disabled, leaves `next` null and so clears the focus.
    SetFocus(next);
}

// The active window is hidden or destroyed: activate its owner or another top-level window.
void ActiveWindowGone(HWND hwnd) {
    HWND next = nullptr;
    {
        Guard g(Lock());
        if (Input().active != hwnd)
            return;
        Window* w = Find(hwnd);
        Window* o = w ? Find(w->owner) : nullptr;
        // An enabled, visible owner comes first, so closing a dialog returns to the window that
        // owns it. Failing that, the first usable top-level window of this thread in the desktop's
        // child order is taken, or none.
        if (o && VisibleChain(o) && !(o->style & WS_DISABLED)) {
            next = w->owner;
        } else {
            for (HWND t : Find(Desktop())->children) {
                Window* tw = Find(t);
                if (t != hwnd && tw && (tw->style & WS_VISIBLE) && !(tw->style & WS_DISABLED) &&
                    !tw->messageOnly && tw->queue == CurrentQueue()) {
                    next = t;
                    break;
                }
            }
        }
    }
    SetActiveWindow(next);
}

} // namespace qx::user

// ---- injection ----

QXAPI BOOL WINAPI qxInjectMouse(UINT event, int x, int y, int wheelDelta) {
    if (event > QX_MOUSE_WHEEL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RawEvent e{RawEvent::Kind::Mouse, event, false, POINT{x, y}, wheelDelta, GetTickCount()};
    UINT vk;
    bool down;
    const bool button = MouseButton(event, vk, down);
    bool wasDown = false;
    if (button) {
        Guard g(Lock());
        wasDown = Input().asyncKeys[vk] & 0x80;
    }
    if (!Inject(std::move(e), button && !down && wasDown)) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    if (button) {
        Guard g(Lock());
        SetKey(Input().asyncKeys, vk, down);
    }
    return TRUE;
}

QXAPI BOOL WINAPI qxInjectKey(UINT vk, BOOL down) {
    if (vk == 0 || vk > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool wasDown;
    {
        Guard g(Lock());
        wasDown = Input().asyncKeys[vk] & 0x80;
    }
    if (!Inject(RawEvent{RawEvent::Kind::Key, vk, down != FALSE, POINT{0, 0}, 0, GetTickCount()},
                !down && wasDown)) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    Guard g(Lock());
    SetKey(Input().asyncKeys, vk, down);
    return TRUE;
}

QXAPI BOOL WINAPI qxInjectText(const char* text) {
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!*text)
        return TRUE;
    RawEvent e{RawEvent::Kind::Text, 0, true, POINT{0, 0}, 0, GetTickCount()};
    e.text = text;
    if (!Inject(std::move(e))) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return TRUE;
}

QXAPI void WINAPI qxGetInputProgress(ULONGLONG* injected, ULONGLONG* taken) {
    std::lock_guard lock(g_rawMutex);
    if (injected)
        *injected = g_injected;
    if (taken)
        *taken = g_taken;
}

// Drains the waiting messages and returns without blocking. The display is flushed on both ways
// out, so drawing done by the handlers is shown.
QXAPI BOOL WINAPI qxPumpMessages(void) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message was removed by the peek, so it is posted again for an enclosing
            // loop or the next call to find.
            PostQuitMessage(static_cast<int>(msg.wParam));
            FlushDisplay();
            return FALSE;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    FlushDisplay();
    return TRUE;
}

// ---- focus, activation, capture ----

QXAPI HWND WINAPI GetFocus(void) {
    Guard g(Lock());
    return Input().focus;
}

// Returns the previous focus, or null when the window is refused; null also means that nothing had
// the focus, so GetFocus tells the two apart.
QXAPI HWND WINAPI SetFocus(HWND hwnd) {
    HWND old, root = nullptr;
    {
        Guard g(Lock());
        old = Input().focus;
        if (hwnd) {
            Window* w = FindOrFail(hwnd);
            if (!w)
                return nullptr;
            if (!EnabledChain(w) || (w->style & WS_MINIMIZE) ||
                (w->queue && w->queue != CurrentQueue()))
                return nullptr;
            if (hwnd == old)
                return old;
            root = GetAncestor(hwnd, GA_ROOT);
        }
    }
    // The root is activated before the focus moves. Its activation handlers may set the focus
    // themselves, so `old` is read again, and nothing more is sent if they already chose `hwnd`.
    if (root && root != GetActiveWindow()) {
        SetActiveWindow(root);
        Guard g(Lock());
        old = Input().focus;
        if (old == hwnd)
            return old;
    }
    {
        Guard g(Lock());
        if (hwnd && !Find(hwnd))
            return nullptr;
        // Stored before WM_KILLFOCUS goes out, so a handler that calls GetFocus sees the new
        // window.
        Input().focus = hwnd;
    }
    if (old && IsWindow(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // A WM_KILLFOCUS handler may have moved the focus on; the window then gets no WM_SETFOCUS for
    // a focus it no longer has.
    if (hwnd && GetFocus() == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

QXAPI HWND WINAPI GetActiveWindow(void) {
    Guard g(Lock());
    return Input().active;
}

QXAPI HWND WINAPI GetForegroundWindow(void) {
    return GetActiveWindow();
}

QXAPI HWND WINAPI SetActiveWindow(HWND hwnd) {
    HWND old;
    bool focusInOld = false;
    {
        Guard g(Lock());
        old = Input().active;
        if (hwnd) {
            Window* w = FindOrFail(hwnd);
            if (!w)
                return nullptr;
            // Activation belongs to top-level windows, so a child stands for its root.
            hwnd = GetAncestor(hwnd, GA_ROOT);
            if (hwnd == Desktop())
                return nullptr;
        }
        if (hwnd == old)
            return old;
        // Stored before any message is sent: a handler that calls SetFocus inside this window then
        // finds its root active and does not start the activation again.
        Input().active = hwnd;
        HWND focus = Input().focus;
        focusInOld = focus && old && (focus == old || IsDescendant(old, focus));
    }
    if (old && IsWindow(old)) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    }
    // Checked a second time because the deactivation handlers may have moved the focus out.
    // SetFocus(nullptr) has no root to activate, so the two functions do not recurse endlessly.
    if (focusInOld) {
        HWND focus = GetFocus();
        if (focus && (focus == old || IsChild(old, focus)))
            SetFocus(nullptr);
    }
    if (hwnd && IsWindow(hwnd)) {
        // SWP_NOACTIVATE makes this a change of order alone, without asking for activation from
        // within activation.
        if (GetTopWindow(nullptr) != hwnd)
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    }
    return old;
}

QXAPI BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    SetActiveWindow(hwnd);
    // Compares the outcome because SetActiveWindow's null result is also what it returns when no
    // window was active before.
    return GetActiveWindow() == GetAncestor(hwnd, GA_ROOT);
}

QXAPI HWND WINAPI SetCapture(HWND hwnd) {
    HWND old;
    {
        Guard g(Lock());
        if (hwnd && !FindOrFail(hwnd))
            return nullptr;
        old = Input().capture;
        Input().capture = hwnd;
    }
    // Capturing again with the same window sends nothing. The new captor is already stored, so the
    // loser's handler sees it through GetCapture.
    if (old && old != hwnd && IsWindow(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

QXAPI BOOL WINAPI ReleaseCapture(void) {
    HWND old;
    {
        Guard g(Lock());
        old = Input().capture;
        // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture
        // again finds no captor and sends nothing.
        Input().capture = nullptr;
    }
    if (old && IsWindow(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

QXAPI HWND WINAPI GetCapture(void) {
    Guard g(Lock());
    return Input().capture;
}

// ---- keys, and the window under a point ----

QXAPI SHORT WINAPI GetKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    Guard g(Lock());
    BYTE k = Input().keys[vk];
    // The held bit becomes the sign: 0x81 gives 0xFF81, which is negative and odd, and 0x01 gives
    // 1, up but toggled.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

QXAPI SHORT WINAPI GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    Guard g(Lock());
    // Reports just the held bit as of the latest injection, even for events still waiting; the
    // toggle is left out.
    return static_cast<SHORT>((Input().asyncKeys[vk] & 0x80) ? 0x8000 : 0);
}

QXAPI UINT WINAPI GetDoubleClickTime(void) {
    // Milliseconds; RouteMouse uses it as the longest gap between the two presses of a double
    // click.
    return 500;
}

// Hidden and disabled windows are passed over, so the point falls to what lies beneath.
QXAPI HWND WINAPI WindowFromPoint(POINT pt) {
    LRESULT hit;
    HWND h = HitTest(Desktop(), pt, hit, true);
    // HitTest looks at the desktop's descendants and not the desktop itself, so a point that hits
    // none falls back to it here.
    return h ? h : Desktop();
}

// Takes `pt` in the parent's client coordinates and looks at direct children alone, hidden and
// disabled ones included. It sends no WM_NCHITTEST, so the lock can stay held. Outside the client
// area the answer is null; inside but on no child it is the parent.
QXAPI HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
    Guard g(Lock());
    Window* p = FindOrFail(parent);
    if (!p)
        return nullptr;
    RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!PtInRect(&client, pt))
        return nullptr;
    for (HWND c : p->children)
        if (Window* cw = Find(c); cw && PtInRect(&cw->rect, pt))
            return c;
    return parent;
}
