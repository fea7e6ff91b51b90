// A PostgreSQL server of the test process's own.
#include "PgServer.h"

#include <libpq-fe.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs throwaway PostgreSQL servers for the tests by calling the installed server programs through
// a shell, with data, socket and logs in one temporary folder per server. New and NewStandby share
// a path: MakeFolder finds the programs and creates the folder, initdb or pg_basebackup fills it,
// and StartOnFreePort picks a port and starts the server. The order matters, since the later
// commands are built from the folder, program path and port set earlier. A failed step gives a
// null pointer and a reason in strWhy; for the shared server of Get that reason is kept here.
std::string g_strWhy;

// The newest server's programs: Debian keeps them under /usr/lib/postgresql/VERSION/bin.
std::string FindBinaries() {
    glob_t g{};
    std::string strBin;
    if (glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
        std::vector<std::string> found(g.gl_pathv, g.gl_pathv + g.gl_pathc);
        // Compares versions as numbers: 20 is the length of "/usr/lib/postgresql/", and atoi stops
        // at the next slash. As text, 9 would sort after 16.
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
    // The port in addr is 0, which lets the kernel choose a free one; getsockname then tells
    // which. The result stays 0 if either call fails.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &n) == 0)
        nPort = ntohs(addr.sin_port);
    close(fd);
    return nPort;
}

std::unique_ptr<PgServer>& Instance() {
    // Built on first use and destroyed at normal process exit, which stops the shared server and
    // removes its folder.
    static std::unique_ptr<PgServer> p;
    return p;
}

} // namespace

const std::string& PgServer::Why() {
    return g_strWhy;
}

PgServer* PgServer::Get() {
    // One attempt per process: after a failure later calls return null at once, without running
    // initdb again, and Why still gives the reason.
    static bool bTried = false;
    if (bTried)
        return Instance().get();
    bTried = true;
    Instance() = New(g_strWhy);
    return Instance().get();
}

bool PgServer::MakeFolder(std::string& strWhy) {
    m_strBin = FindBinaries();
    if (m_strBin.empty()) {
        strWhy = "the PostgreSQL server programs (initdb, pg_ctl under "
                 "/usr/lib/postgresql/*/bin) are not installed; the server backend is not tested";
        return false;
    }
    // An array rather than a literal, because mkdtemp writes the chosen name over the X's.
    char szTemplate[] = "/tmp/qxpg-XXXXXX";
    if (!mkdtemp(szTemplate)) {
        strWhy = "no temporary folder for the PostgreSQL server";
        return false;
    }
    m_strDir = szTemplate;
    m_nOwner = getpid();
    // The server refuses to run as root: it runs as the user Debian's package creates.
    if (geteuid() == 0) {
        // mkdtemp opens the folder to its creator alone, so the server's user could not enter it
        // without this change of owner.
        const passwd* pw = getpwnam("postgres");
        if (!pw || chown(m_strDir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            strWhy = "running as root, and there is no user postgres to run the server as";
            return false;
        }
    }
    return true;
}

bool PgServer::StartOnFreePort(std::string& strWhy) {
    // Another test process may take the port between its choice and the server's start.
    for (int nTry = 0; nTry < 3; ++nTry) {
        // A new port for each try. Any failed start uses up a try, not only a port that was taken.
        m_nPort = FreePort();
        if (Start())
            return true;
    }
    strWhy = "the PostgreSQL server did not start; see " + m_strDir + "/log";
    return false;
}

std::unique_ptr<PgServer> PgServer::New(std::string& strWhy, const std::string& strSettings) {
    std::unique_ptr<PgServer> p(new PgServer());
    // Must be set before the start, as Start puts these settings on the server's command line.
    p->m_strSettings = strSettings;
    if (!p->MakeFolder(strWhy))
        return nullptr;
    // The superuser is named qx, as Conninfo expects, and trust means that no password is asked.
    if (!p->Tool("initdb", "-D " + p->m_strDir + "/data -A trust -U qx --no-sync -N")) {
        strWhy = "initdb failed; see " + p->m_strDir + "/tool.log";
        return nullptr;
    }
    // The move must be spelled out: p is an operand of a conditional here, not the whole returned
    // expression, and a unique_ptr cannot be copied.
    return p->StartOnFreePort(strWhy) ? std::move(p) : nullptr;
}

// Called on the running primary: plain members such as m_strDir and m_nPort are the primary's,
// those reached through p are the standby's.
std::unique_ptr<PgServer> PgServer::NewStandby(const std::string& strName, std::string& strWhy) {
    std::unique_ptr<PgServer> p(new PgServer());
    if (!p->MakeFolder(strWhy))
        return nullptr;
    const std::string strData = p->m_strDir + "/data";
    if (!p->Tool("pg_basebackup", "-D " + strData + " -h " + m_strDir + " -p " +
                                      std::to_string(m_nPort) + " -U qx -X stream --no-sync")) {
        strWhy = "pg_basebackup failed; see " + p->m_strDir + "/tool.log";
        return nullptr;
    }
    // The standby's own settings; the files stay its server's user's, as root writes into them.
    std::ofstream(strData + "/postgresql.auto.conf", std::ios::app)
        << "primary_conninfo = '" << HostAndPort() << " user=qx application_name=" << strName
        << "'\n";
    // An empty file is enough: its presence makes the server start as a standby.
    std::ofstream signal(strData + "/standby.signal");
    signal.close();
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw || chown((strData + "/standby.signal").c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            strWhy = "the standby's settings could not be handed to the user postgres";
            return nullptr;
        }
    }
    return p->StartOnFreePort(strWhy) ? std::move(p) : nullptr;
}

bool PgServer::Promote() {
    // With -w the call returns only after the promotion has finished or the wait has failed.
    return Tool("pg_ctl", "-D " + m_strDir + "/data -w promote");
}

std::string PgServer::HostAndPort() const {
    // A host that begins with a slash is taken by libpq as the folder of a Unix socket; Start puts
    // the socket there with -k.
    return "host=" + m_strDir + " port=" + std::to_string(m_nPort);
}

PgServer::~PgServer() {
    // A forked child that ends normally leaves its parent's server alone.
    if (getpid() != m_nOwner)
        return;
    Kill();
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_strDir, ec);
}

bool PgServer::Tool(const std::string& strProgram, const std::string& strArgs) {
    // strArgs is left unquoted so that the shell splits it into arguments; a caller quotes what
    // must stay together, as Start does for -o.
    const std::string strCommand =
        "'" + m_strBin + "/" + strProgram + "' " + strArgs + " >>'" + m_strDir + "/tool.log' 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0) {
            // The group is changed first, because after setuid the process no longer has the right
            // to do it.
            const passwd* pw = getpwnam("postgres");
            if (!pw || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
                _exit(126);
        }
        execl("/bin/sh", "sh", "-c", strCommand.c_str(), static_cast<char*>(nullptr));
        // Reached only if the shell could not be run. _exit skips the exit handlers and static
        // destructors copied from the parent.
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool PgServer::Start() {
    // With -w a true result means the server is ready. The options after -o form one single-quoted
    // argument, so m_strSettings must not contain a single quote.
    return Tool("pg_ctl", "-D " + m_strDir + "/data -w -l " + m_strDir + "/log -o '-p " +
                              std::to_string(m_nPort) + " -k " + m_strDir +
                              " -c listen_addresses=127.0.0.1 -c fsync=off "
                              "-c max_connections=200 " +
                              m_strSettings + "' start");
}

bool PgServer::Kill() {
    // An immediate stop skips the closing checkpoint, so the next start on this data goes through
    // crash recovery.
    return Tool("pg_ctl", "-D " + m_strDir + "/data -m immediate -w stop");
}

std::string PgServer::Conninfo(const std::string& strName) const {
    return "host=" + m_strDir + " port=" + std::to_string(m_nPort) + " user=qx dbname=" + strName;
}

bool PgServer::Admin(const std::string& strName, const std::string& strSql) {
    PGconn* pConn = PQconnectdb(Conninfo(strName).c_str());
    bool bOk = PQstatus(pConn) == CONNECTION_OK;
    if (bOk) {
        PGresult* pResult = PQexec(pConn, strSql.c_str());
        bOk = PQresultStatus(pResult) == PGRES_COMMAND_OK ||
              PQresultStatus(pResult) == PGRES_TUPLES_OK;
        PQclear(pResult);
    }
    // Needed after a failed connection too, since PQconnectdb returns an object to free in that
    // case as well.
    PQfinish(pConn);
    return bOk;
}

// Returns the first column of the first row. A failure, no rows, NULL and an empty text all give
// an empty string. The value is copied before PQclear frees the result.
std::string PgServer::Query(const std::string& strName, const std::string& strSql) {
    PGconn* pConn = PQconnectdb(Conninfo(strName).c_str());
    std::string strValue;
    if (PQstatus(pConn) == CONNECTION_OK) {
        PGresult* pResult = PQexec(pConn, strSql.c_str());
        if (PQresultStatus(pResult) == PGRES_TUPLES_OK && PQntuples(pResult) > 0)
            strValue = PQgetvalue(pResult, 0, 0);
        PQclear(pResult);
    }
    PQfinish(pConn);
    return strValue;
}

std::string PgServer::NewDatabase() {
    const std::string strName = "store" + std::to_string(++m_nDatabases);
    // CREATE DATABASE needs a connection to an existing database, and initdb has created postgres.
    // The counter rises before use, so the first name is store1.
    Admin("postgres", "CREATE DATABASE " + strName);
    return Conninfo(strName);
}
