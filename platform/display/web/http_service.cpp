// HTTP requests of the display: the page, its script and style, the WebSocket upgrade, and
// the answers to requests that are refused.
#include "http_service.h"

#include "access_token.h"
#include "browser_session.h"
#include "connection_gate.h"
#include "display_hub.h"
#include "page_assets.h"
#include "web_stream.h"

#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <memory>
#include <optional>

namespace qx::web {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr size_t kMaxHeader = 8 * 1024;
// A request (or the next one on a kept-alive connection) arrives within this, or the
// connection closes.
constexpr auto kRequestDeadline = std::chrono::seconds(10);
constexpr auto kLinger = std::chrono::seconds(1);

// Scripts and styles from this server only, no inline code, nothing framed or fetched
// elsewhere; the WebSocket goes back to this server.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

void SetSecurityHeaders(http::response<http::string_body>& res) {
    res.set(http::field::cache_control, "no-store");
    res.set("Content-Security-Policy", kPolicy);
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    res.set("X-Frame-Options", "DENY");
}

// The value of `key` in a list of `key=value` pairs split by `separator`.
std::string ValueIn(beast::string_view list, beast::string_view key, char separator) {
    while (!list.empty()) {
        auto end = list.find(separator);
        beast::string_view pair = list.substr(0, end);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        auto eq = pair.find('=');
        if (eq != beast::string_view::npos && pair.substr(0, eq) == key)
            return std::string(pair.substr(eq + 1));
        if (end == beast::string_view::npos)
            break;
        list = list.substr(end + 1);
    }
    return {};
}

std::string QueryValue(beast::string_view target, beast::string_view key) {
    auto q = target.find('?');
    return q == beast::string_view::npos ? std::string() : ValueIn(target.substr(q + 1), key, '&');
}

// Without a '?' find gives npos and the whole target is returned; "/ws?token=x" gives "/ws".
beast::string_view PathOf(beast::string_view target) {
    return target.substr(0, target.find('?'));
}

bool SameHost(beast::string_view a, const std::string& b) {
    return beast::iequals(a, b);
}

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(boost::asio::ip::tcp::socket socket, DisplayHub* hub, ConnectionGate* gate,
               const HttpPolicy* policy, boost::asio::ssl::context* tls)
        : m_stream(std::move(socket), tls), m_hub(hub), m_gate(gate), m_policy(policy) {}

    // Serves the connection's requests; it counts in the gate while it waits for one.
    void Start() {
        beast::error_code ec;
        auto peer = m_stream.next_layer().socket().remote_endpoint(ec);
        if (ec)
            return; // gone already
        m_gate->Admit(peer.address().to_string(), shared_from_this(), [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->Close();
        });
        Handshake([self = shared_from_this()] { self->Read(); });
    }

    // Answers 503 (the process has no descriptor to serve it with) and closes.
    void Refuse() {
        Handshake([self = shared_from_this()] {
            self->Answer(11, false, http::status::service_unavailable,
                         "The console is busy; try again\n");
        });
    }

    void Close() {
        beast::error_code ignored;
        m_stream.next_layer().socket().close(ignored);
    }

private:
    // Under TLS the handshake comes first, within the request's deadline: one that never
    // completes closes the connection and frees its place.
    template <class Then> void Handshake(Then then) {
        if (!m_stream.IsTls())
            return then();
        m_stream.next_layer().expires_after(kRequestDeadline);
        m_stream.Tls().async_handshake(boost::asio::ssl::stream_base::server,
                                       [self = shared_from_this(), then](beast::error_code ec) {
                                           if (ec)
                                               return self->Close();
                                           then();
                                       });
    }

    void Read() {
        m_parser.emplace();
        m_parser->header_limit(kMaxHeader);
        m_parser->body_limit(0);
        m_stream.next_layer().expires_after(kRequestDeadline);
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (!ec)
            return Handle(m_parser->release());
        // A closed or silent connection gets no answer; a request that could not be read does.
        if (ec.category() != http::make_error_code(http::error::bad_target).category() ||
            ec == http::error::end_of_stream || ec == http::error::partial_message)
            return Close();
        if (ec == http::error::header_limit)
            return Answer(11, false, http::status::request_header_fields_too_large,
                          "Request headers too large\n");
        if (ec == http::error::body_limit)
            return Answer(11, false, http::status::payload_too_large,
                          "A request here carries no body\n");
        Answer(11, false, http::status::bad_request, "Bad request\n");
    }

    bool Authorized(const http::request<http::string_body>& req) const {
        return TokenMatches(m_policy->token, QueryValue(req.target(), "token")) ||
               TokenMatches(m_policy->cookieValue,
                            ValueIn(req[http::field::cookie], m_policy->cookieName, ';'));
    }

    void Handle(http::request<http::string_body> req) {
        const unsigned version = req.version();
        const bool head = req.method() == http::verb::head;
        beast::string_view host = req[http::field::host];
        // A page of another site that had its name point here (DNS rebinding) sends its own
        // name as the Host: only this server's own names are served.
        bool ownHost = false;
        for (const std::string& h : m_policy->hosts)
            ownHost = ownHost || SameHost(host, h);
        if (!ownHost)
            return Answer(version, head, http::status::misdirected_request,
                          "This server does not answer to that name\n");
        if (!Authorized(req))
            return Answer(version, head, http::status::forbidden, "Forbidden\n");
        beast::string_view target = req.target();
        if (beast::websocket::is_upgrade(req)) {
            if (PathOf(target) != "/ws" ||
                req[http::field::origin] != m_policy->scheme + "://" + std::string(host))
                return Answer(version, head, http::status::forbidden, "Forbidden\n");
            if (!m_hub->HasRoom())
                return Answer(version, head, http::status::service_unavailable,
                              "Too many browsers\n");
            m_gate->Leave(this);
            m_stream.next_layer().expires_never();
            auto session = std::make_shared<BrowserSession>(std::move(m_stream), *m_hub);
            m_hub->Attach(session);
            session->Start(std::move(req));
            return;
        }
        if (req.method() != http::verb::get && !head)
            return Answer(version, head, http::status::method_not_allowed, "Method not allowed\n");
        beast::string_view path = PathOf(target);
        const PageAsset* asset = FindPageAsset(std::string_view(path.data(), path.size()));
        if (!asset)
            return Answer(version, head, http::status::not_found, "Not found\n");
        auto res = std::make_shared<http::response<http::string_body>>(http::status::ok, version);
        res->set(http::field::content_type, asset->contentType);
        // The page's address carries the token; the page holds a session cookie from here on,
        // so that its script can take the token out of the address bar.
        if (path == "/")
            res->set(http::field::set_cookie, m_policy->cookieName + "=" + m_policy->cookieValue +
                                                  "; Path=/; HttpOnly; SameSite=Strict" +
                                                  (m_stream.IsTls() ? "; Secure" : ""));
        res->body() = asset->text;
        res->keep_alive(req.keep_alive());
        Send(std::move(res), head);
    }

    // A response without a body of interest, the connection closed after it unless it is 200.
    void Answer(unsigned version, bool head, http::status status, const char* text) {
        auto res = std::make_shared<http::response<http::string_body>>(status, version);
        res->set(http::field::content_type, "text/plain");
        res->body() = text;
        res->keep_alive(false);
        Send(std::move(res), head);
    }

    void Send(std::shared_ptr<http::response<http::string_body>> res, bool head) {
        SetSecurityHeaders(*res);
        res->prepare_payload();
        if (head)
            res->body().clear();
        m_stream.next_layer().expires_after(kRequestDeadline);
        http::async_write(m_stream, *res,
                          [self = shared_from_this(), res](beast::error_code ec, size_t) {
                              if (ec)
                                  return self->Close();
                              if (!res->keep_alive())
                                  return self->Linger();
                              self->Read();
                          });
    }

    // Ends the connection after an answer. What the client still sends is read and dropped
    // for a moment first: closing with unread data would reset the connection, and the
    // client could lose the answer.
    void Linger() {
        beast::error_code ignored;
        m_stream.next_layer().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send,
                                                ignored);
        m_stream.next_layer().expires_after(kLinger);
        m_buffer.clear();
        Drain();
    }

    void Drain() {
        m_stream.async_read_some(m_buffer.prepare(4096),
                                 [self = shared_from_this()](beast::error_code ec, size_t) {
                                     if (ec)
                                         return self->Close();
                                     self->Drain();
                                 });
    }

    WebStream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    // Null for a connection that is only refused.
    DisplayHub* m_hub;
    ConnectionGate* m_gate;
    const HttpPolicy* m_policy;
};

} // namespace

void ServeConnection(boost::asio::ip::tcp::socket socket, DisplayHub& hub, ConnectionGate& gate,
                     const HttpPolicy& policy, boost::asio::ssl::context* tls) {
    std::make_shared<Connection>(std::move(socket), &hub, &gate, &policy, tls)->Start();
}

void RefuseConnection(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls) {
    // The TLS handshake needs answers from the browser: that refusal waits for them.
    if (tls)
        return std::make_shared<Connection>(std::move(socket), nullptr, nullptr, nullptr, tls)
            ->Refuse();
    http::response<http::string_body> res(http::status::service_unavailable, 11);
    res.set(http::field::content_type, "text/plain");
    res.body() = "The console is busy; try again\n";
    res.keep_alive(false);
    SetSecurityHeaders(res);
    res.prepare_payload();
    beast::error_code ec;
    http::write(socket, res, ec);
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    socket.close(ec);
}

} // namespace qx::web
