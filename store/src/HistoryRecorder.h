// The history entries of the transaction a party is writing, with who writes them.
#pragma once

#include "Backend.h"
#include "History.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx::store {

class HistoryRecorder {
public:
    // Takes the machine ($QX_HOST, else the host name), the operating-system user and the
    // program from the process.
    HistoryRecorder();

    // An item's change: created, changed or deleted by what existed before and after.
    void Item(const std::string& strCompKey, const std::string& strItemKey, bool bWasThere,
              const ItemValue& before, bool bExists, const ItemValue& after);
    // A display name set (pNew non-null) or removed; pOld null: there was none.
    void DisplayName(const std::string& strCompKey, const std::string& strItemKey,
                     const std::string& strItem, const std::string* pOld, const std::string* pNew);
    // An account written: its names before (pOld null: new account) and after, and whether its
    // password changed. No password ever enters an entry.
    void Account(const std::string& strRootKey, uint32_t dwId, const AccountRow* pOld,
                 const AccountRow& now, bool bPasswordChanged);

    bool Empty() const { return m_vecPending.empty(); }
    void Clear() { m_vecPending.clear(); }
    // Appends the pending entries under the commit's change number, in the open write
    // transaction, and forgets them.
    int32_t Flush(Backend& db, int64_t nRevision);

private:
    HistoryEntry& Add(const std::string& strCompKey, const std::string& strItemKey,
                      const std::string& strItem, HistoryKind kind);

    std::string m_strMachine, m_strUser, m_strProgram;
    std::vector<HistoryEntry> m_vecPending;
};

} // namespace qx::store
