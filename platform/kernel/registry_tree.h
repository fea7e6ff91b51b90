// The registry's keys and values in memory, with the platform's naming rules.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::kernel {

// Limits the platform sets on names and values; longer ones are refused, never cut.
inline constexpr size_t kMaxKeyNameBytes = 255;
inline constexpr size_t kMaxValueNameBytes = 16383;
inline constexpr size_t kMaxValueBytes = 1024 * 1024;
inline constexpr size_t kMaxKeyDepth = 512;

// Names compare without regard to case; this is the form they are compared in.
std::string FoldName(std::string_view name);

// A key name is valid when it is 1 to 255 bytes, without backslash or line break.
bool IsValidKeyName(std::string_view name);
// A value name is valid when it is at most 16383 bytes, without line break.
bool IsValidValueName(std::string_view name);

struct RegValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class RegKey {
public:
    explicit RegKey(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }

    // The value of that name (empty: the default value), or null.
    const RegValue* FindValue(std::string_view name) const;
    // Adds or replaces a value; a replaced value keeps its place in the order.
    void SetValue(std::string_view name, DWORD type, std::vector<BYTE> data);
    // Returns false when there was no such value.
    bool DeleteValue(std::string_view name);
    const std::vector<RegValue>& values() const { return m_values; }

    RegKey* FindSubkey(std::string_view name) const;
    // The subkey of that name, created when missing.
    RegKey& subkey(std::string_view name, bool* created = nullptr);
    // Returns false when there was no such subkey.
    bool DeleteSubkey(std::string_view name);
    // Subkeys in order of their folded names.
    const std::map<std::string, std::unique_ptr<RegKey>>& subkeys() const { return m_subkeys; }

private:
    std::string m_name;
    std::vector<RegValue> m_values;
    std::map<std::string, std::unique_ptr<RegKey>> m_subkeys;
};

// The four predefined roots, in the order of their handle values.
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users };
inline constexpr size_t kRootCount = 4;

// The root's name as the file writes it ("HKEY_LOCAL_MACHINE").
const char* RootName(RegRoot root);
// The root of a name as the file writes it, case-insensitive; false when it is none.
bool RootFromName(std::string_view name, RegRoot* root);

class RegistryTree {
public:
    RegistryTree();
    RegKey& root(RegRoot r) { return *m_roots[static_cast<size_t>(r)]; }
    const RegKey& root(RegRoot r) const { return *m_roots[static_cast<size_t>(r)]; }

    // The key at the path below a root, or null when some part of it is missing.
    RegKey* find(RegRoot r, const std::vector<std::string>& path) const;

private:
    std::array<std::unique_ptr<RegKey>, kRootCount> m_roots;
};

} // namespace qx::kernel
