// A failing proxy of the tests' own, on loopback only.
#include "PgProxy.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

uint32_t BigEndian32(const std::string& s, size_t n) {
    uint32_t v;
    std::memcpy(&v, s.data() + n, 4);
    return ntohl(v);
}

bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// One direction of a connection, cut into whole messages: a type byte and a length that
// counts itself, except the client's first message (the start-up), which has no type byte.
struct Framer {
    std::string strBuffer;
    bool bUntypedFirst = false;
    // The next whole message, or false when more bytes are needed.
    bool Next(char& chType, std::string& strMessage) {
        const size_t nHead = bUntypedFirst ? 4 : 5;
        if (strBuffer.size() < nHead)
            return false;
        const size_t nLength = BigEndian32(strBuffer, nHead - 4);
        const size_t nTotal = nHead - 4 + nLength;
        if (strBuffer.size() < nTotal)
            return false;
        chType = bUntypedFirst ? '\0' : strBuffer[0];
        strMessage = strBuffer.substr(0, nTotal);
        strBuffer.erase(0, nTotal);
        bUntypedFirst = false;
        return true;
    }
};

// A Parse message ('P': statement name, then the query) or a simple query ('Q') of COMMIT.
bool IsCommit(char chType, const std::string& strMessage) {
    if (chType == 'Q')
        return strMessage.compare(5, 6, "COMMIT") == 0;
    if (chType != 'P')
        return false;
    const size_t nQuery = strMessage.find('\0', 5);
    return nQuery != std::string::npos &&
           strMessage.compare(nQuery + 1, 7, std::string("COMMIT\0", 7)) == 0;
}

// CommandComplete ('C') with the tag COMMIT.
bool IsCommitReply(char chType, const std::string& strMessage) {
    return chType == 'C' && strMessage.compare(5, 7, std::string("COMMIT\0", 7)) == 0;
}

} // namespace

PgProxy::PgProxy(int nServerPort) : m_nServerPort(nServerPort) {
    m_fdListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof addr;
    if (bind(m_fdListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        listen(m_fdListen, 64) == 0 &&
        getsockname(m_fdListen, reinterpret_cast<sockaddr*>(&addr), &n) == 0)
        m_nPort = ntohs(addr.sin_port);
    if (pipe2(m_fdWake, O_CLOEXEC) != 0)
        m_fdWake[0] = m_fdWake[1] = -1;
    m_accept = std::thread([this] { Accept(); });
}

PgProxy::~PgProxy() {
    m_bStop = true;
    if (m_fdWake[1] >= 0)
        close(m_fdWake[1]);
    m_accept.join();
    for (std::thread& t : m_pumps)
        t.join();
    close(m_fdListen);
    close(m_fdWake[0]);
}

std::string PgProxy::Conninfo(const std::string& strName) const {
    return "host=127.0.0.1 port=" + std::to_string(m_nPort) + " user=qx dbname=" + strName +
           " sslmode=disable gssencmode=disable";
}

void PgProxy::Accept() {
    while (!m_bStop) {
        pollfd fds[2] = {{m_fdListen, POLLIN, 0}, {m_fdWake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0 || (fds[1].revents & (POLLIN | POLLHUP)))
            return;
        const int fd = accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (m_bRefuse) {
            close(fd);
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pumps.emplace_back([this, fd] { Pump(fd); });
    }
}

void PgProxy::Pump(int fdClient) {
    const int fdServer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(m_nServerPort));
    if (connect(fdServer, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fdServer);
        close(fdClient);
        return;
    }
    // Messages go on one by one: without this each would wait for the peer's delayed
    // acknowledgement.
    const int nOne = 1;
    setsockopt(fdClient, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
    setsockopt(fdServer, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
    Framer fromClient, fromServer;
    fromClient.bUntypedFirst = true;
    bool bOpen = true;
    char buf[65536];
    while (bOpen && !m_bStop) {
        // Silent: nothing is read, so the peers' bytes wait in the sockets.
        const bool bSilent = m_mode == Mode::Silent;
        pollfd fds[3] = {{fdClient, POLLIN, 0}, {fdServer, POLLIN, 0}, {m_fdWake[0], POLLIN, 0}};
        if (poll(bSilent ? fds + 2 : fds, bSilent ? 1 : 3, bSilent ? 50 : -1) < 0 ||
            (fds[2].revents & (POLLIN | POLLHUP)))
            break;
        // Silenced while it waited: what woke it is not passed on.
        if (bSilent || m_mode == Mode::Silent)
            continue;
        for (int nSide = 0; bOpen && nSide < 2; ++nSide) {
            if (!(fds[nSide].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = recv(fds[nSide].fd, buf, sizeof buf, 0);
            if (n <= 0) {
                bOpen = false;
                break;
            }
            Framer& framer = nSide == 0 ? fromClient : fromServer;
            framer.strBuffer.append(buf, static_cast<size_t>(n));
            char chType;
            std::string strMessage;
            while (bOpen && framer.Next(chType, strMessage)) {
                Mode drop = nSide == 0 ? Mode::DropCommit : Mode::DropCommitReply;
                const bool bCommit =
                    nSide == 0 ? IsCommit(chType, strMessage) : IsCommitReply(chType, strMessage);
                if (bCommit && m_mode.compare_exchange_strong(drop, Mode::Forward))
                    bOpen = false;
                else
                    bOpen = SendAll(fds[1 - nSide].fd, strMessage.data(), strMessage.size());
            }
        }
    }
    // A silent proxy keeps its connections until it is destroyed.
    close(fdServer);
    close(fdClient);
}
