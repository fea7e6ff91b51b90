// Accepting connections, also when the process has no descriptor left.
#include "listener.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace qx::web {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// How long accepting pauses when no descriptor could be found for a connection.
constexpr auto kPause = std::chrono::milliseconds(100);
constexpr int kReceiveBuffer = 32 * 1024;

bool IsOutOfDescriptors(const boost::system::error_code& ec) {
    return ec == asio::error::no_descriptors ||
           (ec.category() == boost::system::system_category() && ec.value() == ENFILE);
}

} // namespace

Listener::Listener(asio::io_context& io, std::function<void(tcp::socket)> serve,
                   std::function<bool()> makeRoom, std::function<void(tcp::socket)> refuse)
    : m_acceptor(io), m_pause(io), m_serve(std::move(serve)), m_makeRoom(std::move(makeRoom)),
      m_refuse(std::move(refuse)) {}

Listener::~Listener() {
    CloseReserve();
}

bool Listener::Open(const tcp::endpoint& endpoint, std::string& error) {
    boost::system::error_code ec;
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        m_acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        m_acceptor.bind(endpoint, ec);
    // A small receive buffer, inherited by every connection: what a browser sends faster than
    // the window system takes it waits in its own socket and holds that socket back, and the
    // backlog left when a flood stops is taken within a moment.
    if (!ec)
        m_acceptor.set_option(asio::socket_base::receive_buffer_size(kReceiveBuffer), ec);
    if (!ec)
        m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    // Taking a connection by hand must never wait for one.
    if (!ec)
        m_acceptor.non_blocking(true, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    OpenReserve();
    return true;
}

uint16_t Listener::Port() const {
    boost::system::error_code ec;
    return m_acceptor.local_endpoint(ec).port();
}

void Listener::Start() {
    Accept();
}

void Listener::Close() {
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    m_pause.cancel();
}

void Listener::OpenReserve() {
    if (m_reserve < 0)
        m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void Listener::CloseReserve() {
    if (m_reserve >= 0)
        ::close(m_reserve);
    m_reserve = -1;
}

void Listener::Serve(tcp::socket socket) {
    // Small messages (a tile, a mirror change) go out at once, not held for the next.
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    m_serve(std::move(socket));
}

void Listener::Accept() {
    m_acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !m_acceptor.is_open())
            return;
        if (!ec)
            Serve(std::move(socket));
        else if (IsOutOfDescriptors(ec))
            return OutOfDescriptors();
        Accept();
    });
}

// A connection waits and no descriptor is left for it: the reserve takes it in, and it is
// served in place of the oldest waiting connection, or refused with 503 when none waits.
// Accepting pauses after a refusal, or when even the reserve is gone, instead of failing in
// a loop.
void Listener::OutOfDescriptors() {
    bool pause = true;
    if (m_reserve >= 0) {
        CloseReserve();
        boost::system::error_code ec;
        tcp::socket socket = m_acceptor.accept(ec);
        if (!ec) {
            if (m_makeRoom()) {
                OpenReserve();
                Serve(std::move(socket));
                pause = false;
            } else {
                m_refuse(std::move(socket));
            }
        }
        OpenReserve();
    }
    if (!pause)
        return Accept();
    m_pause.expires_after(kPause);
    m_pause.async_wait([this](boost::system::error_code ec) {
        if (!ec && m_acceptor.is_open())
            Accept();
    });
}

} // namespace qx::web
