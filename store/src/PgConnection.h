// One libpq connection: statements with byte-exact parameters and results, the server's
// messages, and reconnection.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace qxstore {

// A statement parameter: bytes for a bytea column, or the text of a number.
struct PgParam {
    std::string strValue;
    bool bBytes = false;
    static PgParam Bytes(std::string_view sv) { return {std::string(sv), true}; }
    static PgParam Number(int64_t n) { return {std::to_string(n), false}; }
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

class PgConnection {
public:
    explicit PgConnection(std::string strConninfo) : m_strConninfo(std::move(strConninfo)) {}
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    ~PgConnection();

    // Connects, or connects anew after a failure. false with the server's message in Error.
    bool Connect();
    bool Connected() const;
    // Whether the last failed statement failed for want of a working connection (the server
    // shut down, restarted, or ended it); the connection is dropped then.
    bool LostByLastStatement();
    // Whether a transaction is open on the server side (also a failed one).
    bool InTransaction() const;
    // Runs a statement; every result column comes in binary form. Sets Error on failure.
    PgResult Exec(const char* pszSql, std::initializer_list<PgParam> params = {});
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
    const std::string m_strConninfo;
    std::unique_ptr<pg_conn, Finish> m_pConn;
    std::string m_strError, m_strState;
};

} // namespace qxstore
