// The web display in numbers, against the console as a user's browser sees it: start to the
// ready line (beside the headless console's start), a check box click to the last tile of
// its repaint (beside a WebSocket echo round trip of the same library on loopback: the
// floor), the bytes a toggle and a typed character cost, and the console's peak memory.
#include "console_client.h"

namespace {

using namespace qx::bench::web;

// ---- the floor: a WebSocket echo of the same library on loopback ----

std::vector<double> EchoRoundTrips(int count) {
    asio::io_context io;
    // Port 0 lets the system choose a free port. The acceptor listens before the thread starts, so
    // the client's connect can't come too early.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    unsigned short port = acceptor.local_endpoint().port();
    std::thread server([&] {
        websocket::stream<tcp::socket> ws(acceptor.accept());
        ws.accept();
        for (;;) {
            beast::flat_buffer b;
            beast::error_code ec;
            ws.read(b, ec);
            if (ec)
                return;
            // Answers in the kind of frame that came in, text or binary.
            ws.text(ws.got_text());
            ws.write(b.data(), ec);
        }
    });
    asio::io_context cio;
    websocket::stream<tcp::socket> ws(cio);
    ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    ws.handshake("127.0.0.1:" + std::to_string(port), "/");
    std::vector<double> out;
    // Shaped like the press message that Click sends, so the floor is measured with a similar
    // size.
    const std::string message = R"({"t":"mouse","e":"down","b":0,"x":100,"y":100})";
    for (int i = 0; i < count; ++i) {
        auto t0 = Clock::now();
        ws.text(true);
        // One message is under way at a time: the next is sent only after the echo of this one has
        // been read.
        ws.write(asio::buffer(message));
        beast::flat_buffer b;
        ws.read(b);
        out.push_back(Ms(Clock::now() - t0));
    }
    // The close makes the server's read fail, which ends its loop; only then can the join return.
    ws.close(websocket::close_code::normal);
    server.join();
    return out;
}

} // namespace

int main() {
    auto dir =
        std::filesystem::temp_directory_path() / ("qx-web-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    constexpr int kStarts = 5;
    std::vector<double> webStarts, headlessStarts;
    for (int i = 0; i < kStarts; ++i) {
        // Headless and web starts take turns, so a change in the machine's load affects both
        // medians.
        Console h = StartConsole(dir, true);
        headlessStarts.push_back(h.readyMs);
        StopConsole(h);
        Console w = StartConsole(dir, false);
        webStarts.push_back(w.readyMs);
        StopConsole(w);
    }
    // This console serves all the measurements below; its own start time is not added to
    // webStarts.
    Console c = StartConsole(dir, false);
    if (c.url.empty()) {
        fprintf(stderr, "web_bench: the console printed no ready line\n");
        return 1;
    }
    int status = 0;
    {
        Browser b;
        Mirror m;
        if (!b.Open(c.url) || !WaitFor(b, m, "menuitem", "Settings")) {
            fprintf(stderr, "web_bench: no console in the browser\n");
            StopConsole(c);
            return 1;
        }
        b.Send({{"t", "act"}, {"id", m.Find("menuitem", "Settings").value()["id"]}});
        WaitFor(b, m, "menuitem", "General settings");
        b.Send({{"t", "act"}, {"id", m.Find("menuitem", "General settings").value()["id"]}});
        if (!WaitFor(b, m, "checkbox", "Mail notifying")) {
            fprintf(stderr, "web_bench: the page did not open\n");
            StopConsole(c);
            return 1;
        }
        Click(b, *m.Find("checkbox", "Mail notifying"));
        for (const Arrival& a : b.Burst(std::chrono::milliseconds(200)))
            m.Apply(a);

        // A toggle of "Send message details": click to the last tile of its repaint. The first
        // toggles warm up (the page's first modified state repaints the frame's title and
        // status bar) and are not counted.
        constexpr int kWarmUp = 6;
        constexpr int kToggles = 100;
        std::vector<double> latencies;
        std::vector<double> toggleBytes;
        int withoutTile = 0;
        for (int i = 0; i < kWarmUp + kToggles; ++i) {
            // Looked up again for each toggle, because the last burst may have replaced the node.
            // The clock starts after the lookup, so the search isn't counted.
            auto node = m.Find("checkbox", "Send message details");
            auto t0 = Clock::now();
            Click(b, *node);
            // Starting at t0 marks that no tile has come yet; the check after the loop relies on
            // it.
            Clock::time_point lastTile = t0;
            size_t bytes = 0;
            for (const Arrival& a : b.Burst(std::chrono::milliseconds(30))) {
                m.Apply(a);
                // Text and binary messages both count as bytes, but only binary ones move the end
                // time, so the last tile decides.
                bytes += a.bytes;
                if (!a.text)
                    lastTile = a.at;
            }
            if (i < kWarmUp)
                continue;
            // A toggle whose tile did not come at all counts as the whole wait.
            if (lastTile == t0) {
                ++withoutTile;
                // Such a toggle counts at least the 30 ms quiet time. As p99 of 100 values is the
                // largest, a single one is enough to miss the 5 ms goal.
                lastTile = Clock::now();
            }
            latencies.push_back(Ms(lastTile - t0));
            toggleBytes.push_back(static_cast<double>(bytes));
        }
        // One typed character into the address edit.
        Click(b, *m.Find("textbox", "E-mail address:"));
        for (const Arrival& a : b.Burst(std::chrono::milliseconds(100)))
            m.Apply(a);
        std::vector<double> charBytes;
        // The next character is sent only after 30 quiet milliseconds, so the bytes counted belong
        // to one character. The mirror isn't updated, as no node is looked up after this.
        for (int i = 0; i < 20; ++i) {
            b.Send({{"t", "text"}, {"s", "a"}});
            size_t bytes = 0;
            for (const Arrival& a : b.Burst(std::chrono::milliseconds(30)))
                bytes += a.bytes;
            charBytes.push_back(static_cast<double>(bytes));
        }
        // Read while the console still runs and after all the page work, so the peak covers the
        // toggles and the typing.
        double peak = PeakMegabytes(c.pid);
        // Runs after the console's measurements, so the echo traffic doesn't disturb them.
        std::vector<double> echo = EchoRoundTrips(kToggles * 10);

        double ready = Percentile(webStarts, 0.5), headless = Percentile(headlessStarts, 0.5);
        double p50 = Percentile(latencies, 0.5), p99 = Percentile(latencies, 0.99);
        double e50 = Percentile(echo, 0.5), e99 = Percentile(echo, 0.99);
        printf("start to ready line:      %7.1f ms (headless console %7.1f ms, ratio %.2f; "
               "goal 500 ms)\n",
               ready, headless, ready / headless);
        printf("click to last tile p50:   %7.3f ms (echo floor %7.3f ms, ratio %.1f)\n", p50, e50,
               p50 / e50);
        printf("click to last tile p99:   %7.3f ms (echo floor %7.3f ms, ratio %.1f; goal 5 ms)\n",
               p99, e99, p99 / e99);
        printf("toggles measured:         %d (%d without a tile)\n", kToggles, withoutTile);
        printf("bytes for one toggle:     %7.0f median, %7.0f most (goal under 2048)\n",
               Percentile(toggleBytes, 0.5), Percentile(toggleBytes, 1.0));
        printf("bytes for one character:  %7.0f median, %7.0f most (goal under 1024)\n",
               Percentile(charBytes, 0.5), Percentile(charBytes, 1.0));
        printf("peak memory, page open and one browser: %.1f MB (goal 64 MB, ratio %.2f)\n", peak,
               peak / 64.0);
        // The exit code tells a missed goal, 3, from a failed setup, 1. The headless time and the
        // echo floor are printed for comparison only and have no part in it.
        status = ready < 500 && p99 < 5 && Percentile(toggleBytes, 0.5) < 2048 &&
                         Percentile(charBytes, 0.5) < 1024 && peak < 64
                     ? 0
                     : 3;
    }
    // The console must be gone before its directory is removed, as its store and error file are in
    // there.
    StopConsole(c);
    std::filesystem::remove_all(dir);
    return status;
}
