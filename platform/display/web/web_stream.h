// One connection's byte stream, in the clear or under TLS: the HTTP side and the browser
// sessions are written once against it, whichever the listener serves.
#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <utility>
#include <variant>

namespace qx::web {

class WebStream {
public:
    using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
    using executor_type = boost::beast::tcp_stream::executor_type;

    // Under TLS when `tls` is given (it must outlive the stream).
    WebStream(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls)
        : m_stream(Make(std::move(socket), tls)) {}

    bool IsTls() const { return std::holds_alternative<TlsStream>(m_stream); }
    TlsStream& Tls() { return std::get<TlsStream>(m_stream); }

    // The TCP connection under either: its deadline and its socket.
    boost::beast::tcp_stream& next_layer() {
        return std::visit([](auto& s) -> boost::beast::tcp_stream& { return Tcp(s); }, m_stream);
    }
    executor_type get_executor() { return next_layer().get_executor(); }

    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, size_t)>(
            [this](auto handler, const Buffers& b) {
                std::visit([&](auto& s) { s.async_read_some(b, std::move(handler)); }, m_stream);
            },
            token, buffers);
    }

    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, size_t)>(
            [this](auto handler, const Buffers& b) {
                std::visit([&](auto& s) { s.async_write_some(b, std::move(handler)); }, m_stream);
            },
            token, buffers);
    }

    // The end of a WebSocket connection: the TLS close, then the TCP one.
    template <class Handler>
    friend void async_teardown(boost::beast::role_type role, WebStream& stream, Handler&& handler) {
        std::visit(
            [&](auto& s) {
                using boost::beast::websocket::async_teardown;
                async_teardown(role, s, std::forward<Handler>(handler));
            },
            stream.m_stream);
    }
    friend void teardown(boost::beast::role_type role, WebStream& stream,
                         boost::system::error_code& ec) {
        std::visit(
            [&](auto& s) {
                using boost::beast::websocket::teardown;
                teardown(role, s, ec);
            },
            stream.m_stream);
    }

private:
    using Variant = std::variant<boost::beast::tcp_stream, TlsStream>;

    static Variant Make(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls) {
        if (tls)
            return Variant(std::in_place_type<TlsStream>,
                           boost::beast::tcp_stream(std::move(socket)), *tls);
        return Variant(std::in_place_type<boost::beast::tcp_stream>, std::move(socket));
    }
    static boost::beast::tcp_stream& Tcp(boost::beast::tcp_stream& s) { return s; }
    static boost::beast::tcp_stream& Tcp(TlsStream& s) { return s.next_layer(); }

    Variant m_stream;
};

} // namespace qx::web
