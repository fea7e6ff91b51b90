// The table of kernel object handles, and CloseHandle.
#include "kernel_handles.h"

#include <mutex>
#include <vector>

namespace qx::kernel {

namespace {

// Maps handle values to shared objects through a slot table guarded by one mutex. Inserting reuses
// a freed slot or adds one and raises its generation, which is packed into the handle so that
// stale values stop matching. Removal empties the slot and puts it on the free list.
struct Slot {
    uint32_t generation = 0;
    std::shared_ptr<KernelObject> object;
};

std::mutex g_mutex; // guards the table
std::vector<Slot> g_slots;
std::vector<size_t> g_freeSlots;

// The caller holds g_mutex; the pointer is good only until the vector next grows.
Slot* findSlot(HANDLE handle) {
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    if (v == 0 || (v & 3) != 0)
        return nullptr;
    // A low half of zero wraps to the largest size_t and fails the range check below.
    size_t index = ((v & 0xFFFFFFFFu) >> 2) - 1;
    uint32_t generation = static_cast<uint32_t>(v >> 32);
    if (index >= g_slots.size() || !g_slots[index].object ||
        g_slots[index].generation != generation)
        return nullptr;
    return &g_slots[index];
}

} // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(g_mutex);
    size_t index;
    if (!g_freeSlots.empty()) {
        index = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        index = g_slots.size();
        g_slots.emplace_back();
    }
    Slot& slot = g_slots[index];
    ++slot.generation;
    slot.object = std::move(object);
    // Slot 2 at generation 3 gives 0x30000000C: 3 in the upper half, (2 + 1) << 2 in the lower.
    uintptr_t v = (static_cast<uintptr_t>(slot.generation) << 32) | ((index + 1) << 2);
    return reinterpret_cast<HANDLE>(v);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    std::lock_guard lock(g_mutex);
    Slot* slot = findSlot(handle);
    // The returned copy keeps the object alive if another thread closes the handle meanwhile.
    return slot ? slot->object : nullptr;
}

bool RemoveHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> object; // released after the table's lock
    std::lock_guard lock(g_mutex);
    Slot* slot = findSlot(handle);
    if (!slot)
        return false;
    object = std::move(slot->object);
    g_freeSlots.push_back(static_cast<size_t>(slot - g_slots.data()));
    return true;
}

} // namespace qx::kernel

BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (!qx::kernel::RemoveHandle(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
