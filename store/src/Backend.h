// The database behind a party: one interface for the embedded file and the shared server, so
// that CQxCompMan's operations, results and order of effects are written once for both.
#pragma once

#include "ChangeLog.h"
#include "History.h"
#include "StorePath.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx::store {

// An item as stored.
struct ItemValue {
    std::string strName; // as spelled
    uint32_t dwType = 0;
    uint32_t dwNumber = 0;
    std::string strText;
    bool operator==(const ItemValue& o) const {
        return dwType == o.dwType && dwNumber == o.dwNumber && strText == o.strText;
    }
};

// An account: the password only ever as nonce and cipher text.
struct AccountRow {
    std::string strUser, strDomain;
    std::vector<unsigned char> vecNonce, vecSecret;
};

// Every call answers 0 or a store result; COMP_E_IO leaves the reason in ErrorText.
class Backend {
public:
    virtual ~Backend() = default;

    // Connects (creating or checking the schema). 0 or COMP_E_IO with the reason in strError.
    virtual int32_t Open(std::string& strError) = 0;

    // Transactions. BeginRead takes a snapshot at once. COMP_E_LOCKED: busy, nothing done.
    virtual int32_t BeginRead() = 0;
    virtual int32_t BeginWrite() = 0;
    // Whether writes may be tried inside the read snapshot: they then fail with COMP_E_LOCKED
    // whenever another party committed since the snapshot, and nothing is written.
    virtual bool WritesInReadSnapshot() const = 0;
    // In a write transaction: no other party writes strCompKey until it ends.
    virtual int32_t SerialiseWrites(const std::string& strCompKey) = 0;
    virtual int32_t Commit() = 0;
    virtual void Rollback() = 0;

    // Item rows. GetItem: 0, COMP_E_NOTFOUND or COMP_E_IO.
    virtual int32_t GetItem(const std::string& strComp, const std::string& strKey,
                            ItemValue& out) = 0;
    virtual int32_t PutItem(const std::string& strComp, const std::string& strKey,
                            const ItemValue& v) = 0;
    virtual int32_t DeleteItem(const std::string& strComp, const std::string& strKey) = 0;
    // Compare-and-set of a row in a write transaction: writes pNew (null: removes the row) only
    // while the stored value is still pSeen (null: no row). 0, COMP_E_CONFLICT or COMP_E_IO.
    // This one reads and writes; a server does both in one statement.
    virtual int32_t ReplaceItem(const std::string& strComp, const std::string& strKey,
                                const ItemValue* pSeen, const ItemValue* pNew);
    virtual int32_t ListItems(const std::string& strComp, std::vector<std::string>& out) = 0;

    // Components: every level of a path is registered so that sub-entries can be listed.
    virtual int32_t EnsureComponent(const std::string& strKey, const std::string& strParent,
                                    const std::string& strName) = 0;
    virtual int32_t ListSubEntries(const std::string& strParent, std::vector<std::string>& out) = 0;

    // Display names of items; pName null removes one.
    virtual int32_t GetDisplayName(const std::string& strComp, const std::string& strKey,
                                   std::string& out) = 0;
    virtual int32_t SetDisplayName(const std::string& strComp, const std::string& strKey,
                                   const std::string* pName) = 0;

    // Accounts.
    virtual int32_t GetAccount(const std::string& strRoot, uint32_t dwId, AccountRow& out) = 0;
    virtual int32_t PutAccount(const std::string& strRoot, uint32_t dwId,
                               const AccountRow& row) = 0;
    virtual int32_t AccountIdAt(const std::string& strRoot, uint32_t nIndex, uint32_t& dwId) = 0;

    // The change log: the changes of one commit under one sequence number, and a bounded
    // number of entries older than nPruneAge seconds dropped (the newest always stays).
    virtual int32_t AppendChanges(int64_t nParty, const std::vector<ChangeRow>& rows,
                                  int64_t nPruneAge) = 0;
    virtual int32_t LastChange(int64_t& nSeq) = 0;
    // The sequence number the last successful AppendChanges gave its commit.
    virtual int64_t AppendedChange() const = 0;

    // The change history (History.h). AppendHistory continues the chain with entries in the
    // open write transaction, giving them their places, times (on a server, by its clock) and
    // hashes, and drops a bounded number of expired entries, keeping the chain verifiable.
    virtual int32_t AppendHistory(std::vector<HistoryEntry>& entries) = 0;
    // The entries the filter selects, in chain order.
    virtual int32_t ReadHistory(const HistoryFilter& filter, std::vector<HistoryEntry>& out) = 0;
    virtual int32_t ReadHistoryAnchor(HistoryAnchor& out) = 0;
    virtual int32_t GetRetention(HistoryRetention& out) = 0;
    virtual int32_t SetRetention(const HistoryRetention& retention) = 0;

    // Component locks between parties, without waiting: take, upgrade or downgrade (bExclusive
    // false: shared). 0, COMP_E_LOCKED or COMP_E_IO.
    virtual int32_t AcquireLock(const std::string& strKey, bool bExclusive) = 0;
    // 0, or COMP_E_LOCK_LOST when the lock had been lost before (its session ended).
    virtual int32_t ReleaseLock(const std::string& strKey) = 0;

    // Tells the other parties' notifiers after a commit, where the commit itself does not.
    virtual void SignalCommit() = 0;
    // A connection of its own for the notifier thread of party nParty. 0 or a store result
    // with the reason in strError.
    virtual int32_t OpenChangeLog(int64_t nParty, std::unique_ptr<ChangeLog>& pLog,
                                  std::string& strError) = 0;
    // Where the account key lives.
    virtual std::string KeyFile() const = 0;
    // Whether the store records which account key its deployment uses, because machines share
    // it (the server); a store file's key lies beside it and needs no record.
    virtual bool RecordsKeyFingerprint() const { return false; }
    // The recorded fingerprint of the deployment's key. 0, COMP_E_NOTFOUND (none yet) or
    // COMP_E_IO.
    virtual int32_t GetKeyFingerprint(std::string& out);
    // In a write transaction: records strFingerprint as the deployment's key unless one is
    // recorded. 0 when the recorded one is strFingerprint, COMP_E_CRYPTO when it is another's,
    // COMP_E_IO.
    virtual int32_t ClaimKeyFingerprint(const std::string& strFingerprint);
    // The longest text, in bytes without its terminator, that an item of this backend holds.
    virtual size_t MaxTextBytes() const = 0;

    virtual std::string ErrorText() const = 0;

    // How often a party holding locks shows the database that it lives, so that its locks
    // outlast a quiet spell (0: never, its locks do not expire), and the sign itself.
    virtual std::chrono::milliseconds HeartbeatInterval() const {
        return std::chrono::milliseconds(0);
    }
    virtual void Heartbeat() {}
};

// Whether strAddress names a database server (a postgresql:// address or a libpq connection
// string) rather than a store file.
bool IsServerAddress(const std::string& strAddress);

// The backend for strAddress: the server's, or the store file's.
std::unique_ptr<Backend> CreateBackend(const std::string& strAddress, const MachineNames& names);

} // namespace qx::store
