// The window system's lock: recursive, and cheap to take again on the thread that holds it.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace qx::user {

// Window calls nest (a call that holds the lock looks windows up through calls that take it
// again), so most acquisitions are by the holder; those only count, without touching the mutex.
class WindowLock {
public:
    void lock() {
        const std::thread::id self = std::this_thread::get_id();
        // Equal only when this thread stored it, so a relaxed load suffices.
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    // Whether the calling thread holds the lock, for the functions whose contract needs it.
    bool HeldByThisThread() const {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    void unlock() {
        if (--m_depth == 0) {
            m_owner.store(std::thread::id(), std::memory_order_relaxed);
            m_mutex.unlock();
        }
    }

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    unsigned m_depth = 0; // written by the holder only
};

} // namespace qx::user
