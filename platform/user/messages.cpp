// Sending, posting and retrieving messages; timers; translation of keys into characters.
#include "message_pump.h"
#include "nonclient.h"
#include "window_manager.h"

#include "casefold.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace qx::user;

namespace qx::user {

// Passes messages between threads through one queue per thread, which holds posted messages, sent
// messages, timers and a quit flag under its own mutex. A send to another thread queues a shared
// record and sleeps until that thread's retrieval runs the window procedure and marks the record
// done. PeekInternal chooses what GetMessageA, PeekMessageA and WaitMessage see: sent messages are
// answered first, then come posted ones, quit, input, painting and timers. TranslateMessage and
// DispatchMessageA act on what was retrieved. Where both locks are needed, the window lock is
// taken before the queue mutex.
bool AnswerSentMessages(ThreadQueue& queue) {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> s;
        {
            // The mutex covers just the removal. The window procedure runs without it, since it
            // may itself send or post to this thread.
            std::lock_guard lock(queue.mutex);
            if (queue.sent.empty())
                return any;
            s = queue.sent.front();
            queue.sent.pop_front();
        }
        any = true;
        // This is a stack: a procedure that sends to another thread waits in SendMessageA, which
        // calls this function again. ReplyMessage answers the innermost entry.
        queue.answering.push_back(s);
        LRESULT result = CallProc(s->hwnd, s->message, s->wParam, s->lParam);
        queue.answering.pop_back();
        // The sender tests `done` while holding its own mutex, so result and flag are set under
        // that mutex; otherwise the wake could fall between its test and its sleep and be lost. A
        // message already answered by ReplyMessage keeps that earlier result.
        if (!s->noReply && s->sender && !s->replied) {
            std::lock_guard lock(s->sender->mutex);
            s->result = result;
            s->done = true;
            s->sender->wake.notify_all();
        }
    }
}

// Removes what still waits in this queue for a window. A sender blocked on a removed message has
// to be released here, because no procedure will run to answer it; no result is stored for it.
void PurgeWindow(ThreadQueue& queue, HWND hwnd) {
    // Dropped messages are completed after the queue's mutex is released, so that this mutex and a
    // sender's are not held together. Two threads purging each other's messages could otherwise
    // deadlock.
    std::deque<std::shared_ptr<SentMessage>> dropped;
    {
        std::lock_guard lock(queue.mutex);
        std::erase_if(queue.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
        std::erase_if(queue.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
        for (auto it = queue.sent.begin(); it != queue.sent.end();) {
            if ((*it)->hwnd == hwnd) {
                dropped.push_back(*it);
                it = queue.sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& s : dropped)
        if (!s->noReply && s->sender) {
            std::lock_guard lock(s->sender->mutex);
            s->done = true;
            s->sender->wake.notify_all();
        }
}

} // namespace qx::user

namespace {

// Zero for both bounds means no filter. Otherwise both ends belong to the range: with 0x100 and
// 0x108, message 0x108 passes and 0x109 does not.
bool InRange(UINT message, UINT min, UINT max) {
    if (min == 0 && max == 0)
        return true;
    return message >= min && message <= max;
}

// Messages whose parameters point at data the poster may free: they are only sent.
bool SyncOnly(UINT message) {
    switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_NOTIFY:
        return true;
    default:
        return false;
    }
}

// Ids of timers without a window, unique across threads.
std::atomic<UINT_PTR> g_nextThreadTimer{0x7FF0};

// Turns the first due timer in list order into a WM_TIMER and counts its next period from now, not
// from the old due time. A 100 ms timer served 250 ms late fires once and is due again 100 ms
// later, without a burst of missed ticks.
bool TakeTimer(ThreadQueue& q, HWND filter, MSG& out) {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(q.mutex);
    for (Timer& t : q.timers) {
        if (t.due > now || (filter && t.hwnd != filter))
            continue;
        t.due = now + std::chrono::milliseconds(t.interval);
        out = MSG{};
        out.hwnd = t.hwnd;
        out.message = WM_TIMER;
        out.wParam = t.id;
        out.lParam = reinterpret_cast<LPARAM>(t.proc);
        return true;
    }
    return false;
}

BOOL PeekInternal(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
    auto q = CurrentQueue();
    // Messages sent by other threads are answered first and whatever the filter says, because
    // their senders may be blocked until then.
    AnswerSentMessages(*q);
    // A window filter takes the window and its descendants.
    std::vector<HWND> accept;
    bool threadOnly = hwnd == reinterpret_cast<HWND>(-1);
    if (hwnd && !threadOnly) {
        // The accepted windows are gathered before the search, so that the window lock is not
        // taken while the queue mutex is held, which would reverse the lock order.
        Guard g(Lock());
        accept.push_back(hwnd);
        for (HWND h : AllWindows())
            if (IsDescendant(hwnd, h))
                accept.push_back(h);
    }
    auto matches = [&](HWND target) {
        if (!hwnd)
            return true;
        if (threadOnly)
            return target == nullptr;
        return std::find(accept.begin(), accept.end(), target) != accept.end();
    };
    for (;;) {
        bool found = false;
        {
            std::lock_guard lock(q->mutex);
            for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
                if (!InRange(it->message, min, max) || !matches(it->hwnd))
                    continue;
                *msg = *it;
                if (flags & PM_REMOVE)
                    q->posted.erase(it);
                found = true;
                break;
            }
            // Quit is a flag, not a queued message, and is reported once no posted message is
            // left. A message posted after PostQuitMessage is therefore still delivered before
            // WM_QUIT, and one that the filter rejects holds WM_QUIT back.
            if (!found && q->quit && q->posted.empty() && InRange(WM_QUIT, min, max)) {
                *msg = MSG{};
                msg->message = WM_QUIT;
                msg->wParam = static_cast<WPARAM>(q->quitCode);
                if (flags & PM_REMOVE)
                    q->quit = false;
                found = true;
            }
        }
        if (found)
            break;
        // Input is taken just by calls that remove messages and name no window. WaitMessage peeks
        // without removing, so it tests InputPending itself.
        bool wantsInput = InRange(WM_KEYDOWN, min, max) || InRange(WM_MOUSEMOVE, min, max) ||
                          (min == 0 && max == 0);
        if (!hwnd && wantsInput && (flags & PM_REMOVE) && InputPending()) {
            if (TakeInput(*msg))
                break;
            continue; // routed to another thread, or dropped: look again
        }
        if (InRange(WM_PAINT, min, max) && NextPaint(hwnd, *msg))
            break;
        if (InRange(WM_TIMER, min, max) && TakeTimer(*q, hwnd, *msg))
            break;
        // Nothing matched, so the thread is about to go idle. Reporting screen changes here
        // gathers the drawing of several messages into one report to the display.
        FlushDisplay();
        // Input that yielded to painting waits still: it is served now.
        if (!hwnd && wantsInput && (flags & PM_REMOVE) && InputPending())
            continue;
        return FALSE;
    }
    Guard g(Lock());
    if (!msg->time)
        msg->time = GetTickCount();
    Input().lastMessageTime = msg->time;
    Input().lastMessagePos = msg->pt;
    return TRUE;
}

// Maps a virtual key to a character, or to 0 when it has none. Control with a letter gives a
// control code: Ctrl+C is 67 - 65 + 1 = 3. Control with another key gives 0.
UINT TranslateKey(UINT vk, bool shift, bool caps, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other: with both on, key 65 becomes 65 + 32 = 97, a
        // small 'a'.
        return (shift != caps) ? vk : vk + ('a' - 'A');
    }
    if (control)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? static_cast<UINT>(")!@#$%^&*("[vk - '0']) : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    struct Pair {
        UINT vk;
        char plain, shifted;
    };
    static const Pair oem[] = {
        {0xBA, ';', ':'},        {0xBB, '=', '+'},     {0xBC, ',', '<'},
        {0xBD, '-', '_'},        {0xBE, '.', '>'},     {0xBF, '/', '?'},
        {0xC0, '`', '~'},        {0xDB, '[', '{'},     {0xDC, '\\', '|'},
        {0xDD, ']', '}'},        {0xDE, '\'', '"'},    {VK_SPACE, ' ', ' '},
        {VK_MULTIPLY, '*', '*'}, {VK_ADD, '+', '+'},   {VK_SUBTRACT, '-', '-'},
        {VK_DECIMAL, '.', '.'},  {VK_DIVIDE, '/', '/'}};
    for (const Pair& p : oem)
        if (p.vk == vk)
            return static_cast<UINT>(static_cast<unsigned char>(shift ? p.shifted : p.plain));
    switch (vk) {
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

} // namespace

QXAPI LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // The list is copied so that the lock is free while the procedures run, as they may create
        // or destroy windows. Their answers are discarded.
        std::vector<HWND> tops;
        {
            Guard g(Lock());
            if (Window* d = Find(Desktop()))
                tops = d->children;
        }
        for (HWND h : tops)
            SendMessageA(h, message, wParam, lParam);
        return 0;
    }
    // A window of this thread is called directly.
    LRESULT result = 0;
    if (CallThreadWindow(hwnd, message, wParam, lParam, result))
        return result;
    std::shared_ptr<ThreadQueue> target;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return 0;
        target = w->queue;
    }
    auto self = CurrentQueue();
    if (!target || target == self)
        return CallProc(hwnd, message, wParam, lParam);
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->message = message;
    s->wParam = wParam;
    s->lParam = lParam;
    s->sender = self;
    {
        std::lock_guard lock(target->mutex);
        if (target->dead)
            return 0;
        target->sent.push_back(s);
        target->signaled = true;
        target->wake.notify_all();
    }
    // Wait for the answer, answering what others send to this thread meanwhile.
    for (;;) {
        AnswerSentMessages(*self);
        std::unique_lock lock(self->mutex);
        if (s->done)
            return s->result;
        // Wakes for a newly sent message as well as for the answer. If two threads send to each
        // other, each has to run the other's message before either gets its result. The mutex is
        // released at the end of each round, before AnswerSentMessages locks it.
        self->wake.wait(lock, [&] { return s->done || !self->sent.empty(); });
        if (s->done)
            return s->result;
    }
}

QXAPI BOOL WINAPI SendNotifyMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> target;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        target = w->queue;
    }
    if (!target || target == CurrentQueue()) {
        CallProc(hwnd, message, wParam, lParam);
        return TRUE;
    }
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->message = message;
    s->wParam = wParam;
    s->lParam = lParam;
    s->noReply = true;
    std::lock_guard lock(target->mutex);
    if (target->dead)
        return FALSE;
    target->sent.push_back(s);
    target->signaled = true;
    target->wake.notify_all();
    return TRUE;
}

QXAPI BOOL WINAPI InSendMessage(void) {
    return !CurrentQueue()->answering.empty();
}

// Releases the sender before the procedure has returned, so that long work need not hold it up.
// Setting `replied` makes AnswerSentMessages discard the procedure's own return value. The call
// fails outside a sent message, for notify messages and on a second reply.
QXAPI BOOL WINAPI ReplyMessage(LRESULT result) {
    auto q = CurrentQueue();
    if (q->answering.empty())
        return FALSE;
    auto& s = q->answering.back();
    if (s->noReply || s->replied || !s->sender)
        return FALSE;
    std::lock_guard lock(s->sender->mutex);
    s->result = result;
    s->done = true;
    s->replied = true;
    s->sender->wake.notify_all();
    return TRUE;
}

// Callers hold the window lock, under which the cursor position is read here. A queue takes at
// most 10000 posted messages; the next post fails with a quota error.
static BOOL PostTo(ThreadQueue& q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(q.mutex);
    if (q.dead)
        return TRUE; // the platform accepts it; nobody will read it
    if (q.posted.size() >= 10000) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = Input().cursor;
    q.posted.push_back(m);
    q.signaled = true;
    q.wake.notify_all();
    return TRUE;
}

QXAPI BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (SyncOnly(message)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    if (!hwnd) {
        auto q = CurrentQueue();
        Guard g(Lock());
        return PostTo(*q, nullptr, message, wParam, lParam);
    }
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        {
            Guard g(Lock());
            if (Window* d = Find(Desktop()))
                tops = d->children;
        }
        for (HWND h : tops)
            PostMessageA(h, message, wParam, lParam);
        return TRUE;
    }
    // The window lock is held while queueing so that a window being destroyed cannot get
    // a message after its queue was purged.
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    // A window without a queue has no thread to read the message: the post counts as a success and
    // the message is discarded.
    if (!w->queue)
        return TRUE;
    return PostTo(*w->queue, hwnd, message, wParam, lParam);
}

QXAPI BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (SyncOnly(message)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    for (auto& q : AllQueues())
        if (q->threadId == threadId) {
            Guard g(Lock());
            return PostTo(*q, nullptr, message, wParam, lParam);
        }
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
}

// A second call before WM_QUIT is retrieved just replaces the exit code. The condition variable
// need not be notified, since the queue belongs to the calling thread, which is plainly not
// asleep.
QXAPI void WINAPI PostQuitMessage(int code) {
    auto q = CurrentQueue();
    std::lock_guard lock(q->mutex);
    q->quit = true;
    q->quitCode = code;
    q->signaled = true;
}

QXAPI BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !FindOrFail(hwnd))
        return FALSE;
    return PeekInternal(msg, hwnd, min, max, flags);
}

// Called with the queue's mutex held. The sleep ends at the earliest timer or after 500 ms,
// whichever comes first; a timer already overdue ends the wait at once.
static std::chrono::steady_clock::time_point NextWake(ThreadQueue& q) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (const Timer& t : q.timers)
        limit = std::min(limit, t.due);
    return limit;
}

QXAPI BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !FindOrFail(hwnd))
        return -1;
    auto q = CurrentQueue();
    for (;;) {
        {
            std::lock_guard lock(q->mutex);
            // Cleared before looking, not before sleeping. A message posted between the look and
            // the wait sets the flag again, so the wait returns at once; clearing it later would
            // lose that wake.
            q->signaled = false;
        }
        if (PeekInternal(msg, hwnd, min, max, PM_REMOVE))
            return msg->message != WM_QUIT;
        std::unique_lock lock(q->mutex);
        q->wake.wait_until(lock, NextWake(*q), [&] { return q->signaled || !q->sent.empty(); });
    }
}

QXAPI BOOL WINAPI WaitMessage(void) {
    auto q = CurrentQueue();
    MSG m;
    for (;;) {
        {
            std::lock_guard lock(q->mutex);
            q->signaled = false;
        }
        if (InputPending() || PeekInternal(&m, nullptr, 0, 0, PM_NOREMOVE))
            return TRUE;
        std::unique_lock lock(q->mutex);
        q->wake.wait_until(lock, NextWake(*q), [&] { return q->signaled || !q->sent.empty(); });
    }
}

QXAPI DWORD WINAPI GetMessageTime(void) {
    Guard g(Lock());
    return Input().lastMessageTime;
}

QXAPI DWORD WINAPI GetMessagePos(void) {
    Guard g(Lock());
    POINT p = Input().lastMessagePos;
    // The low word holds x and the high word y: (300, 200) gives 0x00C8012C.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

QXAPI BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    UINT ch = TranslateKey(static_cast<UINT>(msg->wParam), shift, caps, control);
    if (!ch)
        return FALSE;
    UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    auto q = CurrentQueue();
    Guard g(Lock());
    // The character comes before anything else queued, as if typed at this moment.
    std::lock_guard lock(q->mutex);
    // The copy keeps the key message's window, time and lParam, so the character carries the same
    // repeat count and scan code.
    MSG m = *msg;
    m.message = charMessage;
    m.wParam = ch;
    q->posted.push_front(m);
    q->signaled = true;
    return TRUE;
}

QXAPI LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // While a scroll bar tracks the mouse, its mouse and timer messages are the bar's.
    if (ScrollTrackMessage(*msg))
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto q = CurrentQueue();
        TIMERPROC proc = nullptr;
        {
            std::lock_guard lock(q->mutex);
            // The procedure is looked up under the mutex but called after its release, since it
            // may call SetTimer or KillTimer, which lock the same queue.
            for (const Timer& t : q->timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    proc = t.proc;
        }
        // Only a procedure this thread registered is called: lParam of a posted WM_TIMER is
        // the poster's to choose.
        if (proc)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    LRESULT result = 0;
    if (CallThreadWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam, result))
        return result;
    {
        Guard g(Lock());
        Window* w = FindOrFail(msg->hwnd);
        if (!w)
            return 0;
        if (w->queue && w->queue != CurrentQueue()) {
            SetLastError(ERROR_MESSAGE_SYNC_ONLY);
            return 0;
        }
    }
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A window's timer can be set just by the thread that owns the window. Intervals below 10 ms are
// raised: a request for 3 ms runs at 10.
QXAPI UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    auto q = CurrentQueue();
    if (hwnd) {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return 0;
        if (w->queue != q) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    std::lock_guard lock(q->mutex);
    if (!hwnd)
        id = g_nextThreadTimer++;
    Timer t{hwnd, id, elapse, proc,
            std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse)};
    // Setting the same window and id again replaces the timer and restarts its period, so repeated
    // calls do not pile up entries.
    for (Timer& have : q->timers)
        if (have.hwnd == hwnd && have.id == id) {
            have = t;
            return hwnd ? (id ? id : 1) : id;
        }
    q->timers.push_back(t);
    return hwnd ? (id ? id : 1) : id;
}

QXAPI BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    auto q = CurrentQueue();
    std::lock_guard lock(q->mutex);
    auto before = q->timers.size();
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (q->timers.size() == before) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A WM_TIMER already queued for it would be stale.
    std::erase_if(q->posted, [&](const MSG& m) {
        return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id;
    });
    return TRUE;
}

QXAPI UINT WINAPI RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static std::vector<std::string> names;
    Guard g(Lock());
    // An id is 0xC000 plus the index of the name, so names must not be removed or reordered once
    // registered. Spellings that differ just in case share an id.
    for (size_t i = 0; i < names.size(); ++i)
        if (qx::text::EqualsFolded(names[i], name))
            return static_cast<UINT>(0xC000 + i);
    // With 0x3FFF names the last index is 0x3FFE and its id 0xFFFE, so ids stay within 16 bits.
    if (names.size() >= 0x3FFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}
