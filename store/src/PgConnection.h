// One libpq connection: statements with byte-exact parameters and results, the server's
// messages, and reconnection.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace qx::store {

// A statement parameter: bytes for a bytea column, or the text of a number.
struct PgParam {
    std::string strValue;
    bool bBytes = false;
    static PgParam Bytes(std::string_view sv) { return {std::string(sv), true}; }
    static PgParam Number(int64_t n) { return {std::to_string(n), false}; }
    // Text for the server to parse by its type (an array literal, for one).
    static PgParam Text(std::string_view sv) { return {std::string(sv), false}; }
};

// A result; empty when the statement could not be sent.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* p) : m_p(p) {}
    bool Ok() const; // the statement ran
    int Rows() const;
    // Column values of a binary result: bytea as its bytes, bigint and boolean decoded.
    std::string_view Bytes(int nRow, int nCol) const;
    int64_t Int64(int nRow, int nCol) const;
    bool Bool(int nRow, int nCol) const;
    bool IsNull(int nRow, int nCol) const;
    // Rows a statement changed.
    int64_t Affected() const;
    // The command tag ("COMMIT" for a committed transaction).
    std::string Command() const;
    // The SQLSTATE of a failed statement, empty when none was reported.
    std::string State() const;

private:
    struct Clear {
        void operator()(pg_result* p) const;
    };
    std::unique_ptr<pg_result, Clear> m_p;
};

// Every session waits a bounded time: connect_timeout, statement_timeout and lock_timeout are
// 10 s unless the address or the server's settings for the role or database give others; a
// statement run with ExecWithin is cancelled by the client after statement_timeout, also
// where the server does not count (the commit's wait for a synchronous standby).
class PgConnection {
public:
    // strRole: what the server lists as the connection's application where the address names
    // none.
    explicit PgConnection(std::string strConninfo, std::string strRole = "qxstore")
        : m_strConninfo(std::move(strConninfo)), m_strRole(std::move(strRole)) {}
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    ~PgConnection();

    // Connects, or connects anew after a failure, and sets the session's timeouts. false with
    // the server's message in Error.
    bool Connect();
    bool Connected() const;
    // Whether the last Connect failed for want of an answer within connect_timeout.
    bool TimedOut() const { return m_bTimedOut; }
    // Closes the connection.
    void Drop() { m_pConn.reset(); }
    // Whether the last failed statement failed for want of a working connection (the server
    // shut down, restarted, or ended it); the connection is dropped then.
    bool LostByLastStatement();
    // Whether a transaction is open on the server side (also a failed one).
    bool InTransaction() const;
    // Runs a statement; every result column comes in binary form. Sets Error on failure.
    PgResult Exec(const char* pszSql, std::initializer_list<PgParam> params = {});
    // The same with a number of parameters known only at run time.
    PgResult Exec(const char* pszSql, const std::vector<PgParam>& params);
    // Runs a statement without parameters, waiting for its answer at most the session's
    // statement timeout; then asks the server to cancel it and waits as long again before the
    // connection is dropped. bCancelled: the cancel was asked for.
    PgResult ExecWithin(const char* pszSql, bool& bCancelled);
    // The last warning the server sent with a statement's answer, empty when none; cleared by
    // each ExecWithin.
    const std::string& Warning() const { return m_strWarning; }
    // The session's statement timeout in milliseconds.
    int64_t TimeoutMs() const { return m_nTimeoutMs; }
    // Runs several statements without parameters; false with Error on failure.
    bool RunScript(const char* pszSql);
    // Runs a statement that answers nothing; false with Error on failure.
    bool Run(const char* pszSql, std::initializer_list<PgParam> params = {});
    int Socket() const;
    // The process id of the connection's session on the server, 0 when not connected.
    int BackendPid() const;
    pg_conn* Get() const { return m_pConn.get(); }
    const std::string& Error() const { return m_strError; }
    const std::string& State() const { return m_strState; }

private:
    struct Finish {
        void operator()(pg_conn* p) const;
    };
    // Sets the timeouts the session's settings leave unbounded and reads the statement timeout.
    bool SetTimeouts();
    // The connect_timeout of the connection in seconds, 0 when none.
    int64_t ConnectTimeout() const;

    const std::string m_strConninfo;
    const std::string m_strRole;
    std::unique_ptr<pg_conn, Finish> m_pConn;
    std::string m_strError, m_strState, m_strWarning;
    int64_t m_nTimeoutMs = 0;
    bool m_bTimedOut = false;
};

} // namespace qx::store
