// The daemon's Unix socket: only its own user, and members of a configured group, may use it.
// Each connection carries requests one line at a time; the peer's credentials come from the
// kernel, never from what the peer says.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include <sys/types.h>

namespace qx::alert {

struct Peer {
    uid_t uid = 0;
    gid_t gid = 0;
    pid_t pid = 0;
    std::string user; // the user's name, else the number
};

class SocketServer {
public:
    using Handler = std::function<nlohmann::json(const nlohmann::json&, const Peer&)>;

    SocketServer() = default;
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Binds path (mode 0600, or 0660 with the group), replacing a stale socket but never a
    // live one or another kind of file, and starts serving. False with `error`.
    bool Start(const std::string& path, const std::string& group, Handler handler,
               std::string& error);
    void Stop();

    // Whether the peer may talk to the daemon: the daemon's user, or a member of the group.
    bool Allowed(const Peer& peer) const;

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        bool done = false;
    };
    void AcceptLoop();
    void Serve(Connection& c);
    void Reap(bool all);

    std::string m_path;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    bool m_haveGroup = false;
    gid_t m_group = 0;
    Handler m_handler;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::list<Connection> m_connections;
};

} // namespace qx::alert
