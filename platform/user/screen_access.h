// The window system's seam for displays (platform/display/): the one header of it that a
// display includes, showing none of its private state. Reading the screen here is consistent
// with painting; the display interface of <qx/display.h> is built on it.
#pragma once

#include <windows.h>

#include <qx/display.h>
#include <qx/surface.h>

#include <functional>

namespace qx::user {

// Calls `read` with the screen framebuffer (created on first use) while no window paints, and
// answers what `read` answers.
BOOL ReadScreen(const std::function<BOOL(const qx::Surface&)>& read);
// The screen framebuffer, which windows paint into as they go.
const qx::Surface* ScreenSurface();
// Gives the screen a new size and repaints everything. FALSE with ERROR_ACCESS_DENIED while a
// device context on the screen is out.
BOOL ResizeScreen(int cx, int cy);
// Gives back the memory that a larger screen left for growing back; fails as ResizeScreen.
BOOL TrimScreen();
// What a window shows of itself: its whole rectangle, frame included, cut to the screen. FALSE
// with ERROR_INVALID_WINDOW_HANDLE for a stale handle, with ERROR_INVALID_PARAMETER for a
// hidden window or one wholly off the screen. Within ReadScreen it answers for the screen
// that `read` sees.
BOOL VisibleWindowArea(HWND hwnd, RECT* area);
// Sets the one sink of changed rectangles (NULL: none).
void SetDisplaySink(QXDISPLAYSINK sink, void* context);
// Hands the screen rectangles painted since the last call to the display sink.
void FlushDisplay();

} // namespace qx::user
