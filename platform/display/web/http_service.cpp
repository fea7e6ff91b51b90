// HTTP requests of the display: the page, its script and style, the WebSocket upgrade.
#include "http_service.h"

#include "access_token.h"
#include "browser_session.h"
#include "display_hub.h"
#include "page_assets.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <memory>

namespace qx::web {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Answers HTTP requests one at a time on each connection and turns an accepted WebSocket request
// into a BrowserSession. A Connection loops from Read to Handle to Respond and back to Read, and
// holds itself alive through the shared pointer in its pending handler. Handle checks the token
// before anything else, then either moves the stream into a session, which ends the loop, or
// answers with a page asset or an error. Only a 200 response can keep the connection open for
// another request.
constexpr size_t kMaxHeader = 8 * 1024;
// Set anew by each Read but not by Respond, so one period covers both reading a request and
// writing its answer.
constexpr auto kIdle = std::chrono::seconds(30);

// Scripts and styles from this server only, no inline code, nothing framed or fetched
// elsewhere; the WebSocket goes back to this server.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// Returns the first value of `key`, or an empty string when it is missing. The value is not
// percent-decoded: "/?a=1&token=x%20y" gives "x%20y" for "token".
std::string QueryValue(beast::string_view target, beast::string_view key) {
    auto q = target.find('?');
    if (q == beast::string_view::npos)
        return {};
    beast::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        auto amp = query.find('&');
        beast::string_view pair = query.substr(0, amp);
        auto eq = pair.find('=');
        if (eq != beast::string_view::npos && pair.substr(0, eq) == key)
            return std::string(pair.substr(eq + 1));
        if (amp == beast::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    return {};
}

// Without a '?' find gives npos and the whole target is returned; "/ws?token=x" gives "/ws".
beast::string_view PathOf(beast::string_view target) {
    return target.substr(0, target.find('?'));
}

// One connection's request loop, with a single read or write pending at a time. The hub and the
// token are held by reference and must outlive it.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(boost::asio::ip::tcp::socket socket, DisplayHub& hub, const std::string& token)
        : m_stream(std::move(socket)), m_hub(hub), m_token(token) {}

    void Read() {
        // A parser takes a single message, so each request gets a new one. m_buffer stays, as it
        // may already hold the start of the next request.
        m_parser.emplace();
        m_parser->header_limit(kMaxHeader);
        // No request here needs a body; one that announces a body ends in an error.
        m_parser->body_limit(0);
        m_stream.expires_after(kIdle);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             // On an error nothing new is started, so the last reference goes with
                             // this handler and the socket closes.
                             if (!ec)
                                 self->Handle(self->m_parser->release());
                         });
    }

private:
    void Handle(http::request<http::string_body> req) {
        beast::string_view target = req.target();
        if (!TokenMatches(m_token, QueryValue(target, "token")))
            return Respond(req, http::status::forbidden, "text/plain", "Forbidden\n");
        if (beast::websocket::is_upgrade(req)) {
            if (PathOf(target) != "/ws" ||
                req[http::field::origin] != "http://" + std::string(req[http::field::host]))
                return Respond(req, http::status::forbidden, "text/plain", "Forbidden\n");
            if (!m_hub.HasRoom())
                return Respond(req, http::status::service_unavailable, "text/plain",
                               "Too many browsers\n");
            // The idle limit set by Read would go on running on the moved stream and cut off a
            // long-lived WebSocket.
            m_stream.expires_never();
            auto session = std::make_shared<BrowserSession>(std::move(m_stream), m_hub);
            m_hub.Attach(session);
            session->Start(std::move(req));
            return;
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return Respond(req, http::status::method_not_allowed, "text/plain",
                           "Method not allowed\n");
        beast::string_view path = PathOf(target);
        const PageAsset* asset = FindPageAsset(std::string_view(path.data(), path.size()));
        if (!asset)
            return Respond(req, http::status::not_found, "text/plain", "Not found\n");
        std::string body = asset->text;
        // The page's own references carry the token, which only the page's address reveals.
        for (size_t at; (at = body.find("@TOKEN@")) != std::string::npos;)
            body.replace(at, 7, m_token);
        Respond(req, http::status::ok, asset->contentType, std::move(body));
    }

    void Respond(const http::request<http::string_body>& req, http::status status, const char* type,
                 std::string body) {
        auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
        res->set(http::field::content_type, type);
        // The page's text has the token written into it, so caches are told not to keep it.
        res->set(http::field::cache_control, "no-store");
        res->set("Content-Security-Policy", kPolicy);
        res->set("X-Content-Type-Options", "nosniff");
        // The page's address carries the token in its query, which a Referer header would pass on.
        res->set("Referrer-Policy", "no-referrer");
        res->set("X-Frame-Options", "DENY");
        res->keep_alive(req.keep_alive() && status == http::status::ok);
        res->body() = std::move(body);
        // Sets Content-Length from the full body before HEAD drops it, so HEAD reports the length
        // GET would have.
        res->prepare_payload();
        if (req.method() == http::verb::head)
            res->body().clear();
        // The write refers to the message until it completes, so the handler holds `res` as well
        // as the connection.
        http::async_write(m_stream, *res,
                          [self = shared_from_this(), res](beast::error_code ec, size_t) {
                              if (ec || !res->keep_alive()) {
                                  beast::error_code ignored;
                                  self->m_stream.socket().shutdown(
                                      boost::asio::ip::tcp::socket::shutdown_send, ignored);
                                  return;
                              }
                              self->Read();
                          });
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    DisplayHub& m_hub;
    const std::string& m_token;
};

} // namespace

void ServeConnection(boost::asio::ip::tcp::socket socket, DisplayHub& hub,
                     const std::string& token) {
    // Read calls shared_from_this, so the object must already be owned by a shared_ptr; after this
    // statement the pending handler is the owner.
    std::make_shared<Connection>(std::move(socket), hub, token)->Read();
}

} // namespace qx::web
