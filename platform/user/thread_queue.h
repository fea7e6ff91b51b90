// A thread's message queue: posted messages, messages sent from other threads, timers.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace qx::user {

struct ThreadQueue;

// A message sent from another thread; the sender waits until `done`.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool noReply = false; // SendNotifyMessage: nobody waits
    bool replied = false; // ReplyMessage answered early
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC proc = nullptr;
    std::chrono::steady_clock::time_point due;
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers; // guarded by `mutex`
    bool signaled = false;     // something for the thread arrived: look again
    bool quit = false;
    int quitCode = 0;
    bool dead = false;
    // Messages from other threads being answered now, innermost last.
    std::vector<std::shared_ptr<SentMessage>> answering;

    // Wakes the thread waiting in GetMessage, WaitMessage or a cross-thread send.
    void Notify() {
        std::lock_guard lock(mutex);
        signaled = true;
        wake.notify_all();
    }
};

// Answers the messages other threads sent to the calling thread. Answers whether it did any.
bool AnswerSentMessages(ThreadQueue& queue);
// Drops messages and timers of `hwnd` (being destroyed) and answers its pending sends with 0.
void PurgeWindow(ThreadQueue& queue, HWND hwnd);

} // namespace qx::user
