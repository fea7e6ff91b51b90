// What the display refuses and what it bounds: a Host that is not its own, requests it
// cannot read, the session cookie that stands for the token, connections left idle, a
// screen larger than allowed, and a process out of descriptors.
#include "connection_gate.h"
#include "display_fixture.h"
#include "run_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace qx::test::web;

// Drives the web display to its limits and checks both the answer and the state it leaves behind.
// Most tests send hand-written requests through RawExchange inside WithClient, which runs the
// client on its own thread while the test's thread keeps pumping window messages; StatusOf and
// HasSecurityHeaders then judge the raw response text, error answers included. The screen-size
// tests open a WebSocket instead and compare what the client was told with the real surface,
// putting the old size back at the end. The remaining tests need no fixture: they use the
// connection gate directly, call Start themselves, or run a separate process.
bool HasSecurityHeaders(const std::string& response) {
    return response.find("Content-Security-Policy: default-src 'none'") != std::string::npos &&
           response.find("X-Frame-Options: DENY") != std::string::npos;
}

// "HTTP/1.1 " is nine characters long, so the number starts at offset 9 and atoi stops at the
// blank after it: "HTTP/1.1 421 ..." gives 421. An answer too short to hold a status gives 0,
// which no case expects.
int StatusOf(const std::string& response) {
    return response.size() > 12 ? std::atoi(response.c_str() + 9) : 0;
}

TEST_F(WebDisplayTest, OnlyItsOwnHostIsServed) {
    const std::string port = std::to_string(m_display->Port());
    const std::string token = m_display->Token();
    // The Host has to be a loopback name, in upper or lower case, together with the display's own
    // port. A missing port, another port, trailing characters and an empty value are each refused
    // with 421 although the token in the request is right.
    struct Case {
        std::string host;
        int status;
    } cases[] = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"LocalHost:" + port, 200},
        {"[::1]:" + port, 200},
        {"evil.example:" + port, 421},
        {"evil.example", 421},
        {"127.0.0.1", 421},
        {"127.0.0.1:1", 421},
        {"", 421},
        {"127.0.0.1:" + port + "x", 421},
    };
    for (const Case& c : cases) {
        std::string response = WithClient([&] {
            // RawExchange reads until the server closes, so the request asks for that; on a
            // connection kept open, each case could wait out the 5 s receive limit.
            return RawExchange("GET /?token=" + token + " HTTP/1.1\r\nHost: " + c.host +
                               "\r\nConnection: close\r\n\r\n");
        });
        EXPECT_EQ(StatusOf(response), c.status) << c.host;
        EXPECT_TRUE(HasSecurityHeaders(response)) << c.host;
    }
    // A rebound name cannot open the socket either, even with an Origin that matches it.
    std::string upgrade = WithClient([&] {
        const std::string host = "evil.example:" + port;
        return RawExchange("GET /ws?token=" + token + " HTTP/1.1\r\nHost: " + host +
                           "\r\nOrigin: http://" + host +
                           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n");
    });
    EXPECT_EQ(StatusOf(upgrade), 421);
}

TEST_F(WebDisplayTest, RequestsItCannotReadAreAnsweredAndClosed) {
    // Ends without a line break so that each case can add its own headers and the blank line that
    // closes them.
    const std::string head = "GET /?token=" + m_display->Token() + " HTTP/1.1\r\nHost: " + Host();
    // The expected status tells the reasons apart: 431 for headers that are too large, 413 for a
    // body whether its length is given or chunked, 400 for what cannot be parsed. The POST case
    // swaps the method by dropping the three letters of "GET" from the shared head.
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"oversized headers", head + "\r\nX-Filler: " + std::string(9000, 'x') + "\r\n\r\n", 431},
        {"a body", "POST" + head.substr(3) + "\r\nContent-Length: 5\r\n\r\nhello", 413},
        {"a chunked body", head + "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         413},
        {"garbage", "GARBAGE\r\n\r\n", 400},
        {"a header without a colon", head + "\r\nNo colon here\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        // Becomes true only when recv reports an orderly end; a timeout or a reset leaves it
        // false. These requests do not ask for the connection to be closed, so the display has to
        // do it by itself.
        bool closed = false;
        std::string response = WithClient([&] { return RawExchange(c.request, &closed); });
        EXPECT_EQ(StatusOf(response), c.status) << c.what;
        EXPECT_TRUE(HasSecurityHeaders(response)) << c.what;
        EXPECT_TRUE(closed) << c.what;
    }
}

TEST_F(WebDisplayTest, TheTokenIsExchangedForASessionCookie) {
    const std::string token = m_display->Token();
    std::string page = WithClient([&] {
        return RawExchange("GET /?token=" + token + " HTTP/1.1\r\nHost: " + Host() +
                           "\r\nConnection: close\r\n\r\n");
    });
    ASSERT_EQ(StatusOf(page), 200);
    // Browsers do not keep cookies apart by port, so the port in the name stops two displays on
    // one host from overwriting each other's session.
    const std::string name = "qx-session-" + std::to_string(m_display->Port()) + "=";
    auto at = page.find("Set-Cookie: " + name);
    ASSERT_NE(at, std::string::npos) << page.substr(0, 400);
    // Skips the 12 characters of "Set-Cookie: " and stops before the line end, which leaves the
    // name, the value and the attributes.
    std::string cookie = page.substr(at + 12, page.find("\r\n", at) - at - 12);
    // The name includes its "=". With port 8080 it is 16 characters long, so a 32-character value
    // ends at the semicolon at offset 48, and 48 - 16 gives the length.
    std::string value = cookie.substr(name.size(), cookie.find(';') - name.size());
    EXPECT_EQ(value.size(), 32u);
    EXPECT_NE(value, token);
    for (const char* attribute : {"; HttpOnly", "; SameSite=Strict", "; Path=/"})
        EXPECT_NE(cookie.find(attribute), std::string::npos) << cookie;
    // No lifetime of its own: it ends with the browser's session, and the console's value
    // with the console.
    for (const char* attribute : {"Expires", "Max-Age"})
        EXPECT_EQ(cookie.find(attribute), std::string::npos) << cookie;

    // The target carries no token, so the cookie alone decides. An unrelated cookie goes first,
    // which makes the server find its own by name and not by position.
    auto withCookie = [&](const std::string& target, const std::string& cookieValue,
                          const std::string& extra = "") {
        return StatusOf(WithClient([&] {
            return RawExchange("GET " + target + " HTTP/1.1\r\nHost: " + Host() +
                               "\r\nCookie: other=1; " + name + cookieValue + extra +
                               "\r\nConnection: close\r\n\r\n");
        }));
    };
    EXPECT_EQ(withCookie("/", value), 200);
    EXPECT_EQ(withCookie("/display.js", value), 200);
    // A wrong value of the right length, then the right value with its first character missing:
    // both must fail.
    EXPECT_EQ(withCookie("/", std::string(32, '0')), 403);
    EXPECT_EQ(withCookie("/", value.substr(1)), 403);
    const std::string upgrade = "\r\nOrigin: " + Origin() +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13";
    // Reads once instead of using RawExchange, because an accepted upgrade keeps the connection
    // open and reading to its end would run into the timeout. The first bytes already hold the
    // status line.
    auto upgradeStatus = [&](const std::string& cookieValue) {
        return StatusOf(WithClient([&] {
            asio::io_context io;
            tcp::socket s(io);
            s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_display->Port()));
            asio::write(s, asio::buffer("GET /ws HTTP/1.1\r\nHost: " + Host() + "\r\nCookie: " +
                                        name + cookieValue + upgrade + "\r\n\r\n"));
            char buf[512];
            size_t n = s.read_some(asio::buffer(buf));
            return std::string(buf, n);
        }));
    };
    EXPECT_EQ(upgradeStatus(value), 101);
    EXPECT_EQ(upgradeStatus(std::string(32, 'f')), 403);
}

TEST_F(WebDisplayTest, IdleConnectionsCannotKeepThePageOut) {
    // Declared before the sockets so that it is destroyed after them.
    asio::io_context io;
    std::vector<tcp::socket> idle;
    for (int i = 0; i < 100; ++i) {
        idle.emplace_back(io);
        // Connects and sends nothing; the vector holds all 100 sockets open while the page is
        // requested.
        idle.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_display->Port()));
    }
    std::string page = WithClient([&] {
        return RawExchange("GET /?token=" + m_display->Token() + " HTTP/1.1\r\nHost: " + Host() +
                           "\r\nConnection: close\r\n\r\n");
    });
    EXPECT_EQ(StatusOf(page), 200);
    // The oldest idle ones were closed to make room.
    char c;
    // A result of 0 is an orderly close by the display. The front socket was the first to connect.
    EXPECT_EQ(::recv(idle.front().native_handle(), &c, 1, 0), 0);
}

TEST(ConnectionGate, ANewConnectionPushesOutTheOldestOfItsPeerThenOfAll) {
    struct Conn {
        bool closed = false;
    };
    // At most four connections waiting in all, and at most two from one peer.
    qx::web::ConnectionGate gate(4, 2);
    std::vector<std::shared_ptr<Conn>> conns;
    const char* peers[] = {"a", "b", "a", "a", "c", "d"};
    for (const char* peer : peers) {
        conns.push_back(std::make_shared<Conn>());
        // The callback holds a plain pointer on purpose: a shared one would keep the connection
        // alive inside the gate, and the reset below could no longer make it disappear.
        gate.Admit(peer, conns.back(), [c = conns.back().get()] { c->closed = true; });
    }
    // The third from "a" pushed out its first; "d" then found four waiting and pushed out "b",
    // the oldest left.
    std::vector<bool> closed;
    for (const auto& c : conns)
        closed.push_back(c->closed);
    EXPECT_EQ(closed, (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(gate.Waiting(), 4u);
    // Of the four still waiting (2 to 5), leaving takes out number 2 and the reset number 3, which
    // no longer counts once its owner has dropped it. That leaves "c" and "d"; CloseOldest closes
    // them in that order and then answers false.
    gate.Leave(conns[2].get()); // became a session
    conns[3].reset();           // closed by itself
    EXPECT_EQ(gate.Waiting(), 2u);
    EXPECT_TRUE(gate.CloseOldest());
    EXPECT_TRUE(conns[4]->closed);
    EXPECT_TRUE(gate.CloseOldest());
    EXPECT_FALSE(gate.CloseOldest());
}

// Lowers the largest screen to 900 by 600 and keeps the surface's size across the test, since the
// screen belongs to the whole process and later tests would otherwise inherit the changed one.
class SmallScreenTest : public WebDisplayTest {
protected:
    qx::web::WebDisplayOptions Options() const override {
        qx::web::WebDisplayOptions o;
        o.maxScreenWidth = 900;
        o.maxScreenHeight = 600;
        return o;
    }
    void SetUp() override {
        // The size has to be read before the base class starts the display and a client can change
        // it.
        const QXSURFACE* s = qxGetScreenSurface();
        m_width = s->width;
        m_height = s->height;
        WebDisplayTest::SetUp();
    }
    void TearDown() override {
        // The display goes first, so that it can no longer change the size being restored.
        WebDisplayTest::TearDown();
        qxSetScreenSize(m_width, m_height);
        qxPumpMessages();
    }
    int m_width = 0, m_height = 0;
};

TEST_F(SmallScreenTest, ALargerScreenThanAllowedIsCutToTheLargest) {
    std::pair<int, int> size = WithClient([&] {
        asio::io_context io;
        websocket::stream<tcp::socket> ws(io);
        if (OpenSocket(ws, m_display->Token(), Origin()) != 101)
            return std::pair{0, 0};
        ws.text(true);
        ws.write(asio::buffer(Json{{"t", "size"}, {"w", 8192}, {"h", 8192}}.dump()));
        // Holds the latest size the server announced. The wait ends at the first one that differs
        // from the starting size, because the current size may be announced before the change. If
        // none comes, the last one seen is returned and shows up in the failure; a refused upgrade
        // gives 0 by 0.
        std::pair<int, int> last{0, 0};
        ReadUntil(ws, [&](const std::string& m, bool text) {
            if (!text)
                return false;
            Json j = Json::parse(m);
            if (j["t"] == "screen")
                last = {j["w"], j["h"]};
            return last.first != 0 && last != std::pair{m_width, m_height};
        });
        return last;
    });
    EXPECT_EQ(size, (std::pair{900, 600}));
    const QXSURFACE* s = qxGetScreenSurface();
    // The announced size alone is not enough: the surface itself must have been resized to the
    // same limits.
    EXPECT_EQ(s->width, 900);
    EXPECT_EQ(s->height, 600);
}

// The screen as it is now, as the RGBA bytes a browser shows.
std::vector<uint8_t> ScreenAsRgba(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    RECT all{0, 0, width, height};
    // A failed copy gives an empty vector, which equals no filled screen, so a caller that
    // compares simply goes on reading.
    if (!qxCopyScreen(&all, pixels.data(), width))
        return {};
    std::vector<uint8_t> rgba(pixels.size() * 4);
    qx::web::PixelsToRgba(pixels.data(), static_cast<int>(pixels.size()), rgba.data());
    return rgba;
}

// Returns to the default options but keeps the base class's saving and restoring of the screen
// size.
class LargeScreenTest : public SmallScreenTest {
protected:
    qx::web::WebDisplayOptions Options() const override { return {}; }
};

TEST_F(LargeScreenTest, ALargeScreenArrivesWholeInBoundedStrips) {
    constexpr int kWidth = 2048, kHeight = 1536; // three times what one message may carry
    struct Seen {
        bool whole = false;
        int messages = 0;
        long long largest = 0;
    };
    // The client keeps its own copy of the screen, as a page would, and applies every tiles
    // message of the wanted size to it. The wait ends when that copy equals the live screen byte
    // for byte, so a lost or misplaced strip keeps the test from passing.
    Seen seen = WithClient([&] {
        Seen r;
        asio::io_context io;
        websocket::stream<tcp::socket> ws(io);
        if (OpenSocket(ws, m_display->Token(), Origin()) != 101)
            return r;
        ws.text(true);
        ws.write(asio::buffer(Json{{"t", "size"}, {"w", kWidth}, {"h", kHeight}}.dump()));
        std::vector<uint8_t> screen;
        int width = 0;
        r.whole = ReadUntil(ws, [&](const std::string& m, bool text) {
            if (text) {
                Json j = Json::parse(m);
                if (j["t"] == "screen") {
                    width = j["w"];
                    // A new screen size starts over with a blank copy of four bytes a pixel. The
                    // counts restart too, so that they cover only what was sent for this size.
                    screen.assign(static_cast<size_t>(width) * j["h"].get<int>() * 4, 0);
                    r.messages = 0;
                    r.largest = 0;
                }
                return false;
            }
            // Tiles sent before the resize belong to the old screen and are not counted or
            // applied.
            if (width != kWidth)
                return false;
            long long area = 0;
            // Adds up the pixels of all tiles in one message, since the bound is on the message
            // and not on a single tile.
            for (const AppliedTile& t : ApplyTiles(m, screen, width))
                area += static_cast<long long>(t.r.w) * t.r.h;
            ++r.messages;
            r.largest = std::max(r.largest, area);
            return screen == ScreenAsRgba(kWidth, kHeight);
        });
        return r;
    });
    EXPECT_TRUE(seen.whole) << "the browser's copy never became the screen";
    // 2048 x 1536 is 3,145,728 pixels, exactly three times 1 << 20, so a whole screen within the
    // bound takes at least three messages.
    EXPECT_GE(seen.messages, 3);
    EXPECT_LE(seen.largest, 1 << 20);
}

TEST_F(LargeScreenTest, AWhileAfterTheLastBrowserLeftTheScreenGoesBackToItsSizeAtStart) {
    auto size = [] {
        const QXSURFACE* s = qxGetScreenSurface();
        return std::pair{s->width, s->height};
    };
    // Pumps the window system's messages until the screen has `want`, for at most `wait`.
    auto pumpUntil = [&](std::pair<int, int> want, std::chrono::milliseconds wait) {
        // Returns early once the wanted size is reached and otherwise after the full wait, in both
        // cases with the size found then.
        const auto until = std::chrono::steady_clock::now() + wait;
        while (size() != want && std::chrono::steady_clock::now() < until) {
            qxPumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return size();
    };
    const auto start = size();
    const std::pair<int, int> larger{start.first + 200, start.second + 100};
    auto open = [&](websocket::stream<tcp::socket>& ws) {
        return OpenSocket(ws, m_display->Token(), Origin()) == 101;
    };
    asio::io_context io;
    {
        // The inner scope closes this first browser's socket at its end, once the larger screen
        // has been announced; from then on no browser is attached until the next one opens.
        websocket::stream<tcp::socket> ws(io);
        ASSERT_TRUE(WithClient([&] {
            if (!open(ws))
                return false;
            ws.text(true);
            ws.write(asio::buffer(
                Json{{"t", "size"}, {"w", larger.first}, {"h", larger.second}}.dump()));
            return ReadUntil(ws, [&](const std::string& m, bool text) {
                return text && Json::parse(m)["t"] == "screen" &&
                       Json::parse(m)["w"] == larger.first;
            });
        }));
    }
    // A reload: the next browser attaches before the while is over and finds the screen.
    websocket::stream<tcp::socket> again(io);
    ASSERT_TRUE(WithClient([&] { return open(again); }));
    // Waits for the starting size but expects not to see it: had the screen gone back within the
    // 1.5 s, the wait would have ended early with the smaller size.
    EXPECT_EQ(pumpUntil(start, std::chrono::milliseconds(1500)), larger);
    beast::error_code ignored;
    // Closes the TCP connection without a WebSocket closing handshake, as when a browser simply
    // disappears.
    again.next_layer().close(ignored);
    EXPECT_EQ(pumpUntil(start, std::chrono::seconds(5)), start);
}

// ---- a display process out of descriptors ----

// The CPU time all threads of process `pid` have used, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself contain blanks or
    // parentheses, so counting starts after the last ")". Skipping two characters lands on field
    // 3, which is why the loop begins at 3; fields 14 and 15 are the user and system time.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14)
            utime = std::stol(f);
        if (i == 15) {
            stime = std::stol(f);
            break;
        }
    }
    return utime + stime;
}

TEST(WebDisplayDescriptors, AtTheLimitThePageIsStillAnsweredAndNoThreadSpins) {
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checker that comes with it probes memory through descriptors of
    // its own before each virtual call; in a process without any it reports every such call.
    GTEST_SKIP() << "the sanitizers need free descriptors for their own checks";
#endif
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe, through which the test learns the port and the
    // token.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // exec replaces the shell and keeps its process number, so the CPU reading and the kill below
    // reach the demo itself. Port 0 lets the system choose a free port.
    const std::string script =
        std::string("ulimit -n 24 && exec '") + QX_DISPLAY_DEMO + "' --port 0";
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawnp(&pid, "sh", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With this end still open here, the read loop would never see the end of the pipe if the
    // child died before its ready line.
    close(out[1]);
    std::string ready;
    char c;
    while (ready.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
        ready.push_back(c);
    close(out[0]);
    auto at = ready.find("http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << ready;
    const int port = std::atoi(ready.c_str() + at + 17);
    const std::string token = ready.substr(ready.find("token=") + 6, 32);

    asio::io_context io;
    std::vector<tcp::socket> idle;
    // Far more connections than the 24 descriptors allow. The kernel completes a connection on the
    // listening socket's queue, so connecting does not depend on the process having accepted it.
    for (int i = 0; i < 120; ++i) {
        idle.emplace_back(io);
        idle.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    }
    auto get = [&] {
        return RawExchangeWith(static_cast<uint16_t>(port),
                               "GET /?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                   std::to_string(port) + "\r\nConnection: close\r\n\r\n");
    };
    std::string page = get();
    const int status = StatusOf(page);
    // With its descriptors used up the process may turn the request away with 503, but it has to
    // answer, and with the security headers.
    EXPECT_TRUE(status == 200 || status == 503) << page.substr(0, 200);
    EXPECT_TRUE(HasSecurityHeaders(page));
    // More connections keep coming while the old ones stay: the process waits, it does not spin.
    for (int i = 0; i < 40; ++i) {
        idle.emplace_back(io);
        idle.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    }
    const long before = CpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long used = CpuTicks(pid) - before;
    // At 100 ticks a second, 19 ticks are 190 ms and pass, while 20 are 200 ms and fail. One
    // thread spinning through the half second would use about 50.
    EXPECT_LT(used * 1000 / sysconf(_SC_CLK_TCK), 200) << "milliseconds of CPU in 500";
    // Here 503 is no longer accepted: room must have been made for the page although the idle
    // sockets are still held open.
    EXPECT_EQ(StatusOf(get()), 200);

    kill(pid, SIGKILL);
    int wstatus;
    // Collects the killed child so that it does not remain as a zombie.
    waitpid(pid, &wstatus, 0);
}

} // namespace

namespace {

// ---- off loopback ----

TEST(WebDisplayListen, OffLoopbackNothingIsServedInTheClear) {
    struct Case {
        const char* address;
        bool served;
    } cases[] = {{"127.0.0.1", true}, {"127.0.0.2", true}, {"::1", true},
                 {"0.0.0.0", false},  {"::", false},       {"192.0.2.1", false}};
    for (const Case& c : cases) {
        qx::web::WebDisplayOptions o;
        o.listen = c.address;
        std::string error;
        // The display is destroyed at the end of each round, before the next one starts.
        auto display = qx::web::WebDisplay::Start(o, error);
        // A loopback address this machine lacks may fail to bind; never for the loopback rule.
        if (c.served)
            EXPECT_EQ(error.find("loopback"), std::string::npos) << c.address << ": " << error;
        else
            EXPECT_TRUE(!display && error.find("loopback") != std::string::npos)
                << c.address << ": " << error;
    }
}

TEST(ConsoleListen, ANonLoopbackAddressIsRefusedAtStart) {
    for (const char* address : {"0.0.0.0", "192.0.2.1", "::", "2001:db8::1"}) {
        std::string err;
        // The console must exit by itself with status 2 and name the loopback rule on its error
        // output, for IPv4 and IPv6 addresses alike.
        EXPECT_EQ(RunProgram({QX_CONSOLE, "--listen", address}, err), 2) << address;
        EXPECT_NE(err.find("loopback"), std::string::npos) << err;
    }
}

} // namespace
