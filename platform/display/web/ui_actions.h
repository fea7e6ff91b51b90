// What the browser may ask of the window system's thread beside plain input.
#pragma once

#include <windows.h>

#include <vector>

namespace qx::web {

// Resizes the screen to the browser's; a top-level window that filled the old screen fills
// the new one, and every top-level window hears of it (WM_DISPLAYCHANGE). False when the
// screen stays as it was (already of that size, or the window system refused).
bool ResizeScreen(int width, int height);
// The top-level windows, from the top of the z-order down.
std::vector<HWND> TopLevelWindows();
// Whether the window and all its parents are visible and enabled: what a click could reach.
bool CanTakeInput(HWND hwnd);

} // namespace qx::web
