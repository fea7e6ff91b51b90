// The process's table of registered module resources.
#pragma once

#include "resource_file.h"

#include <windows.h>

#include <map>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace qx {

// Maps each module with resources to its entries. Entries never move while their module
// stays registered, so an entry's address serves as its HRSRC. Safe to use from any thread.
class ResourceTable {
public:
    static ResourceTable& Instance();

    // Parses and stores the resources of `module`. Returns 0, or ERROR_INVALID_PARAMETER,
    // ERROR_INVALID_DATA, ERROR_ALREADY_EXISTS or ERROR_NOT_ENOUGH_MEMORY.
    DWORD Register(HMODULE module, const void* data, DWORD size);

    // Drops the resources of `module`, if any.
    void Unregister(HMODULE module);

    // The entries of the module that `module` stands for (NULL: the executable; any address
    // inside a module: that module), or nullptr when it has none. Valid until it is
    // unregistered.
    const std::vector<ResourceEntry>* Entries(HMODULE module) const;

    // The string-table blocks (type 6) of ordinal `block` of that module, in stored order, or
    // nullptr when it has none; *anyStrings tells whether the module has string blocks at all.
    // Found without walking the other resources; valid as Entries.
    const std::vector<const ResourceEntry*>* StringBlocks(HMODULE module, uint16_t block,
                                                          bool* anyStrings) const;

    // Whether `entry` is an entry of a registered module.
    bool IsLive(const void* entry) const;

private:
    using Entries_ = std::vector<ResourceEntry>;
    struct Module {
        Entries_ entries;
        std::map<uint16_t, std::vector<const ResourceEntry*>> stringBlocks;
    };

    const Module* Find(HMODULE base) const;
    const Module* Resolve(HMODULE module) const;

    mutable std::shared_mutex m_mutex;
    std::map<uintptr_t, std::unique_ptr<Module>> m_modules;
};

} // namespace qx
