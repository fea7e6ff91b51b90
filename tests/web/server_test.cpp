// The web display in this process, driven by a WebSocket client as the page would drive it:
// refusals, the whole screen and the mirror on connect, a click through the mirror, and a
// connection closed for bad input while the display serves on.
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
#include <zlib.h>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;

// Each test gets its own frame window, checkbox and running display. The windows belong to the
// test thread, so their messages are handled only while that thread pumps. WithClient therefore
// moves the blocking network code to a second thread and pumps here until it finishes. A client
// lambda hands back its verdict as a value, and the test checks it afterwards on its own thread.
class WebDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "WebDisplayTestFrame";
        // TearDown does not unregister the class, so each later test in the process registers the
        // name again and the answer is ignored.
        RegisterClassA(&wc);
        m_frame = CreateWindowExA(0, wc.lpszClassName, "Web test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        // The mirror test looks for this box as "Enabled", without the mnemonic mark.
        // BS_AUTOCHECKBOX flips its own state on a click, so the frame needs no handler for the
        // test to see a change.
        m_check =
            CreateWindowExA(0, "Button", "&Enabled", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10,
                            10, 120, 20, m_frame, reinterpret_cast<HMENU>(100), nullptr, nullptr);
        qxPumpMessages();
        std::string error;
        m_display = qx::web::WebDisplay::Start(qx::web::WebDisplayOptions{}, error);
        // A fatal failure here skips the test body but not TearDown, which copes with a null
        // m_display.
        ASSERT_TRUE(m_display) << error;
    }
    void TearDown() override {
        // The display goes first, while the window it mirrors still exists. Destroying the frame
        // then destroys the checkbox with it.
        m_display.reset();
        DestroyWindow(m_frame);
        qxPumpMessages();
    }

    // Runs `client` on its own thread while this thread runs the window system.
    template <class F> auto WithClient(F client) {
        // launch::async is required: a deferred task would never report ready, and the loop below
        // would only run out its time.
        auto done = std::async(std::launch::async, client);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waiting 2 ms at a time alternates between watching the client and pumping. Without the
        // pumping, a client waiting for the effect of a click would wait in vain, since the
        // checkbox answers on this thread.
        while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < until)
            qxPumpMessages();
        // An exception thrown in the client, such as a failed connect, is rethrown here and fails
        // the test.
        return done.get();
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_display->Port()); }

    // The status of a GET of `target`, as a WebSocket upgrade from `origin` when one is given.
    int HttpStatus(const std::string& target, std::string* policy = nullptr,
                   const std::string& origin = "") {
        asio::io_context io;
        tcp::socket s(io);
        s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_display->Port()));
        // The 11 is HTTP version 1.1, which a WebSocket upgrade needs.
        http::request<http::empty_body> req(http::verb::get, target, 11);
        req.set(http::field::host, Host());
        // An empty origin leaves a plain GET. Otherwise the upgrade is written by hand, so that
        // accepted and refused attempts both come back as an ordinary status.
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
        // This returns for an accepted upgrade too, because a 101 response has no body to wait
        // for.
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
        // The decorator runs when the handshake builds its request, so the origin is captured by
        // value and must be set before the handshake call.
        ws.set_option(websocket::stream_base::decorator(
            [origin](websocket::request_type& r) { r.set(http::field::origin, origin); }));
        websocket::response_type res;
        beast::error_code ec;
        // The error_code form keeps a refusal from throwing; the status the server sent is then
        // read from res.
        ws.handshake(res, Host(), "/ws?token=" + token, ec);
        return res.result_int();
    }

    std::string Origin() const { return "http://" + Host(); }

    HWND m_frame = nullptr;
    HWND m_check = nullptr;
    std::unique_ptr<qx::web::WebDisplay> m_display;
};

TEST_F(WebDisplayTest, RequestsWithoutTheTokenOrFromAnotherOriginAreRefused) {
    const std::string token = m_display->Token();
    EXPECT_EQ(token.size(), 32u);
    std::string url = m_display->Url();
    EXPECT_EQ(url, "http://" + Host() + "/?token=" + token);
    auto statuses = WithClient([&] {
        std::vector<int> s;
        std::string policy;
        s.push_back(HttpStatus("/"));
        s.push_back(HttpStatus("/?token=" + std::string(32, '0')));
        s.push_back(HttpStatus("/display.js"));
        s.push_back(HttpStatus("/?token=" + token, &policy));
        // The policy check is stored as 1 or 0 among the statuses, so it fills the fifth place of
        // the expected list.
        s.push_back(policy.find("script-src 'self'") != std::string::npos &&
                    policy.find("unsafe-inline") == std::string::npos);
        s.push_back(HttpStatus("/display.js?token=" + token));
        s.push_back(HttpStatus("/secret?token=" + token));
        s.push_back(HttpStatus("/ws", nullptr, Origin()));
        // The token is right here and only the origin is foreign, so the 403 shows that the token
        // alone does not open the socket.
        s.push_back(HttpStatus("/ws?token=" + token, nullptr, "http://evil.example"));
        // This keeps the length and the first 31 characters, so a comparison that stopped early
        // would let it through.
        s.push_back(HttpStatus("/ws?token=" + token.substr(0, 31) + "x", nullptr, Origin()));
        s.push_back(HttpStatus("/ws?token=" + token, nullptr, Origin()));
        return s;
    });
    // The order matches the pushes above. With the token an unknown path answers 404, while
    // without it even the existing /display.js answers 403.
    EXPECT_EQ(statuses, (std::vector<int>{403, 403, 403, 200, 1, 200, 404, 403, 403, 403, 101}));
}

// Reads messages until `done` says so; answers false on a closed socket or after 10 s.
template <class F> bool ReadUntil(websocket::stream<tcp::socket>& ws, F done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        // A new buffer for each message is needed because read appends to what the buffer already
        // holds.
        beast::flat_buffer b;
        beast::error_code ec;
        ws.read(b, ec);
        if (ec)
            return false;
        // The text flag lets the callback tell JSON messages from binary tiles.
        if (done(beast::buffers_to_string(b.data()), ws.got_text()))
            return true;
    }
    return false;
}

// Applies a tiles message to `screen` (RGBA, `width` pixels a row).
void ApplyTiles(const std::string& m, std::vector<uint8_t>& screen, int width) {
    // Reads two bytes, low byte first: 0x90 0x01 gives 0x90 + 0x100 = 400. The casts to uint8_t
    // stop a char above 0x7F from being sign-extended.
    auto u16 = [&](size_t o) {
        return static_cast<int>(static_cast<uint8_t>(m[o]) | static_cast<uint8_t>(m[o + 1]) << 8);
    };
    // The tile count is in bytes 1 and 2, so the first tile starts at byte 3.
    int count = u16(1);
    size_t at = 3;
    for (int i = 0; i < count; ++i) {
        // A tile header takes 13 bytes: four 16-bit numbers, the XOR flag at offset 8 and the
        // compressed length at offset 9. The compressed pixels follow it directly.
        int x = u16(at), y = u16(at + 2), w = u16(at + 4), h = u16(at + 6);
        bool isXor = m[at + 8] == 1;
        uint32_t length;
        // memcpy is used because the length can lie at an unaligned address.
        memcpy(&length, m.data() + at + 9, 4);
        at += 13;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        // uncompress reads size as the room available and then overwrites it with the bytes
        // produced.
        uLongf size = px.size();
        ASSERT_EQ(
            uncompress(px.data(), &size, reinterpret_cast<const Bytef*>(m.data() + at), length),
            Z_OK);
        at += length;
        for (int row = 0; row < h; ++row)
            for (int b = 0; b < w * 4; ++b) {
                // With width 400, a tile at x 10, y 20, its row 1 and byte 2 land at (21 * 400 +
                // 10) * 4 + 2 = 33642.
                uint8_t& to = screen[(static_cast<size_t>(y + row) * width + x) * 4 + b];
                // An XOR tile carries differences, so a zero byte leaves the old value; any other
                // tile replaces it.
                to = isXor ? to ^ px[row * w * 4 + b] : px[row * w * 4 + b];
            }
    }
}

TEST_F(WebDisplayTest, ABrowserGetsTheWholeScreenAndTheMirrorAndClicksThroughIt) {
    std::string checkId;
    bool ok = WithClient([&] {
        asio::io_context io;
        websocket::stream<tcp::socket> ws(io);
        if (OpenSocket(ws, m_display->Token(), Origin()) != 101)
            return false;
        int width = 0, height = 0;
        std::vector<uint8_t> screen;
        bool haveTree = false;
        bool whole = ReadUntil(ws, [&](const std::string& m, bool text) {
            if (text) {
                Json j = Json::parse(m);
                if (j["t"] == "screen") {
                    width = j["w"];
                    height = j["h"];
                    // The buffer must have its size before tiles are applied, since ApplyTiles
                    // indexes into it without growing it. Starting from zero, an XOR tile yields
                    // its own bytes.
                    screen.assign(static_cast<size_t>(width) * height * 4, 0);
                } else if (j["t"] == "tree") {
                    for (const Json& n : j["set"])
                        if (n["role"] == "checkbox" && n["name"] == "Enabled" && n["chk"] == 0)
                            checkId = n["id"];
                    haveTree = true;
                }
                return false;
            }
            ApplyTiles(m, screen, width);
            // The wait ends at the first tiles message that arrives once the tree is known; tiles
            // that come earlier are still drawn.
            return haveTree;
        });
        if (!whole || checkId.empty())
            return false;
        // What the client drew is the screen, pixel for pixel.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        RECT all{0, 0, width, height};
        qxCopyScreen(&all, pixels.data(), width);
        // The two layouts order their bytes differently: for the pixel 0x00112233, byte 0 on the
        // client must be 0x11 and byte 2 must be 0x33.
        for (size_t i = 0; i < pixels.size(); ++i)
            if (screen[i * 4] != ((pixels[i] >> 16) & 0xFF) ||
                screen[i * 4 + 2] != (pixels[i] & 0xFF))
                return false;
        ws.text(true);
        // The action names the element by its mirror id, so no mouse position is involved.
        ws.write(asio::buffer(Json{{"t", "act"}, {"id", checkId}}.dump()));
        return ReadUntil(ws, [&](const std::string& m, bool text) {
            if (!text)
                return false;
            Json j = Json::parse(m);
            // The default values let messages without "set", and nodes without "chk", pass by as
            // no match.
            for (const Json& n : j.value("set", Json::array()))
                if (n["id"] == checkId && n.value("chk", -1) == 1)
                    return true;
            return false;
        });
    });
    EXPECT_TRUE(ok);
    // This asks the control itself, so the click is proved on the window as well as in the mirror.
    EXPECT_EQ(SendMessageA(m_check, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(WebDisplayTest, BadInputClosesThatConnectionAndTheDisplayServesOn) {
    // One sample for each kind of bad input: text that is not JSON, an unknown key code, a mouse
    // message with an extra member, and a paste of 40000 characters.
    const std::string bad[] = {"{nonsense", R"({"t":"key","code":"HyperKey","down":true})",
                               R"({"t":"mouse","e":"move","x":1,"y":2,"z":3})",
                               R"({"t":"paste","s":")" + std::string(40000, 'x') + "\"}"};
    for (const std::string& message : bad) {
        bool closed = WithClient([&] {
            asio::io_context io;
            websocket::stream<tcp::socket> ws(io);
            if (OpenSocket(ws, m_display->Token(), Origin()) != 101)
                return false;
            ws.text(true);
            ws.write(asio::buffer(message));
            // The callback accepts no message as the end, so whatever the display sends before
            // closing is read and passed over.
            return !ReadUntil(ws, [](const std::string&, bool) { return false; });
        });
        EXPECT_TRUE(closed) << message.substr(0, 60);
    }
    // A fresh connection with the same token must still be accepted after all the bad ones.
    bool works = WithClient([&] {
        asio::io_context io;
        websocket::stream<tcp::socket> ws(io);
        return OpenSocket(ws, m_display->Token(), Origin()) == 101;
    });
    EXPECT_TRUE(works);
}

} // namespace
