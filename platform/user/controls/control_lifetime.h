// Keeps a control's state alive while its window procedure is still running.
#pragma once

#include "window_state_table.h"

namespace qx::controls {

// A parent may destroy a control from inside a notification the control sends it. The
// control's state then has to outlive the window until every call of its procedure that is
// still running has returned. `State` needs the members `int useCount` and `bool destroyed`.
template <class State> class StateUse {
public:
    StateUse(WindowStateTable<State>& table, HWND hwnd, State& state)
        : m_table(table), m_hwnd(hwnd), m_state(state) {
        ++m_state.useCount;
    }
    ~StateUse() {
        if (--m_state.useCount == 0 && m_state.destroyed) {
            m_table.Destroy(m_hwnd);
        }
    }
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

} // namespace qx::controls
