// The embedded backend: one SQLite connection to the store file, with its lock file and commit
// signal beside it.
#include "StoreDb.h"
#include "StatementUse.h"

#include "QXCompM.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::store {

namespace {

// Initialise refuses a file that records a higher number than this. Its INSERT writes the number 1
// as a literal, so the two have to be changed together.
constexpr int kSchemaVersion = 1;
// PRAGMA application_id of a store database: "QXST".
constexpr int kApplicationId = 0x51585354;
// The write-ahead log is cut back to this size after a checkpoint: a log that once grew
// while a reader held an old snapshot does not keep its disk space.
constexpr int64_t kWalSizeLimit = 4 * 1024 * 1024;
// Expired log entries dropped per commit at most: with one entry added per commit the log
// still shrinks, and no commit pays for a long backlog.
constexpr int kPruneBatch = 16;

// This runs at each open, so each statement must be harmless when its object exists already. The
// value columns have no declared type, which keeps an integer an integer and a text a text. The
// changes table keeps its rowid: seq is an alias of it, so SQLite assigns the number when
// AppendChanges leaves it out.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS components(
    key TEXT PRIMARY KEY, parent TEXT NOT NULL, name TEXT NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS components_parent ON components(parent, key);
CREATE TABLE IF NOT EXISTS items(
    comp TEXT NOT NULL, key TEXT NOT NULL, name TEXT NOT NULL,
    type INTEGER NOT NULL, value, PRIMARY KEY(comp, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS display_names(
    comp TEXT NOT NULL, key TEXT NOT NULL, name TEXT NOT NULL,
    PRIMARY KEY(comp, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS accounts(
    root TEXT NOT NULL, id INTEGER NOT NULL, user TEXT NOT NULL, domain TEXT NOT NULL,
    nonce BLOB NOT NULL, secret BLOB NOT NULL, PRIMARY KEY(root, id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS changes(
    seq INTEGER PRIMARY KEY, party INTEGER NOT NULL, at INTEGER NOT NULL,
    entries BLOB NOT NULL);
)sql";

// The text is asked for before its length because sqlite3_column_text may convert the value, and
// sqlite3_column_bytes then counts the converted bytes. Taking the length from there keeps zero
// bytes inside the text. A NULL gives an empty string.
std::string ColumnText(sqlite3_stmt* p, int i) {
    const auto* pText = reinterpret_cast<const char*>(sqlite3_column_text(p, i));
    return pText ? std::string(pText, static_cast<size_t>(sqlite3_column_bytes(p, i)))
                 : std::string();
}

// Copies a text column into out, reusing its buffer.
void AssignColumnText(sqlite3_stmt* p, int i, std::string& out) {
    // A NULL column empties out, so that the value of an earlier call does not remain in the
    // reused buffer.
    const auto* pText = reinterpret_cast<const char*>(sqlite3_column_text(p, i));
    out.assign(pText ? pText : "", pText ? static_cast<size_t>(sqlite3_column_bytes(p, i)) : 0);
}

// SQLite returns a null pointer for an empty blob as well as for NULL, and both become an empty
// vector here.
std::vector<unsigned char> ColumnBlob(sqlite3_stmt* p, int i) {
    const auto* pData = static_cast<const unsigned char*>(sqlite3_column_blob(p, i));
    return pData ? std::vector<unsigned char>(pData, pData + sqlite3_column_bytes(p, i))
                 : std::vector<unsigned char>();
}

} // namespace

Statement::~Statement() {
    sqlite3_finalize(m_p);
}

// Takes ownership of p and finalises the statement held before, which for an empty slot is a null
// pointer that SQLite ignores. Passing the pointer that is already held would leave the slot with
// a finalised statement.
void Statement::Reset(sqlite3_stmt* p) {
    sqlite3_finalize(m_p);
    m_p = p;
}

StoreDb::~StoreDb() {
    if (m_fdSignal >= 0)
        close(m_fdSignal);
    if (m_fdInotify >= 0)
        close(m_fdInotify);
    // The statements are finalised after this body; close_v2 lets the connection go with the
    // last of them.
    sqlite3_close_v2(m_db);
}

int32_t StoreDb::Open(std::string& strError) {
    // The database comes first, so a wrong directory or another program's file is reported before
    // a lock file is created beside it. Each failure becomes COMP_E_IO here, even a set-up that
    // stayed locked; strError tells them apart.
    if (OpenDatabase(strError) != 0 || m_locks.Open(m_strFile + "-locks", strError) != 0)
        return COMP_E_IO;
    // A failure to open the signal file does not fail the store: the descriptor stays negative and
    // SignalCommit then writes nothing.
    m_fdSignal = open(SignalFile(m_strFile).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    return 0;
}

int32_t StoreDb::AcquireLock(const std::string& strKey, bool bExclusive) {
    return m_locks.Acquire(strKey, bExclusive);
}

int32_t StoreDb::ReleaseLock(const std::string& strKey) {
    // A lock of the file's own lock file lasts as long as the process.
    m_locks.Release(strKey);
    return 0;
}

void StoreDb::SignalCommit() {
    // The byte goes to offset 0 each time, so the file never grows past one byte. Its content does
    // not matter, since inotify reports the write even when the byte is the same as before.
    if (m_fdSignal >= 0) {
        // A failed signal only delays watchers until their next periodic check.
        [[maybe_unused]] const ssize_t n = pwrite(m_fdSignal, "c", 1, 0);
    }
}

int32_t StoreDb::OpenChangeLog(int64_t, std::unique_ptr<ChangeLog>& pResult,
                               std::string& strError) {
    // The log gets a connection of its own, so its reads do not fall into a transaction open on
    // this one. OpenDatabase is called and not Open, because a log needs neither the lock file nor
    // a descriptor for signalling.
    auto pLog = std::make_unique<StoreDb>(m_strFile);
    if (pLog->OpenDatabase(strError) != 0)
        return COMP_E_IO;
    const std::string strSignal = SignalFile(m_strFile);
    // The file is opened only to make sure that it exists, since inotify cannot watch a missing
    // path, and is closed again at once.
    const int fd = open(strSignal.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    // The descriptor must not block: DrainWake reads until nothing is left, and its last read
    // would otherwise wait for the next commit.
    pLog->m_fdInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (pLog->m_fdInotify < 0) {
        strError = std::string("change watcher: ") + std::strerror(errno);
        return COMP_E_IO;
    }
    // Either watch alone suffices to hear every commit; the notifier's timer covers a failed one.
    inotify_add_watch(pLog->m_fdInotify, strSignal.c_str(), IN_MODIFY);
    inotify_add_watch(pLog->m_fdInotify, (m_strFile + "-wal").c_str(), IN_MODIFY);
    // The result is set only when everything has succeeded. On the earlier returns pLog is
    // destroyed, which closes its connection.
    pResult = std::move(pLog);
    return 0;
}

int StoreDb::WakeDescriptor() {
    return m_fdInotify;
}

// The events are thrown away unread, because a wake-up says only that something was written;
// ChangesAfter finds out what. Drain first and read the changes afterwards: a commit that arrives
// in between then leaves a new event, while in the other order its event could be swallowed and
// the commit noticed late.
void StoreDb::DrainWake() {
    alignas(inotify_event) char buf[4096];
    while (m_fdInotify >= 0 && read(m_fdInotify, buf, sizeof buf) > 0) {
    }
}

int32_t StoreDb::Fail(int nRc) {
    // A failure the library found itself before asking the database has no message there.
    m_strError = m_db && sqlite3_errcode(m_db) == nRc ? sqlite3_errmsg(m_db) : sqlite3_errstr(nRc);
    // Extended result codes carry the primary code in their low byte. SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xFF is 5, SQLITE_BUSY, so it too is answered with COMP_E_LOCKED.
    const int nPrimary = nRc & 0xFF;
    if (nPrimary == SQLITE_TOOBIG)
        return COMP_E_TOOLARGE;
    return nPrimary == SQLITE_BUSY || nPrimary == SQLITE_LOCKED ? COMP_E_LOCKED : COMP_E_IO;
}

size_t StoreDb::MaxTextBytes() const {
    // A row holds the text beside its component key, item key and name (1023 bytes each at
    // most) and the record's header, and the whole row must stay within the length limit.
    constexpr int kRowOverhead = 4096;
    // A limit of -1 asks for the current value without changing it. With a limit of 1,000,000,000
    // the answer is 999,995,904. Without a connection it is 0.
    const int nLimit = m_db ? sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, -1) : 0;
    return nLimit > kRowOverhead ? static_cast<size_t>(nLimit - kRowOverhead) : 0;
}

// This is the text of the latest recorded failure, and each call of Fail overwrites it. Read it
// before running anything else that may fail.
std::string StoreDb::ErrorText() const {
    return m_strError.empty() ? "no error recorded" : m_strError;
}

// The string may hold several statements, as kSchema does. They run in order up to the first
// failure, and rows they return are dropped.
int32_t StoreDb::Exec(const char* pszSql) {
    const int nRc = sqlite3_exec(m_db, pszSql, nullptr, nullptr, nullptr);
    return nRc == SQLITE_OK ? 0 : Fail(nRc);
}

// The SQL text counts only while the slot is empty; later calls get the cached statement whatever
// text they pass, so a slot must be used with one text alone. After a failure the slot stays empty
// and the next call tries again, while the reason is kept for ErrorText.
sqlite3_stmt* StoreDb::Prepare(Statement& slot, const char* pszSql) {
    if (!slot.Get()) {
        sqlite3_stmt* p = nullptr;
        const int nRc =
            sqlite3_prepare_v3(m_db, pszSql, -1, SQLITE_PREPARE_PERSISTENT, &p, nullptr);
        if (nRc != SQLITE_OK) {
            Fail(nRc);
            return nullptr;
        }
        slot.Reset(p);
    }
    return slot.Get();
}

int32_t StoreDb::OpenDatabase(std::string& strError) {
    const std::string& strFile = m_strFile;
    // The directory must exist: a mistyped location is reported, not created.
    const size_t nSlash = strFile.rfind('/');
    // The slash stays part of the directory so that a file directly under the root, such as
    // /store.db, gives "/" and not an empty path. A bare file name is looked for in the current
    // directory.
    const std::string strDir = nSlash == std::string::npos ? "." : strFile.substr(0, nSlash + 1);
    struct stat st {};
    if (stat(strDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        strError = "store " + strFile + ": directory " + strDir + " does not exist";
        return COMP_E_IO;
    }
    // NOMUTEX leaves out the connection's own locking, so two threads must not use one StoreDb at
    // the same time.
    const int nRc =
        sqlite3_open_v2(strFile.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a connection even when opening fails, and the message is read from
    // it. It stays in m_db, and the destructor closes it.
    if (nRc != SQLITE_OK) {
        strError = "store " + strFile + ": " + (m_db ? sqlite3_errmsg(m_db) : "cannot open");
        return COMP_E_IO;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    // For a write-protected file SQLite falls back to a read-only connection and still reports
    // success, so this has to be asked separately. Otherwise the problem would show only at the
    // first write.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        strError = "store " + strFile + ": the database file is read-only";
        return COMP_E_IO;
    }
    // Two parties that create the file at once meet a busy database outside the busy
    // handler's reach (the journal mode switch); the loser waits and runs the set-up again.
    int32_t nResult = COMP_E_LOCKED;
    // The starting value lets the first round run without a pause. Up to 499 pauses of 10 ms
    // follow, about 5 seconds in all beside the time of the tries themselves. Any result other
    // than COMP_E_LOCKED ends the loop. Trying again is possible because Initialise rolls back
    // what it began.
    for (int nTry = 0; nResult == COMP_E_LOCKED && nTry < 500; ++nTry) {
        if (nTry > 0)
            usleep(10000);
        nResult = Initialise(strError);
    }
    return nResult;
}

// Only reads, and runs before Initialise changes anything, so a foreign database stays untouched.
// A file is accepted if it carries the store's application id, if it has no tables yet, or if it
// has id 0 and a meta table with a schema version. In the last two cases bMarked stays false,
// which makes Initialise write the id.
int32_t StoreDb::CheckOwnership(std::string& strError, bool& bMarked) {
    const std::string& strFile = m_strFile;
    int64_t nId = 0, nTables = 0, nOurs = 0;
    Statement id, tables, ours;
    int32_t nResult;
    if ((nResult = QueryInt64(id, "PRAGMA application_id", nId)) != 0 ||
        (nResult = QueryInt64(tables, "SELECT count(*) FROM sqlite_master", nTables)) != 0) {
        strError = "store " + strFile + ": " + ErrorText();
        return nResult;
    }
    bMarked = nId == kApplicationId;
    if (bMarked || nTables == 0)
        return 0;
    // A store written before databases were marked: its meta table names its schema version.
    if (nId == 0 &&
        QueryInt64(ours, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='meta'",
                   nOurs) == 0 &&
        nOurs == 1) {
        // This statement can be prepared only when a meta table is known to exist. If that table
        // lacks a key column the query fails, and the file then counts as another program's.
        Statement version;
        int64_t nVersion = 0;
        if (QueryInt64(version, "SELECT count(*) FROM meta WHERE key='schema_version'", nVersion) ==
                0 &&
            nVersion == 1)
            return 0;
    }
    strError =
        "store " + strFile +
        ": the file is another program's database, not a settings store; it is left as it is";
    return COMP_E_IO;
}

int32_t StoreDb::Initialise(std::string& strError) {
    const std::string& strFile = m_strFile;
    bool bMarked = false;
    int32_t nResult = CheckOwnership(strError, bMarked);
    if (nResult != 0)
        return nResult;
    // FULL: a commit that answered success survives a power cut, not only a crash.
    if ((nResult = Exec("PRAGMA journal_mode=WAL")) != 0 ||
        (nResult = Exec(("PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimit)).c_str())) !=
            0 ||
        (nResult = Exec("PRAGMA synchronous=FULL")) != 0 ||
        (nResult = Exec("BEGIN IMMEDIATE")) != 0) {
        strError = "store " + strFile + ": " + ErrorText();
        return nResult;
    }
    int nVersion = 0;
    sqlite3_stmt* p = nullptr;
    bool bOk = (nResult = Exec(kSchema)) == 0 && (nResult = EnsureHistorySchema()) == 0;
    // A damaged page shows first here: its reason is kept for the message.
    if (bOk) {
        const int nPrepare = sqlite3_prepare_v2(
            m_db, "SELECT value FROM meta WHERE key='schema_version'", -1, &p, nullptr);
        bOk = nPrepare == SQLITE_OK;
        if (!bOk)
            Fail(nPrepare);
    }
    if (bOk) {
        // No row is a valid answer: nVersion stays 0, which stands for a store being set up for
        // the first time.
        const int nStep = sqlite3_step(p);
        if (nStep == SQLITE_ROW)
            nVersion = sqlite3_column_int(p, 0);
        bOk = nStep == SQLITE_ROW || nStep == SQLITE_DONE;
        if (!bOk)
            Fail(nStep);
    }
    // The statement is finalised on each path before the transaction ends; if its preparation
    // failed, p is null and this does nothing.
    sqlite3_finalize(p);
    // The check comes after the CREATE statements, so the rollback also takes back anything they
    // added to the newer store.
    if (bOk && nVersion > kSchemaVersion) {
        Exec("ROLLBACK");
        strError = "store " + strFile + ": schema version " + std::to_string(nVersion) +
                   " is newer than this program knows (" + std::to_string(kSchemaVersion) + ")";
        return COMP_E_IO;
    }
    if (bOk && nVersion == 0)
        bOk = (nResult = Exec("INSERT INTO meta(key, value) VALUES('schema_version', 1)")) == 0;
    // The id is written in the same transaction as the tables, so a crash leaves either both or
    // neither, and CheckOwnership does not meet a half-marked file.
    if (bOk && !bMarked)
        bOk = (nResult =
                   Exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str())) == 0;
    // When a step above failed, COMMIT is not tried. The message is built before the ROLLBACK,
    // whose own failure would replace it. nResult is still 0 if reading the version failed, so
    // everything but COMP_E_LOCKED becomes COMP_E_IO; only the locked case makes OpenDatabase try
    // again.
    if (!bOk || (nResult = Exec("COMMIT")) != 0) {
        strError = "store " + strFile + ": " + ErrorText();
        Exec("ROLLBACK");
        return nResult == COMP_E_LOCKED ? nResult : COMP_E_IO;
    }
    return 0;
}

int32_t StoreDb::BeginRead() {
    // A deferred transaction takes its snapshot at the first read, so read once now.
    sqlite3_stmt* p = Prepare(m_begin, "BEGIN");
    if (!p)
        return COMP_E_IO;
    int nRc;
    {
        Use use(p);
        nRc = use.Step();
    }
    if (nRc != SQLITE_DONE)
        return Fail(nRc);
    int64_t nSeq = 0;
    // The number itself is not used; the query is the read that fixes the snapshot. If it fails,
    // the transaction just begun is rolled back, so the caller has none to end.
    const int32_t nResult = LastChange(nSeq);
    if (nResult != 0)
        Rollback();
    return nResult;
}

// The write lock is taken here and not at the first write. A transaction that began by reading
// could find at its first write that another had committed meanwhile, and would have to start
// over. Waiting is bounded by the busy timeout of 5 seconds, after which the answer is
// COMP_E_LOCKED.
int32_t StoreDb::BeginWrite() {
    sqlite3_stmt* p = Prepare(m_beginWrite, "BEGIN IMMEDIATE");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    const int nRc = use.Step();
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

int32_t StoreDb::Commit() {
    sqlite3_stmt* p = Prepare(m_commit, "COMMIT");
    if (!p)
        return COMP_E_IO;
    int nRc;
    {
        Use use(p);
        nRc = use.Step();
    }
    if (nRc == SQLITE_DONE)
        return 0;
    // Fail is called for its text, before Rollback can run into an error of its own. A COMMIT that
    // met a busy database leaves its transaction open, so it is rolled back here. The answer is
    // COMP_E_IO even then, since the changes are gone and a second COMMIT would have nothing to
    // write.
    Fail(nRc);
    Rollback();
    return COMP_E_IO;
}

// SQLite ends a transaction by itself after some errors, such as a full disk, and ROLLBACK would
// then fail. Autocommit being on means that no transaction is open, so this can be called at any
// time.
void StoreDb::Rollback() {
    if (sqlite3_get_autocommit(m_db))
        return;
    sqlite3_stmt* p = Prepare(m_rollback, "ROLLBACK");
    if (p) {
        Use use(p);
        use.Step();
    }
}

int32_t StoreDb::GetItem(const std::string& strComp, const std::string& strKey, ItemValue& out) {
    sqlite3_stmt* p =
        Prepare(m_getItem, "SELECT name, type, value FROM items WHERE comp=?1 AND key=?2");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strComp);
    use.Text(2, strKey);
    const int nRc = use.Step();
    if (nRc == SQLITE_DONE)
        return COMP_E_NOTFOUND;
    if (nRc != SQLITE_ROW)
        return Fail(nRc);
    AssignColumnText(p, 0, out.strName);
    out.dwType = static_cast<uint32_t>(sqlite3_column_int(p, 1));
    // Both value fields are cleared first, so that a reused out does not keep the number or text
    // of an earlier item. When no item is found, out is left as it was.
    out.dwNumber = 0;
    out.strText.clear();
    if (out.dwType == COMP_TYPE_NUMBER)
        out.dwNumber = static_cast<uint32_t>(sqlite3_column_int64(p, 2));
    else
        AssignColumnText(p, 2, out.strText);
    return 0;
}

int32_t StoreDb::PutItem(const std::string& strComp, const std::string& strKey,
                         const ItemValue& v) {
    sqlite3_stmt* p = Prepare(m_putItem, "INSERT OR REPLACE INTO items(comp, key, name, type, "
                                         "value) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strComp);
    use.Text(2, strKey);
    use.Text(3, v.strName);
    use.Int64(4, v.dwType);
    // The number is bound as 64 bits, so a value above 2,147,483,647 stays positive in the file
    // and GetItem gets it back unchanged. A text over the size limit fails at the bind, and Fail
    // turns that into COMP_E_TOOLARGE.
    if (v.dwType == COMP_TYPE_NUMBER)
        use.Int64(5, v.dwNumber);
    else
        use.Text(5, v.strText);
    const int nRc = use.Step();
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

// Deleting an item that does not exist also succeeds, as the statement ends the same way whether
// or not a row matched.
int32_t StoreDb::DeleteItem(const std::string& strComp, const std::string& strKey) {
    sqlite3_stmt* p = Prepare(m_delItem, "DELETE FROM items WHERE comp=?1 AND key=?2");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strComp);
    use.Text(2, strKey);
    const int nRc = use.Step();
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

// Reads the first column of each row. If a step fails midway, out holds the names read so far, so
// its content counts only when 0 is returned. No match gives an empty list and success.
int32_t StoreDb::QueryNames(Statement& slot, const char* pszSql, const std::string& strKey,
                            std::vector<std::string>& out) {
    out.clear();
    sqlite3_stmt* p = Prepare(slot, pszSql);
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strKey);
    int nRc;
    while ((nRc = use.Step()) == SQLITE_ROW)
        out.push_back(ColumnText(p, 0));
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

int32_t StoreDb::ListItems(const std::string& strComp, std::vector<std::string>& out) {
    return QueryNames(m_listItems, "SELECT name FROM items WHERE comp=?1 ORDER BY key", strComp,
                      out);
}

// An existing component keeps the parent and name it was first given, because OR IGNORE skips the
// insert. Only this one row is added; the parent's own row is not.
int32_t StoreDb::EnsureComponent(const std::string& strKey, const std::string& strParent,
                                 const std::string& strName) {
    sqlite3_stmt* p = Prepare(
        m_ensureComp, "INSERT OR IGNORE INTO components(key, parent, name) VALUES(?1, ?2, ?3)");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strKey);
    use.Text(2, strParent);
    use.Text(3, strName);
    const int nRc = use.Step();
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

int32_t StoreDb::ListSubEntries(const std::string& strParent, std::vector<std::string>& out) {
    return QueryNames(m_listSub, "SELECT name FROM components WHERE parent=?1 ORDER BY key",
                      strParent, out);
}

int32_t StoreDb::GetDisplayName(const std::string& strComp, const std::string& strKey,
                                std::string& out) {
    sqlite3_stmt* p = Prepare(m_getName, "SELECT name FROM display_names WHERE comp=?1 AND key=?2");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strComp);
    use.Text(2, strKey);
    const int nRc = use.Step();
    if (nRc == SQLITE_DONE)
        return COMP_E_NOTFOUND;
    if (nRc != SQLITE_ROW)
        return Fail(nRc);
    out = ColumnText(p, 0);
    return 0;
}

int32_t StoreDb::SetDisplayName(const std::string& strComp, const std::string& strKey,
                                const std::string* pName) {
    sqlite3_stmt* p =
        pName ? Prepare(m_putName, "INSERT OR REPLACE INTO display_names(comp, key, name) "
                                   "VALUES(?1, ?2, ?3)")
              : Prepare(m_delName, "DELETE FROM display_names WHERE comp=?1 AND key=?2");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strComp);
    use.Text(2, strKey);
    // The DELETE has no third parameter. Binding one would fail, and Use would then answer with
    // that failure instead of running the statement.
    if (pName)
        use.Text(3, *pName);
    const int nRc = use.Step();
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

int32_t StoreDb::GetAccount(const std::string& strRoot, uint32_t dwId, AccountRow& out) {
    sqlite3_stmt* p = Prepare(
        m_getAccount, "SELECT user, domain, nonce, secret FROM accounts WHERE root=?1 AND id=?2");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strRoot);
    use.Int64(2, dwId);
    const int nRc = use.Step();
    if (nRc == SQLITE_DONE)
        return COMP_E_NOTFOUND;
    if (nRc != SQLITE_ROW)
        return Fail(nRc);
    out.strUser = ColumnText(p, 0);
    out.strDomain = ColumnText(p, 1);
    out.vecNonce = ColumnBlob(p, 2);
    out.vecSecret = ColumnBlob(p, 3);
    return 0;
}

int32_t StoreDb::PutAccount(const std::string& strRoot, uint32_t dwId, const AccountRow& row) {
    sqlite3_stmt* p =
        Prepare(m_putAccount, "INSERT OR REPLACE INTO accounts(root, id, user, "
                              "domain, nonce, secret) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strRoot);
    use.Int64(2, dwId);
    use.Text(3, row.strUser);
    use.Text(4, row.strDomain);
    // SQLite stores NULL when the data pointer is null, which it may be for an empty vector, and
    // the NOT NULL columns refuse that. The nonce and the secret must therefore hold at least one
    // byte each.
    use.Blob(5, row.vecNonce.data(), row.vecNonce.size());
    use.Blob(6, row.vecSecret.data(), row.vecSecret.size());
    const int nRc = use.Step();
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

// The index counts from 0 in the order of the ids: with the ids 3, 7 and 9, index 1 gives 7 and
// index 3 gives COMP_E_NOMOREITEMS. An account added or removed between two calls shifts the
// positions, so a complete listing needs one read transaction.
int32_t StoreDb::AccountIdAt(const std::string& strRoot, uint32_t nIndex, uint32_t& dwId) {
    sqlite3_stmt* p =
        Prepare(m_accountAt, "SELECT id FROM accounts WHERE root=?1 ORDER BY id LIMIT 1 OFFSET ?2");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, strRoot);
    use.Int64(2, nIndex);
    const int nRc = use.Step();
    if (nRc == SQLITE_DONE)
        return COMP_E_NOMOREITEMS;
    if (nRc != SQLITE_ROW)
        return Fail(nRc);
    dwId = static_cast<uint32_t>(sqlite3_column_int64(p, 0));
    return 0;
}

int32_t StoreDb::AppendChanges(int64_t nParty, const std::vector<ChangeRow>& rows,
                               int64_t nPruneAge) {
    const std::string strEntries = EncodeEntries(rows);
    sqlite3_stmt* p =
        Prepare(m_appendChange, "INSERT INTO changes(party, at, entries) VALUES(?1, ?2, ?3)");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Int64(1, nParty);
    use.Int64(2, static_cast<int64_t>(std::time(nullptr)));
    use.Blob(3, strEntries.data(), strEntries.size());
    const int nRc = use.Step();
    if (nRc != SQLITE_DONE)
        return Fail(nRc);
    // The row's sequence number is kept as the latest appended one; it must be fetched before
    // another insert on this connection replaces it. A failure of the pruning that follows is
    // returned as a failure of the append.
    m_nAppended = sqlite3_last_insert_rowid(m_db);
    return PruneChanges(nPruneAge);
}

// The set of components is ignored here: the batch holds the changes of all of them, and picking
// the relevant ones is left to the caller.
int32_t StoreDb::ChangesAfter(int64_t nSeq, const std::set<std::string>&, ChangeBatch& batch) {
    std::vector<ChangeRow>& out = batch.rows;
    out.clear();
    sqlite3_stmt* p = Prepare(
        m_changesAfter, "SELECT seq, party, entries FROM changes WHERE seq > ?1 ORDER BY seq");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Int64(1, nSeq);
    int nRc;
    while ((nRc = use.Step()) == SQLITE_ROW) {
        // The pointer is valid only until the next step, so the entry is decoded into out within
        // the same round.
        const auto* pData = static_cast<const char*>(sqlite3_column_blob(p, 2));
        DecodeEntries(sqlite3_column_int64(p, 0), sqlite3_column_int64(p, 1),
                      std::string_view(pData ? pData : "",
                                       pData ? static_cast<size_t>(sqlite3_column_bytes(p, 2)) : 0),
                      out);
    }
    if (nRc != SQLITE_DONE)
        return Fail(nRc);
    // Read after the entries: an entry pruned in between shows as a gap, never as one missed.
    batch.nThrough = out.empty() ? nSeq : out.back().nSeq;
    // The oldest number lets the caller see a gap. After asking for changes beyond 10, an oldest
    // of 11 means that none were dropped, while 15 means that 11 to 14 are no longer there. An
    // empty log gives 0.
    return OldestChange(batch.nOldest);
}

int32_t StoreDb::QueryInt64(Statement& slot, const char* pszSql, int64_t& nValue) {
    sqlite3_stmt* p = Prepare(slot, pszSql);
    if (!p)
        return COMP_E_IO;
    Use use(p);
    const int nRc = use.Step();
    if (nRc != SQLITE_ROW)
        return Fail(nRc);
    nValue = sqlite3_column_int64(p, 0);
    return 0;
}

int32_t StoreDb::LastChange(int64_t& nSeq) {
    return QueryInt64(m_lastChange, "SELECT coalesce(max(seq), 0) FROM changes", nSeq);
}

int32_t StoreDb::OldestChange(int64_t& nSeq) {
    return QueryInt64(m_oldestChange, "SELECT coalesce(min(seq), 0) FROM changes", nSeq);
}

int32_t StoreDb::PruneChanges(int64_t nAgeSeconds) {
    // Only the oldest few entries are looked at, by the primary key. The newest entry stays, so
    // that sequence numbers keep growing after a quiet spell.
    sqlite3_stmt* p = Prepare(m_prune, "DELETE FROM changes WHERE seq IN (SELECT seq FROM changes "
                                       "ORDER BY seq LIMIT ?2) AND at < ?1 AND seq < "
                                       "(SELECT max(seq) FROM changes)");
    if (!p)
        return COMP_E_IO;
    // If the entries 1 to 20 have expired and 21 was just added, this deletes 1 to 16 and leaves
    // 17 to 20 to later commits.
    Use use(p);
    use.Int64(1, static_cast<int64_t>(std::time(nullptr)) - nAgeSeconds);
    use.Int64(2, kPruneBatch);
    const int nRc = use.Step();
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

// SQLite changes this number when another connection has committed, not for commits made on this
// one. Compare it only with an earlier value from the same connection, and only for being
// different.
int32_t StoreDb::DataVersion(int64_t& nVersion) {
    return QueryInt64(m_dataVersion, "PRAGMA data_version", nVersion);
}

} // namespace qx::store
