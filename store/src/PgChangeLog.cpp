// A notifier's connection to the shared backend: LISTEN for commits, read the change log, and
// connect anew with a growing pause after the connection is lost.
#include "PgChangeLog.h"

#include "QXCompM.h"

#include <libpq-fe.h>

namespace qxstore {

namespace {
constexpr std::chrono::milliseconds kFirstPause{50};
constexpr std::chrono::milliseconds kLongestPause{4000};
} // namespace

bool PgChangeLog::Start(std::string& strError) {
    if (!m_conn.Connect() || !m_conn.Run("LISTEN qxstore_changes")) {
        strError = "store " + m_conn.Error();
        return false;
    }
    return true;
}

bool PgChangeLog::Ready() {
    if (m_conn.Connected())
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextTry)
        return false;
    if (m_conn.Connect() && m_conn.Run("LISTEN qxstore_changes")) {
        // What was committed meanwhile is read by sequence number, so nothing is lost.
        m_pause = kFirstPause;
        return true;
    }
    m_nextTry = now + m_pause;
    m_pause = std::min(m_pause * 2, kLongestPause);
    return false;
}

int PgChangeLog::WakeDescriptor() {
    return m_conn.Connected() ? m_conn.Socket() : -1;
}

void PgChangeLog::DrainWake() {
    if (!m_conn.Get() || PQconsumeInput(m_conn.Get()) == 0)
        return; // the connection is lost: the next read connects anew
    while (PGnotify* p = PQnotifies(m_conn.Get()))
        PQfreemem(p);
}

int32_t PgChangeLog::QueryInt(const char* pszSql, int64_t& nValue) {
    if (!Ready())
        return COMP_E_IO;
    PgResult r = m_conn.Exec(pszSql);
    if (!r.Ok())
        return COMP_E_IO;
    nValue = r.Int64(0, 0);
    return 0;
}

int32_t PgChangeLog::LastChange(int64_t& nSeq) {
    return QueryInt("SELECT coalesce(max(seq), 0) FROM qx_changes", nSeq);
}

int32_t PgChangeLog::OldestChange(int64_t& nSeq) {
    return QueryInt("SELECT coalesce(min(seq), 0) FROM qx_changes", nSeq);
}

int32_t PgChangeLog::ChangesAfter(int64_t nSeq, std::vector<ChangeRow>& out) {
    out.clear();
    if (!Ready())
        return COMP_E_IO;
    PgResult r = m_conn.Exec("SELECT seq, party, entries FROM qx_changes WHERE seq > $1 "
                             "ORDER BY seq",
                             {PgParam::Number(nSeq)});
    if (!r.Ok())
        return COMP_E_IO;
    for (int i = 0; i < r.Rows(); ++i)
        DecodeEntries(r.Int64(i, 0), r.Int64(i, 1), r.Bytes(i, 2), out);
    for (ChangeRow& row : out)
        row.strCompKey = m_keys.FromShared(row.strCompKey);
    return 0;
}

} // namespace qxstore
