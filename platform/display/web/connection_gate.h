// The connections that have not become browser sessions yet, bounded in all and per peer
// address. A new connection over either bound pushes out the oldest waiting one (of the same
// peer when that peer is over its share), so sockets left idle by anyone cannot keep a
// browser's page request out.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace qx::web {

class ConnectionGate {
public:
    ConnectionGate(size_t maxTotal, size_t maxPerPeer);

    // Counts `connection` from `peer` in, first closing the oldest waiting ones that the
    // bounds leave no room for; `close` closes it. A connection that is gone waits no more.
    void Admit(const std::string& peer, std::weak_ptr<const void> connection,
               std::function<void()> close);
    // `connection` no longer waits (it became a session).
    void Leave(const void* connection);
    // Closes the oldest waiting connection; false when none waits.
    bool CloseOldest();
    // How many connections wait.
    size_t Waiting();

private:
    struct Entry {
        std::string peer;
        std::weak_ptr<const void> connection;
        std::function<void()> close;
    };
    void Forget(); // drops entries whose connection is gone
    void CloseAt(std::deque<Entry>::iterator it);

    const size_t m_maxTotal;
    const size_t m_maxPerPeer;
    std::deque<Entry> m_waiting; // oldest first
};

} // namespace qx::web
