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

    // A server apart from the process's, to stand as a primary for standbys (initdb's
    // defaults stream to them over the socket), with the server options strSettings ("-c
    // max_connections=2000") after the usual ones. Null with strWhy when it cannot start.
    static std::unique_ptr<PgServer> New(std::string& strWhy,
                                         const std::string& strSettings = std::string());
    // A hot standby of this server: a base backup that streams from it under the application
    // name strName. Null with strWhy when it cannot start.
    std::unique_ptr<PgServer> NewStandby(const std::string& strName, std::string& strWhy);
    // Makes a standby the primary; waits until it takes writes.
    bool Promote();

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
    // The first column of the first row of a query as the superuser, empty when none.
    std::string Query(const std::string& strName, const std::string& strSql);
    // Stops the server at once, as a crash would, or starts it again on the same port.
    bool Kill();
    bool Start();
    // "host=FOLDER port=PORT": where the server listens, for a multi-host address.
    std::string HostAndPort() const;
    const std::string& Folder() const { return m_strDir; }

private:
    PgServer() = default;
    // A temporary folder the server's programs may write to.
    bool MakeFolder(std::string& strWhy);
    // Starts the server in m_strDir/data on a free port.
    bool StartOnFreePort(std::string& strWhy);
    // Runs one of the server's programs (as the server's own user when this process is root).
    bool Tool(const std::string& strProgram, const std::string& strArgs);

    std::string m_strBin, m_strDir, m_strSettings;
    int m_nPort = 0;
    int m_nOwner = 0; // the process that started the server
    int m_nDatabases = 0;
};
