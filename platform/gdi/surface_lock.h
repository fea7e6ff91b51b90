// The lock between drawing on surfaces and reading them from another thread: a primitive holds
// it while it writes the pixels of a surface device context, a reader of the screen while it
// copies them. Window procedures paint without the window system's lock, so this is what keeps
// a display's copy from meeting a half-drawn primitive. Memory DCs never take it.
#pragma once

#include <mutex>

namespace qx::gdi {

// Recursive: a primitive may draw through another.
std::recursive_mutex& SurfacePixelsLock();

} // namespace qx::gdi
