// Bitmap resources decoded once.
//
// A cached entry keeps a copy of the packed bytes it was decoded from and is used only while
// the resource still holds exactly those bytes: a module that is unloaded may have its address
// taken by another whose resources differ.
#include "resourcedibs.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace qx::gdi {

namespace {

constexpr size_t kMaxEntries = 16;
constexpr size_t kMaxPackedSize = 256 * 1024; // larger bitmaps are decoded every time

struct Entry {
    const void* data;
    std::vector<unsigned char> packed;
    std::shared_ptr<const DecodedDib> dib;
};

std::mutex g_mutex;

std::vector<Entry>& entries() {
    static auto* list = new std::vector<Entry>; // never destroyed: used until the process ends
    return *list;
}

} // namespace

std::shared_ptr<const DecodedDib> DecodeResourceDib(const void* data, size_t size) {
    if (size <= kMaxPackedSize) {
        std::lock_guard lock(g_mutex);
        for (const Entry& e : entries())
            if (e.data == data && e.packed.size() == size &&
                std::memcmp(e.packed.data(), data, size) == 0)
                return e.dib;
    }
    auto dib = std::make_shared<DecodedDib>();
    if (!DecodePackedDib(data, size, *dib))
        return nullptr;
    if (size <= kMaxPackedSize) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::lock_guard lock(g_mutex);
        auto& list = entries();
        if (list.size() == kMaxEntries)
            list.erase(list.begin());
        list.push_back({data, std::vector<unsigned char>(bytes, bytes + size), dib});
    }
    return dib;
}

} // namespace qx::gdi
