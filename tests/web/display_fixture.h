// The web display started in this process, and a client's side of it: plain HTTP requests
// and WebSocket sessions as the page would open them.
#pragma once

#include "tile_codec.h"
#include "web_display.h"

#include <windows.h>
#include <qx/display.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <zlib.h>

namespace qx::test::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;

// Sends `bytes` on a new connection to loopback port `port` and answers all the server sent
// until it closed the connection; `closed` tells whether it did within 5 s.
inline std::string RawExchangeWith(uint16_t port, const std::string& bytes,
                                   bool* closed = nullptr) {
    asio::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    timeval limit{5, 0};
    setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    asio::write(s, asio::buffer(bytes));
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(s.native_handle(), buf, sizeof buf, 0)) > 0)
        got.append(buf, static_cast<size_t>(n));
    if (closed)
        *closed = n == 0;
    return got;
}

class WebDisplayTest : public ::testing::Test {
protected:
    virtual qx::web::WebDisplayOptions Options() const { return {}; }

    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "WebDisplayTestFrame";
        RegisterClassA(&wc);
        m_frame = CreateWindowExA(0, wc.lpszClassName, "Web test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        m_check =
            CreateWindowExA(0, "Button", "&Enabled", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10,
                            10, 120, 20, m_frame, reinterpret_cast<HMENU>(100), nullptr, nullptr);
        qxPumpMessages();
        std::string error;
        m_display = qx::web::WebDisplay::Start(Options(), error);
        ASSERT_TRUE(m_display) << error;
    }
    void TearDown() override {
        m_display.reset();
        DestroyWindow(m_frame);
        qxPumpMessages();
    }

    // Runs `client` on its own thread while this thread runs the window system.
    template <class F> auto WithClient(F client) {
        auto done = std::async(std::launch::async, client);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < until)
            qxPumpMessages();
        return done.get();
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_display->Port()); }

    // The status of a GET of `target`, as a WebSocket upgrade from `origin` when one is given.
    int HttpStatus(const std::string& target, std::string* policy = nullptr,
                   const std::string& origin = "") {
        asio::io_context io;
        tcp::socket s(io);
        s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_display->Port()));
        http::request<http::empty_body> req(http::verb::get, target, 11);
        req.set(http::field::host, Host());
        if (!origin.empty()) {
            req.set(http::field::upgrade, "websocket");
            req.set(http::field::connection, "Upgrade");
            req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
            req.set(http::field::sec_websocket_version, "13");
            req.set(http::field::origin, origin);
        }
        http::write(s, req);
        beast::flat_buffer b;
        http::response<http::string_body> res;
        http::read(s, b, res);
        if (policy)
            *policy = std::string(res["Content-Security-Policy"]);
        return res.result_int();
    }

    // Opens the WebSocket; answers the HTTP status of a refused upgrade, or 101.
    int OpenSocket(websocket::stream<tcp::socket>& ws, const std::string& token,
                   const std::string& origin) {
        ws.next_layer().connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_display->Port()));
        ws.set_option(websocket::stream_base::decorator(
            [origin](websocket::request_type& r) { r.set(http::field::origin, origin); }));
        websocket::response_type res;
        beast::error_code ec;
        ws.handshake(res, Host(), "/ws?token=" + token, ec);
        return res.result_int();
    }

    std::string Origin() const { return "http://" + Host(); }

    std::string RawExchange(const std::string& bytes, bool* closed = nullptr) {
        return RawExchangeWith(m_display->Port(), bytes, closed);
    }

    HWND m_frame = nullptr;
    HWND m_check = nullptr;
    std::unique_ptr<qx::web::WebDisplay> m_display;
};

// Reads messages until `done` says so; answers false on a closed socket or after 10 s.
template <class Stream, class F> inline bool ReadUntil(websocket::stream<Stream>& ws, F done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        beast::flat_buffer b;
        beast::error_code ec;
        ws.read(b, ec);
        if (ec)
            return false;
        if (done(beast::buffers_to_string(b.data()), ws.got_text()))
            return true;
    }
    return false;
}

// A tile of a message, as ApplyTiles met it.
struct AppliedTile {
    qx::web::TileRect r;
    int encoding;
};

// Applies a tiles message to `screen` (RGBA, `width` pixels a row) as the page applies it, and
// answers its tiles; a payload that is not what its header says fails the test.
inline std::vector<AppliedTile> ApplyTiles(const std::string& m, std::vector<uint8_t>& screen,
                                           int width) {
    auto u16 = [&](size_t o) {
        return static_cast<int>(static_cast<uint8_t>(m[o]) | static_cast<uint8_t>(m[o + 1]) << 8);
    };
    std::vector<AppliedTile> tiles;
    EXPECT_EQ(m[0], static_cast<char>(qx::web::kTilesTag));
    size_t at = 3;
    for (int i = 0; i < u16(1); ++i) {
        const AppliedTile t{{u16(at), u16(at + 2), u16(at + 4), u16(at + 6)},
                            static_cast<uint8_t>(m[at + 8])};
        const int w = t.r.w, h = t.r.h;
        uint32_t length;
        memcpy(&length, m.data() + at + 9, 4);
        at += 13;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        if (t.encoding == static_cast<int>(qx::web::TileEncoding::Fill)) {
            EXPECT_EQ(length, 4u);
            for (size_t p = 0; p < px.size(); p += 4)
                memcpy(px.data() + p, m.data() + at, 4);
        } else {
            EXPECT_TRUE(qx::web::Inflate(m.substr(at, length), px.size(), px));
        }
        at += length;
        const bool isXor = t.encoding == static_cast<int>(qx::web::TileEncoding::Xor);
        for (int row = 0; row < h; ++row)
            for (int b = 0; b < w * 4; ++b) {
                uint8_t& to = screen[(static_cast<size_t>(t.r.y + row) * width + t.r.x) * 4 + b];
                to = isXor ? to ^ px[row * w * 4 + b] : px[row * w * 4 + b];
            }
        tiles.push_back(t);
    }
    EXPECT_EQ(at, m.size());
    return tiles;
}

} // namespace qx::test::web
