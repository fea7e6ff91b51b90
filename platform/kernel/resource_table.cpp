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
        auto parsed = std::make_unique<Module>();
        if (!ParseResourceFile(data, size, parsed->entries))
            return ERROR_INVALID_DATA;
        constexpr uint16_t kStringType = 6;
        for (const ResourceEntry& e : parsed->entries)
            if (e.type.isOrdinal && e.type.ordinal == kStringType && e.name.isOrdinal)
                parsed->stringBlocks[e.name.ordinal].push_back(&e);
        std::unique_lock lock(m_mutex);
        const auto [it, inserted] =
            m_modules.try_emplace(reinterpret_cast<uintptr_t>(module), std::move(parsed));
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
    const Module* found = Resolve(module);
    return found ? &found->entries : nullptr;
}

const std::vector<const ResourceEntry*>* ResourceTable::StringBlocks(HMODULE module, uint16_t block,
                                                                     bool* anyStrings) const {
    const Module* found = Resolve(module);
    *anyStrings = found != nullptr && !found->stringBlocks.empty();
    if (found == nullptr)
        return nullptr;
    const auto it = found->stringBlocks.find(block);
    return it == found->stringBlocks.end() ? nullptr : &it->second;
}

const ResourceTable::Module* ResourceTable::Resolve(HMODULE module) const {
    if (module == nullptr)
        module = GetModuleHandleA(nullptr);
    if (const Module* found = Find(module))
        return found;
    // Not a base address: the module whose image holds that address, if any. Resolved
    // without holding the table's lock, since the loader's lock is taken here and is held
    // while a module's destructor unregisters it.
    const HMODULE base = module != nullptr ? qxModuleFromAddress(module) : nullptr;
    return base != nullptr && base != module ? Find(base) : nullptr;
}

const ResourceTable::Module* ResourceTable::Find(HMODULE base) const {
    std::shared_lock lock(m_mutex);
    const auto it = m_modules.find(reinterpret_cast<uintptr_t>(base));
    return it == m_modules.end() ? nullptr : it->second.get();
}

bool ResourceTable::IsLive(const void* entry) const {
    const auto address = reinterpret_cast<uintptr_t>(entry);
    std::shared_lock lock(m_mutex);
    for (const auto& [base, module] : m_modules) {
        const Entries_& entries = module->entries;
        if (entries.empty())
            continue;
        const auto first = reinterpret_cast<uintptr_t>(entries.data());
        const auto end = reinterpret_cast<uintptr_t>(entries.data() + entries.size());
        if (address >= first && address < end && (address - first) % sizeof(ResourceEntry) == 0)
            return true;
    }
    return false;
}

} // namespace qx
