// The registry's keys and values in memory.
#include "registry_tree.h"

#include "casefold.h"

#include <algorithm>

namespace qx::kernel {

namespace {

// The order must match the enumerators of RegRoot: rootName and the RegistryTree constructor index
// this array by the enum's value, and rootFromName casts an index back to the enum.
constexpr const char* kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

bool sameName(std::string_view a, std::string_view b) {
    return qx::text::EqualsFolded(a, b);
}

// A line break cannot be written into the file's one-line-per-entry format.
bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

std::string FoldName(std::string_view name) {
    return qx::text::FoldName(name);
}

bool IsValidKeyName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxKeyNameBytes &&
           name.find('\\') == std::string_view::npos && !hasLineBreak(name);
}

bool IsValidValueName(std::string_view name) {
    return name.size() <= kMaxValueNameBytes && !hasLineBreak(name);
}

const RegValue* RegKey::FindValue(std::string_view name) const {
    auto it = std::find_if(m_values.begin(), m_values.end(),
                           [&](const RegValue& v) { return sameName(v.name, name); });
    return it == m_values.end() ? nullptr : &*it;
}

void RegKey::SetValue(std::string_view name, DWORD type, std::vector<BYTE> data) {
    auto it = std::find_if(m_values.begin(), m_values.end(),
                           [&](const RegValue& v) { return sameName(v.name, name); });
    if (it == m_values.end()) {
        m_values.push_back(RegValue{std::string(name), type, std::move(data)});
        return;
    }
    it->type = type;
    it->data = std::move(data);
}

bool RegKey::DeleteValue(std::string_view name) {
    auto it = std::find_if(m_values.begin(), m_values.end(),
                           [&](const RegValue& v) { return sameName(v.name, name); });
    if (it == m_values.end())
        return false;
    m_values.erase(it);
    return true;
}

RegKey* RegKey::FindSubkey(std::string_view name) const {
    auto it = m_subkeys.find(FoldName(name));
    return it == m_subkeys.end() ? nullptr : it->second.get();
}

RegKey& RegKey::subkey(std::string_view name, bool* created) {
    auto [it, inserted] = m_subkeys.try_emplace(FoldName(name));
    if (inserted)
        it->second = std::make_unique<RegKey>(std::string(name));
    if (created)
        *created = inserted;
    return *it->second;
}

bool RegKey::DeleteSubkey(std::string_view name) {
    return m_subkeys.erase(FoldName(name)) > 0;
}

const char* RootName(RegRoot root) {
    return kRootNames[static_cast<size_t>(root)];
}

bool RootFromName(std::string_view name, RegRoot* root) {
    for (size_t i = 0; i < kRootCount; ++i) {
        if (sameName(name, kRootNames[i])) {
            *root = static_cast<RegRoot>(i);
            return true;
        }
    }
    return false;
}

RegistryTree::RegistryTree() {
    for (size_t i = 0; i < kRootCount; ++i)
        m_roots[i] = std::make_unique<RegKey>(kRootNames[i]);
}

RegKey* RegistryTree::find(RegRoot r, const std::vector<std::string>& path) const {
    RegKey* key = m_roots[static_cast<size_t>(r)].get();
    for (const std::string& part : path) {
        key = key->FindSubkey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

} // namespace qx::kernel
