// Serving the socket: accepting, checking the peer, reading request lines, answering them.
#include "SocketServer.h"

#include "Protocol.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qx::alert {

namespace {

constexpr size_t kMaxConnections = 64;

bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string UserName(uid_t uid) {
    std::vector<char> buf(16384);
    struct passwd pw, *found = nullptr;
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

bool Reply(int fd, const nlohmann::json& reply) {
    return WriteAll(fd,
                    reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

} // namespace

SocketServer::~SocketServer() {
    Stop();
}

bool SocketServer::Start(const std::string& path, const std::string& group, Handler handler,
                         std::string& error) {
    m_handler = std::move(handler);
    m_path = path;
    if (!group.empty()) {
        std::vector<char> buf(16384);
        struct group gr, *found = nullptr;
        if (getgrnam_r(group.c_str(), &gr, buf.data(), buf.size(), &found) != 0 || !found) {
            error = "the group '" + group + "' does not exist";
            return false;
        }
        m_haveGroup = true;
        m_group = found->gr_gid;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        error = path + ": a socket path may hold at most " +
                std::to_string(sizeof addr.sun_path - 1) + " bytes";
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + ": exists and is not a socket; it is left as it is";
            return false;
        }
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool live =
            probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0)
            ::close(probe);
        if (live) {
            error = path + ": another daemon is serving this socket";
            return false;
        }
        ::unlink(path.c_str());
    }
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket is made with no rights for others, then opened to the group if there is one.
    mode_t old = ::umask(0177);
    bool bound =
        m_listen >= 0 && ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (!bound ||
        (m_haveGroup && (::chown(path.c_str(), static_cast<uid_t>(-1), m_group) != 0 ||
                         ::chmod(path.c_str(), 0660) != 0)) ||
        ::listen(m_listen, 128) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        error = path + ": cannot listen: " + std::strerror(errno);
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

void SocketServer::Stop() {
    if (!m_acceptor.joinable())
        return;
    char byte = 1;
    (void)!::write(m_wake[1], &byte, 1);
    m_acceptor.join();
    Reap(true);
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_listen = m_wake[0] = m_wake[1] = -1;
    ::unlink(m_path.c_str());
}

bool SocketServer::Allowed(const Peer& peer) const {
    if (peer.uid == ::geteuid())
        return true;
    if (!m_haveGroup)
        return false;
    if (peer.gid == m_group)
        return true;
    std::vector<char> buf(16384);
    struct passwd pw, *found = nullptr;
    if (getpwuid_r(peer.uid, &pw, buf.data(), buf.size(), &found) != 0 || !found)
        return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<size_t>(i)] == m_group)
            return true;
    return false;
}

void SocketServer::AcceptLoop() {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    while (true) {
        if (::poll(fds, 2, 1000) < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        Reap(false);
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connections.size() >= kMaxConnections) {
            Reply(fd, ErrorReply("the daemon is busy; try again"));
            ::close(fd);
            continue;
        }
        m_connections.emplace_back();
        Connection& c = m_connections.back();
        c.fd = fd;
        c.thread = std::thread([this, &c] { Serve(c); });
    }
}

void SocketServer::Reap(bool all) {
    std::list<Connection> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            auto next = std::next(it);
            if (all)
                ::shutdown(it->fd, SHUT_RDWR);
            if (all || it->done)
                finished.splice(finished.end(), m_connections, it);
            it = next;
        }
    }
    for (Connection& c : finished) {
        c.thread.join();
        ::close(c.fd);
    }
}

void SocketServer::Serve(Connection& c) {
    const int fd = c.fd;
    ucred cred{};
    socklen_t len = sizeof cred;
    Peer peer;
    bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
    if (known) {
        peer.uid = cred.uid;
        peer.gid = cred.gid;
        peer.pid = cred.pid;
        peer.user = UserName(cred.uid);
    }
    if (!known || !Allowed(peer)) {
        Reply(fd, ErrorReply("user " + (known ? peer.user : std::string("unknown")) +
                             " may not send alerts to this daemon"));
    } else {
        timeval idle{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
        std::string buffer;
        char chunk[65536];
        bool open = true;
        while (open) {
            size_t eol;
            while ((eol = buffer.find('\n')) != std::string::npos) {
                std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 1);
                nlohmann::json reply;
                if (!IsUtf8(line))
                    reply = ErrorReply("the request is not UTF-8 text");
                else {
                    nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
                    if (request.is_discarded() || !request.is_object())
                        reply = ErrorReply("the request is not a JSON object");
                    else
                        reply = m_handler(request, peer);
                }
                if (!Reply(fd, reply)) {
                    open = false;
                    break;
                }
            }
            if (!open)
                break;
            if (buffer.size() > kMaxRequest) {
                Reply(fd, ErrorReply("the request is longer than " + std::to_string(kMaxRequest) +
                                     " bytes"));
                break;
            }
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    c.done = true;
}

} // namespace qx::alert
