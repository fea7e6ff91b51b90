// A notifier's connection to the shared backend: LISTEN by component, read the change log by
// the component index, and connect anew with pauses of full jitter.
#include "PgChangeLog.h"
#include "PgInterest.h"

#include "QXCompM.h"

#include <libpq-fe.h>

#include <algorithm>

namespace qx::store {

namespace {
// Turns server notices into a version counter and fetches the changes themselves by sequence
// number. Watch sets the shared keys and Listen fits the session's channels to them; notices, a
// new connection or a passed minute raise m_nVersion, which DataVersion reports, and ChangesAfter
// reads the rows. A notice is thus only a hint, and one lost with its connection costs nothing.
// Lost forgets the channels along with the connection, so Ready must listen afresh before it
// reports success.
constexpr std::chrono::milliseconds kFirstPause{50};
constexpr std::chrono::milliseconds kLongestPause{2000};
// Shorter than the age the log keeps its entries (ten minutes), with room to spare.
constexpr std::chrono::seconds kRefresh{60};
} // namespace

PgChangeLog::PgChangeLog(const std::string& strConninfo, const MachineNames& names, int64_t nParty)
    : m_conn(strConninfo, "qxstore notifier"), m_keys(names), m_nParty(nParty),
      m_lastRead(std::chrono::steady_clock::now()),
      m_random(static_cast<std::minstd_rand::result_type>(std::random_device()())) {}

int32_t PgChangeLog::Start(std::string& strError) {
    if (!m_conn.Connect()) {
        strError = "store " + m_conn.Error();
        return COMP_E_IO;
    }
    PgResult r = m_conn.Exec("SELECT pg_is_in_recovery()");
    if (!r.Ok()) {
        strError = "store " + m_conn.Error();
        return COMP_E_IO;
    }
    if (r.Bool(0, 0)) {
        strError = "store server: the server is a read-only standby, which cannot send change "
                   "notifications; register them on the primary";
        return COMP_E_READONLY;
    }
    return 0;
}

void PgChangeLog::Lost() {
    m_conn.Drop();
    m_listening.clear();
    // With m_nFailures at 0, 1 and 5 the ceiling is 50, 100 and 1600 ms; from 6 on it would be
    // 3200 and is cut to 2000. Holding the exponent at 6 keeps the shift from overflowing in a
    // long outage.
    const auto ceiling = std::min(kLongestPause, kFirstPause * (1 << std::min(m_nFailures, 6)));
    ++m_nFailures;
    std::uniform_int_distribution<long> pause(0, static_cast<long>(ceiling.count()));
    m_nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds(pause(m_random));
}

bool PgChangeLog::Listen() {
    std::set<std::string> wanted;
    for (const std::string& strKey : m_shared)
        wanted.insert(ChannelOf(strKey));
    // The channel names are this library's own: "qx_" and hexadecimal digits.
    std::string strSql;
    for (const std::string& strChannel : wanted)
        if (!m_listening.count(strChannel))
            strSql += "LISTEN " + strChannel + ";";
    for (const std::string& strChannel : m_listening)
        if (!wanted.count(strChannel))
            strSql += "UNLISTEN " + strChannel + ";";
    // An empty script is skipped because libpq answers it with PGRES_EMPTY_QUERY, which counts as
    // a failure, and Watch would then drop a working connection. Statements sent together run as
    // one transaction, so a failure puts none of them in force; m_listening therefore changes only
    // after success.
    const bool bOk = strSql.empty() || m_conn.RunScript(strSql.c_str());
    TakeNotices();
    if (!bOk)
        return false;
    m_listening = std::move(wanted);
    return true;
}

bool PgChangeLog::Ready() {
    if (m_conn.Connected())
        return true;
    if (std::chrono::steady_clock::now() < m_nextTry)
        return false;
    // Listening comes before the version is raised: a later commit brings a notice, and an earlier
    // one is found by the read that the raised version prompts. In the other order a commit
    // between the two could go unnoticed.
    if (m_conn.Connect() && Listen()) {
        m_nFailures = 0;
        ++m_nVersion; // what was committed meanwhile is read by number, so nothing is lost
        return true;
    }
    Lost();
    return false;
}

int PgChangeLog::NextCheckMs() {
    if (m_nVersion != m_nReported)
        return 0;
    if (m_conn.Connected())
        return -1;
    // Rounded up, because 0.4 ms cut to 0 would have the caller check while Ready still refuses to
    // connect.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(m_nextTry - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

int32_t PgChangeLog::DataVersion(int64_t& nVersion) {
    if (!Ready())
        return COMP_E_IO;
    // m_lastRead moves here as well as in ChangesAfter, so a quiet minute raises the version once
    // and not again on every call.
    if (std::chrono::steady_clock::now() - m_lastRead >= kRefresh) {
        m_lastRead = std::chrono::steady_clock::now();
        ++m_nVersion;
    }
    nVersion = m_nReported = m_nVersion;
    return 0;
}

// While the connection is down only m_shared changes; Ready listens on the new set once it has
// connected.
void PgChangeLog::Watch(const std::set<std::string>& comps) {
    m_shared.clear();
    for (const std::string& strComp : comps)
        m_shared.insert(m_keys.ToShared(strComp));
    // A connection that fails to listen is made anew, listening on all of them.
    if (m_conn.Connected() && !Listen())
        Lost();
}

int PgChangeLog::WakeDescriptor() {
    return m_conn.Connected() ? m_conn.Socket() : -1;
}

void PgChangeLog::DrainWake() {
    if (!m_conn.Get())
        return;
    // PQnotifies only looks at input already read, so the socket has to be emptied into libpq
    // first; otherwise it would stay readable and wake the caller again at once.
    if (PQconsumeInput(m_conn.Get()) == 0 || !m_conn.Connected()) {
        Lost(); // the next check connects anew after the pause
        return;
    }
    TakeNotices();
}

void PgChangeLog::TakeNotices() {
    while (PGnotify* p = PQnotifies(m_conn.Get())) {
        CommitNotice notice;
        // This party's own commits are left out, and so are notices for keys that are no longer
        // watched.
        if (ParseNotice(p->extra, notice) && notice.nParty != m_nParty &&
            m_shared.count(notice.strSharedKey))
            ++m_nVersion;
        PQfreemem(p);
    }
}

int32_t PgChangeLog::ChangesAfter(int64_t nSeq, const std::set<std::string>& comps,
                                  ChangeBatch& out) {
    out = ChangeBatch();
    if (!Ready())
        return COMP_E_IO;
    // Hexadecimal words need no quoting in an array literal, whatever bytes a key holds; the
    // statement decodes them back to bytea.
    std::vector<std::string> hex;
    for (const std::string& strComp : comps)
        hex.push_back(ToHex(m_keys.ToShared(strComp)));
    // The first row carries the log's bounds, the others the entries, in order.
    PgResult r = m_conn.Exec(
        "SELECT -1::bigint, coalesce(min(seq), 0), coalesce(max(seq), 0), ''::bytea "
        "FROM qx_changes "
        "UNION ALL SELECT c.seq, c.party, 0, c.entries FROM qx_changes c "
        "WHERE c.seq IN (SELECT i.seq FROM qx_change_comps i WHERE i.seq > $1 AND i.comp IN "
        "(SELECT decode(h, 'hex') FROM unnest($2::text[]) AS h)) "
        "ORDER BY 1",
        {PgParam::Number(nSeq), PgParam::Text(WordArray(hex))});
    TakeNotices();
    if (!r.Ok() || r.Rows() == 0) {
        // A statement can fail on a healthy connection, which is then kept with its channels.
        if (!m_conn.Connected())
            Lost();
        return COMP_E_IO;
    }
    m_lastRead = std::chrono::steady_clock::now();
    out.nOldest = r.Int64(0, 1);
    // Never moves back: with nSeq 40 and an emptied log the bound is 0, and the result stays 40.
    out.nThrough = std::max(nSeq, r.Int64(0, 2));
    // Row 0 holds the bounds, as its -1 sorts first. A commit that touched several of comps still
    // comes once, because IN does not multiply rows, and its entries are decoded without filtering
    // by comps.
    for (int i = 1; i < r.Rows(); ++i)
        DecodeEntries(r.Int64(i, 0), r.Int64(i, 1), r.Bytes(i, 3), out.rows);
    for (ChangeRow& row : out.rows)
        row.strCompKey = m_keys.FromShared(row.strCompKey);
    return 0;
}

} // namespace qx::store
