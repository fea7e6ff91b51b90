// The process's table of registered module resources.
#include "resource_table.h"

#include <mutex>
#include <new>

namespace qx {

// Never destroyed: modules unregister from their own destructors, which may run after the
// static objects of this library are gone at process exit.
ResourceTable& ResourceTable::Instance() {
    static ResourceTable* const table = new ResourceTable;
    return *table;
}

DWORD ResourceTable::Register(HMODULE module, const void* data, DWORD size) {
    if (module == nullptr || data == nullptr)
        return ERROR_INVALID_PARAMETER;
    try {
        auto entries = std::make_unique<Entries_>();
        if (!ParseResourceFile(data, size, *entries))
            return ERROR_INVALID_DATA;
        std::unique_lock lock(m_mutex);
        const auto [it, inserted] =
            m_modules.try_emplace(reinterpret_cast<uintptr_t>(module), std::move(entries));
        return inserted ? 0 : ERROR_ALREADY_EXISTS;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

void ResourceTable::Unregister(HMODULE module) {
    std::unique_lock lock(m_mutex);
    m_modules.erase(reinterpret_cast<uintptr_t>(module));
}

const std::vector<ResourceEntry>* ResourceTable::Entries(HMODULE module) const {
    if (module == nullptr)
        module = GetModuleHandleA(nullptr);
    if (const auto* entries = Find(module))
        return entries;
    // Not a base address: the module whose image holds that address, if any. Resolved
    // without holding the table's lock, since the loader's lock is taken here and is held
    // while a module's destructor unregisters it.
    const HMODULE base = module != nullptr ? qxModuleFromAddress(module) : nullptr;
    return base != nullptr && base != module ? Find(base) : nullptr;
}

const std::vector<ResourceEntry>* ResourceTable::Find(HMODULE base) const {
    std::shared_lock lock(m_mutex);
    const auto it = m_modules.find(reinterpret_cast<uintptr_t>(base));
    return it == m_modules.end() ? nullptr : it->second.get();
}

bool ResourceTable::IsLive(const void* entry) const {
    const auto address = reinterpret_cast<uintptr_t>(entry);
    std::shared_lock lock(m_mutex);
    for (const auto& [base, entries] : m_modules) {
        if (entries->empty())
            continue;
        const auto first = reinterpret_cast<uintptr_t>(entries->data());
        const auto end = reinterpret_cast<uintptr_t>(entries->data() + entries->size());
        if (address >= first && address < end && (address - first) % sizeof(ResourceEntry) == 0)
            return true;
    }
    return false;
}

} // namespace qx
