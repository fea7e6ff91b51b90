// The state of one party of the store: its connection, locks, pending writes and watchers.
#pragma once

#include "AccountCipher.h"
#include "Notifier.h"
#include "Backend.h"
#include "HistoryRecorder.h"
#include "StorePath.h"

#include "QXCompM.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qx::store {

// A write made under a lock, kept until the last unlock commits it.
struct PendingWrite {
    StorePath path; // the component, for registering its levels
    std::string strItemKey;
    bool bSeenExists = false; // the committed state this party saw at its first write
    ItemValue seen;
    bool bExists = false; // the state the commit will leave
    ItemValue value;
    // The last write was a creation, asked for with this name and value.
    bool bCreated = false;
    ItemValue created;
};

// A lock this party holds on one component.
struct HeldLock {
    uint32_t nCount = 0;
    bool bExclusive = false;
};

// An enumeration snapshot behind a QXFINDHANDLE.
struct FindCursor {
    std::vector<std::string> vecNames;
    size_t nNext = 0;
};

// Whether a failure with nResult has a reason from the database to tell.
bool HasReason(int32_t nResult);
// Sets the calling thread's last error text and answers nResult.
int32_t SetError(int32_t nResult, const std::string& strText);
// Whether the database's own reason belongs in the error text of result nResult.
bool HasReason(int32_t nResult);
void ClearError();

// "path \"...\", item \"...\"" for error texts (pszItem may be null).
std::string Describe(const char* pszPath, const char* pszItem);
// Copies a name into a caller's buffer of *pcbName bytes; *pcbName becomes the size with the
// terminator. 0 or COMP_E_BUFFERTOOSMALL (nothing copied).
int32_t CopyName(const std::string& strName, char* pszName, uint32_t* pcbName);
// Whether sv begins with the folded prefix, without regard to case.
bool StartsWithNoCase(std::string_view sv, std::string_view prefix);

} // namespace qx::store

// Internal to the library: not exported although nested in an exported class.
class __attribute__((visibility("hidden"))) CQxCompMan::Impl {
public:
    explicit Impl(std::string strFile);
    ~Impl();

    // Opens the database, lock file and signal file on first use, and inside a locked section
    // takes its database snapshot at its first operation. Caller holds m_mutex.
    int32_t EnsureOpen();
    // Takes the shared lock that any write of strKey needs, unless this party holds one; inside
    // a locked section it stays until the commit. bRelease: the caller releases it after an
    // immediate write. 0 or COMP_E_LOCKED / COMP_E_IO.
    int32_t LockForWrite(const std::string& strKey, bool& bRelease);
    // Sets the error text of a failed database operation: strWhat, and for COMP_E_IO the
    // database's reason.
    int32_t Failed(int32_t nResult, const std::string& strWhat);

    // The item as this party sees it now: its pending write, else the database (the snapshot
    // of its transaction when one is open). 0, COMP_E_NOTFOUND or COMP_E_IO.
    int32_t Visible(const std::string& strCompKey, const std::string& strItemKey,
                    qx::store::ItemValue& out);

    // Whether expected is the value this item had when this party first wrote it in its
    // open transaction.
    bool StartedFrom(const std::string& strCompKey, const std::string& strItemKey,
                     const qx::store::ItemValue& expected) const;
    // The pending write of this item in the open transaction, or null.
    const qx::store::PendingWrite* PendingOf(const std::string& strCompKey,
                                             const std::string& strItemKey) const;

    enum class WriteKind { Update, Create, Delete };
    // One write of ChkUpdateItem, CreateItem or DeleteItem; pOld null: no comparison.
    int32_t Write(WriteKind kind, const char* pszPath, const char* pszItem, uint32_t dwType,
                  const void* pNew, uint32_t cbNew, const void* pOld, uint32_t cbOld);
    // Commits the pending writes at the last unlock. Caller holds m_mutex.
    int32_t CommitPending();
    // Writes every pending change with its log entry, and the pending rows, in the open
    // transaction; bChecked as for ApplyChange.
    int32_t ApplyPending(
        const std::map<std::pair<std::string, std::string>, qx::store::PendingWrite>& pending,
        const std::vector<std::function<int32_t(qx::store::Backend&)>>& rows, bool bChecked);
    // Writes a display name or account row: at once, or under a lock at the last unlock.
    int32_t WriteRow(std::function<int32_t(qx::store::Backend&)> fnRow);
    // Writes the rows of one item's change and its log entry inside a write transaction.
    // bChecked: the transaction has seen before as the stored state; otherwise it is compared
    // as the row is written, and COMP_E_CONFLICT answered when it is no longer so.
    int32_t ApplyChange(const qx::store::StorePath& path, const std::string& strItemKey,
                        bool bWasThere, const qx::store::ItemValue& before, bool bExists,
                        const qx::store::ItemValue& after, bool bChecked);
    // Appends the log entries of the changes written so far in this transaction, and their
    // history entries under the same change number.
    int32_t LogChanges();
    // Forgets the log and history entries of a transaction that is rolled back.
    void DropLog();

    int32_t ReadAccount(const std::string& strRoot, uint32_t dwId, ACCOUNTRECORD* pRecord);
    int32_t WriteAccount(const std::string& strRoot, uint32_t dwId, const ACCOUNTRECORD* pRecord);
    // Loads the account key. On a store that records its deployment's key, the key must be
    // the recorded one, and it is created only for a write while none is recorded (bWrite).
    // 0, COMP_E_NOTFOUND (no key, and none recorded: nothing can have been written with one),
    // COMP_E_CRYPTO or COMP_E_IO, with the error text set.
    int32_t EnsureCipher(bool bWrite);

    // The section keeper, a thread of the party's started with its first locked section: it
    // ends the section's snapshot once the party has made no operation for a moment, so that
    // a lock held for long after a read pins no snapshot (the commit's compare-and-set still
    // checks every value the section saw).
    void KeepSections();
    // Starts the keeper, or tells it that a section or its snapshot began. Caller holds
    // m_mutex.
    void WakeKeeper();
    void StopKeeper();

    std::mutex m_mutex;
    std::string m_strFile; // empty until resolved
    qx::store::MachineNames m_names;
    int64_t m_nParty = 0;
    std::unique_ptr<qx::store::Backend> m_pDb;
    std::map<std::string, qx::store::HeldLock> m_held; // explicit locks by component key
    std::set<std::string> m_implicit; // shared locks taken for writes outside the locked ones
    bool m_bInTransaction = false;    // a locked section is open
    // The section's database transaction is open. A lock alone holds none: a snapshot kept
    // open would pin the write-ahead log for as long as the lock is held.
    bool m_bSnapshot = false;
    std::chrono::steady_clock::time_point m_tLastUse;  // the section's last operation
    std::chrono::steady_clock::time_point m_tLastBeat; // its last sign of life to the server
    std::condition_variable m_cvKeeper;
    bool m_bStopKeeper = false;
    std::thread m_keeper;
    std::map<std::pair<std::string, std::string>, qx::store::PendingWrite> m_pending;
    // Display names and accounts written under a lock; they join its commit.
    std::vector<std::function<int32_t(qx::store::Backend&)>> m_vecPendingRows;
    std::set<qx::store::FindCursor*> m_cursors;
    std::map<CQxAccounts*, std::unique_ptr<CQxAccounts>> m_accounts;
    std::unique_ptr<qx::store::AccountCipher> m_pCipher;
    bool m_bCreatedKey = false; // this party made the key file, and no commit has claimed it yet
    qx::store::ItemValue m_scratch;             // ReadItem's value, reused
    std::vector<qx::store::ChangeRow> m_vecLog; // changes of the transaction being written
    qx::store::HistoryRecorder m_history;       // and their history entries
    // Last: stopped first on destruction, so no callback runs while the rest goes.
    std::unique_ptr<qx::store::Notifier> m_pNotifier;
};
