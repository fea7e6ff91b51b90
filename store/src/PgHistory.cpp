// The shared backend's change history: its tables, the chain's appending and pruning, and
// reading it back.
#include "PgBackend.h"

#include "QXCompM.h"

#include <string>

namespace qx::store {

// The history's schema step, which skips itself once done (so that a role without the right to
// create tables passes it). The chain's end and the pruning's anchor are one row, whose lock
// orders the commits that append to the chain. Entries are written only by the function
// qx_history_append, which runs with its owner's rights: a role may be granted it alone, and no
// right to change or delete an entry.
extern const char kPgHistorySchema[] = R"sql(
DO $migration$ BEGIN
IF to_regprocedure('qx_history_append(bigint[], bytea[], bytea[], bytea[], bytea[], bytea[], '
                   'bytea[], integer[], integer[], bytea[], integer[], bytea[], bytea[], integer)')
   IS NOT NULL THEN
    RETURN;
END IF;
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

-- Appends one commit's entries, given with the digests of their fields, in the caller's
-- transaction: locks the chain's end until the commit (a commit that appends meanwhile waits
-- and then continues after this one) and reads the retention and the server's clock; chains
-- the entries; drops a run of expired entries from the chain's start (only old ones that are
-- not among the newest of their component, at most p_batch looked at, the newer ones counted
-- only for an old entry and only up to the number kept); and records the new end with the
-- first kept entry's predecessor. Its one statement is planned once per session: a plan for
-- the arrays at hand would be made anew at every call.
CREATE FUNCTION qx_history_append(
    p_revision bigint[], p_machine bytea[], p_user bytea[], p_program bytea[], p_comp bytea[],
    p_item_key bytea[], p_item bytea[], p_kind integer[], p_old_type integer[],
    p_old bytea[], p_new_type integer[], p_new bytea[], p_digest bytea[], p_batch integer)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT
SET plan_cache_mode = force_generic_plan AS $append$
BEGIN
    WITH RECURSIVE head AS (
        SELECT h.last_id, h.last_hash, r.days, r.entries,
               floor(extract(epoch FROM now()))::bigint AS now
        FROM qx_history_head AS h, qx_history_retention AS r
        WHERE h.id = 1 AND r.id = 1 FOR UPDATE OF h),
    input AS (
        SELECT * FROM unnest(p_revision, p_machine, p_user, p_program, p_comp, p_item_key,
                             p_item, p_kind, p_old_type, p_old, p_new_type, p_new, p_digest)
            WITH ORDINALITY AS t(revision, machine, username, program, comp, item_key, item,
                                 kind, old_type, old_value, new_type, new_value, digest, ord)),
    chain(ord, id, hash) AS (
        SELECT 0::bigint, last_id, last_hash FROM head
        UNION ALL
        SELECT c.ord + 1, c.id + 1, sha256(c.hash || int8send(c.id + 1) ||
                                           int8send((SELECT now FROM head)) || i.digest)
        FROM chain AS c JOIN input AS i ON i.ord = c.ord + 1),
    ins AS (
        INSERT INTO qx_history(id, revision, at, machine, username, program, comp, item_key,
                               item, kind, old_type, old_value, new_type, new_value, prev, hash)
        SELECT c.id, i.revision, (SELECT now FROM head), i.machine, i.username, i.program,
               i.comp, i.item_key, i.item, i.kind, i.old_type, i.old_value, i.new_type,
               i.new_value, p.hash, c.hash
        FROM input AS i JOIN chain AS c ON c.ord = i.ord JOIN chain AS p ON p.ord = i.ord - 1),
    oldest AS (
        SELECT o.id, o.hash, CASE WHEN o.at <= (SELECT now - days * 86400 FROM head) THEN
               (SELECT count(*) FROM (SELECT 1 FROM qx_history AS n WHERE n.comp = o.comp AND
                n.id > o.id LIMIT (SELECT entries FROM head)) AS newer) >=
               (SELECT entries FROM head) ELSE false END AS ok
        FROM qx_history AS o ORDER BY o.id LIMIT p_batch),
    cut AS (
        SELECT max(id) AS last FROM oldest
        WHERE id < coalesce((SELECT min(id) FROM oldest WHERE NOT ok), 9223372036854775807)),
    dropped AS (DELETE FROM qx_history AS d USING oldest AS o
                WHERE d.id = o.id AND o.id <= (SELECT last FROM cut))
    UPDATE qx_history_head
    SET last_id = (SELECT max(id) FROM chain),
        last_hash = (SELECT hash FROM chain ORDER BY ord DESC LIMIT 1),
        first_prev = CASE WHEN (SELECT last FROM cut) IS NULL THEN first_prev
                          ELSE coalesce((SELECT hash FROM oldest WHERE id = (SELECT last FROM cut)),
                                        (SELECT last_hash FROM head)) END
    WHERE id = 1;
END
$append$;
REVOKE ALL ON FUNCTION qx_history_append(bigint[], bytea[], bytea[], bytea[], bytea[], bytea[],
    bytea[], integer[], integer[], bytea[], integer[], bytea[], bytea[], integer) FROM PUBLIC;
END $migration$;
)sql";

namespace {

// A text array of numbers for a statement parameter.
std::string NumberArray(const std::vector<int64_t>& values) {
    // The result is PostgreSQL's array literal: the values 3 and 7 give {3,7}, and an empty vector
    // gives {}, which the server reads as an array without elements.
    std::string s = "{";
    for (size_t i = 0; i < values.size(); ++i)
        s += (i ? "," : "") + std::to_string(values[i]);
    return s + "}";
}

// A text array of byte strings, each in bytea's hex form.
std::string BytesArray(const std::vector<const std::string*>& values) {
    // An element is written as a quote, two backslashes, an x, the digits and a quote. Inside a
    // quoted array element a backslash escapes the next character, so the array parser turns the
    // pair into one, and the bytea parser then sees its usual \x prefix. The bytes 0A 41 become
    // "\\x0a41". An empty string becomes "\\x", an empty bytea and not NULL, which the NOT NULL
    // columns of qx_history would refuse.
    static const char kDigits[] = "0123456789abcdef";
    std::string s = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        s += i ? ",\"\\\\x" : "\"\\\\x";
        // The bytes are taken as unsigned: a plain char may be negative from 0x80 on, and its
        // shifted value would then index before the start of kDigits. The byte 0xE9 gives e and 9.
        for (unsigned char c : *values[i]) {
            s += kDigits[c >> 4];
            s += kDigits[c & 0xF];
        }
        s += '"';
    }
    return s + "}";
}

// Columns are read by position, so the indexes 0 to 15 must follow the SELECT list in ReadHistory;
// a column added or moved there has to be added or moved here as well.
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

// Hands all entries of a commit to the server in one call, as parallel arrays with one element per
// entry. The server assigns ids, time and hashes: if the chain ends at id 41, two entries become
// 42 and 43, and the hash of 43 covers that of 42. The order of the vector is therefore the order
// in the chain. The ids and hashes are not written back into the entries, but the component keys
// are changed in place.
int32_t PgBackend::AppendHistory(std::vector<HistoryEntry>& entries) {
    // Without entries the function is not called at all, so such a commit neither waits for the
    // lock on the chain's end nor prunes.
    if (entries.empty())
        return 0;
    std::vector<int64_t> revision, kind, oldType, newType;
    std::vector<const std::string*> machine, user, program, comp, itemKey, item, oldValue, newValue,
        digest;
    std::vector<std::string> digests;
    // The digest array keeps pointers to the strings in this vector. Without the reservation a
    // later push_back could move the strings and leave the earlier pointers dangling.
    digests.reserve(entries.size());
    for (HistoryEntry& e : entries) {
        // The key has to take its shared form before the digest is computed, because the digest
        // must cover the same bytes that are stored in the comp column. In the other order a
        // reader that computes the digest from the stored row would get a different value.
        e.strCompKey = m_keys.ToShared(e.strCompKey);
        digests.push_back(HistoryDigest(e));
        revision.push_back(e.nRevision);
        kind.push_back(static_cast<int64_t>(e.kind));
        oldType.push_back(e.dwOldType);
        newType.push_back(e.dwNewType);
        // Only addresses are collected from here on, which spares a copy of each value. They stay
        // valid because the entries vector is not resized before the array texts are built below.
        machine.push_back(&e.strMachine);
        user.push_back(&e.strUser);
        program.push_back(&e.strProgram);
        comp.push_back(&e.strCompKey);
        itemKey.push_back(&e.strItemKey);
        item.push_back(&e.strItem);
        oldValue.push_back(&e.strOld);
        newValue.push_back(&e.strNew);
        digest.push_back(&digests.back());
    }
    // The arrays travel as literals in text form; the casts in the statement tell the server which
    // type to parse each one into.
    const auto text = [](std::string s) { return PgParam{std::move(s), false}; };
    // The parameters follow the order in which qx_history_append declares its own. Many neighbours
    // share a type, such as machine and user or the old and new type, so the server would accept a
    // swapped pair without complaint and store the values in the wrong columns. The arrays must
    // also be equally long, since unnest fills a shorter one up with NULLs. If the call fails,
    // PostgreSQL lets the surrounding transaction do nothing more than roll back.
    return Exec("SELECT qx_history_append($1::bigint[], $2::bytea[], $3::bytea[], $4::bytea[], "
                "$5::bytea[], $6::bytea[], $7::bytea[], $8::integer[], $9::integer[], "
                "$10::bytea[], $11::integer[], $12::bytea[], $13::bytea[], $14::integer)",
                {text(NumberArray(revision)), text(BytesArray(machine)), text(BytesArray(user)),
                 text(BytesArray(program)), text(BytesArray(comp)), text(BytesArray(itemKey)),
                 text(BytesArray(item)), text(NumberArray(kind)), text(NumberArray(oldType)),
                 text(BytesArray(oldValue)), text(NumberArray(newType)), text(BytesArray(newValue)),
                 text(BytesArray(digest)), PgParam::Number(kHistoryPruneBatch)})
                   .Ok()
               ? 0
               : Fail();
}

// An empty key and a zero nUntil switch their conditions off. Both time bounds are inclusive while
// the revision bound is not: with nSince 100, nUntil 200 and nAfterRevision 7, an entry made at
// 200 with revision 8 is returned and one with revision 7 is not.
int32_t PgBackend::ReadHistory(const HistoryFilter& filter, std::vector<HistoryEntry>& out) {
    out.clear();
    // Ordering by id gives the order of the chain. A filter may leave out entries in between, and
    // then an entry's prev need not equal the hash of the entry before it in the result.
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

// These values let a reader check both ends of the entries it got: the first one's prev against
// strFirstPrev and the last one's hash against strLastHash. If pruning has removed everything up
// to id 10, first_prev holds the hash of entry 10, which is also the prev of entry 11. An append
// that commits between this query and ReadHistory can move either end, so a comparison needs both
// reads in one snapshot.
int32_t PgBackend::ReadHistoryAnchor(HistoryAnchor& out) {
    PgResult r = Exec("SELECT first_prev, last_id, last_hash FROM qx_history_head WHERE id = 1");
    if (!r.Ok())
        return Fail();
    // The schema step inserts this row and its CHECK admits no other id, so any count but one
    // means that the row is gone. There is no default to fall back on, unlike in GetRetention,
    // because the chain could not be checked against a made-up end.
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
    // The output is reset only once the query has succeeded, so a failure leaves the caller's
    // values alone. If the row is missing, the defaults of HistoryRetention are the answer.
    out = HistoryRetention();
    if (r.Rows() == 1) {
        out.nDays = r.Int64(0, 0);
        out.nKeepPerComponent = r.Int64(0, 1);
    }
    return 0;
}

// Nothing is deleted here; the new limits count from the next append, which reads this row. An
// entry has to pass both of them to go: with 90 days and 100 entries it must be at least 7,776,000
// seconds old and have 100 newer entries of its component. As the chain is cut only from its
// start, one entry that must stay also keeps those after it.
int32_t PgBackend::SetRetention(const HistoryRetention& retention) {
    return Run("UPDATE qx_history_retention SET days = $1, entries = $2 WHERE id = 1",
               {PgParam::Number(retention.nDays), PgParam::Number(retention.nKeepPerComponent)});
}

} // namespace qx::store
