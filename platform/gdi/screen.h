// The screen size that metrics and device capabilities answer.
#pragma once

namespace qx::gdi {
int ScreenWidth();
int ScreenHeight();
} // namespace qx::gdi
