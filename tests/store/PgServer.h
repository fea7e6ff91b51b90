// A PostgreSQL server of the test process's own: initdb in a temporary folder and pg_ctl on a
// free loopback port, started at first use and stopped when the process ends, so that test
// runs side by side never share one.
#pragma once

#include <memory>
#include <string>

class PgServer {
public:
    // The process's server, started now if it is not yet; null when it cannot be (Why says why).
    static PgServer* Get();
    static const std::string& Why();

    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;
    ~PgServer(); // stops the server at once and removes its folder

    // The connection string of a fresh, empty database.
    std::string NewDatabase();
    // The connection string of database strName, over the Unix socket.
    std::string Conninfo(const std::string& strName) const;
    // The server's loopback TCP port.
    int Port() const { return m_nPort; }
    // Runs statements as the server's superuser in database strName; false on failure.
    bool Admin(const std::string& strName, const std::string& strSql);
    // Stops the server at once, as a crash would, or starts it again on the same port.
    bool Kill();
    bool Start();

private:
    PgServer() = default;
    // Runs one of the server's programs (as the server's own user when this process is root).
    bool Tool(const std::string& strProgram, const std::string& strArgs);

    std::string m_strBin, m_strDir;
    int m_nPort = 0;
    int m_nOwner = 0; // the process that started the server
    int m_nDatabases = 0;
};
