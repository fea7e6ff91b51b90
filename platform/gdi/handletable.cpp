// The GDI handle table.
#include "handletable.h"

namespace qx::gdi {

namespace {
// A handle is tag | generation << 20 | (index + 1); the tag keeps GDI handles away from small
// integers (system colour brushes) and from the window manager's handles.
constexpr uintptr_t kTag = uintptr_t(0x47) << 40;
constexpr uintptr_t kIndexBits = 20;
// The low 20 bits hold index + 1, so a zero field never names a slot.
constexpr uintptr_t kIndexMask = (uintptr_t(1) << kIndexBits) - 1;
constexpr unsigned kGenerationMask = (1u << 20) - 1;
} // namespace

HandleTable& HandleTable::instance() {
    static HandleTable* table = new HandleTable; // lives to the end; objects may outlive main
    return *table;
}

void* HandleTable::add(std::shared_ptr<GdiObject> object, bool permanent) {
    std::lock_guard lock(m_mutex);
    size_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        // Growth stops at 0xFFFFE slots, so index + 1 still fits the 20-bit field and cannot spill
        // into the generation.
        if (m_slots.size() >= kIndexMask - 1)
            return nullptr;
        index = m_slots.size();
        m_slots.emplace_back();
    }
    Slot& slot = m_slots[index];
    slot.object = std::move(object);
    slot.permanent = permanent;
    // Advancing the generation on each use of a slot makes handles to its earlier occupants stale.
    // Slot 0's first object gets generation 1 and the handle kTag | 0x100001; after the 20-bit
    // field wraps, 0 is skipped.
    slot.generation = (slot.generation + 1) & kGenerationMask;
    if (slot.generation == 0)
        slot.generation = 1;
    return reinterpret_cast<void*>(kTag | (uintptr_t(slot.generation) << kIndexBits) | (index + 1));
}

// Reads m_slots without locking, so the caller must already hold m_mutex. `index` is meaningful
// only when the answer is true.
bool HandleTable::decode(const void* handle, size_t& index) const {
    auto value = reinterpret_cast<uintptr_t>(handle);
    if ((value & ~((uintptr_t(kGenerationMask) << kIndexBits) | kIndexMask)) != kTag)
        return false;
    size_t raw = value & kIndexMask;
    if (raw == 0 || raw > m_slots.size())
        return false;
    index = raw - 1;
    const Slot& slot = m_slots[index];
    // A freed slot keeps its generation until it is reused, so the object test is what rejects a
    // handle just removed.
    return slot.object && slot.generation == ((value >> kIndexBits) & kGenerationMask);
}

std::shared_ptr<GdiObject> HandleTable::get(const void* handle) const {
    std::lock_guard lock(m_mutex);
    size_t index;
    if (!decode(handle, index))
        return nullptr;
    // The copy is made under the lock, so the caller's reference keeps the object alive even if
    // another thread removes the handle next.
    return m_slots[index].object;
}

bool HandleTable::IsPermanent(const void* handle) const {
    std::lock_guard lock(m_mutex);
    size_t index;
    return decode(handle, index) && m_slots[index].permanent;
}

bool HandleTable::remove(const void* handle) {
    return drop(handle, false);
}

bool HandleTable::release(const void* handle) {
    return drop(handle, true);
}

bool HandleTable::drop(const void* handle, bool evenPermanent) {
    // Must stay declared before the lock: locals are destroyed in reverse order, so a destructor
    // that calls back into the table finds the mutex free.
    std::shared_ptr<GdiObject> doomed; // destroyed after the lock is released
    std::lock_guard lock(m_mutex);
    size_t index;
    if (!decode(handle, index) || (m_slots[index].permanent && !evenPermanent))
        return false;
    m_slots[index].permanent = false;
    doomed = std::move(m_slots[index].object);
    m_free.push_back(index);
    return true;
}

} // namespace qx::gdi
