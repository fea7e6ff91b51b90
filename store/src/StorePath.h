// Parsing of store paths and item names into the case-folded keys the database is indexed by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::store {

// This machine's names, under which a "Windows:\HOST\DOMAIN" root means "Local:".
struct MachineNames {
    std::string strHostKey;   // folded
    std::string strDomainKey; // folded
    static MachineNames FromEnvironment();
};

// A component path taken apart.
struct StorePath {
    std::string strRootKey;            // "local:" or "windows:\host\domain", folded
    std::vector<std::string> vecParts; // components below the root, as spelled
    std::string strKey;                // root key and folded components joined by backslashes
    bool bLocal = false;               // the root is this machine

    // Key of the component i levels down (0: the root itself).
    std::string KeyAt(size_t nDepth) const;
};

// Folds a name for comparison without regard to case: ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic capitals become small letters; other bytes stay as they are.
std::string FoldName(std::string_view sv);

// The folded key of pszPath without taking it apart, for lookups. 0 or COMP_E_BADPATH as
// ParsePath.
int32_t PathKey(const char* pszPath, const MachineNames& names, std::string& strKey, bool& bLocal);

// Parses pszPath (null-safe). 0 or COMP_E_BADPATH (empty, over 1023 bytes, no root, an empty
// component).
int32_t ParsePath(const char* pszPath, const MachineNames& names, StorePath& out);

// Checks an item name: non-empty, at most 1023 bytes, no backslash. 0 or COMP_E_BADNAME.
int32_t CheckItemName(const char* pszItem);

} // namespace qx::store
