// A control's per-window state, looked up by window handle.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace qx::controls {

// Owns one `State` per window of a control class. A window's state is made when the window
// is created and dropped when it is destroyed; a handle without state (a stale one, or a
// window of another class) finds none. Safe to use from any thread; a state itself is used
// only on its window's thread, so the pointer handed out stays valid until that thread drops it.
// Each thread remembers the state it found last, so that the messages of one window, which
// come in runs, find it without the lock until a state is made or dropped.
template <class State> class WindowStateTable {
public:
    // Makes the state of `hwnd`, replacing any left from before. Returns it, or nullptr when
    // memory is exhausted.
    State* Create(HWND hwnd) noexcept {
        try {
            auto state = std::make_unique<State>();
            State* raw = state.get();
            std::lock_guard lock(m_mutex);
            m_states[hwnd] = std::move(state);
            m_version.fetch_add(1, std::memory_order_acq_rel);
            return raw;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // The state of `hwnd`, or nullptr.
    State* Find(HWND hwnd) const {
        static thread_local LastFound t_last{};
        if (t_last.table == this && t_last.hwnd == hwnd &&
            t_last.version == m_version.load(std::memory_order_acquire)) {
            return t_last.state;
        }
        return FindLocked(hwnd, t_last);
    }

    // Drops the state of `hwnd`, if any.
    void Destroy(HWND hwnd) {
        std::unique_ptr<State> dropped;
        std::lock_guard lock(m_mutex);
        auto it = m_states.find(hwnd);
        if (it != m_states.end()) {
            dropped = std::move(it->second);
            m_states.erase(it);
            m_version.fetch_add(1, std::memory_order_acq_rel);
        }
    }

private:
    struct LastFound {
        const WindowStateTable* table = nullptr;
        HWND hwnd = nullptr;
        State* state = nullptr;
        uint64_t version = 0;
    };

    // Find under the lock, remembering what it found in `last`. Kept out of line, so that
    // finding the state found last stays small.
    __attribute__((noinline)) State* FindLocked(HWND hwnd, LastFound& last) const {
        std::lock_guard lock(m_mutex);
        auto it = m_states.find(hwnd);
        if (it == m_states.end()) {
            return nullptr;
        }
        last = LastFound{this, hwnd, it->second.get(), m_version.load(std::memory_order_relaxed)};
        return last.state;
    }

    mutable std::mutex m_mutex;
    // Bumped, under the lock, whenever a state is made or dropped.
    std::atomic<uint64_t> m_version{1};
    std::unordered_map<HWND, std::unique_ptr<State>> m_states;
};

} // namespace qx::controls
