// The shared backend's change history: its tables, the chain's appending and pruning, and
// reading it back.
#include "PgBackend.h"

#include "QXCompM.h"

#include <libpq-fe.h>

#include <iterator>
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
    // One statement. It locks the chain's end until the commit (a party that appends meanwhile
    // waits there and then continues after this commit's entries) and reads the retention and
    // the server's clock; chains the entries from their digests; drops a run of expired
    // entries from the chain's start (only old ones that are not among the newest of their
    // component); and records the new end with the first kept entry's predecessor.
    std::string strSql =
        "WITH RECURSIVE head AS (SELECT h.last_id, h.last_hash, r.days, r.entries, "
        "floor(extract(epoch FROM now()))::bigint AS now FROM qx_history_head AS h, "
        "qx_history_retention AS r WHERE h.id = 1 AND r.id = 1 FOR UPDATE OF h), "
        "input(ord, revision, machine, username, program, comp, item_key, item, kind, old_type, "
        "old_value, new_type, new_value, digest) AS (VALUES ";
    std::vector<PgParam> params = {PgParam::Number(kHistoryPruneBatch)};
    for (size_t i = 0; i < entries.size(); ++i) {
        HistoryEntry& e = entries[i];
        e.strCompKey = m_keys.ToShared(e.strCompKey);
        static const char* const kCasts[] = {"bigint",  "bytea", "bytea",   "bytea",   "bytea",
                                             "bytea",   "bytea", "integer", "integer", "bytea",
                                             "integer", "bytea", "bytea"};
        strSql += (i ? ", (" : "(") + std::to_string(i + 1);
        for (size_t j = 0; j < std::size(kCasts); ++j)
            strSql += ", $" + std::to_string(params.size() + j + 1) + "::" + kCasts[j];
        strSql += ")";
        for (const PgParam& param :
             {PgParam::Number(e.nRevision), PgParam::Bytes(e.strMachine), PgParam::Bytes(e.strUser),
              PgParam::Bytes(e.strProgram), PgParam::Bytes(e.strCompKey),
              PgParam::Bytes(e.strItemKey), PgParam::Bytes(e.strItem),
              PgParam::Number(static_cast<int64_t>(e.kind)), PgParam::Number(e.dwOldType),
              PgParam::Bytes(e.strOld), PgParam::Number(e.dwNewType), PgParam::Bytes(e.strNew),
              PgParam::Bytes(HistoryDigest(e))})
            params.push_back(param);
    }
    strSql +=
        "), chain(ord, id, hash) AS (SELECT 0, last_id, last_hash FROM head UNION ALL "
        "SELECT c.ord + 1, c.id + 1, sha256(c.hash || int8send(c.id + 1) || "
        "int8send((SELECT now FROM head)) || i.digest) FROM chain AS c JOIN input AS i "
        "ON i.ord = c.ord + 1), "
        "ins AS (INSERT INTO qx_history(id, revision, at, machine, username, program, comp, "
        "item_key, item, kind, old_type, old_value, new_type, new_value, prev, hash) "
        "SELECT c.id, i.revision, (SELECT now FROM head), i.machine, i.username, i.program, "
        "i.comp, i.item_key, i.item, i.kind, i.old_type, i.old_value, i.new_type, i.new_value, "
        "p.hash, c.hash FROM input AS i JOIN chain AS c ON c.ord = i.ord "
        "JOIN chain AS p ON p.ord = i.ord - 1), "
        "oldest AS (SELECT o.id, o.hash, o.at <= (SELECT now - days * 86400 FROM head) AND "
        "(SELECT count(*) FROM qx_history AS n WHERE n.comp = o.comp AND n.id > o.id) >= "
        "(SELECT entries FROM head) AS ok FROM qx_history AS o ORDER BY o.id LIMIT $1), "
        "cut AS (SELECT max(id) AS last FROM oldest WHERE id < coalesce((SELECT min(id) "
        "FROM oldest WHERE NOT ok), 9223372036854775807)), "
        "dropped AS (DELETE FROM qx_history WHERE id <= (SELECT last FROM cut)) "
        "UPDATE qx_history_head SET last_id = (SELECT max(id) FROM chain), "
        "last_hash = (SELECT hash FROM chain ORDER BY ord DESC LIMIT 1), first_prev = CASE "
        "WHEN (SELECT last FROM cut) IS NULL THEN first_prev ELSE coalesce((SELECT hash "
        "FROM oldest WHERE id = (SELECT last FROM cut)), (SELECT last_hash FROM head)) END "
        "WHERE id = 1";
    if (Ready() != 0)
        return COMP_E_IO;
    // The statement is long to plan and differs only by the number of entries: each
    // connection prepares it once per number.
    pg_conn* pConn = m_conn.Get();
    const int nBackend = PQbackendPID(pConn);
    if (pConn != m_pHistoryConn || nBackend != m_nHistoryBackend) {
        m_setHistoryPrepared.clear();
        m_pHistoryConn = pConn;
        m_nHistoryBackend = nBackend;
    }
    const std::string strName = "qx_history_append_" + std::to_string(entries.size());
    if (!m_setHistoryPrepared.count(entries.size())) {
        PgResult prepared(PQprepare(pConn, strName.c_str(), strSql.c_str(), 0, nullptr));
        if (!prepared.Ok()) {
            m_strError = "server: " + std::string(PQerrorMessage(pConn));
            return COMP_E_IO;
        }
        m_setHistoryPrepared.insert(entries.size());
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const PgParam& param : params) {
        values.push_back(param.strValue.data());
        lengths.push_back(static_cast<int>(param.strValue.size()));
        formats.push_back(param.bBytes ? 1 : 0);
    }
    PgResult r(PQexecPrepared(pConn, strName.c_str(), static_cast<int>(values.size()),
                              values.data(), lengths.data(), formats.data(), 1));
    if (!r.Ok()) {
        m_strError = "server: " + std::string(PQerrorMessage(pConn));
        const std::string strState = r.State();
        return strState == "40001" || strState == "40P01" || strState == "55P03" ? COMP_E_LOCKED
                                                                                 : COMP_E_IO;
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
