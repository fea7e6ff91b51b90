// A control's state from its window's creation to its destruction, and the start every
// control's window procedure shares.
#pragma once

#include "window_state_table.h"

namespace qx::controls {

// What every control's state carries for the guards below.
struct StateLifetime {
    int useCount = 0;       // calls of the window procedure still running
    bool destroyed = false; // the window is gone; the last running call drops the state
};

// A parent may destroy a control from inside a notification the control sends it. The
// control's state then has to outlive the window until every call of its procedure that is
// still running has returned. `State` derives from StateLifetime.
template <class State>
void ReleaseUse(WindowStateTable<State>& table, HWND hwnd, State& state) {
    if (--state.useCount == 0 && state.destroyed) {
        table.Destroy(hwnd);
    }
}

template <class State> class StateUse {
public:
    StateUse(WindowStateTable<State>& table, HWND hwnd, State& state)
        : m_table(table), m_hwnd(hwnd), m_state(state) {
        ++m_state.useCount;
    }
    ~StateUse() { ReleaseUse(m_table, m_hwnd, m_state); }
    StateUse(const StateUse&) = delete;
    StateUse& operator=(const StateUse&) = delete;

private:
    WindowStateTable<State>& m_table;
    HWND m_hwnd;
    State& m_state;
};

// WM_NCDESTROY: drops the state of `hwnd` now, or marks it to be dropped when the last running
// call of the procedure returns.
template <class State> void DropState(WindowStateTable<State>& table, HWND hwnd) {
    State* state = table.Find(hwnd);
    if (state != nullptr && state->useCount > 0) {
        state->destroyed = true;
        return;
    }
    table.Destroy(hwnd);
}

// The start of a control's window procedure, one per call:
//   WM_NCCREATE makes the window's state and hands it to `init` (when given) with the creation
//   record; no memory or a false answer refuses the window and drops the state;
//   WM_NCDESTROY drops the state, once no running call of the procedure uses it;
//   a message for a window without state goes to DefWindowProcA.
// Answered() tells whether one of these took the message, Result() is then its answer. For
// any other message the state is held for the life of this object, so the rest of the
// procedure may use it even when the window is destroyed meanwhile.
template <class State> class ControlCall {
public:
    using Init = bool (*)(HWND hwnd, State& state, const CREATESTRUCTA* create);

    ControlCall(WindowStateTable<State>& table, HWND hwnd, UINT message, WPARAM wParam,
                LPARAM lParam, Init init = nullptr) {
        if (message == WM_NCCREATE) {
            State* state = table.Create(hwnd);
            if (state == nullptr ||
                (init != nullptr &&
                 !init(hwnd, *state, reinterpret_cast<const CREATESTRUCTA*>(lParam)))) {
                table.Destroy(hwnd);
                Answer(FALSE);
                return;
            }
            Answer(DefWindowProcA(hwnd, message, wParam, lParam));
            return;
        }
        if (message == WM_NCDESTROY) {
            DropState(table, hwnd);
            Answer(DefWindowProcA(hwnd, message, wParam, lParam));
            return;
        }
        m_state = table.Find(hwnd);
        if (m_state == nullptr) {
            Answer(DefWindowProcA(hwnd, message, wParam, lParam));
            return;
        }
        m_table = &table;
        m_hwnd = hwnd;
        ++m_state->useCount;
    }
    ~ControlCall() {
        if (m_table != nullptr) {
            ReleaseUse(*m_table, m_hwnd, *m_state);
        }
    }
    ControlCall(const ControlCall&) = delete;
    ControlCall& operator=(const ControlCall&) = delete;

    bool Answered() const { return m_answered; }
    LRESULT Result() const { return m_result; }
    // The window's state; only when the prologue did not answer.
    State* operator->() const { return m_state; }
    State& operator*() const { return *m_state; }

private:
    void Answer(LRESULT result) {
        m_answered = true;
        m_result = result;
    }

    State* m_state = nullptr;
    WindowStateTable<State>* m_table = nullptr; // set while this call holds the state
    HWND m_hwnd = nullptr;
    bool m_answered = false;
    LRESULT m_result = 0;
};

} // namespace qx::controls
