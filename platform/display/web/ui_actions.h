// What the browser may ask of the window system's thread beside plain input.
#pragma once

#include <windows.h>

namespace qx::web {

// Resizes the screen to the browser's and tells every top-level window (WM_DISPLAYCHANGE),
// so that a frame that fills the screen can follow it.
void ResizeScreen(int width, int height);
// Whether the window and all its parents are visible and enabled: what a click could reach.
bool CanTakeInput(HWND hwnd);

} // namespace qx::web
