// The web display in this process, driven by a WebSocket client as the page would drive it:
// refusals, the whole screen and the mirror on connect, a click through the mirror, and a
// connection closed for bad input while the display serves on.
#include "display_fixture.h"

namespace {

using namespace qx::test::web;

// Each request but the last accepted ones breaks one rule, and the answers are compared as one
// ordered list, so adding or moving a request means changing the expected list at the same place.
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
        // Not a status: the policy filled by the request above is judged here, and the result
        // joins the list as 1 or 0, the fifth entry.
        s.push_back(policy.find("script-src 'self'") != std::string::npos &&
                    policy.find("unsafe-inline") == std::string::npos);
        s.push_back(HttpStatus("/display.js?token=" + token));
        s.push_back(HttpStatus("/secret?token=" + token));
        // From here on the socket is asked for with the right origin but no token, then with the
        // token but a foreign origin, so that neither is enough alone.
        s.push_back(HttpStatus("/ws", nullptr, Origin()));
        s.push_back(HttpStatus("/ws?token=" + token, nullptr, "http://evil.example"));
        // Keeps 31 characters and replaces the last, so the length stays 32 and only the content
        // can cause the refusal.
        s.push_back(HttpStatus("/ws?token=" + token.substr(0, 31) + "x", nullptr, Origin()));
        s.push_back(HttpStatus("/ws?token=" + token, nullptr, Origin()));
        return s;
    });
    EXPECT_EQ(statuses, (std::vector<int>{403, 403, 403, 200, 1, 200, 404, 403, 403, 403, 101}));
}

// The client keeps its own picture and the checkbox's id from the mirror. It compares the picture
// with the real screen first, then acts on the checkbox by id, without coordinates.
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
                    // Four bytes a pixel, so 100 x 60 would take 24000. The size has to arrive
                    // before the first tiles, which are drawn into this buffer.
                    screen.assign(static_cast<size_t>(width) * height * 4, 0);
                } else if (j["t"] == "tree") {
                    // Only an unchecked box is taken, so that a later 1 can come only from a
                    // change.
                    for (const Json& n : j["set"])
                        if (n["role"] == "checkbox" && n["name"] == "Enabled" && n["chk"] == 0)
                            checkId = n["id"];
                    haveTree = true;
                }
                // Text never ends the wait. Only a binary message after the tree does, so some
                // tiles have been drawn by then.
                return false;
            }
            ApplyTiles(m, screen, width);
            return haveTree;
        });
        if (!whole || checkId.empty())
            return false;
        // What the client drew is the screen, pixel for pixel.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        RECT all{0, 0, width, height};
        qxCopyScreen(&all, pixels.data(), width);
        // The two buffers order their colours differently: for the pixel 0x00102030, byte 0 must
        // be 0x10 and byte 2 must be 0x30.
        for (size_t i = 0; i < pixels.size(); ++i)
            if (screen[i * 4] != ((pixels[i] >> 16) & 0xFF) ||
                screen[i * 4 + 2] != (pixels[i] & 0xFF))
                return false;
        ws.text(true);
        ws.write(asio::buffer(Json{{"t", "act"}, {"id", checkId}}.dump()));
        return ReadUntil(ws, [&](const std::string& m, bool text) {
            if (!text)
                return false;
            Json j = Json::parse(m);
            // A message without "set" gives an empty loop, and a node without "chk" gives -1, so
            // neither is taken for the checked box.
            for (const Json& n : j.value("set", Json::array()))
                if (n["id"] == checkId && n.value("chk", -1) == 1)
                    return true;
            return false;
        });
    });
    EXPECT_TRUE(ok);
    // The mirror has already reported the change; this asks the control itself.
    EXPECT_EQ(SendMessageA(m_check, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(WebDisplayTest, BadInputClosesThatConnectionAndTheDisplayServesOn) {
    // In turn: broken JSON, an unknown key code, a surplus field, a number of 2^64 - 1, a
    // fraction, and a paste of 40000 characters.
    const std::string bad[] = {"{nonsense",
                               R"({"t":"key","code":"HyperKey","down":true})",
                               R"({"t":"mouse","e":"move","x":1,"y":2,"z":3})",
                               R"({"t":"mouse","e":"move","x":18446744073709551615,"y":2})",
                               R"({"t":"mouse","e":"move","x":1.5,"y":2})",
                               R"({"t":"paste","s":")" + std::string(40000, 'x') + "\"}"};
    for (const std::string& message : bad) {
        bool closed = WithClient([&] {
            asio::io_context io;
            websocket::stream<tcp::socket> ws(io);
            if (OpenSocket(ws, m_display->Token(), Origin()) != 101)
                return false;
            ws.text(true);
            ws.write(asio::buffer(message));
            // The handler accepts no message, so ReadUntil can only end without a match, which
            // counts as closed here.
            return !ReadUntil(ws, [](const std::string&, bool) { return false; });
        });
        EXPECT_TRUE(closed) << message.substr(0, 60);
    }
    bool works = WithClient([&] {
        asio::io_context io;
        websocket::stream<tcp::socket> ws(io);
        return OpenSocket(ws, m_display->Token(), Origin()) == 101;
    });
    EXPECT_TRUE(works);
}

} // namespace
