// The display under TLS: the certificate and key it refuses to start with, the page and the
// socket over https and wss, the Host and Origin rules under that scheme, and the console's
// refusals at start.
#include "display_fixture.h"
#include "run_program.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace qx::test::web;
namespace ssl = asio::ssl;
namespace fs = std::filesystem;

// A certificate for "localhost" and its key, a second key that is not the certificate's,
// and a file that is no certificate, made once in a folder of their own.
class TestCertificate {
public:
    static const TestCertificate& Get() {
        static TestCertificate files;
        return files;
    }
    fs::path dir, cert, key, otherKey, garbage;

private:
    TestCertificate() {
        char pattern[] = "/tmp/qx-tls-test-XXXXXX";
        dir = mkdtemp(pattern);
        cert = dir / "cert.pem";
        key = dir / "key.pem";
        otherKey = dir / "other-key.pem";
        garbage = dir / "garbage.pem";
        Make(cert, key);
        Make(dir / "other-cert.pem", otherKey);
        std::ofstream(garbage)
            << "-----BEGIN CERTIFICATE-----\nnot one\n-----END CERTIFICATE-----\n";
    }
    ~TestCertificate() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    static void Make(const fs::path& certFile, const fs::path& keyFile) {
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost "
                                    "-days 1 -keyout '" +
                                    keyFile.string() + "' -out '" + certFile.string() +
                                    "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "openssl could not make a test certificate";
    }
};

qx::web::WebDisplayOptions TlsOptions(const std::string& listen = "127.0.0.1") {
    const TestCertificate& files = TestCertificate::Get();
    qx::web::WebDisplayOptions o;
    o.listen = listen;
    o.tlsCert = files.cert.string();
    o.tlsKey = files.key.string();
    return o;
}

TEST(WebDisplayTls, ACertificateThatCannotBeServedWithIsRefused) {
    const TestCertificate& files = TestCertificate::Get();
    struct Case {
        const char* what;
        std::string listen, cert, key;
        const char* reason; // in the error, or null when the display starts
    } cases[] = {
        {"off loopback in the clear", "0.0.0.0", "", "", "only under TLS"},
        {"a certificate without its key", "127.0.0.1", files.cert.string(), "", "give both"},
        {"a missing certificate", "127.0.0.1", (files.dir / "none.pem").string(),
         files.key.string(), "cannot use the certificate"},
        {"no certificate in the file", "127.0.0.1", files.garbage.string(), files.key.string(),
         "cannot use the certificate"},
        {"a missing key", "127.0.0.1", files.cert.string(), (files.dir / "none.pem").string(),
         "cannot use the key"},
        {"another certificate's key", "127.0.0.1", files.cert.string(), files.otherKey.string(),
         "does not belong"},
        {"off loopback under TLS", "0.0.0.0", files.cert.string(), files.key.string(), nullptr},
    };
    for (const Case& c : cases) {
        qx::web::WebDisplayOptions o;
        o.listen = c.listen;
        o.tlsCert = c.cert;
        o.tlsKey = c.key;
        std::string error;
        auto display = qx::web::WebDisplay::Start(o, error);
        if (c.reason) {
            EXPECT_FALSE(display) << c.what;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        } else {
            ASSERT_TRUE(display) << c.what << ": " << error;
            // On every address the ready line gives the certificate's name.
            EXPECT_EQ(display->Url().rfind("https://localhost:", 0), 0u) << display->Url();
        }
    }
}

TEST(ConsoleTls, ACertificateThatCannotBeServedWithIsRefusedAtStart) {
    const TestCertificate& files = TestCertificate::Get();
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--listen", "0.0.0.0"}, "--tls-cert"},
        {{"--listen", "::", "--tls-key", files.key.string()}, "--tls-cert"},
        {{"--tls-cert", (files.dir / "none.pem").string(), "--tls-key", files.key.string()},
         "cannot use the certificate"},
        {{"--listen", "0.0.0.0", "--tls-cert", files.cert.string(), "--tls-key",
          files.otherKey.string()},
         "does not belong"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {QX_CONSOLE};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string err;
        EXPECT_EQ(RunProgram(args, err), 2) << c.args[1];
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

class WebDisplayTlsTest : public WebDisplayTest {
protected:
    qx::web::WebDisplayOptions Options() const override { return TlsOptions(); }

    // A TLS connection to the display that does not check the test certificate.
    using TlsSocket = beast::ssl_stream<tcp::socket>;
    std::unique_ptr<TlsSocket> Connect() {
        auto s = std::make_unique<TlsSocket>(m_io, m_client);
        s->next_layer().connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_display->Port()));
        s->handshake(ssl::stream_base::client);
        return s;
    }

    // GET / with the token, as `host`: the response; with `origin`, an upgrade of /ws from it.
    http::response<http::string_body> GetPage(const std::string& host,
                                              const std::string& origin = "") {
        auto s = Connect();
        http::request<http::empty_body> req(
            http::verb::get, (origin.empty() ? "/?token=" : "/ws?token=") + m_display->Token(), 11);
        req.set(http::field::host, host);
        if (!origin.empty()) {
            req.set(http::field::upgrade, "websocket");
            req.set(http::field::connection, "Upgrade");
            req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
            req.set(http::field::sec_websocket_version, "13");
            req.set(http::field::origin, origin);
        }
        http::write(*s, req);
        beast::flat_buffer b;
        http::response<http::string_body> res;
        http::read(*s, b, res);
        return res;
    }

    // Opens the WebSocket from `origin`: the status of the upgrade, and its greeting.
    int OpenSocket(const std::string& origin, std::string& first) {
        websocket::stream<TlsSocket> ws(m_io, m_client);
        beast::get_lowest_layer(ws).connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_display->Port()));
        ws.next_layer().handshake(ssl::stream_base::client);
        ws.set_option(websocket::stream_base::decorator(
            [origin](websocket::request_type& r) { r.set(http::field::origin, origin); }));
        websocket::response_type res;
        beast::error_code ec;
        ws.handshake(res, Host(), "/ws?token=" + m_display->Token(), ec);
        if (!ec)
            ReadUntil(ws, [&](const std::string& m, bool text) {
                first = m;
                return text && m.find("\"hello\"") != std::string::npos;
            });
        return res.result_int();
    }

    asio::io_context m_io;
    ssl::context m_client{ssl::context::tls_client}; // verify_none is its default
};

TEST_F(WebDisplayTlsTest, ThePageAndTheSocketAreServedOverTlsToTheirOwnHostOnly) {
    EXPECT_EQ(m_display->Url().rfind("https://127.0.0.1:", 0), 0u) << m_display->Url();
    WithClient([&] {
        auto page = GetPage(Host());
        EXPECT_EQ(page.result_int(), 200);
        EXPECT_NE(page.body().find("<html"), std::string::npos);
        const std::string cookie(page[http::field::set_cookie]);
        EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
        EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
        // The certificate's name is one of the server's own.
        EXPECT_EQ(GetPage("localhost:" + std::to_string(m_display->Port())).result_int(), 200);
        EXPECT_EQ(GetPage("evil.example:" + std::to_string(m_display->Port())).result_int(), 421);

        std::string hello;
        EXPECT_EQ(OpenSocket("https://" + Host(), hello), 101);
        EXPECT_NE(hello.find("\"hello\""), std::string::npos) << hello;
        // The page of this server in the clear is another origin, and so is a rebound name.
        EXPECT_EQ(GetPage(Host(), "http://" + Host()).result_int(), 403);
        const std::string rebound = "evil.example:" + std::to_string(m_display->Port());
        EXPECT_EQ(GetPage(rebound, "https://" + rebound).result_int(), 421);
        return 0;
    });
}

TEST_F(WebDisplayTlsTest, PlainHttpAndStalledHandshakesGetNothingAndHoldNoPlace) {
    // A request in the clear is no TLS handshake: the connection closes unanswered.
    bool closed = false;
    std::string answer = WithClient(
        [&] { return RawExchange("GET / HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n", &closed); });
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer.find("HTTP/1.1"), std::string::npos) << answer;
    // Connections that never begin their handshake wait in the gate like idle ones: more of
    // them than it holds keep no browser out, and the oldest are closed.
    std::vector<tcp::socket> idle;
    for (int i = 0; i < 100; ++i) {
        idle.emplace_back(m_io);
        idle.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_display->Port()));
    }
    EXPECT_EQ(WithClient([&] { return GetPage(Host()).result_int(); }), 200);
    char c;
    timeval limit{5, 0};
    setsockopt(idle.front().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    EXPECT_EQ(::recv(idle.front().native_handle(), &c, 1, 0), 0);
}

} // namespace
