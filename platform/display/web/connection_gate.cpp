// Bounding the connections that wait for a request.
#include "connection_gate.h"

#include <algorithm>

namespace qx::web {

// Both bounds are at least 1: with 0, the loops in Admit would still run on an empty list and hand
// CloseAt an end iterator.
ConnectionGate::ConnectionGate(size_t maxTotal, size_t maxPerPeer)
    : m_maxTotal(std::max<size_t>(1, maxTotal)), m_maxPerPeer(std::max<size_t>(1, maxPerPeer)) {}

void ConnectionGate::Forget() {
    std::erase_if(m_waiting, [](const Entry& e) { return e.connection.expired(); });
}

void ConnectionGate::CloseAt(std::deque<Entry>::iterator it) {
    // Out of the list before closing: the close may come back through Leave.
    const bool alive = !it->connection.expired();
    // The erase destroys the entry, so its callback is moved out first.
    std::function<void()> close = std::move(it->close);
    m_waiting.erase(it);
    if (alive)
        close();
}

void ConnectionGate::Admit(const std::string& peer, std::weak_ptr<const void> connection,
                           std::function<void()> close) {
    Forget();
    auto fromPeer = [&] {
        return static_cast<size_t>(std::count_if(m_waiting.begin(), m_waiting.end(),
                                                 [&](const Entry& e) { return e.peer == peer; }));
    };
    // Counted afresh each pass, as a close may remove entries too. With a share of 2 and two
    // waiting, the older goes and the newcomer makes two again.
    while (fromPeer() >= m_maxPerPeer)
        CloseAt(std::find_if(m_waiting.begin(), m_waiting.end(),
                             [&](const Entry& e) { return e.peer == peer; }));
    // Runs second, so a place the peer itself just gave up can spare another peer's connection.
    while (m_waiting.size() >= m_maxTotal)
        CloseAt(m_waiting.begin());
    m_waiting.push_back(Entry{peer, std::move(connection), std::move(close)});
}

void ConnectionGate::Leave(const void* connection) {
    std::erase_if(m_waiting, [&](const Entry& e) {
        auto locked = e.connection.lock();
        return !locked || locked.get() == connection;
    });
}

bool ConnectionGate::CloseOldest() {
    // Otherwise a dead entry could pass for the oldest, and true be returned with nothing closed.
    Forget();
    if (m_waiting.empty())
        return false;
    CloseAt(m_waiting.begin());
    return true;
}

size_t ConnectionGate::Waiting() {
    Forget();
    return m_waiting.size();
}

} // namespace qx::web
