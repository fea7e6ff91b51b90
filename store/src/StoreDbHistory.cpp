// The embedded backend's change history: its tables, the chain's appending and pruning, and
// reading it back.
#include "StoreDb.h"
#include "StatementUse.h"

#include "QXCompM.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>

namespace qx::store {

namespace {

// The history's own migration step: tables that a store without them gains on opening.
const char* const kHistorySchema = R"sql(
CREATE TABLE IF NOT EXISTS history(
    id INTEGER PRIMARY KEY, revision INTEGER NOT NULL, at INTEGER NOT NULL,
    machine TEXT NOT NULL, user TEXT NOT NULL, program TEXT NOT NULL, comp TEXT NOT NULL,
    item_key TEXT NOT NULL, item TEXT NOT NULL, kind INTEGER NOT NULL,
    old_type INTEGER NOT NULL, old_value TEXT NOT NULL, new_type INTEGER NOT NULL,
    new_value TEXT NOT NULL, prev BLOB NOT NULL, hash BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS history_comp ON history(comp, id);
CREATE TABLE IF NOT EXISTS history_state(key TEXT PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID;
)sql";

// The bytes are taken with their length, so a hash with zero bytes in it comes back whole. SQLite
// answers a null pointer for NULL and for an empty blob, and both become an empty string. The
// length is asked for after the pointer, because fetching the value may convert it and change its
// size.
std::string Column(sqlite3_stmt* p, int i) {
    const auto* pData = static_cast<const char*>(sqlite3_column_blob(p, i));
    return pData ? std::string(pData, static_cast<size_t>(sqlite3_column_bytes(p, i)))
                 : std::string();
}

// EntryOf reads these columns by position, so a change of order here must be made there too.
constexpr const char* kColumns = "id, revision, at, machine, user, program, comp, item_key, item, "
                                 "kind, old_type, old_value, new_type, new_value, prev, hash";

// Expects a row selected with kColumns. Column indexes count from 0 while the INSERT in
// AppendHistory counts its parameters from 1, so "at" is column 2 here and parameter 3 there.
HistoryEntry EntryOf(sqlite3_stmt* p) {
    HistoryEntry e;
    e.nId = sqlite3_column_int64(p, 0);
    e.nRevision = sqlite3_column_int64(p, 1);
    e.nTime = sqlite3_column_int64(p, 2);
    e.strMachine = Column(p, 3);
    e.strUser = Column(p, 4);
    e.strProgram = Column(p, 5);
    e.strCompKey = Column(p, 6);
    e.strItemKey = Column(p, 7);
    e.strItem = Column(p, 8);
    e.kind = static_cast<HistoryKind>(sqlite3_column_int64(p, 9));
    e.dwOldType = static_cast<uint32_t>(sqlite3_column_int64(p, 10));
    e.strOld = Column(p, 11);
    e.dwNewType = static_cast<uint32_t>(sqlite3_column_int64(p, 12));
    e.strNew = Column(p, 13);
    e.strPrev = Column(p, 14);
    e.strHash = Column(p, 15);
    return e;
}

// The retention the state names, else the default.
HistoryRetention RetentionOf(const std::map<std::string, std::string>& state) {
    // A key that is missing leaves the field as HistoryRetention initialises it, so each of the
    // two limits can be set or absent on its own.
    HistoryRetention retention;
    if (auto it = state.find("keep_days"); it != state.end())
        retention.nDays = std::strtoll(it->second.c_str(), nullptr, 10);
    if (auto it = state.find("keep_entries"); it != state.end())
        retention.nKeepPerComponent = std::strtoll(it->second.c_str(), nullptr, 10);
    return retention;
}

} // namespace

// Each statement of the schema says IF NOT EXISTS, so this can run at every opening. For the same
// reason a table that already exists keeps its columns: an edit of the schema text alone does not
// reach older stores.
int32_t StoreDb::EnsureHistorySchema() {
    return Exec(kHistorySchema);
}

// Reads the whole state table in one pass. Values come back as raw bytes, numbers as decimal text,
// and a key never written is simply absent from the map. After a failure the map may hold only
// part of the state.
int32_t StoreDb::HistoryStates(std::map<std::string, std::string>& out) {
    out.clear();
    sqlite3_stmt* p = Prepare(m_histState, "SELECT key, value FROM history_state");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    int nRc;
    while ((nRc = use.Step()) == SQLITE_ROW)
        out[Column(p, 0)] = Column(p, 1);
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

// Replaces the value under the key or creates it. The value is bound as a blob since it may be a
// raw hash; numbers are passed in as decimal text and stored the same way.
int32_t StoreDb::SetHistoryState(const char* pszKey, const std::string& strValue) {
    Statement stmt;
    sqlite3_stmt* p =
        Prepare(stmt, "INSERT OR REPLACE INTO history_state(key, value) VALUES(?1, ?2)");
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, pszKey);
    use.Blob(2, strValue.data(), strValue.size());
    const int nRc = use.Step();
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

// Must run inside the write transaction: it reads the chain's end, links the new entries to it,
// inserts them, moves the end forward and prunes. The caller's entries are changed in place. A
// failure part way leaves earlier statements done, for the caller to roll back.
int32_t StoreDb::AppendHistory(std::vector<HistoryEntry>& entries) {
    if (entries.empty())
        return 0;
    // The write transaction holds the database's one write lock, so the chain's end read here
    // is still its end when this commit's entries follow it.
    std::map<std::string, std::string> state;
    int32_t nResult = HistoryStates(state);
    if (nResult != 0)
        return nResult;
    // Whether a chain was ever begun is judged by the state and not by the table's rows, so
    // numbering goes on from last_id even when pruning has emptied the table.
    const bool bFound = state.count("last_id") != 0;
    // One clock reading serves the whole call, so the entries of one commit share the same time,
    // and they have it before they are chained.
    const int64_t nNow = static_cast<int64_t>(std::time(nullptr));
    for (HistoryEntry& e : entries)
        e.nTime = nNow;
    // A new chain starts from id 0 and an empty last hash, as the lookup of a missing key yields
    // an empty string. The ids and hashes inserted below are those the entries hold after this
    // call.
    ChainEntries(bFound ? std::strtoll(state["last_id"].c_str(), nullptr, 10) : 0,
                 state["last_hash"], entries);
    sqlite3_stmt* p =
        Prepare(m_histInsert,
                "INSERT INTO history(id, revision, at, machine, user, program, comp, "
                "item_key, item, kind, old_type, old_value, new_type, new_value, prev, hash) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    if (!p)
        return COMP_E_IO;
    for (const HistoryEntry& e : entries) {
        Use use(p);
        use.Int64(1, e.nId);
        use.Int64(2, e.nRevision);
        use.Int64(3, e.nTime);
        use.Text(4, e.strMachine);
        use.Text(5, e.strUser);
        use.Text(6, e.strProgram);
        use.Text(7, e.strCompKey);
        use.Text(8, e.strItemKey);
        use.Text(9, e.strItem);
        use.Int64(10, static_cast<int64_t>(e.kind));
        use.Int64(11, e.dwOldType);
        use.Text(12, e.strOld);
        use.Int64(13, e.dwNewType);
        use.Text(14, e.strNew);
        use.Blob(15, e.strPrev.data(), e.strPrev.size());
        use.Blob(16, e.strHash.data(), e.strHash.size());
        const int nRc = use.Step();
        if (nRc != SQLITE_DONE)
            return Fail(nRc);
    }
    // Written only when the chain begins; from then on PruneHistory alone moves first_prev in this
    // code. Setting it at every append would make the anchor point past older entries that are
    // still kept.
    if (!bFound && (nResult = SetHistoryState("first_prev", entries.front().strPrev)) != 0)
        return nResult;
    // Both keys go in one statement, so the stored id and hash always describe the same last
    // entry.
    sqlite3_stmt* q = Prepare(m_histSetState, "INSERT OR REPLACE INTO history_state(key, value) "
                                              "VALUES('last_id', ?1), ('last_hash', ?2)");
    if (!q)
        return COMP_E_IO;
    {
        Use use(q);
        use.Text(1, std::to_string(entries.back().nId));
        use.Blob(2, entries.back().strHash.data(), entries.back().strHash.size());
        const int nRc = use.Step();
        if (nRc != SQLITE_DONE)
            return Fail(nRc);
    }
    // Pruning comes after the insert, so the new entries already count among the newest of their
    // component. The state read at the start still serves, as nothing above changes the retention
    // keys.
    return PruneHistory(RetentionOf(state));
}

int32_t StoreDb::PruneHistory(const HistoryRetention& retention) {
    // Only the chain's oldest few entries are looked at, and only a run from its start is
    // dropped, so that what is kept is one unbroken chain; one of the newest of its component
    // stays whatever its age, and so do the entries after it. The newer entries of a
    // component are counted only for an old entry, and only up to the number kept.
    sqlite3_stmt* p = Prepare(
        m_histPrune, "SELECT id, CASE WHEN at <= ?2 THEN (SELECT count(*) FROM (SELECT 1 FROM "
                     "history AS h WHERE h.comp = history.comp AND h.id > history.id LIMIT ?3)) "
                     ">= ?3 ELSE 0 END, hash FROM history ORDER BY id LIMIT ?1");
    if (!p)
        return COMP_E_IO;
    // The first kept entry's predecessor is remembered, so that the chain still verifies from
    // there and a removal of older entries by anyone else still shows.
    int64_t nLastDropped = 0;
    // Ends up as the hash of the last dropped entry, which is the predecessor hash of the first
    // one kept.
    std::string strFirstPrev;
    {
        Use use(p);
        use.Int64(1, kHistoryPruneBatch);
        // Entries at or before this time count as old: with nDays 30 that is 2,592,000 seconds
        // before now. Age alone is not enough; with nKeepPerComponent 2 and a component's entries
        // 1, 4 and 9, entry 1 has two newer ones and may go, while 4 has one and stays.
        use.Int64(2, static_cast<int64_t>(std::time(nullptr)) - retention.nDays * 86400);
        use.Int64(3, retention.nKeepPerComponent);
        int nRc;
        // Stops at the first entry that must stay. If ids 5, 6, 7 and 8 answer 1, 1, 0, 1, then 5
        // and 6 are dropped and 8 stays because 7 does. Stopping there leaves nRc at SQLITE_ROW,
        // which is why the check below accepts it beside SQLITE_DONE.
        while ((nRc = use.Step()) == SQLITE_ROW && sqlite3_column_int(p, 1)) {
            nLastDropped = sqlite3_column_int64(p, 0);
            strFirstPrev = Column(p, 2);
        }
        if (nRc != SQLITE_ROW && nRc != SQLITE_DONE)
            return Fail(nRc);
    }
    // No entry qualified, so the anchor must stay as it is; writing the empty strFirstPrev would
    // lose it.
    if (nLastDropped == 0)
        return 0;
    // The run began at the lowest id, so this range covers exactly the entries the loop passed
    // over.
    sqlite3_stmt* q = Prepare(m_histDrop, "DELETE FROM history WHERE id <= ?1");
    if (!q)
        return COMP_E_IO;
    {
        Use use(q);
        use.Int64(1, nLastDropped);
        const int nRc = use.Step();
        if (nRc != SQLITE_DONE)
            return Fail(nRc);
    }
    return SetHistoryState("first_prev", strFirstPrev);
}

// An empty key or a zero nUntil switches its condition off. Both time bounds are inclusive but the
// revision bound is not: nAfterRevision 7 answers from revision 8 on. Entries come in chain order,
// and after a failure out may hold those read so far.
int32_t StoreDb::ReadHistory(const HistoryFilter& filter, std::vector<HistoryEntry>& out) {
    out.clear();
    const std::string strSql =
        std::string("SELECT ") + kColumns +
        " FROM history WHERE (?1 = '' OR comp = ?1) AND (?2 = '' OR item_key = ?2) AND "
        "at >= ?3 AND (?4 = 0 OR at <= ?4) AND revision > ?5 ORDER BY id";
    Statement stmt;
    sqlite3_stmt* p = Prepare(stmt, strSql.c_str());
    if (!p)
        return COMP_E_IO;
    Use use(p);
    use.Text(1, filter.strCompKey);
    use.Text(2, filter.strItemKey);
    use.Int64(3, filter.nSince);
    use.Int64(4, filter.nUntil);
    use.Int64(5, filter.nAfterRevision);
    int nRc;
    while ((nRc = use.Step()) == SQLITE_ROW)
        out.push_back(EntryOf(p));
    return nRc == SQLITE_DONE ? 0 : Fail(nRc);
}

// Gives what is needed to check the entries from both ends: the hash before the first kept entry,
// and the id and hash of the last. With no chain yet the id is 0, the last hash is empty and the
// first predecessor is kHashBytes zero bytes.
int32_t StoreDb::ReadHistoryAnchor(HistoryAnchor& out) {
    std::map<std::string, std::string> state;
    const int32_t nResult = HistoryStates(state);
    if (nResult != 0)
        return nResult;
    out.nLastId = state.count("last_id") ? std::strtoll(state["last_id"].c_str(), nullptr, 10) : 0;
    out.strLastHash = state["last_hash"];
    out.strFirstPrev =
        state.count("first_prev") ? state["first_prev"] : std::string(kHashBytes, '\0');
    return 0;
}

int32_t StoreDb::GetRetention(HistoryRetention& out) {
    std::map<std::string, std::string> state;
    const int32_t nResult = HistoryStates(state);
    // On failure out keeps what the caller had in it.
    if (nResult == 0)
        out = RetentionOf(state);
    return nResult;
}

// The limits are two rows written by two statements, so they change together only within one
// transaction. Nothing is pruned here; the next AppendHistory reads the new values and applies
// them.
int32_t StoreDb::SetRetention(const HistoryRetention& retention) {
    int32_t nResult = SetHistoryState("keep_days", std::to_string(retention.nDays));
    return nResult != 0
               ? nResult
               : SetHistoryState("keep_entries", std::to_string(retention.nKeepPerComponent));
}

} // namespace qx::store
