// What hiding and destroying windows ask of input: the focus and the activation move on.
#pragma once

#include <windows.h>

namespace qx::user {

// The focus is in a window that is hidden or destroyed: hand it to the parent, if any.
void FocusLeavingTree(HWND hwnd);
// The active window is hidden or destroyed: activate its owner or another top-level window.
void ActiveWindowGone(HWND hwnd);

} // namespace qx::user
