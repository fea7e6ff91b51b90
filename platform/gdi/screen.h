// The screen size that metrics and device capabilities answer.
#pragma once

namespace qx::gdi {
int screenWidth();
int screenHeight();
} // namespace qx::gdi
