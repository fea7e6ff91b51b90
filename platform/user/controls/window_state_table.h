// A control's per-window state, looked up by window handle.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace qx::controls {

// Owns one `State` per window of a control class. A window's state is made when the window
// is created and dropped when it is destroyed; a handle without state (a stale one, or a
// window of another class) finds none. Safe to use from any thread; a state itself is used
// only on its window's thread, so the pointer handed out stays valid until that thread drops it.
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
            return raw;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // The state of `hwnd`, or nullptr.
    State* Find(HWND hwnd) const {
        std::lock_guard lock(m_mutex);
        auto it = m_states.find(hwnd);
        return it == m_states.end() ? nullptr : it->second.get();
    }

    // Drops the state of `hwnd`, if any.
    void Destroy(HWND hwnd) {
        std::unique_ptr<State> dropped;
        std::lock_guard lock(m_mutex);
        auto it = m_states.find(hwnd);
        if (it != m_states.end()) {
            dropped = std::move(it->second);
            m_states.erase(it);
        }
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<HWND, std::unique_ptr<State>> m_states;
};

} // namespace qx::controls
