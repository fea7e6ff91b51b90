// A loopback proxy in front of the test's server that reads the wire protocol and can fail
// on purpose at a chosen message: drop the client's COMMIT, drop the server's reply to it,
// refuse new connections, or go silent while keeping every connection open.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PgProxy {
public:
    enum class Mode {
        Forward,         // passes everything on
        DropCommit,      // closes the connection instead of passing on the client's COMMIT
        DropCommitReply, // closes the connection instead of passing on the reply to COMMIT
        Silent,          // passes nothing on and closes nothing
    };
    // Listens on a free loopback port and forwards to the server's loopback port nServerPort.
    explicit PgProxy(int nServerPort);
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;
    ~PgProxy();

    int Port() const { return m_nPort; }
    // A connection string to database strName through the proxy (no encryption, so that the
    // proxy reads the messages).
    std::string Conninfo(const std::string& strName) const;
    // DropCommit and DropCommitReply act once, then the proxy forwards again.
    void SetMode(Mode mode) { m_mode = mode; }
    // New connections are closed at once while set.
    void Refuse(bool bRefuse) { m_bRefuse = bRefuse; }

private:
    void Accept();
    void Pump(int fdClient);

    int m_nServerPort = 0;
    int m_nPort = 0;
    int m_fdListen = -1;
    int m_fdWake[2] = {-1, -1};
    std::atomic<Mode> m_mode{Mode::Forward};
    std::atomic<bool> m_bRefuse{false};
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
    std::thread m_accept;
};
