// The display's HTTP side: one connection's requests, the token check, the page's files with
// their security headers, and the upgrade of /ws to a browser session.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace qx::web {

class DisplayHub;

// Serves the requests of connection `socket` until it closes or upgrades. A request without
// the right token gets 403, a WebSocket whose Origin is not this server's gets 403, a
// browser beyond the hub's most gets 503; every response carries a strict
// content-security policy.
void ServeConnection(boost::asio::ip::tcp::socket socket, DisplayHub& hub,
                     const std::string& token);

} // namespace qx::web
