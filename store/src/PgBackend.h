// The shared backend: a PostgreSQL server that many machines' parties use at once.
#pragma once

#include "Backend.h"
#include "PgConnection.h"
#include "StorePath.h"

#include <map>
#include <string>

namespace qx::store {

// Keys of this machine's "Local:" root are kept under its "Windows:\HOST\DOMAIN" name, so
// that every machine names the same rows alike.
class SharedKeys {
public:
    explicit SharedKeys(const MachineNames& names)
        : m_strLocalRoot("windows:\\" + names.strHostKey + "\\" + names.strDomainKey) {}
    std::string ToShared(const std::string& strKey) const;
    std::string FromShared(const std::string& strKey) const;

private:
    std::string m_strLocalRoot;
};

// A party's connection. Component locks are advisory session locks, so a party that dies or
// loses its connection loses them with it; writes of one component are serialised by
// transaction locks; each commit takes its change-log number from one counter row, so sequence
// numbers become visible in their order, and sends one NOTIFY with its number.
class PgBackend : public Backend {
public:
    PgBackend(std::string strConninfo, const MachineNames& names);

    int32_t Open(std::string& strError) override;
    int32_t BeginRead() override;
    int32_t BeginWrite() override;
    // A repeatable-read transaction refuses to write a row, or the change log's counter row,
    // that another party committed since its snapshot: any commit meanwhile fails it.
    bool WritesInReadSnapshot() const override { return true; }
    int32_t SerialiseWrites(const std::string& strCompKey) override;
    int32_t Commit() override;
    void Rollback() override;

    int32_t GetItem(const std::string& strComp, const std::string& strKey, ItemValue& out) override;
    int32_t PutItem(const std::string& strComp, const std::string& strKey,
                    const ItemValue& v) override;
    int32_t DeleteItem(const std::string& strComp, const std::string& strKey) override;
    // One statement: an UPDATE, INSERT or DELETE whose condition is the value seen.
    int32_t ReplaceItem(const std::string& strComp, const std::string& strKey,
                        const ItemValue* pSeen, const ItemValue* pNew) override;
    int32_t ListItems(const std::string& strComp, std::vector<std::string>& out) override;
    int32_t EnsureComponent(const std::string& strKey, const std::string& strParent,
                            const std::string& strName) override;
    int32_t ListSubEntries(const std::string& strParent, std::vector<std::string>& out) override;
    int32_t GetDisplayName(const std::string& strComp, const std::string& strKey,
                           std::string& out) override;
    int32_t SetDisplayName(const std::string& strComp, const std::string& strKey,
                           const std::string* pName) override;
    int32_t GetAccount(const std::string& strRoot, uint32_t dwId, AccountRow& out) override;
    int32_t PutAccount(const std::string& strRoot, uint32_t dwId, const AccountRow& row) override;
    int32_t AccountIdAt(const std::string& strRoot, uint32_t nIndex, uint32_t& dwId) override;

    // One statement: the next sequence number from a counter row, whose lock keeps commits in
    // their order until this one ends, the entry with its NOTIFY, and the pruning.
    int32_t AppendChanges(int64_t nParty, const std::vector<ChangeRow>& rows,
                          int64_t nPruneAge) override;
    int32_t LastChange(int64_t& nSeq) override;
    int64_t AppendedChange() const override { return m_nAppended; }

    // The change history, in PgHistory.cpp: entries are appended by the store's own function
    // on the server, which a role may be granted alone.
    int32_t AppendHistory(std::vector<HistoryEntry>& entries) override;
    int32_t ReadHistory(const HistoryFilter& filter, std::vector<HistoryEntry>& out) override;
    int32_t ReadHistoryAnchor(HistoryAnchor& out) override;
    int32_t GetRetention(HistoryRetention& out) override;
    int32_t SetRetention(const HistoryRetention& retention) override;

    int32_t AcquireLock(const std::string& strKey, bool bExclusive) override;
    // COMP_E_LOCK_LOST when the session had lost the lock.
    int32_t ReleaseLock(const std::string& strKey) override;
    // The NOTIFY went with the commit.
    void SignalCommit() override {}
    int32_t OpenChangeLog(int64_t nParty, std::unique_ptr<ChangeLog>& pLog,
                          std::string& strError) override;
    std::string KeyFile() const override;
    bool RecordsKeyFingerprint() const override { return true; }
    int32_t GetKeyFingerprint(std::string& out) override;
    int32_t ClaimKeyFingerprint(const std::string& strFingerprint) override;
    // A compare-and-set sends the old text and the new one in one message, and the server
    // takes no message of 1 GiB or more: a quarter of that leaves room for both.
    size_t MaxTextBytes() const override { return 256u * 1024 * 1024; }
    std::string ErrorText() const override { return m_strError; }
    std::chrono::milliseconds HeartbeatInterval() const override { return m_heartbeat; }
    void Heartbeat() override;

    // The advisory-lock number of a key (FNV-1a, 32 bits): keys that share one only exclude
    // each other more than needed.
    static int64_t LockNumber(const std::string& strKey);

private:
    struct HeldLock {
        bool bShared = false;
        bool bExclusive = false;
    };
    // Connects anew when the connection was lost outside a transaction. Every statement goes
    // through here.
    int32_t Ready();
    // Connects, and sets the session's lease: the server ends a session idle for longer
    // (idle_session_timeout, 30 s unless the address or the server sets another), so that the
    // locks of a machine that vanished are free within it; the section keeper's heartbeats
    // keep a live holder's session. Also the server's own TCP keepalives.
    bool Connect();
    PgResult Exec(const char* pszSql, std::initializer_list<PgParam> params = {});
    int32_t Run(const char* pszSql, std::initializer_list<PgParam> params = {});
    // Opens a transaction with pszSql unless the connection is down or lost its locks.
    int32_t Begin(const char* pszSql);
    // The result of a failed statement: COMP_E_LOCKED for a conflict of transactions,
    // COMP_E_IO for anything else, with the server's message kept.
    int32_t Fail();
    // The session that held the locks is gone: the party's section fails whole.
    void LoseLocks();
    // The connection broke after COMMIT was sent: asks a new one what became of it. 0,
    // COMP_E_IO (rolled back) or COMP_E_OUTCOME_UNKNOWN.
    int32_t FindLostCommit(const std::string& strXid, int nOldPid);
    int32_t QueryNames(const char* pszSql, const std::string& strKey,
                       std::vector<std::string>& out);

    const std::string m_strConninfo;
    const MachineNames m_names;
    const SharedKeys m_keys;
    PgConnection m_conn;
    std::map<std::string, HeldLock> m_locks;
    // The connection was lost while locks were held: the section that held them fails whole.
    bool m_bLocksLost = false;
    bool m_bInTransaction = false;
    int64_t m_nAppended = 0;
    std::string m_strXid;                     // the open write transaction's id, once known
    std::chrono::milliseconds m_heartbeat{0}; // a third of the session's lease
    std::string m_strError;
};

// The schema, created or checked in one transaction under a lock, so that two processes that
// start at once do not meet half a schema. 0 or COMP_E_IO with strError.
int32_t EnsurePgSchema(PgConnection& conn, std::string& strError);
// The history's schema step (PgHistory.cpp), one of the steps EnsurePgSchema runs.
extern const char kPgHistorySchema[];

// Schema steps added since the first schema, each idempotent, run in order after it.
extern const char* const kKeyFingerprintSchema;

} // namespace qx::store
