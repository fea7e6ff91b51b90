// A PostgreSQL server of the test process's own.
#include "PgServer.h"

#include <libpq-fe.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <glob.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs a throwaway PostgreSQL server for the tests and hands out connection strings to it. The
// first Get finds the programs, makes a folder, runs initdb and pg_ctl through Tool, and moves the
// finished object into Instance; a failure leaves its reason in this string and later calls return
// null without another try. Tool runs the server's programs in a child process, while Admin talks
// SQL to the running server through libpq.
std::string g_strWhy;

// The newest server's programs: Debian keeps them under /usr/lib/postgresql/VERSION/bin.
std::string FindBinaries() {
    glob_t g{};
    std::string strBin;
    if (glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
        std::vector<std::string> found(g.gl_pathv, g.gl_pathv + g.gl_pathc);
        // Compares versions as numbers, since as text "9" would sort after "16". The prefix
        // "/usr/lib/postgresql/" is 20 characters long, so atoi starts at the version and stops at
        // the first non-digit.
        std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            return std::atoi(a.c_str() + 20) < std::atoi(b.c_str() + 20);
        });
        strBin = std::filesystem::path(found.back()).parent_path().string();
    }
    globfree(&g);
    return strBin;
}

// A loopback port that nothing listens on now.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof addr;
    int nPort = 0;
    // The port in addr is still 0, which makes the kernel pick a free one; getsockname then reads
    // it back. The result is 0 when either call fails.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &n) == 0)
        nPort = ntohs(addr.sin_port);
    close(fd);
    return nPort;
}

// A function-local static is destroyed at normal process exit, and that is what runs the
// destructor and stops the server.
std::unique_ptr<PgServer>& Instance() {
    static std::unique_ptr<PgServer> p;
    return p;
}

} // namespace

const std::string& PgServer::Why() {
    return g_strWhy;
}

PgServer* PgServer::Get() {
    static bool bTried = false;
    if (bTried)
        return Instance().get();
    bTried = true;
    std::unique_ptr<PgServer> p(new PgServer());
    p->m_strBin = FindBinaries();
    if (p->m_strBin.empty()) {
        g_strWhy = "the PostgreSQL server programs (initdb, pg_ctl under "
                   "/usr/lib/postgresql/*/bin) are not installed; the server backend is not tested";
        return nullptr;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char szTemplate[] = "/tmp/qxpg-XXXXXX";
    if (!mkdtemp(szTemplate)) {
        g_strWhy = "no temporary folder for the PostgreSQL server";
        return nullptr;
    }
    p->m_strDir = szTemplate;
    // The server refuses to run as root: it runs as the user Debian's package creates.
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw || chown(p->m_strDir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            g_strWhy = "running as root, and there is no user postgres to run the server as";
            return nullptr;
        }
    }
    const bool bInitialised =
        p->Tool("initdb", "-D " + p->m_strDir + "/data -A trust -U qx --no-sync -N");
    // Another test process may take the port between its choice and the server's start.
    bool bStarted = false;
    // Each try takes a new port; initdb is not repeated, and if it failed the loop does not run at
    // all.
    for (int nTry = 0; bInitialised && !bStarted && nTry < 3; ++nTry) {
        p->m_nPort = FreePort();
        bStarted = p->Start();
    }
    if (!bStarted) {
        g_strWhy = "the PostgreSQL server did not start; see " + p->m_strDir + "/log";
        return nullptr;
    }
    // Set only after a successful start. Until then it is 0, which is no process's own id, so an
    // object dropped by an earlier return skips the destructor's cleanup and the log named in
    // g_strWhy stays readable.
    p->m_nOwner = getpid();
    Instance() = std::move(p);
    return Instance().get();
}

PgServer::~PgServer() {
    // A forked child that ends normally leaves its parent's server alone.
    if (getpid() != m_nOwner)
        return;
    Kill();
    // With an error code, remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_strDir, ec);
}

bool PgServer::Tool(const std::string& strProgram, const std::string& strArgs) {
    const std::string strCommand =
        "'" + m_strBin + "/" + strProgram + "' " + strArgs + " >>'" + m_strDir + "/tool.log' 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            // The group must change first: after setuid the process no longer has the right to
            // change it.
            if (!pw || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
                _exit(126);
        }
        execl("/bin/sh", "sh", "-c", strCommand.c_str(), static_cast<char*>(nullptr));
        // _exit ends the child without running the exit handlers and static destructors copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// With -w, pg_ctl returns once the server accepts connections. The socket directory given by -k is
// the one that Conninfo names as host.
bool PgServer::Start() {
    return Tool("pg_ctl", "-D " + m_strDir + "/data -w -l " + m_strDir + "/log -o '-p " +
                              std::to_string(m_nPort) + " -k " + m_strDir +
                              " -c listen_addresses=127.0.0.1 -c fsync=off "
                              "-c max_connections=200' start");
}

// Immediate mode skips the shutdown checkpoint, so the next Start has to recover from the
// write-ahead log.
bool PgServer::Kill() {
    return Tool("pg_ctl", "-D " + m_strDir + "/data -m immediate -w stop");
}

std::string PgServer::Conninfo(const std::string& strName) const {
    return "host=" + m_strDir + " port=" + std::to_string(m_nPort) + " user=qx dbname=" + strName;
}

bool PgServer::Admin(const std::string& strName, const std::string& strSql) {
    PGconn* pConn = PQconnectdb(Conninfo(strName).c_str());
    bool bOk = PQstatus(pConn) == CONNECTION_OK;
    if (bOk) {
        // When strSql holds several statements, PQexec returns the result of the last one run, and
        // that decides the outcome.
        PGresult* pResult = PQexec(pConn, strSql.c_str());
        bOk = PQresultStatus(pResult) == PGRES_COMMAND_OK ||
              PQresultStatus(pResult) == PGRES_TUPLES_OK;
        PQclear(pResult);
    }
    // libpq needs this call even after a failed connection, to free the connection object.
    PQfinish(pConn);
    return bOk;
}

std::string PgServer::NewDatabase() {
    const std::string strName = "store" + std::to_string(++m_nDatabases);
    Admin("postgres", "CREATE DATABASE " + strName);
    return Conninfo(strName);
}
