// The shared backend: a PostgreSQL server that many machines' parties use at once.
#include "PgBackend.h"
#include "PgInterest.h"

#include "PgCommitOutcome.h"
#include "QXCompM.h"

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::store {

namespace {

constexpr int kPruneBatch = 16; // as the embedded store: a bounded share per commit
// Advisory-lock classes: component locks, serialised writes, the schema.
constexpr int kLockComponent = 1;
constexpr int kLockWrites = 2;
constexpr int kLockSchema = 4;
constexpr int kLockChangeOrder = 5;
// A commit whose reply was lost is looked up on a new connection, tried this often, 100 ms apart.
constexpr int kOutcomeConnectTries = 30;

// Run at each open, so every statement has to tolerate what already exists. The last_seq row must
// be there before the first append: AppendChanges takes its number by updating that row, and
// without it no entry would be inserted.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS qx_meta(key text PRIMARY KEY, value bigint NOT NULL);
CREATE TABLE IF NOT EXISTS qx_components(
    key bytea PRIMARY KEY, parent bytea NOT NULL, name bytea NOT NULL);
CREATE INDEX IF NOT EXISTS qx_components_parent ON qx_components(parent, key);
CREATE TABLE IF NOT EXISTS qx_items(
    comp bytea NOT NULL, key bytea NOT NULL, name bytea NOT NULL, type integer NOT NULL,
    number bigint NOT NULL, text bytea NOT NULL, PRIMARY KEY(comp, key));
CREATE TABLE IF NOT EXISTS qx_display_names(
    comp bytea NOT NULL, key bytea NOT NULL, name bytea NOT NULL, PRIMARY KEY(comp, key));
CREATE TABLE IF NOT EXISTS qx_accounts(
    root bytea NOT NULL, id bigint NOT NULL, username bytea NOT NULL, domain bytea NOT NULL,
    nonce bytea NOT NULL, secret bytea NOT NULL, PRIMARY KEY(root, id));
CREATE TABLE IF NOT EXISTS qx_changes(
    seq bigint PRIMARY KEY, party bigint NOT NULL, at bigint NOT NULL, entries bytea NOT NULL);
INSERT INTO qx_meta(key, value) VALUES('last_seq', 0) ON CONFLICT DO NOTHING;
)sql";

// Which components each change-log entry touched, so that a listener reads only the entries of
// the components it watches, by the index on (comp, seq).
const char* const kChangeComponents = R"sql(
CREATE TABLE IF NOT EXISTS qx_change_comps(
    seq bigint NOT NULL, comp bytea NOT NULL, PRIMARY KEY(seq, comp));
CREATE INDEX IF NOT EXISTS qx_change_comps_comp ON qx_change_comps(comp, seq);
)sql";

// Each step brings the schema from its position in the list to the next version; each may run
// again on a schema that has it already.
struct SchemaStep {
    const char* pszName;
    const char* pszSql;
};
// Change numbers come from a sequence, which leaves no dead row behind per commit; it starts
// after every number the counter row of older versions gave out.
const char* const kChangeSequenceSchema = R"sql(
CREATE SEQUENCE IF NOT EXISTS qx_change_seq;
SELECT setval('qx_change_seq', m) FROM (SELECT greatest(
    (SELECT coalesce(max(value), 0) FROM qx_meta WHERE key = 'last_seq'),
    (SELECT coalesce(max(seq), 0) FROM qx_changes),
    (SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM qx_change_seq)) AS m) AS t
WHERE m > 0;
)sql";

const SchemaStep kSchemaSteps[] = {
    {"tables", kSchema},
    {"change log by component", kChangeComponents},
    {"history of changes", kPgHistorySchema},
    {"account key fingerprint", kKeyFingerprintSchema},
    {"change sequence", kChangeSequenceSchema},
};
constexpr int64_t kSchemaVersion = static_cast<int64_t>(std::size(kSchemaSteps));

// An empty variable counts as unset. With neither variable usable the result is /tmp/.local/share.
std::string DataHome() {
    const char* pszData = std::getenv("XDG_DATA_HOME");
    if (pszData && *pszData)
        return pszData;
    const char* pszHome = std::getenv("HOME");
    return std::string(pszHome && *pszHome ? pszHome : "/tmp") + "/.local/share";
}

} // namespace

// Swaps the "local:" prefix for this machine's root. With a root of "pc1", "local:\app" becomes
// "pc1\app"; a key without the prefix passes unchanged.
std::string SharedKeys::ToShared(const std::string& strKey) const {
    if (strKey.compare(0, 6, "local:") == 0)
        return m_strLocalRoot + strKey.substr(6);
    return strKey;
}

// The reverse of ToShared. The root must be followed by the end of the key or a backslash, or a
// longer name would match too: with a root of "pc1", "pc1\app" becomes "local:\app", but
// "pc10\app" is another root and stays as it is.
std::string SharedKeys::FromShared(const std::string& strKey) const {
    if (strKey.compare(0, m_strLocalRoot.size(), m_strLocalRoot) == 0 &&
        (strKey.size() == m_strLocalRoot.size() || strKey[m_strLocalRoot.size()] == '\\'))
        return "local:" + strKey.substr(m_strLocalRoot.size());
    return strKey;
}

namespace {

// The stored schema version, 0 when there is no schema yet. Reads only; inside a transaction a
// missing table is asked about first, as a failed statement would end the transaction.
bool ReadSchemaVersion(PgConnection& conn, bool bInTransaction, int64_t& nVersion) {
    nVersion = 0;
    if (bInTransaction) {
        PgResult exists = conn.Exec("SELECT to_regclass('qx_meta') IS NOT NULL");
        if (!exists.Ok())
            return false;
        if (!exists.Bool(0, 0))
            return true;
    }
    PgResult r = conn.Exec("SELECT value FROM qx_meta WHERE key = 'schema_version'");
    if (r.Ok()) {
        nVersion = r.Rows() == 1 ? r.Int64(0, 0) : 0;
        return true;
    }
    return !bInTransaction && conn.State() == "42P01"; // no such table: no schema yet
}

std::string NewerSchema(int64_t nVersion) {
    return "schema version " + std::to_string(nVersion) + " is newer than this program knows (" +
           std::to_string(kSchemaVersion) + ")";
}

} // namespace

int32_t EnsurePgSchema(PgConnection& conn, std::string& strError) {
    // An opening of a current store only reads: it takes no lock and runs no DDL, so it works on
    // a hot standby and never waits for a synchronous standby.
    int64_t nVersion = 0;
    if (!ReadSchemaVersion(conn, false, nVersion)) {
        strError = conn.Error();
        return COMP_E_IO;
    }
    if (nVersion == kSchemaVersion)
        return 0;
    if (nVersion > kSchemaVersion) {
        strError = NewerSchema(nVersion);
        return COMP_E_IO;
    }
    // Missing or older: created or upgraded in one transaction under the schema lock, from the
    // version read again under it, as another process may have done it meanwhile.
    bool bOk =
        conn.Run("BEGIN") &&
        conn.Run("SELECT pg_advisory_xact_lock($1::int4, 0)", {PgParam::Number(kLockSchema)}) &&
        ReadSchemaVersion(conn, true, nVersion);
    if (bOk && nVersion > kSchemaVersion) {
        conn.Run("ROLLBACK");
        strError = NewerSchema(nVersion);
        return COMP_E_IO;
    }
    std::string strStep;
    for (int64_t i = nVersion; bOk && i < kSchemaVersion; ++i) {
        strStep = kSchemaSteps[i].pszName;
        bOk = conn.RunScript(kSchemaSteps[i].pszSql);
    }
    if (bOk)
        bOk = conn.Run("INSERT INTO qx_meta(key, value) VALUES('schema_version', $1) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       {PgParam::Number(kSchemaVersion)});
    if (!bOk || !conn.Run("COMMIT")) {
        strError = conn.Error();
        if (conn.State() == "25006")
            strError = "the schema needs " + std::string(nVersion == 0 ? "creating" : "upgrading") +
                       ", which a read-only server cannot do (" + strError + ")";
        else if (!strStep.empty())
            strError = "schema step \"" + strStep + "\": " + strError;
        conn.Run("ROLLBACK");
        return COMP_E_IO;
    }
    return 0;
}

// 32-bit FNV-1a, reinterpreted as signed because the SQL casts it to int4. The empty key, for one,
// gives 2166136261, which becomes -2128831035. Keys that share a number merely exclude each other.
// All parties must compute the same number for a key, so a changed hash would let old and new
// programs hold the same lock together.
int64_t PgBackend::LockNumber(const std::string& strKey) {
    uint32_t h = 2166136261u;
    for (unsigned char c : strKey) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

// The connection is built from the member, as the parameter has been moved from by then. Members
// are initialised in declaration order, so m_strConninfo has to be declared before m_conn.
PgBackend::PgBackend(std::string strConninfo, const MachineNames& names)
    : m_strConninfo(std::move(strConninfo)), m_names(names), m_keys(names), m_conn(m_strConninfo) {}

int32_t PgBackend::Open(std::string& strError) {
    if (!Connect()) {
        strError = "store " + m_conn.Error();
        return m_conn.TimedOut() ? COMP_E_TIMEOUT : COMP_E_IO;
    }
    if (EnsurePgSchema(m_conn, strError) != 0) {
        strError = "store server: " + strError;
        return COMP_E_IO;
    }
    if (!std::getenv("QX_STORE_KEY")) {
        // The default key's folder is ours to create, as the default store file's is.
        const std::string strDir = DataHome();
        mkdir(strDir.c_str(), 0700);
        mkdir((strDir + "/qx").c_str(), 0700);
    }
    return 0;
}

std::string PgBackend::KeyFile() const {
    const char* pszKey = std::getenv("QX_STORE_KEY");
    return pszKey && *pszKey ? pszKey : DataHome() + "/qx/server-store.key";
}

bool PgBackend::Connect() {
    if (!m_conn.Connect())
        return false;
    // A server that cannot set these (older than version 14) leaves the locks to its
    // keepalives alone.
    PgResult r = m_conn.Exec(
        "SELECT (extract(epoch FROM set_config('idle_session_timeout', "
        "CASE current_setting('idle_session_timeout') WHEN '0' THEN '30s' "
        "ELSE current_setting('idle_session_timeout') END, false)::interval) * 1000)::bigint, "
        "set_config('idle_in_transaction_session_timeout', "
        "CASE current_setting('idle_in_transaction_session_timeout') WHEN '0' THEN '30s' "
        "ELSE current_setting('idle_in_transaction_session_timeout') END, false), "
        "set_config('tcp_keepalives_idle', '10', false), "
        "set_config('tcp_keepalives_interval', '5', false), "
        "set_config('tcp_keepalives_count', '3', false)");
    m_heartbeat = std::chrono::milliseconds(r.Ok() && r.Rows() == 1 ? r.Int64(0, 0) / 3 : 0);
    return true;
}

void PgBackend::Heartbeat() {
    if (m_bLocksLost || !m_conn.Connected())
        return;
    // Not through Exec: a heartbeat never connects anew, it only finds the session gone.
    if (!m_conn.Run("SELECT 1")) {
        m_conn.LostByLastStatement();
        if (!m_conn.Connected() && !m_locks.empty())
            LoseLocks();
    }
}

int32_t PgBackend::Ready() {
    if (m_conn.Connected())
        return 0;
    if (m_bInTransaction) {
        m_strError = "server: the connection was lost inside a transaction; nothing of it was "
                     "written";
        return COMP_E_IO;
    }
    if (!Connect()) {
        m_strError = m_conn.Error();
        return m_conn.TimedOut() ? COMP_E_TIMEOUT : COMP_E_IO;
    }
    if (!m_locks.empty())
        LoseLocks();
    return 0;
}

void PgBackend::LoseLocks() {
    m_bLocksLost = true;
    m_strError = "server: the connection that held this party's locks was lost, and the locks "
                 "with it; other parties may have written meanwhile, so nothing more is written "
                 "under them";
}

PgResult PgBackend::Exec(const char* pszSql, std::initializer_list<PgParam> params) {
    if (Ready() != 0)
        return PgResult();
    PgResult result = m_conn.Exec(pszSql, params);
    // A connection found broken by a statement outside any transaction and lock: the server
    // went away since the last operation. Nothing depends on the old connection, so the
    // statement is sent once more on a new one.
    if (!result.Ok() && m_conn.LostByLastStatement() && !m_bInTransaction && m_locks.empty() &&
        Ready() == 0)
        result = m_conn.Exec(pszSql, params);
    if (!result.Ok()) {
        m_strError = m_conn.Error();
        // The session is gone, and the locks it held with it.
        if (!m_conn.Connected() && !m_locks.empty() && !m_bLocksLost)
            LoseLocks();
    }
    return result;
}

int32_t PgBackend::Fail() {
    if (m_bLocksLost)
        return COMP_E_LOCK_LOST;
    if (!m_conn.Connected())
        return m_conn.TimedOut() ? COMP_E_TIMEOUT : COMP_E_IO;
    const std::string& strState = m_conn.State();
    // Serialisation failure, deadlock.
    if (strState == "40001" || strState == "40P01")
        return COMP_E_LOCKED;
    // A lock wait or a statement that ran past the session's timeout; nothing of it stays.
    if (strState == "55P03" || strState == "57014") {
        m_strError += " (nothing written)";
        return COMP_E_TIMEOUT;
    }
    // A hot standby: it reads, and every write goes to the primary.
    if (strState == "25006") {
        m_strError = "server: the server is a read-only standby; writes go to the primary (" +
                     m_strError + ")";
        return COMP_E_READONLY;
    }
    // The role may not write here: the server's grants decide.
    if (strState == "42501")
        return COMP_E_READONLY;
    return COMP_E_IO;
}

int32_t PgBackend::Run(const char* pszSql, std::initializer_list<PgParam> params) {
    return Exec(pszSql, params).Ok() ? 0 : Fail();
}

int32_t PgBackend::Begin(const char* pszSql) {
    if (const int32_t nReady = Ready(); nReady != 0)
        return m_bLocksLost ? COMP_E_LOCK_LOST : nReady;
    if (m_bLocksLost)
        return COMP_E_LOCK_LOST;
    const int32_t nResult = Run(pszSql);
    if (nResult == 0)
        m_bInTransaction = true;
    return nResult;
}

int32_t PgBackend::BeginRead() {
    // The snapshot is taken by the transaction's first statement, the section's first read.
    return Begin("BEGIN ISOLATION LEVEL REPEATABLE READ");
}

int32_t PgBackend::BeginWrite() {
    return Begin("BEGIN");
}

// Waits for its turn, unlike AcquireLock, and holds the lock until the transaction ends. It
// therefore belongs after BeginWrite: outside a transaction the lock would end with the statement.
// The shared key is hashed so that machines agree on the number for a common component.
int32_t PgBackend::SerialiseWrites(const std::string& strCompKey) {
    return Run(
        "SELECT pg_advisory_xact_lock($1::int4, $2::int4)",
        {PgParam::Number(kLockWrites), PgParam::Number(LockNumber(m_keys.ToShared(strCompKey)))});
}

int32_t PgBackend::Commit() {
    // The id usually came back with the change log's entry; a commit without one asks.
    if (m_strXid.empty()) {
        PgResult xid = Exec("SELECT pg_current_xact_id()::text");
        if (!xid.Ok()) {
            const int32_t nResult = Fail();
            Rollback();
            return nResult;
        }
        m_strXid.assign(xid.Bytes(0, 0));
    }
    const std::string strXid = std::move(m_strXid);
    m_strXid.clear();
    const int nPid = m_conn.BackendPid();
    // The wait for a synchronous standby happens after the server's statement timeout has
    // stopped counting: the client bounds it.
    bool bCancelled = false;
    PgResult result = m_conn.ExecWithin("COMMIT", bCancelled);
    m_bInTransaction = false;
    // A transaction that failed earlier answers its COMMIT with a rollback.
    const bool bCommitted = result.Ok() && result.Command() == "COMMIT";
    const std::string strLimit = std::to_string(m_conn.TimeoutMs()) + " ms";
    if (bCommitted && bCancelled && !m_conn.Warning().empty()) {
        // Cancelled while it waited for the standby: written here, not yet on a standby.
        m_strError = "server: no synchronous standby confirmed the commit within " + strLimit +
                     "; it is written on the primary and is lost if a standby takes over "
                     "without it (" +
                     m_conn.Warning() + ")";
        return COMP_E_OUTCOME_UNKNOWN;
    }
    if (bCommitted)
        return 0;
    if (result.Ok()) {
        m_strError = "server: the transaction was rolled back";
        return COMP_E_IO;
    }
    // Cancelled after the client's deadline, the commit fails as a timeout with nothing written;
    // a connection lost on the way leaves its outcome to be found out.
    m_strError = m_conn.Error();
    return m_conn.Connected() ? Fail() : FindLostCommit(strXid, nPid);
}

int32_t PgBackend::FindLostCommit(const std::string& strXid, int nOldPid) {
    const std::string strLost = m_strError;
    // The locks went with the old session. The commit is made at the party's last unlock, so
    // they were on their way out anyway: what was written under them is the commit's.
    m_locks.clear();
    m_bLocksLost = false;
    bool bConnected = false;
    for (int nTry = 0; nTry < kOutcomeConnectTries && !(bConnected = Connect()); ++nTry)
        usleep(100000);
    std::string strWhy = m_conn.Error();
    const CommitOutcome outcome =
        bConnected ? FindCommitOutcome(m_conn, strXid, nOldPid, strWhy) : CommitOutcome::Unknown;
    if (outcome == CommitOutcome::Committed)
        return 0;
    if (outcome == CommitOutcome::RolledBack) {
        m_strError = strLost + "; the transaction was rolled back";
        return COMP_E_IO;
    }
    m_strError = strLost +
                 "; the commit was sent, but whether it was written cannot be found "
                 "out (" +
                 strWhy + ")";
    return COMP_E_OUTCOME_UNKNOWN;
}

void PgBackend::Rollback() {
    if (m_bInTransaction && m_conn.Connected())
        m_conn.Run("ROLLBACK");
    m_bInTransaction = false;
    m_strXid.clear();
}

// COMP_E_NOTFOUND leaves out untouched. Only the field that fits the type is filled from the row;
// the other is reset, so nothing of an earlier value remains in a reused object.
int32_t PgBackend::GetItem(const std::string& strComp, const std::string& strKey, ItemValue& out) {
    PgResult r = Exec("SELECT name, type::bigint, number, text FROM qx_items "
                      "WHERE comp = $1 AND key = $2",
                      {PgParam::Bytes(m_keys.ToShared(strComp)), PgParam::Bytes(strKey)});
    if (!r.Ok())
        return Fail();
    if (r.Rows() == 0)
        return COMP_E_NOTFOUND;
    out.strName.assign(r.Bytes(0, 0));
    out.dwType = static_cast<uint32_t>(r.Int64(0, 1));
    out.dwNumber = out.dwType == COMP_TYPE_NUMBER ? static_cast<uint32_t>(r.Int64(0, 2)) : 0;
    out.strText.assign(out.dwType == COMP_TYPE_NUMBER ? std::string_view() : r.Bytes(0, 3));
    return 0;
}

// Inserts or overwrites. The column that the type does not use is written as 0 or as empty text,
// because ReplaceItem compares both columns and a leftover there would look like a conflict.
int32_t PgBackend::PutItem(const std::string& strComp, const std::string& strKey,
                           const ItemValue& v) {
    const bool bNumber = v.dwType == COMP_TYPE_NUMBER;
    return Run("INSERT INTO qx_items(comp, key, name, type, number, text) "
               "VALUES($1, $2, $3, $4, $5, $6) ON CONFLICT(comp, key) DO UPDATE SET "
               "name = excluded.name, type = excluded.type, number = excluded.number, "
               "text = excluded.text",
               {PgParam::Bytes(m_keys.ToShared(strComp)), PgParam::Bytes(strKey),
                PgParam::Bytes(v.strName), PgParam::Number(v.dwType),
                PgParam::Number(bNumber ? v.dwNumber : 0),
                PgParam::Bytes(bNumber ? std::string_view() : std::string_view(v.strText))});
}

// Deleting an item that is not there also returns 0, as the number of affected rows is not looked
// at.
int32_t PgBackend::DeleteItem(const std::string& strComp, const std::string& strKey) {
    return Run("DELETE FROM qx_items WHERE comp = $1 AND key = $2",
               {PgParam::Bytes(m_keys.ToShared(strComp)), PgParam::Bytes(strKey)});
}

// Writes only if the item is still as the caller saw it. A null pSeen means it was absent, a null
// pNew that it shall be absent, and with both null the absence is only checked. Test and write are
// one statement, so no other writer can come between them. Type, number and text are compared but
// not the name, so a changed spelling alone is no conflict.
int32_t PgBackend::ReplaceItem(const std::string& strComp, const std::string& strKey,
                               const ItemValue* pSeen, const ItemValue* pNew) {
    const PgParam comp = PgParam::Bytes(m_keys.ToShared(strComp));
    const PgParam key = PgParam::Bytes(strKey);
    const auto number = [](const ItemValue& v) {
        return PgParam::Number(v.dwType == COMP_TYPE_NUMBER ? v.dwNumber : 0);
    };
    const auto text = [](const ItemValue& v) {
        return PgParam::Bytes(v.dwType == COMP_TYPE_NUMBER ? std::string_view()
                                                           : std::string_view(v.strText));
    };
    PgResult r;
    if (pSeen && pNew)
        r = Exec("UPDATE qx_items SET name = $3, type = $4, number = $5, text = $6 "
                 "WHERE comp = $1 AND key = $2 AND type = $7 AND number = $8 AND text = $9",
                 {comp, key, PgParam::Bytes(pNew->strName), PgParam::Number(pNew->dwType),
                  number(*pNew), text(*pNew), PgParam::Number(pSeen->dwType), number(*pSeen),
                  text(*pSeen)});
    else if (pNew)
        r = Exec("INSERT INTO qx_items(comp, key, name, type, number, text) "
                 "VALUES($1, $2, $3, $4, $5, $6) ON CONFLICT(comp, key) DO NOTHING",
                 {comp, key, PgParam::Bytes(pNew->strName), PgParam::Number(pNew->dwType),
                  number(*pNew), text(*pNew)});
    else if (pSeen)
        r = Exec("DELETE FROM qx_items WHERE comp = $1 AND key = $2 AND type = $3 AND "
                 "number = $4 AND text = $5",
                 {comp, key, PgParam::Number(pSeen->dwType), number(*pSeen), text(*pSeen)});
    else
        r = Exec("SELECT 1 FROM qx_items WHERE comp = $1 AND key = $2", {comp, key});
    if (!r.Ok())
        return Fail();
    const int64_t nRows = pSeen || pNew ? r.Affected() : r.Rows();
    // With a value on either side exactly one row must be affected: an update that matches none
    // gives 0 rows and a conflict. With both null it is reversed: one row found is the conflict,
    // none is success.
    return (pSeen || pNew) == (nRows == 1) ? 0 : COMP_E_CONFLICT;
}

// Expects a statement with one parameter, a component key, and the name in its first column. The
// list is emptied first, so after a failure it holds no names of an earlier call. Both callers
// sort by the bytea key, which orders by byte value and not by the spelling shown.
int32_t PgBackend::QueryNames(const char* pszSql, const std::string& strKey,
                              std::vector<std::string>& out) {
    out.clear();
    PgResult r = Exec(pszSql, {PgParam::Bytes(m_keys.ToShared(strKey))});
    if (!r.Ok())
        return Fail();
    for (int i = 0; i < r.Rows(); ++i)
        out.emplace_back(r.Bytes(i, 0));
    return 0;
}

int32_t PgBackend::ListItems(const std::string& strComp, std::vector<std::string>& out) {
    return QueryNames("SELECT name FROM qx_items WHERE comp = $1 ORDER BY key", strComp, out);
}

// An existing component keeps its row, and with it the spelling it was first created with. The
// parent is converted like the key, because ListSubEntries looks it up in converted form.
int32_t PgBackend::EnsureComponent(const std::string& strKey, const std::string& strParent,
                                   const std::string& strName) {
    return Run("INSERT INTO qx_components(key, parent, name) VALUES($1, $2, $3) "
               "ON CONFLICT DO NOTHING",
               {PgParam::Bytes(m_keys.ToShared(strKey)), PgParam::Bytes(m_keys.ToShared(strParent)),
                PgParam::Bytes(strName)});
}

int32_t PgBackend::ListSubEntries(const std::string& strParent, std::vector<std::string>& out) {
    return QueryNames("SELECT name FROM qx_components WHERE parent = $1 ORDER BY key", strParent,
                      out);
}

int32_t PgBackend::GetDisplayName(const std::string& strComp, const std::string& strKey,
                                  std::string& out) {
    PgResult r = Exec("SELECT name FROM qx_display_names WHERE comp = $1 AND key = $2",
                      {PgParam::Bytes(m_keys.ToShared(strComp)), PgParam::Bytes(strKey)});
    if (!r.Ok())
        return Fail();
    if (r.Rows() == 0)
        return COMP_E_NOTFOUND;
    out.assign(r.Bytes(0, 0));
    return 0;
}

// A null pName removes the entry, also when there is none. A pointer to an empty string is
// different: it stores an empty name, which GetDisplayName then finds.
int32_t PgBackend::SetDisplayName(const std::string& strComp, const std::string& strKey,
                                  const std::string* pName) {
    if (!pName)
        return Run("DELETE FROM qx_display_names WHERE comp = $1 AND key = $2",
                   {PgParam::Bytes(m_keys.ToShared(strComp)), PgParam::Bytes(strKey)});
    return Run(
        "INSERT INTO qx_display_names(comp, key, name) VALUES($1, $2, $3) "
        "ON CONFLICT(comp, key) DO UPDATE SET name = excluded.name",
        {PgParam::Bytes(m_keys.ToShared(strComp)), PgParam::Bytes(strKey), PgParam::Bytes(*pName)});
}

int32_t PgBackend::GetAccount(const std::string& strRoot, uint32_t dwId, AccountRow& out) {
    PgResult r = Exec("SELECT username, domain, nonce, secret FROM qx_accounts "
                      "WHERE root = $1 AND id = $2",
                      {PgParam::Bytes(m_keys.ToShared(strRoot)), PgParam::Number(dwId)});
    if (!r.Ok())
        return Fail();
    if (r.Rows() == 0)
        return COMP_E_NOTFOUND;
    out.strUser.assign(r.Bytes(0, 0));
    out.strDomain.assign(r.Bytes(0, 1));
    // The views do not own their bytes, so they are copied into the vectors while r is still
    // alive.
    const std::string_view nonce = r.Bytes(0, 2), secret = r.Bytes(0, 3);
    out.vecNonce.assign(nonce.begin(), nonce.end());
    out.vecSecret.assign(secret.begin(), secret.end());
    return 0;
}

// Nonce and secret are replaced by the same statement, so a reader does not get the nonce of one
// version with the secret of another.
int32_t PgBackend::PutAccount(const std::string& strRoot, uint32_t dwId, const AccountRow& row) {
    const auto bytes = [](const std::vector<unsigned char>& v) {
        return PgParam::Bytes(std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
    };
    return Run("INSERT INTO qx_accounts(root, id, username, domain, nonce, secret) "
               "VALUES($1, $2, $3, $4, $5, $6) ON CONFLICT(root, id) DO UPDATE SET "
               "username = excluded.username, domain = excluded.domain, "
               "nonce = excluded.nonce, secret = excluded.secret",
               {PgParam::Bytes(m_keys.ToShared(strRoot)), PgParam::Number(dwId),
                PgParam::Bytes(row.strUser), PgParam::Bytes(row.strDomain), bytes(row.vecNonce),
                bytes(row.vecSecret)});
}

// Finds an account by its position in id order, counted from 0. With ids 3, 7 and 9, index 1 gives
// 7 and index 3 gives COMP_E_NOMOREITEMS. Positions are counted anew in each call, so deleting id
// 3 moves 9 to index 1.
int32_t PgBackend::AccountIdAt(const std::string& strRoot, uint32_t nIndex, uint32_t& dwId) {
    PgResult r = Exec("SELECT id FROM qx_accounts WHERE root = $1 ORDER BY id LIMIT 1 OFFSET $2",
                      {PgParam::Bytes(m_keys.ToShared(strRoot)), PgParam::Number(nIndex)});
    if (!r.Ok())
        return Fail();
    if (r.Rows() == 0)
        return COMP_E_NOMOREITEMS;
    dwId = static_cast<uint32_t>(r.Int64(0, 0));
    return 0;
}

int32_t PgBackend::AppendChanges(int64_t nParty, const std::vector<ChangeRow>& rows,
                                 int64_t nPruneAge) {
    std::vector<ChangeRow> shared = rows;
    for (ChangeRow& row : shared)
        row.strCompKey = m_keys.ToShared(row.strCompKey);
    // Each component the commit changed is indexed and told on its own channel.
    std::set<std::string> comps;
    for (const ChangeRow& row : shared)
        comps.insert(row.strCompKey);
    std::vector<std::string> hex, channels;
    for (const std::string& strComp : comps) {
        hex.push_back(ToHex(strComp));
        channels.push_back(ChannelOf(strComp));
    }
    // The number is drawn under a transaction lock held until the commit, so numbers become
    // visible in their order: a listener that has read up to a number never sees a lower one
    // appear later. The lock leaves no row version behind. Times are the server's, so that
    // machines whose clocks differ keep one window. The pruning looks at the oldest entries
    // only. The answer is the commit's change number, also for an entry that names no component
    // (a commit of display names or accounts alone, which the history still numbers), and the
    // transaction's id, for a commit whose reply may be lost.
    PgResult r = Exec(
        "WITH ordered AS (SELECT pg_advisory_xact_lock($5::int4, 0)), "
        "next AS (SELECT nextval('qx_change_seq') AS value FROM ordered), "
        "now AS (SELECT extract(epoch FROM clock_timestamp())::bigint AS at), "
        "pruned AS (DELETE FROM qx_changes WHERE seq IN (SELECT seq FROM qx_changes "
        "ORDER BY seq LIMIT $4) AND at < (SELECT at FROM now) - $3 "
        "AND seq < (SELECT max(seq) FROM qx_changes) RETURNING seq), "
        "unindexed AS (DELETE FROM qx_change_comps WHERE seq IN (SELECT seq FROM pruned)), "
        "entry AS (INSERT INTO qx_changes(seq, party, at, entries) "
        "SELECT value, $1::bigint, (SELECT at FROM now), $2 FROM next RETURNING seq), "
        "indexed AS (INSERT INTO qx_change_comps(seq, comp) "
        "SELECT entry.seq, decode(c.hex, 'hex') FROM entry, unnest($6::text[]) AS c(hex)) "
        "SELECT entry.seq, pg_current_xact_id()::text, (SELECT count(*) FROM (SELECT "
        "pg_notify(n.channel, entry.seq || ' ' || $1::bigint || ' ' || n.hex) FROM "
        "unnest($7::text[], $6::text[]) AS n(channel, hex)) AS sent) FROM entry",
        {PgParam::Number(nParty), PgParam::Bytes(EncodeEntries(shared)), PgParam::Number(nPruneAge),
         PgParam::Number(kPruneBatch), PgParam::Number(kLockChangeOrder),
         PgParam::Text(WordArray(hex)), PgParam::Text(WordArray(channels))});
    if (!r.Ok())
        return Fail();
    if (r.Rows() == 1) {
        m_nAppended = r.Int64(0, 0);
        m_strXid.assign(r.Bytes(0, 1));
    }
    return 0;
}

// An empty log gives 0, which matches the counter's starting value; the first entry gets number 1.
int32_t PgBackend::LastChange(int64_t& nSeq) {
    PgResult r = Exec("SELECT coalesce(max(seq), 0) FROM qx_changes");
    if (!r.Ok())
        return Fail();
    nSeq = r.Int64(0, 0);
    return 0;
}

int32_t PgBackend::AcquireLock(const std::string& strKey, bool bExclusive) {
    if (m_bLocksLost)
        return COMP_E_LOCK_LOST;
    if (const int32_t nReady = Ready(); nReady != 0)
        return m_bLocksLost ? COMP_E_LOCK_LOST : nReady;
    const PgParam cls = PgParam::Number(kLockComponent);
    const PgParam number = PgParam::Number(LockNumber(m_keys.ToShared(strKey)));
    // Entered in the table only once taken, so that a first lock still finds a lost connection
    // anew.
    auto it = m_locks.find(strKey);
    HeldLock held = it == m_locks.end() ? HeldLock() : it->second;
    const auto take = [&](const char* pszSql, bool& bFlag) {
        PgResult r = Exec(pszSql, {cls, number});
        if (!r.Ok())
            return Fail();
        if (!r.Bool(0, 0))
            return COMP_E_LOCKED;
        bFlag = true;
        return 0;
    };
    int32_t nResult = 0;
    if (bExclusive && !held.bExclusive)
        nResult = take("SELECT pg_try_advisory_lock($1::int4, $2::int4)", held.bExclusive);
    if (!bExclusive && !held.bShared)
        nResult = take("SELECT pg_try_advisory_lock_shared($1::int4, $2::int4)", held.bShared);
    if (nResult == 0 && !bExclusive && held.bExclusive) {
        Exec("SELECT pg_advisory_unlock($1::int4, $2::int4)", {cls, number});
        held.bExclusive = false;
    }
    if (held.bShared || held.bExclusive)
        m_locks[strKey] = held;
    return nResult;
}

int32_t PgBackend::ReleaseLock(const std::string& strKey) {
    auto it = m_locks.find(strKey);
    if (it == m_locks.end())
        return 0;
    // The unlock answers false, or finds the connection gone, when the session no longer held
    // the lock: it was lost on the way, and whoever relied on it must hear so.
    bool bHeld = !m_bLocksLost && m_conn.Connected();
    const PgParam cls = PgParam::Number(kLockComponent);
    const PgParam number = PgParam::Number(LockNumber(m_keys.ToShared(strKey)));
    const auto unlock = [&](const char* pszSql) {
        PgResult r = m_conn.Exec(pszSql, {cls, number});
        if (!r.Ok())
            m_conn.LostByLastStatement();
        bHeld = bHeld && r.Ok() && r.Bool(0, 0);
    };
    if (bHeld && it->second.bExclusive)
        unlock("SELECT pg_advisory_unlock($1::int4, $2::int4)");
    if (bHeld && it->second.bShared)
        unlock("SELECT pg_advisory_unlock_shared($1::int4, $2::int4)");
    m_locks.erase(it);
    if (!bHeld && !m_bLocksLost)
        LoseLocks();
    const int32_t nResult = bHeld ? 0 : COMP_E_LOCK_LOST;
    if (m_locks.empty())
        m_bLocksLost = false;
    return nResult;
}

} // namespace qx::store
