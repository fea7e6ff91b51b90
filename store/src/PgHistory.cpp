// The shared backend's change history: its tables, the chain's appending and pruning, and
// reading it back.
#include "PgBackend.h"

#include "QXCompM.h"

#include <string>

namespace qxstore {

namespace {

// The history's own migration step. The chain's end and the pruning's anchor are one row,
// whose lock orders the commits that append to the chain.
const char* const kHistorySchema = R"sql(
CREATE TABLE IF NOT EXISTS qx_history(
    id bigint PRIMARY KEY, revision bigint NOT NULL, at bigint NOT NULL,
    machine bytea NOT NULL, username bytea NOT NULL, program bytea NOT NULL, comp bytea NOT NULL,
    item_key bytea NOT NULL, item bytea NOT NULL, kind integer NOT NULL,
    old_type integer NOT NULL, old_value bytea NOT NULL, new_type integer NOT NULL,
    new_value bytea NOT NULL, prev bytea NOT NULL, hash bytea NOT NULL);
CREATE INDEX IF NOT EXISTS qx_history_comp ON qx_history(comp, id);
CREATE TABLE IF NOT EXISTS qx_history_head(
    id integer PRIMARY KEY CHECK (id = 1), last_id bigint NOT NULL, last_hash bytea NOT NULL,
    first_prev bytea NOT NULL);
INSERT INTO qx_history_head VALUES(1, 0, decode(repeat('00', 32), 'hex'),
    decode(repeat('00', 32), 'hex')) ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS qx_history_retention(
    id integer PRIMARY KEY CHECK (id = 1), days bigint NOT NULL, entries bigint NOT NULL);
INSERT INTO qx_history_retention VALUES(1, 90, 100) ON CONFLICT DO NOTHING;
)sql";

constexpr int kColumnsPerEntry = 15;

HistoryEntry EntryOf(const PgResult& r, int i) {
    HistoryEntry e;
    e.nId = r.Int64(i, 0);
    e.nRevision = r.Int64(i, 1);
    e.nTime = r.Int64(i, 2);
    e.strMachine.assign(r.Bytes(i, 3));
    e.strUser.assign(r.Bytes(i, 4));
    e.strProgram.assign(r.Bytes(i, 5));
    e.strCompKey.assign(r.Bytes(i, 6));
    e.strItemKey.assign(r.Bytes(i, 7));
    e.strItem.assign(r.Bytes(i, 8));
    e.kind = static_cast<HistoryKind>(r.Int64(i, 9));
    e.dwOldType = static_cast<uint32_t>(r.Int64(i, 10));
    e.strOld.assign(r.Bytes(i, 11));
    e.dwNewType = static_cast<uint32_t>(r.Int64(i, 12));
    e.strNew.assign(r.Bytes(i, 13));
    e.strPrev.assign(r.Bytes(i, 14));
    e.strHash.assign(r.Bytes(i, 15));
    return e;
}

} // namespace

bool EnsurePgHistorySchema(PgConnection& conn) {
    return conn.RunScript(kHistorySchema);
}

int32_t PgBackend::AppendHistory(std::vector<HistoryEntry>& entries) {
    if (entries.empty())
        return 0;
    // Locks the chain's end until the commit and reads it with the retention and the server's
    // clock; a party that appends meanwhile waits here and then sees this commit's end.
    PgResult head = Exec("UPDATE qx_history_head AS h SET last_id = h.last_id "
                         "FROM qx_history_retention AS r WHERE h.id = 1 AND r.id = 1 "
                         "RETURNING h.last_id, h.last_hash, r.days, r.entries, "
                         "floor(extract(epoch FROM now()))::bigint");
    if (!head.Ok())
        return Fail();
    if (head.Rows() != 1) {
        m_strError = "server: the history's chain end is missing";
        return COMP_E_IO;
    }
    const int64_t nDays = head.Int64(0, 2), nKeep = head.Int64(0, 3), nNow = head.Int64(0, 4);
    for (HistoryEntry& e : entries) {
        e.nTime = nNow;
        e.strCompKey = m_keys.ToShared(e.strCompKey);
    }
    ChainEntries(head.Int64(0, 0), std::string(head.Bytes(0, 1)), entries);
    // One statement: the entries, the pruning of a run from the chain's start (only entries
    // old enough that are not among the newest of their component), and the new end with the
    // first kept entry's predecessor.
    std::string strSql = "WITH ins AS (INSERT INTO qx_history(id, revision, at, machine, "
                         "username, program, comp, item_key, item, kind, old_type, old_value, "
                         "new_type, new_value, prev, hash) VALUES ";
    std::vector<PgParam> params = {PgParam::Number(entries.back().nId),
                                   PgParam::Bytes(entries.back().strHash),
                                   PgParam::Number(kHistoryPruneBatch),
                                   PgParam::Number(nNow - nDays * 86400),
                                   PgParam::Number(nKeep),
                                   PgParam::Bytes(entries.front().strPrev)};
    for (size_t i = 0; i < entries.size(); ++i) {
        const HistoryEntry& e = entries[i];
        strSql += i ? ", (" : "(";
        for (int j = 0; j < kColumnsPerEntry + 1; ++j)
            strSql += (j ? ", $" : "$") + std::to_string(params.size() + 1 + j);
        strSql += ")";
        for (const PgParam& param :
             {PgParam::Number(e.nId), PgParam::Number(e.nRevision), PgParam::Number(e.nTime),
              PgParam::Bytes(e.strMachine), PgParam::Bytes(e.strUser), PgParam::Bytes(e.strProgram),
              PgParam::Bytes(e.strCompKey), PgParam::Bytes(e.strItemKey), PgParam::Bytes(e.strItem),
              PgParam::Number(static_cast<int64_t>(e.kind)), PgParam::Number(e.dwOldType),
              PgParam::Bytes(e.strOld), PgParam::Number(e.dwNewType), PgParam::Bytes(e.strNew),
              PgParam::Bytes(e.strPrev), PgParam::Bytes(e.strHash)})
            params.push_back(param);
    }
    strSql += " RETURNING 1), "
              "oldest AS (SELECT id, hash, at <= $4 AND (SELECT count(*) FROM qx_history AS n "
              "WHERE n.comp = o.comp AND n.id > o.id) >= $5 AS ok FROM qx_history AS o "
              "ORDER BY id LIMIT $3), "
              "cut AS (SELECT max(id) AS last FROM oldest WHERE id < coalesce((SELECT min(id) "
              "FROM oldest WHERE NOT ok), 9223372036854775807)), "
              "dropped AS (DELETE FROM qx_history WHERE id <= (SELECT last FROM cut) "
              "RETURNING id) "
              "UPDATE qx_history_head SET last_id = $1, last_hash = $2, first_prev = CASE "
              "WHEN (SELECT last FROM cut) IS NULL THEN first_prev ELSE coalesce((SELECT hash "
              "FROM oldest WHERE id = (SELECT last FROM cut)), $6) END WHERE id = 1";
    PgResult r = m_conn.Exec(strSql.c_str(), params);
    if (!r.Ok()) {
        m_strError = m_conn.Error();
        return Fail();
    }
    return 0;
}

int32_t PgBackend::ReadHistory(const HistoryFilter& filter, std::vector<HistoryEntry>& out) {
    out.clear();
    PgResult r =
        Exec("SELECT id, revision, at, machine, username, program, comp, item_key, "
             "item, kind::bigint, old_type::bigint, old_value, new_type::bigint, "
             "new_value, prev, hash FROM qx_history "
             "WHERE ($1 = ''::bytea OR comp = $1) AND ($2 = ''::bytea OR item_key = $2) "
             "AND at >= $3::bigint AND ($4::bigint = 0 OR at <= $4::bigint) "
             "AND revision > $5::bigint ORDER BY id",
             {PgParam::Bytes(filter.strCompKey.empty() ? std::string()
                                                       : m_keys.ToShared(filter.strCompKey)),
              PgParam::Bytes(filter.strItemKey), PgParam::Number(filter.nSince),
              PgParam::Number(filter.nUntil), PgParam::Number(filter.nAfterRevision)});
    if (!r.Ok())
        return Fail();
    // Component keys stay as stored, in their shared form: the hash covers them so.
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back(EntryOf(r, i));
    return 0;
}

int32_t PgBackend::ReadHistoryAnchor(HistoryAnchor& out) {
    PgResult r = Exec("SELECT first_prev, last_id, last_hash FROM qx_history_head WHERE id = 1");
    if (!r.Ok())
        return Fail();
    if (r.Rows() != 1) {
        m_strError = "server: the history's chain end is missing";
        return COMP_E_IO;
    }
    out.strFirstPrev.assign(r.Bytes(0, 0));
    out.nLastId = r.Int64(0, 1);
    out.strLastHash.assign(r.Bytes(0, 2));
    return 0;
}

int32_t PgBackend::GetRetention(HistoryRetention& out) {
    PgResult r = Exec("SELECT days, entries FROM qx_history_retention WHERE id = 1");
    if (!r.Ok())
        return Fail();
    out = HistoryRetention();
    if (r.Rows() == 1) {
        out.nDays = r.Int64(0, 0);
        out.nKeepPerComponent = r.Int64(0, 1);
    }
    return 0;
}

int32_t PgBackend::SetRetention(const HistoryRetention& retention) {
    return Run("UPDATE qx_history_retention SET days = $1, entries = $2 WHERE id = 1",
               {PgParam::Number(retention.nDays), PgParam::Number(retention.nKeepPerComponent)});
}

} // namespace qxstore
