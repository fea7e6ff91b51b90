// The window and class tables, the thread queues' registry and the tree's geometry.
#include "window_manager.h"

#include "painting.h"

#include "casefold.h"

#include <atomic>
#include <cstring>

#include <qx/check.h>
#include <qx/winctrl.h>

#include "controls/builtin_classes.h"

namespace qx::user {

namespace {

// The highest index that fits the low 16 bits of a handle. Index 0 is never given out, so this is
// also the largest number of windows, the desktop included.
constexpr size_t kMaxWindows = 0xFFFF;
// Handles keep 15 bits of generation so that they stay positive 32-bit values. A slot whose
// generation has reached the last one is retired rather than reused, so a stale handle can
// never come back as a live window's.
constexpr uint16_t kLastGeneration = 0x7FFF;

// Everything behind the one lock, kept in a single object. Apart from the desktop handle, its
// members are read and changed with the lock held.
struct Tables {
    WindowLock lock;
    std::vector<std::unique_ptr<Window>> windows; // index 0 unused
    // Slots of released windows that may be used again; retired slots never enter it.
    std::vector<uint16_t> freeList;
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::atomic<HWND> desktop{nullptr}; // set once; read without the lock
    InputState input;
    // Weak references, so the registry doesn't keep the queue of a finished thread alive.
    std::vector<std::weak_ptr<ThreadQueue>> queues;
    bool builtinsRegistered = false;
};

Tables& T() {
    static Tables* t = new Tables; // never destroyed: windows may outlive static destructors
    return *t;
}

// The generation goes in the high half and the index in the low half: index 5 with generation 2
// gives 0x00020005.
HWND Encode(size_t index, uint16_t generation) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>((static_cast<uint32_t>(generation) << 16) |
                                                         static_cast<uint32_t>(index)));
}

// Splits a handle without consulting the table. Values above 31 bits, index 0 and generation 0 are
// refused, so nullptr and any value below 0x10000 fail here.
bool Decode(HWND hwnd, size_t& index, uint16_t& generation) {
    uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
    if (v > 0x7FFFFFFFu)
        return false;
    index = v & 0xFFFF;
    generation = static_cast<uint16_t>(v >> 16);
    return index != 0 && generation != 0;
}

// Answers erase and paint requests as handled without drawing anything; other messages get the
// default treatment.
LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND || msg == WM_PAINT)
        return 1;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Needs the lock, as Allocate asserts. The class is not added to the class table, so FindClass
// doesn't find it. The window has no parent, which is what ends the walks up the tree, and no
// queue, so it belongs to no thread.
void CreateDesktop(Tables& t) {
    Window* w = nullptr;
    HWND h = Allocate(w);
    auto cls = std::make_shared<WindowClass>();
    cls->name = "#32769";
    cls->atom = 0x8001;
    cls->proc = DesktopProc;
    w->cls = cls;
    w->proc = DesktopProc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    int cx = Screen().width, cy = Screen().height;
    w->rect = RECT{0, 0, cx, cy};
    w->client = w->rect;
    // Stored last and with release order, so a thread that reads the handle without the lock also
    // sees the finished record.
    t.desktop.store(h, std::memory_order_release);
}

} // namespace

WindowLock& Lock() {
    return T().lock;
}

// The pointer is good only while the lock stays held, since Release replaces the record. A null or
// malformed handle simply answers nullptr.
Window* Find(HWND hwnd) {
    QX_ASSERT(Lock().HeldByThisThread());
    size_t index;
    uint16_t generation;
    if (!Decode(hwnd, index, generation))
        return nullptr;
    auto& t = T();
    if (index >= t.windows.size())
        return nullptr;
    Window* w = t.windows[index].get();
    // Both tests are needed. A freed slot keeps its old generation, so only alive rejects the old
    // handle; once the slot is reused with generation 3, a handle of generation 2 fails the
    // comparison.
    if (!w || !w->alive || w->generation != generation)
        return nullptr;
    return w;
}

// Takes the lock itself, but a caller that uses the returned pointer must hold the lock around the
// call, because this guard ends on return. The desktop is created first if needed.
Window* FindOrFail(HWND hwnd) {
    Guard g(Lock());
    auto& t = T();
    if (!t.desktop)
        CreateDesktop(t);
    Window* w = Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

HWND Desktop() {
    auto& t = T();
    // Asked on nearly every call of the window system; only its creation needs the lock.
    if (HWND h = t.desktop.load(std::memory_order_acquire))
        return h;
    Guard g(Lock());
    // Checked again under the lock, as another thread may have created the desktop since the first
    // load.
    if (!t.desktop.load(std::memory_order_relaxed))
        CreateDesktop(t);
    return t.desktop.load(std::memory_order_relaxed);
}

// Takes the most recently freed slot if there is one, and otherwise grows the table by one. The
// new record is alive but otherwise blank; the caller fills it in before releasing the lock.
HWND Allocate(Window*& out) {
    QX_ASSERT(Lock().HeldByThisThread());
    auto& t = T();
    // Slot 0 is filled with an empty entry, so that no window gets index 0, which Decode refuses.
    if (t.windows.empty())
        t.windows.resize(1);
    size_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        // The size counts slot 0 too: a size of 0xFFFF still allows the last index, 0xFFFF, and a
        // size of 0x10000 means the table is full.
        if (t.windows.size() > kMaxWindows)
            return nullptr;
        index = t.windows.size();
        t.windows.push_back(nullptr);
    }
    auto& slot = t.windows[index];
    // A brand new slot starts at generation 1, and a reused one goes one past its previous window.
    // Release keeps slots at the last generation off the free list, so this never goes beyond
    // 0x7FFF.
    uint16_t generation = static_cast<uint16_t>((slot ? slot->generation : 0) + 1);
    slot = std::make_unique<Window>();
    slot->generation = generation;
    slot->alive = true;
    out = slot.get();
    return Encode(index, generation);
}

// Only drops the table entry. Links from parents, children and input state must be undone first,
// as FreeTree does. A malformed handle is ignored, but the generation is not compared, so the
// caller must pass a live handle.
void Release(HWND hwnd) {
    QX_ASSERT(Lock().HeldByThisThread());
    size_t index;
    uint16_t generation;
    if (!Decode(hwnd, index, generation))
        return;
    auto& t = T();
    if (index >= t.windows.size() || !t.windows[index])
        return;
    // Invalidates the per-thread cache of resolved windows, which would otherwise still answer for
    // the freed handle.
    WindowTableChanged();
    // Keep the generation in a fresh record so that the next owner of the slot gets a new one.
    auto fresh = std::make_unique<Window>();
    fresh->generation = t.windows[index]->generation;
    t.windows[index] = std::move(fresh);
    // A slot released at generation 0x7FFF stays empty for good, which costs the table one place.
    if (t.windows[index]->generation < kLastGeneration)
        t.freeList.push_back(static_cast<uint16_t>(index));
}

// In table order, not z-order, and with the desktop included. Handles are returned instead of
// pointers, so a caller can look each one up again and notice those that died meanwhile.
std::vector<HWND> AllWindows() {
    QX_ASSERT(Lock().HeldByThisThread());
    auto& t = T();
    std::vector<HWND> all;
    for (size_t i = 1; i < t.windows.size(); ++i)
        if (t.windows[i] && t.windows[i]->alive)
            all.push_back(Encode(i, t.windows[i]->generation));
    return all;
}

InputState& Input() {
    QX_ASSERT(Lock().HeldByThisThread());
    return T().input;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    // Lives as long as its thread; its destructor runs at thread exit and closes the queue even if
    // windows still hold a reference to it.
    struct Holder {
        std::shared_ptr<ThreadQueue> queue;
        ~Holder() {
            if (!queue)
                return;
            std::deque<std::shared_ptr<SentMessage>> pending;
            {
                // Marking the queue dead and taking its messages happen under one lock, so a
                // message is either in the list taken here or was added with dead already set.
                std::lock_guard lock(queue->mutex);
                queue->dead = true;
                pending.swap(queue->sent);
            }
            // Nobody will answer these: release their senders.
            for (auto& s : pending)
                if (s->sender) {
                    std::lock_guard lock(s->sender->mutex);
                    // Set under the sender's own mutex before the wake-up, so a sender waiting
                    // under that mutex doesn't miss the change.
                    s->done = true;
                    s->sender->wake.notify_all();
                }
        }
    };
    thread_local Holder holder;
    if (!holder.queue) {
        holder.queue = std::make_shared<ThreadQueue>();
        holder.queue->threadId = GetCurrentThreadId();
        Guard g(Lock());
        auto& qs = T().queues;
        // Entries of finished threads are swept out whenever a new thread registers, which keeps
        // the list from growing without end.
        std::erase_if(qs, [](const std::weak_ptr<ThreadQueue>& q) { return q.expired(); });
        qs.push_back(holder.queue);
    }
    return holder.queue;
}

// Returns strong references, so the queues stay valid after the lock is released, even if their
// threads end.
std::vector<std::shared_ptr<ThreadQueue>> AllQueues() {
    Guard g(Lock());
    std::vector<std::shared_ptr<ThreadQueue>> out;
    for (auto& q : T().queues)
        if (auto s = q.lock())
            out.push_back(s);
    return out;
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The usual case, a window of the calling thread, is answered here, often from the cache
    // without taking the lock.
    if (CallThreadWindow(hwnd, msg, wParam, lParam, result))
        return result;
    // Reached for a stale handle or for a window whose queue isn't this thread's. The procedure is
    // copied out under the lock and called after its release, because a procedure may run for long
    // and call back in.
    WNDPROC proc;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc;
    }
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---- classes ----

void EnsureBuiltinClasses() {
    Guard g(Lock());
    auto& t = T();
    if (t.builtinsRegistered)
        return;
    // Set before registering anything: RegisterClassA below comes back here through
    // RegisterClassExA, and without the flag the two would call each other endlessly.
    t.builtinsRegistered = true;
    WNDCLASSA dialog{};
    dialog.style = CS_DBLCLKS | CS_SAVEBITS;
    dialog.lpfnWndProc = DefDlgProcA;
    dialog.cbWndExtra = DLGWINDOWEXTRA;
    // A system colour stands in for a brush as its index plus one, so that colour 0 differs from
    // no brush.
    dialog.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_3DFACE + 1));
    dialog.lpszClassName = "#32770";
    RegisterClassA(&dialog);
    qx::RegisterBuiltinControlClasses();
}

// Needs the lock. An argument that fits in 16 bits is taken as an atom and anything else as a name
// pointer, so the atom case must be settled before the argument is read as a string.
static std::shared_ptr<WindowClass> FindClassLocked(LPCSTR nameOrAtom) {
    auto& t = T();
    if (!nameOrAtom)
        return nullptr;
    if (IS_INTRESOURCE(nameOrAtom)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(nameOrAtom));
        for (auto& c : t.classes)
            if (c->atom == atom)
                return c;
        return nullptr;
    }
    for (auto& c : t.classes)
        if (qx::text::EqualsFolded(c->name, nameOrAtom))
            return c;
    return nullptr;
}

// The result shares ownership, so the class stays usable for the caller even if it is unregistered
// meanwhile.
std::shared_ptr<WindowClass> FindClass(LPCSTR nameOrAtom) {
    Guard g(Lock());
    EnsureBuiltinClasses();
    return FindClassLocked(nameOrAtom);
}

// ---- geometry ----

bool IsTopLevel(const Window* w) {
    return w->parent == T().desktop.load(std::memory_order_relaxed);
}

// Climbs to the desktop, adding at each step the ancestor's position and the offset of its client
// area. A child at (10,10,60,30) in a top-level window at (100,50) with its client area at (8,30)
// moves by (108,80) to (118,90,168,110).
RECT ScreenRect(const Window* w) {
    RECT r = w->rect;
    for (const Window* p = Find(w->parent); p; p = Find(p->parent)) {
        int dx = p->rect.left + p->client.left, dy = p->rect.top + p->client.top;
        OffsetRect(&r, dx, dy);
    }
    return r;
}

RECT ClientScreenRect(const Window* w) {
    RECT r = ScreenRect(w);
    return RECT{r.left + w->client.left, r.top + w->client.top, r.left + w->client.right,
                r.top + w->client.bottom};
}

// The walk includes the desktop, which is created visible. A null window passes.
bool VisibleChain(const Window* w) {
    for (; w; w = Find(w->parent))
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

// Stops before the desktop, whose own style doesn't count.
bool EnabledChain(const Window* w) {
    for (; w && w != Find(T().desktop.load(std::memory_order_relaxed)); w = Find(w->parent))
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

// Strict: a window is not its own descendant. The parent handle is compared before it is looked
// up, and a stale hwnd answers false.
bool IsDescendant(HWND ancestor, HWND hwnd) {
    const Window* w = Find(hwnd);
    while (w) {
        if (w->parent == ancestor)
            return true;
        w = Find(w->parent);
    }
    return false;
}

// Climbs until the parent is the desktop, so a top-level window answers itself, as does the
// desktop. The result is nullptr when hwnd or an ancestor on the way no longer resolves.
HWND RootOf(HWND hwnd) {
    HWND desktop = Desktop();
    Window* w = Find(hwnd);
    while (w && w->parent && w->parent != desktop) {
        hwnd = w->parent;
        w = Find(hwnd);
    }
    return w ? hwnd : nullptr;
}

} // namespace qx::user

using namespace qx::user;

// ---- class API ----

static ATOM RegisterClassCommon(const WNDCLASSEXA& wc) {
    // The upper limit of 4096 bounds the extra bytes allocated for the class and for every window
    // made from it.
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
        wc.cbClsExtra > 4096 || wc.cbWndExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Guard g(Lock());
    auto& t = T();
    // Names are compared without regard to case, so "button" collides with "Button". This keeps
    // lookups by name unambiguous.
    if (FindClassLocked(wc.lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    // A class can be looked up by atom but not registered under one; it needs a name string to
    // copy.
    if (IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    c->name = wc.lpszClassName;
    c->atom = c->name == "#32770" ? 0x8002 : t.nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName))
        c->menuName = wc.lpszMenuName;
    c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    t.classes.push_back(c);
    return c->atom;
}

QXAPI ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Starts zeroed, so the small icon, which WNDCLASSA lacks, stays null.
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

QXAPI ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The built-in classes go first, so that an application can't claim one of their names before
    // they exist.
    EnsureBuiltinClasses();
    return RegisterClassCommon(*wc);
}

// The instance is ignored; a class is found by name or atom alone.
QXAPI BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
    Guard g(Lock());
    auto& t = T();
    auto c = FindClassLocked(name);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // Removes only the table's reference; a caller still holding the class from FindClass keeps it
    // alive.
    std::erase(t.classes, c);
    return TRUE;
}

QXAPI BOOL WINAPI GetClassInfoA(HINSTANCE, LPCSTR name, LPWNDCLASSA out) {
    auto c = FindClass(name);
    if (!c || !out) {
        SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    Guard g(Lock());
    *out = WNDCLASSA{};
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = nullptr;
    // Hands back the caller's own name pointer, so it lasts only as long as the caller's string,
    // and a lookup by atom gets nullptr.
    out->lpszClassName = IS_INTRESOURCE(name) ? nullptr : name;
    return TRUE;
}

QXAPI int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Leaves room for the terminator: "Button" into a buffer of 5 gives "Butt" and returns 4.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

QXAPI ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    WindowClass& c = *w->cls;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE:
        return c.style;
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c.clsExtra);
    case GCW_ATOM:
        return c.atom;
    default:
        // A non-negative index is a byte offset into the class's extra bytes, and the whole value
        // must fit. With 16 extra bytes and 8-byte values, offsets 0 to 8 are valid. The copy goes
        // through memcpy because an offset need not be aligned.
        if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
            ULONG_PTR v;
            memcpy(&v, c.extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Keeps only the low 32 bits, so a 64-bit pointer or handle may not survive it.
QXAPI DWORD WINAPI GetClassLongA(HWND hwnd, int index) {
    return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}

QXAPI ULONG_PTR WINAPI SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    // The class record is shared, so a change here is seen through every window of the class.
    WindowClass& c = *w->cls;
    // Read before the switch overwrites it, since the old value is the result. The nested call
    // takes the lock again, which relies on the lock being recursive.
    ULONG_PTR old = GetClassLongPtrA(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND:
        c.background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        c.cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        c.icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_WNDPROC:
        // Affects only windows created later: existing ones run the copy NewWindow made. For that
        // reason the cache of resolved procedures needs no invalidation here.
        c.proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        c.style = static_cast<UINT>(value);
        break;
    // Fields that can be read but have no case here, such as GCW_ATOM, end up here as well and
    // fail with ERROR_INVALID_INDEX.
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= c.extra.size()) {
            memcpy(c.extra.data() + index, &value, sizeof value);
            break;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}
