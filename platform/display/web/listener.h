// The listening socket and its accept loop. With the process out of descriptors the loop
// neither spins nor leaves the caller unanswered: one descriptor is kept in reserve, so a
// waiting connection can be taken, served in place of the oldest connection still waiting
// for its request, or refused with 503; then accepting pauses briefly.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <string>

namespace qx::web {

class Listener {
public:
    // `serve` takes each accepted connection; `makeRoom` closes a waiting connection to free
    // a descriptor and answers false when there is none, and then `refuse` answers the
    // connection that has no room.
    Listener(boost::asio::io_context& io, std::function<void(boost::asio::ip::tcp::socket)> serve,
             std::function<bool()> makeRoom,
             std::function<void(boost::asio::ip::tcp::socket)> refuse);
    ~Listener();

    // Binds and listens (any thread before the server runs); false with `error`.
    bool Open(const boost::asio::ip::tcp::endpoint& endpoint, std::string& error);
    uint16_t Port() const;
    // Starts accepting (then on the server thread only).
    void Start();
    void Close();

private:
    void Accept();
    void Serve(boost::asio::ip::tcp::socket socket);
    void OutOfDescriptors();
    void OpenReserve();
    void CloseReserve();

    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_pause;
    std::function<void(boost::asio::ip::tcp::socket)> m_serve;
    std::function<bool()> m_makeRoom;
    std::function<void(boost::asio::ip::tcp::socket)> m_refuse;
    int m_reserve = -1; // a descriptor held back for the moment the process has no other
};

} // namespace qx::web
