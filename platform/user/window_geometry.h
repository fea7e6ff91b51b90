// Window positions and sizes, as creating, moving and showing windows share them.
#pragma once

#include <windows.h>

namespace qx::user {

// A position, and a size, held within 16 bits, so that no sum of them and of the positions
// of the parents can overflow.
int ClampPosition(int v);
int ClampExtent(int v);
// SetWindowPos without its WM_SHOWWINDOW: WM_WINDOWPOSCHANGING, WM_NCCALCSIZE when the size
// or frame changes, the new place and z-order, repainting, WM_WINDOWPOSCHANGED. Answers false
// for a stale handle or the desktop.
bool SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);

} // namespace qx::user
