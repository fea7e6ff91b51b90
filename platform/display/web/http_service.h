// The display's HTTP side: one connection's requests, the Host, token and cookie checks, the
// page's files with their security headers, and the upgrade of /ws to a browser session.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <string>
#include <vector>

namespace qx::web {

class ConnectionGate;
class DisplayHub;

// What a request must show to be served.
struct HttpPolicy {
    std::string scheme = "http";    // of this server's own origin
    std::vector<std::string> hosts; // the Host values it answers to ("127.0.0.1:8080")
    std::string token;              // the access token of the page's address
    std::string cookieName;         // the session cookie that stands for the token
    std::string cookieValue;
};

// Serves the requests of connection `socket` until it closes or upgrades; the connection
// counts in `gate` until then. A Host that is not one of the policy's gets 421; a request
// with neither the token nor the session cookie 403; a WebSocket whose Origin is not this
// server's 403; a browser beyond the hub's most 503; oversized headers 431, a body 413, a
// malformed request 400, each closing the connection. With `tls` the connection is served
// under TLS, whose handshake and then the request must arrive within 10 s. Every response
// carries a strict content-security policy.
void ServeConnection(boost::asio::ip::tcp::socket socket, DisplayHub& hub, ConnectionGate& gate,
                     const HttpPolicy& policy, boost::asio::ssl::context* tls);

// Answers 503 with the security headers on a connection that cannot be served (no descriptor
// left to serve it with), and closes it; under TLS after the handshake, within the deadline.
void RefuseConnection(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls);

} // namespace qx::web
