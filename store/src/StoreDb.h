// The embedded backend: one SQLite connection to the store file, with its lock file and commit
// signal beside it.
#pragma once

#include "Backend.h"
#include "ChangeLog.h"
#include "LockTable.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qx::store {

// A prepared statement, reset when the scope that used it ends.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* p) : m_p(p) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();
    sqlite3_stmt* Get() const { return m_p; }
    void Reset(sqlite3_stmt* p);

private:
    sqlite3_stmt* m_p = nullptr;
};

class StoreDb : public Backend, public ChangeLog {
public:
    explicit StoreDb(std::string strFile) : m_strFile(std::move(strFile)) {}
    StoreDb(const StoreDb&) = delete;
    StoreDb& operator=(const StoreDb&) = delete;
    ~StoreDb() override;

    // Opens (creating the file and its schema when missing) the database, its lock file and
    // its signal file. The directory must exist.
    int32_t Open(std::string& strError) override;

    int32_t BeginRead() override;
    int32_t BeginWrite() override;
    // A write in a stale read transaction fails busy, so it may be tried there first.
    bool WritesInReadSnapshot() const override { return true; }
    // The write transaction holds the database's one write lock already.
    int32_t SerialiseWrites(const std::string&) override { return 0; }
    int32_t Commit() override;
    void Rollback() override;

    int32_t GetItem(const std::string& strComp, const std::string& strKey, ItemValue& out) override;
    int32_t PutItem(const std::string& strComp, const std::string& strKey,
                    const ItemValue& v) override;
    int32_t DeleteItem(const std::string& strComp, const std::string& strKey) override;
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

    int32_t AppendChanges(int64_t nParty, const std::vector<ChangeRow>& rows,
                          int64_t nPruneAge) override;
    // Every entry after nSeq: the file is local, a watcher filters them itself.
    int32_t ChangesAfter(int64_t nSeq, const std::set<std::string>& comps,
                         ChangeBatch& out) override;
    int32_t LastChange(int64_t& nSeq) override;
    int32_t OldestChange(int64_t& nSeq);
    // Every commit wakes the watchers of the file alike.
    void Watch(const std::set<std::string>&) override {}
    int64_t AppendedChange() const override { return m_nAppended; }

    // The change history, in StoreDbHistory.cpp.
    int32_t AppendHistory(std::vector<HistoryEntry>& entries) override;
    int32_t ReadHistory(const HistoryFilter& filter, std::vector<HistoryEntry>& out) override;
    int32_t ReadHistoryAnchor(HistoryAnchor& out) override;
    int32_t GetRetention(HistoryRetention& out) override;
    int32_t SetRetention(const HistoryRetention& retention) override;
    // The database's change counter (PRAGMA data_version).
    int32_t DataVersion(int64_t& nVersion) override;

    // Byte-range locks of the lock file beside the database.
    int32_t AcquireLock(const std::string& strKey, bool bExclusive) override;
    int32_t ReleaseLock(const std::string& strKey) override;
    // Modifies the signal file that the notifiers watch.
    void SignalCommit() override;
    int32_t OpenChangeLog(int64_t nParty, std::unique_ptr<ChangeLog>& pLog,
                          std::string& strError) override;
    std::string KeyFile() const override { return m_strFile + ".key"; }
    // The database's length limit less what the rest of an item's row takes.
    size_t MaxTextBytes() const override;
    // inotify on the signal file and the write-ahead log.
    int WakeDescriptor() override;
    void DrainWake() override;

    // The message of the last failure on this connection, kept from the moment it happened so
    // that a rollback afterwards does not replace it.
    std::string ErrorText() const override;

    // Path of the file whose modification signals a commit.
    static std::string SignalFile(const std::string& strStore) { return strStore + "-notify"; }

private:
    // Opens the database alone, for a party or a notifier.
    int32_t OpenDatabase(std::string& strError);
    // Sets the journal mode and durability and creates or checks the schema.
    int32_t Initialise(std::string& strError);
    // Whether the file is empty or already a store; another program's database is not ours to
    // change. bMarked: the file carries the store's mark already. 0, COMP_E_IO with strError,
    // or COMP_E_LOCKED.
    int32_t CheckOwnership(std::string& strError, bool& bMarked);
    int32_t Exec(const char* pszSql);
    sqlite3_stmt* Prepare(Statement& slot, const char* pszSql);
    // Runs a statement that answers one row of one integer.
    int32_t QueryInt64(Statement& slot, const char* pszSql, int64_t& nValue);
    // Runs a statement with one text parameter that answers a column of names, in its order.
    int32_t QueryNames(Statement& slot, const char* pszSql, const std::string& strKey,
                       std::vector<std::string>& out);
    int32_t Fail(int nRc);
    // Drops a bounded number of entries older than the age in seconds; the newest stays.
    int32_t PruneChanges(int64_t nAgeSeconds);
    // Creates the history's tables where they are missing, inside Initialise's transaction.
    int32_t EnsureHistorySchema();
    // The history's state (its chain's end, the pruning's anchor, the retention) by key.
    int32_t HistoryStates(std::map<std::string, std::string>& out);
    int32_t SetHistoryState(const char* pszKey, const std::string& strValue);
    int32_t PruneHistory(const HistoryRetention& retention);

    const std::string m_strFile;
    sqlite3* m_db = nullptr;
    LockTable m_locks;
    int m_fdSignal = -1;
    int m_fdInotify = -1;
    Statement m_begin, m_beginWrite, m_commit, m_rollback;
    Statement m_getItem, m_putItem, m_delItem, m_listItems;
    Statement m_ensureComp, m_listSub;
    Statement m_getName, m_putName, m_delName;
    Statement m_getAccount, m_putAccount, m_accountAt;
    Statement m_appendChange, m_changesAfter, m_lastChange, m_oldestChange, m_prune, m_dataVersion;
    Statement m_histState, m_histSetState, m_histInsert, m_histPrune, m_histDrop;
    int64_t m_nAppended = 0;
    std::string m_strError;
};

} // namespace qx::store
