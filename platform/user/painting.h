// Update regions and the screen: what window changes ask of painting.
#pragma once

#include "window_manager.h"

#include <qx/surface.h>

namespace qx::user {

// Marks the whole window, its frame and all its descendants for painting with erase. Lock held.
void InvalidateTree(Window* w);
// A screen area was uncovered: every visible window over it repaints its part, the desktop
// fills what no window covers. Lock held.
void ExposeScreen(const RECT& screenArea);
// The pixels of the screen the window may paint (client area only, or the whole window),
// in screen coordinates: clipped by its ancestors, minus its children, minus the siblings
// above it that clip it. Lock held.
RectList VisibleRegion(const Window* w, bool clientOnly);
// The screen framebuffer (created on first use at the configured size). Lock held.
qx::Surface& Screen();
// Records painted screen pixels for the display sink. Lock held.
void MarkDirty(const RectList& screenArea);
// Forgets the DCs and state of a window being destroyed. Lock held.
void ForgetWindowPainting(HWND hwnd);

} // namespace qx::user
