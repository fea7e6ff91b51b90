// The calling thread's own windows, resolved without the window lock while nothing changed.
#include "window_manager.h"

#include <qx/check.h>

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
    RECT client{}; // as GetClientRect answers it
    uint64_t version = 0;
};

constexpr size_t kResolvedSlots = 16;

// Windows of this thread resolved since the last change, direct-mapped by handle value.
thread_local std::array<ResolvedWindow, kResolvedSlots> t_resolved{};

size_t SlotOf(HWND hwnd) {
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd));
    return static_cast<size_t>((value * 0x9E3779B97F4A7C15ull) >> 32) % kResolvedSlots;
}

// Resolves `hwnd` into `slot` under the window lock. Kept out of line, so that the lookup of a
// handle resolved before stays small.
__attribute__((noinline)) const ResolvedWindow* ResolveLocked(HWND hwnd, ResolvedWindow& slot) {
    auto self = CurrentQueue();
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (w == nullptr || w->queue != self)
        return nullptr;
    const RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    slot = ResolvedWindow{hwnd, w->proc, client, g_tableVersion.load(std::memory_order_relaxed)};
    return &slot;
}

// What is known of `hwnd` when it is a live window of the calling thread, else nullptr.
const ResolvedWindow* Resolve(HWND hwnd) {
    if (hwnd == nullptr)
        return nullptr;
    ResolvedWindow& slot = t_resolved[SlotOf(hwnd)];
    if (slot.hwnd == hwnd && slot.version == g_tableVersion.load(std::memory_order_acquire))
        return &slot;
    return ResolveLocked(hwnd, slot);
}

} // namespace

void WindowTableChanged() {
    QX_ASSERT(Lock().HeldByThisThread());
    g_tableVersion.fetch_add(1, std::memory_order_acq_rel);
}

bool CallThreadWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const ResolvedWindow* resolved = Resolve(hwnd);
    if (resolved == nullptr)
        return false;
    const WNDPROC proc = resolved->proc;
    result = proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
    return true;
}

bool ThreadWindowClient(HWND hwnd, RECT& client) {
    const ResolvedWindow* resolved = Resolve(hwnd);
    if (resolved == nullptr)
        return false;
    client = resolved->client;
    return true;
}

} // namespace qx::user
