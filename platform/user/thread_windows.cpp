// The calling thread's own windows, resolved without the window lock while nothing changed.
#include "window_manager.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace qx::user {

namespace {

// Bumped, under the window lock, whenever a resolved handle could answer differently.
std::atomic<uint64_t> g_tableVersion{1};

struct ResolvedWindow {
    HWND hwnd = nullptr;
    WNDPROC proc = nullptr;
    uint64_t version = 0;
};

constexpr size_t kResolvedSlots = 16;

// Windows of this thread resolved since the last change, direct-mapped by handle value.
thread_local std::array<ResolvedWindow, kResolvedSlots> t_resolved{};

size_t SlotOf(HWND hwnd) {
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd));
    return static_cast<size_t>((value * 0x9E3779B97F4A7C15ull) >> 32) % kResolvedSlots;
}

// The procedure of `hwnd` when it is a live window of the calling thread.
bool ThreadWindowProc(HWND hwnd, WNDPROC& proc) {
    if (hwnd == nullptr)
        return false;
    ResolvedWindow& slot = t_resolved[SlotOf(hwnd)];
    if (slot.hwnd == hwnd && slot.version == g_tableVersion.load(std::memory_order_acquire)) {
        proc = slot.proc;
        return true;
    }
    auto self = CurrentQueue();
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (w == nullptr || w->queue != self)
        return false;
    slot = ResolvedWindow{hwnd, w->proc, g_tableVersion.load(std::memory_order_relaxed)};
    proc = w->proc;
    return true;
}

} // namespace

void WindowTableChanged() {
    g_tableVersion.fetch_add(1, std::memory_order_acq_rel);
}

bool CallThreadWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    WNDPROC proc = nullptr;
    if (!ThreadWindowProc(hwnd, proc))
        return false;
    result = proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
    return true;
}

} // namespace qx::user
