// The table of live GDI objects: handles are an index and a generation, never addresses.
#pragma once

#include "gdiobject.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qx::gdi {

class HandleTable {
public:
    static HandleTable& instance();

    // Registers `object` and answers its handle. A permanent object (stock objects, system
    // colour brushes) survives remove(). Answers nullptr when the table is full.
    void* add(std::shared_ptr<GdiObject> object, bool permanent = false);

    // The live object behind `handle`, or null when the handle is stale or not ours.
    std::shared_ptr<GdiObject> get(const void* handle) const;

    // As get(), but only an object of `kind`.
    template <class T> std::shared_ptr<T> get(const void* handle, Kind kind) const {
        auto object = get(handle);
        if (!object || object->kind() != kind)
            return nullptr;
        return std::static_pointer_cast<T>(object);
    }

    bool IsPermanent(const void* handle) const;

    // Forgets a non-permanent object; answers false for a stale handle. Holders of the
    // object (a DC that has it selected) keep it alive until they let go.
    bool remove(const void* handle);
    // As remove(), permanent or not: for owners that registered their parts as permanent.
    bool release(const void* handle);

private:
    struct Slot {
        std::shared_ptr<GdiObject> object;
        unsigned generation = 0;
        bool permanent = false;
    };
    bool decode(const void* handle, size_t& index) const;
    bool drop(const void* handle, bool evenPermanent);

    mutable std::mutex m_mutex;
    std::vector<Slot> m_slots;
    std::vector<size_t> m_free;
};

// Shorthands for the API functions.
template <class T> std::shared_ptr<T> lookup(const void* handle, Kind kind) {
    return HandleTable::instance().get<T>(handle, kind);
}

} // namespace qx::gdi
