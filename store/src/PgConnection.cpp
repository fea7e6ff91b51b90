// One libpq connection: statements with byte-exact parameters and results, the server's
// messages, and reconnection.
#include "PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <vector>

namespace qx::store {

namespace {

// Runs statements over a libpq session and hands back bytes, integers and error strings. Connect
// opens the session and has SetTimeouts bound it; Exec, Run and RunScript then block inside libpq
// and rely on the server's timeouts, while ExecWithin polls the socket and cancels by the client's
// clock. A failed statement leaves its SQLSTATE in m_strState, from which LostByLastStatement
// tells a broken connection from a refused statement.
constexpr int64_t kDefaultTimeoutMs = 10000;

// The server's message without its trailing line break.
std::string Trimmed(const char* psz) {
    std::string s = psz ? psz : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s.empty() ? "the server gave no reason" : s;
}

} // namespace

void PgResult::Clear::operator()(pg_result* p) const {
    PQclear(p);
}

// A result that holds nothing counts as a fatal error, so callers need no separate test for a
// statement that was never sent.
bool PgResult::Ok() const {
    const ExecStatusType n = m_p ? PQresultStatus(m_p.get()) : PGRES_FATAL_ERROR;
    return n == PGRES_COMMAND_OK || n == PGRES_TUPLES_OK;
}

int PgResult::Rows() const {
    return m_p ? PQntuples(m_p.get()) : 0;
}

// The view points into the result's own memory and must not outlive this PgResult. A NULL column
// gives an empty view, just as an empty value does; IsNull tells them apart.
std::string_view PgResult::Bytes(int nRow, int nCol) const {
    return {PQgetvalue(m_p.get(), nRow, nCol),
            static_cast<size_t>(PQgetlength(m_p.get(), nRow, nCol))};
}

int64_t PgResult::Int64(int nRow, int nCol) const {
    const std::string_view sv = Bytes(nRow, nCol);
    uint64_t n = 0;
    for (unsigned char c : sv) // network order, of whatever width the column has
        n = (n << 8) | c;
    // Extends the sign of narrower columns: a smallint -2 arrives as FF FE, reads as 65534, and
    // becomes -2 once the upper 48 bits are set. The size test also avoids a shift by 64, which is
    // undefined. An empty value gives 0.
    if (sv.size() < 8 && !sv.empty() && (static_cast<unsigned char>(sv[0]) & 0x80))
        n |= ~uint64_t{0} << (8 * sv.size());
    return static_cast<int64_t>(n);
}

bool PgResult::Bool(int nRow, int nCol) const {
    const std::string_view sv = Bytes(nRow, nCol);
    return !sv.empty() && sv[0] != 0;
}

bool PgResult::IsNull(int nRow, int nCol) const {
    return PQgetisnull(m_p.get(), nRow, nCol) != 0;
}

// libpq gives an empty string for commands that count no rows, which atoll turns into 0.
int64_t PgResult::Affected() const {
    return m_p ? std::atoll(PQcmdTuples(m_p.get())) : 0;
}

std::string PgResult::Command() const {
    return m_p ? PQcmdStatus(m_p.get()) : "";
}

std::string PgResult::State() const {
    const char* psz = m_p ? PQresultErrorField(m_p.get(), PG_DIAG_SQLSTATE) : nullptr;
    return psz ? psz : "";
}

void PgConnection::Finish::operator()(pg_conn* p) const {
    PQfinish(p);
}

PgConnection::~PgConnection() = default;

bool PgConnection::Connect() {
    // The defaults come before the address, so that what the address names wins: a bounded
    // connection attempt, a name administrators recognise, and TCP keepalives, so that a server
    // that vanished is noticed within half a minute rather than the system's two hours.
    const std::string strTimeout = std::to_string(kDefaultTimeoutMs / 1000);
    const char* const keywords[] = {
        "connect_timeout",     "fallback_application_name", "keepalives", "keepalives_idle",
        "keepalives_interval", "keepalives_count",          "dbname",     nullptr};
    // The first probe goes out after 10 s of silence and three go unanswered 5 s apart, so a
    // vanished server is noticed after about 25 s.
    const char* const values[] = {
        strTimeout.c_str(), m_strRole.c_str(), "1", "10", "5", "3", m_strConninfo.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    // The final 1 makes libpq expand dbname as a whole connection string, whose settings override
    // the keywords listed before it. The old connection, if any, is closed only after this attempt
    // has returned.
    m_pConn.reset(PQconnectdbParams(keywords, values, 1));
    m_bTimedOut = false;
    if (!m_pConn || PQstatus(m_pConn.get()) != CONNECTION_OK) {
        m_strError =
            "server: " + Trimmed(m_pConn ? PQerrorMessage(m_pConn.get()) : "out of memory");
        // libpq counts at least 2 s however small the setting.
        const auto limit = std::chrono::seconds(std::max<int64_t>(2, ConnectTimeout()));
        m_bTimedOut = m_pConn && std::chrono::steady_clock::now() - start >= limit;
        if (m_bTimedOut)
            m_strError +=
                " (no answer within connect_timeout, " + std::to_string(limit.count()) + " s)";
        m_pConn.reset();
        return false;
    }
    // Notices (an existing table, for one) are not this library's to print; a warning is kept
    // for the statement that caused it.
    PQsetNoticeReceiver(
        m_pConn.get(),
        [](void* pArg, const PGresult* pResult) {
            // The nonlocalized field reads WARNING whatever language the server's messages are in.
            // The receiver keeps a pointer to this object, which holds because the class can be
            // neither copied nor moved.
            const char* pszSeverity = PQresultErrorField(pResult, PG_DIAG_SEVERITY_NONLOCALIZED);
            if (pszSeverity && std::strcmp(pszSeverity, "WARNING") == 0)
                static_cast<PgConnection*>(pArg)->m_strWarning =
                    Trimmed(PQresultErrorMessage(pResult));
        },
        this);
    // A session whose waits could not be bounded is not handed out; the reason remains in
    // m_strError.
    if (!SetTimeouts()) {
        m_pConn.reset();
        return false;
    }
    return true;
}

int64_t PgConnection::ConnectTimeout() const {
    int64_t nSeconds = 0;
    // Asks the connection for the options in effect, so a value from the address or the
    // environment counts too, also after a failed attempt. The array is the caller's to free.
    if (PQconninfoOption* pOptions = PQconninfo(m_pConn.get())) {
        for (const PQconninfoOption* p = pOptions; p->keyword; ++p)
            if (std::strcmp(p->keyword, "connect_timeout") == 0 && p->val)
                nSeconds = std::atoll(p->val);
        PQconninfoFree(pOptions);
    }
    return nSeconds;
}

bool PgConnection::SetTimeouts() {
    const PgParam limit = PgParam::Number(kDefaultTimeoutMs);
    // A setting of 0 means no limit and is replaced by 10000; any other, say 30000, is written
    // back unchanged. The last argument, false, makes it last for the session rather than the
    // transaction.
    if (!Run("SELECT set_config(name, CASE WHEN setting = '0' THEN $1 ELSE setting END, false) "
             "FROM pg_settings WHERE name IN ('statement_timeout', 'lock_timeout')",
             {limit}))
        return false;
    // Read back rather than assumed, since ExecWithin must count by the value that really applies.
    PgResult r = Exec("SELECT setting::bigint FROM pg_settings WHERE name = 'statement_timeout'");
    if (!r.Ok() || r.Rows() != 1)
        return false;
    m_nTimeoutMs = r.Int64(0, 0);
    return true;
}

PgResult PgConnection::ExecWithin(const char* pszSql, bool& bCancelled) {
    bCancelled = false;
    m_strState.clear();
    m_strWarning.clear();
    if (!m_pConn ||
        PQsendQueryParams(m_pConn.get(), pszSql, 0, nullptr, nullptr, nullptr, nullptr, 1) == 0) {
        m_strError =
            m_pConn ? "server: " + Trimmed(PQerrorMessage(m_pConn.get())) : "server: not connected";
        return PgResult();
    }
    const auto limit =
        std::chrono::milliseconds(m_nTimeoutMs > 0 ? m_nTimeoutMs : kDefaultTimeoutMs);
    auto deadline = std::chrono::steady_clock::now() + limit;
    PgResult last;
    for (;;) {
        if (PQconsumeInput(m_pConn.get()) == 0)
            break;
        bool bDone = false;
        // libpq accepts no further statement until PQgetResult has returned null, so results are
        // drained to the end and the last one is kept.
        while (!bDone && PQisBusy(m_pConn.get()) == 0) {
            PGresult* p = PQgetResult(m_pConn.get());
            if (p)
                last = PgResult(p);
            else
                bDone = true;
        }
        if (bDone) {
            if (!last.Ok()) {
                m_strState = last.State();
                m_strError = "server: " + Trimmed(PQerrorMessage(m_pConn.get()));
            }
            return last;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd = {PQsocket(m_pConn.get()), POLLIN, 0};
        // A signal makes poll return -1, which also goes round again; the deadline is a fixed
        // point in time, so interruptions do not lengthen the wait.
        if (left.count() > 0 && poll(&fd, 1, static_cast<int>(left.count())) != 0)
            continue;
        if (bCancelled)
            break;
        // The cancel is only a request, sent over a connection of its own; the answer still
        // arrives here and is read by the same loop. If the statement finished first, its normal
        // result is returned, so bCancelled alone does not mean failure.
        bCancelled = true;
        char szError[256] = "";
        if (PGcancel* pCancel = PQgetCancel(m_pConn.get())) {
            PQcancel(pCancel, szError, sizeof szError);
            PQfreeCancel(pCancel);
        }
        // With a limit of 10000 ms the cancel goes out after 10 s and the connection is dropped
        // after 20 s.
        deadline = std::chrono::steady_clock::now() + limit;
    }
    m_strError = "server: no answer within " + std::to_string(2 * limit.count()) +
                 " ms; the connection is dropped";
    m_pConn.reset();
    return PgResult();
}

bool PgConnection::Connected() const {
    return m_pConn && PQstatus(m_pConn.get()) == CONNECTION_OK;
}

// Call it only after a failure: a successful statement also leaves m_strState empty, which would
// be taken for a loss and close the connection. For example, 57P01 (administrator shutdown) is a
// loss, while 57014 (statement cancelled) is not.
bool PgConnection::LostByLastStatement() {
    // A failure without a SQLSTATE is the client's own: the connection broke. Classes 08 and
    // 57P are the connection's and the server's shutdown.
    const bool bLost = !Connected() || m_strState.empty() || m_strState.rfind("08", 0) == 0 ||
                       m_strState.rfind("57P", 0) == 0;
    if (bLost)
        m_pConn.reset();
    return bLost;
}

bool PgConnection::InTransaction() const {
    if (!m_pConn)
        return false;
    const PGTransactionStatusType n = PQtransactionStatus(m_pConn.get());
    // A failed transaction counts because the server refuses further statements until it is rolled
    // back.
    return n == PQTRANS_INTRANS || n == PQTRANS_INERROR || n == PQTRANS_ACTIVE;
}

PgResult PgConnection::Exec(const char* pszSql, std::initializer_list<PgParam> params) {
    return Exec(pszSql, std::vector<PgParam>(params));
}

PgResult PgConnection::Exec(const char* pszSql, const std::vector<PgParam>& params) {
    m_strState.clear();
    if (!m_pConn) {
        // An earlier reason, such as that of a failed Connect, says more than the general text and
        // is kept.
        m_strError = m_strError.empty() ? "server: not connected" : m_strError;
        return PgResult();
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const PgParam& param : params) {
        // The pointers stay good because params outlives the call. For text parameters libpq
        // ignores the length and stops at the first zero byte, so values that may hold one must be
        // sent with bBytes.
        values.push_back(param.strValue.data());
        lengths.push_back(static_cast<int>(param.strValue.size()));
        formats.push_back(param.bBytes ? 1 : 0);
    }
    PgResult result(PQexecParams(m_pConn.get(), pszSql, static_cast<int>(values.size()), nullptr,
                                 values.data(), lengths.data(), formats.data(), 1));
    if (!result.Ok()) {
        m_strState = result.State();
        m_strError = "server: " + Trimmed(PQerrorMessage(m_pConn.get()));
    }
    return result;
}

bool PgConnection::Run(const char* pszSql, std::initializer_list<PgParam> params) {
    return Exec(pszSql, params).Ok();
}

bool PgConnection::RunScript(const char* pszSql) {
    m_strState.clear();
    if (!m_pConn)
        return false;
    // PQexec takes several statements in one string, which PQexecParams refuses. Unless the script
    // has its own transaction commands they succeed or fail together, and the first error ends the
    // script.
    PgResult result(PQexec(m_pConn.get(), pszSql));
    if (!result.Ok()) {
        m_strState = result.State();
        m_strError = "server: " + Trimmed(PQerrorMessage(m_pConn.get()));
        return false;
    }
    return true;
}

// The descriptor belongs to libpq and can change with each Connect, so it is to be asked for anew
// and not closed by the caller.
int PgConnection::Socket() const {
    return m_pConn ? PQsocket(m_pConn.get()) : -1;
}

int PgConnection::BackendPid() const {
    return m_pConn ? PQbackendPID(m_pConn.get()) : 0;
}

} // namespace qx::store
