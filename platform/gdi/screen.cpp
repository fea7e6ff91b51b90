// The screen size that metrics and device capabilities answer.
#include "screen.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<int> g_screenWidth{1024};
std::atomic<int> g_screenHeight{768};
} // namespace

namespace qx::gdi {
int ScreenWidth() {
    return g_screenWidth.load(std::memory_order_relaxed);
}
int ScreenHeight() {
    return g_screenHeight.load(std::memory_order_relaxed);
}
} // namespace qx::gdi

void WINAPI qxSetScreenMetrics(int cx, int cy) {
    if (cx < 1 || cy < 1)
        return;
    g_screenWidth.store(cx, std::memory_order_relaxed);
    g_screenHeight.store(cy, std::memory_order_relaxed);
}
