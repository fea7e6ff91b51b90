// The web display in numbers, against the console as a user's browser sees it: start to the
// ready line (beside the headless console's start), a check box click to the last tile of
// its repaint (beside a WebSocket echo round trip of the same library on loopback: the
// floor), the bytes a toggle and a typed character cost, and the console's peak memory.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the sorted value at index p * n, cut to a whole number and limited to the last one. For
// 100 values, 0.5 gives index 50 and 0.99 gives index 99, the largest; 1.0 would give 100 and is
// limited to 99. The vector must not be empty.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// ---- the console as a process ----

struct Console {
    pid_t pid = -1;
    // Stays empty when no ready line was found; main takes that as a failed start.
    std::string url;
    double readyMs = 0;
};

// Starts the console with its error stream in a file of `dir` (which it may go on writing)
// and waits for the first line there: its announcement.
Console StartConsole(const std::filesystem::path& dir, bool headless) {
    // The counter gives each start its own error file, so the output of an earlier console can't
    // be taken for this one's announcement.
    static int started = 0;
    std::string errPath = (dir / ("console-" + std::to_string(++started) + ".err")).string();
    // Taken before the fork, so the time includes creating the process and loading the program.
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        std::string store = (dir / "store.db").string();
        // The environment is changed in the child only; the bench itself and later children start
        // from the unchanged one.
        setenv("QX_REGISTRY", QX_BENCH_REGISTRY, 1);
        setenv("QX_CONSOLE_CONFIG", (dir / "console.ini").c_str(), 1);
        setenv("QX_PROFILE_DIR", dir.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("QX_SCREEN", "1024x768", 1);
        if (headless)
            execl(QX_BENCH_CONSOLE, QX_BENCH_CONSOLE, "--store", store.c_str(), "--headless",
                  nullptr);
        else
            execl(QX_BENCH_CONSOLE, QX_BENCH_CONSOLE, "--store", store.c_str(), nullptr);
        // Reached only when execl failed. _exit ends the child without running the exit handlers
        // or flushing the stream buffers it copied from the bench.
        _exit(127);
    }
    Console c;
    c.pid = pid;
    std::string err;
    // Each pass reads the whole file again, so a half-written line is simply picked up later; a
    // file that doesn't exist yet leaves err empty. The 200 microsecond sleep limits how finely
    // the start time is resolved, and after 10 s the wait ends without a line.
    while (err.find('\n') == std::string::npos && Ms(Clock::now() - start) < 10000) {
        usleep(200);
        std::ifstream in(errPath);
        // With a zero byte as the delimiter, getline takes the whole text instead of its first
        // line, newlines included, which the loop condition looks for.
        std::getline(in, err, '\0');
    }
    c.readyMs = Ms(Clock::now() - start);
    std::smatch m;
    // The match runs up to the next white space, so the address keeps its query part with the
    // token that Browser::Open needs.
    if (std::regex_search(err, m, std::regex("ready at (http://\\S+)")))
        c.url = m[1];
    return c;
}

// SIGTERM closes the console as File > Exit does; a page with unsaved changes asks first,
// and nobody answers here, so after a while it is killed.
void StopConsole(const Console& c) {
    kill(c.pid, SIGTERM);
    int status;
    // 100 tries of 20 ms give the console about 2 s to end by itself.
    for (int i = 0; i < 100; ++i) {
        // With WNOHANG the call answers 0 while the process runs and its id once it has ended,
        // which also reaps it, so no zombie is left behind.
        if (waitpid(c.pid, &status, WNOHANG) == c.pid)
            return;
        usleep(20000);
    }
    kill(c.pid, SIGKILL);
    // This wait may block, because SIGKILL can't be caught or ignored.
    waitpid(c.pid, &status, 0);
}

// Linux reports the peak resident size as VmHWM in kB: a line with 51200 kB gives 50.0. The
// process must still exist when this is called; without the line the answer is 0.
double PeakMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// ---- a browser's socket: a reader thread queues what arrives, with its time ----

struct Arrival {
    // The time the reader thread got the message, not the time the main thread took it from the
    // queue. Latencies depend on this, since Burst returns only after a quiet period.
    Clock::time_point at;
    size_t bytes;
    // True for the JSON messages; false for binary ones, which the bench counts as tiles and whose
    // content is not kept in data.
    bool text;
    std::string data;
};

// The reader thread does all the reading and the main thread all the sending; they meet only in
// the queue. The socket has to be shut down before the join, as the reader is normally blocked in
// a read.
class Browser {
public:
    bool Open(const std::string& url) {
        std::smatch m;
        if (!std::regex_search(url, m, std::regex("http://([^:/]+):(\\d+)/\\?token=(\\w+)")))
            return false;
        std::string host = m[1], port = m[2], token = m[3];
        // make_address takes a numeric address and resolves no names. A failed connect throws,
        // while a refused handshake further down makes Open answer false.
        m_ws.next_layer().connect(tcp::endpoint(asio::ip::make_address(host),
                                                static_cast<unsigned short>(std::stoi(port))));
        // A browser sends the page's origin with a WebSocket handshake; the decorator adds the
        // same header here, built from the console's own address.
        std::string origin = "http://" + host + ":" + port;
        m_ws.set_option(websocket::stream_base::decorator(
            [origin](websocket::request_type& r) { r.set(beast::http::field::origin, origin); }));
        beast::error_code ec;
        m_ws.handshake(host + ":" + port, "/ws?token=" + token, ec);
        if (ec)
            return false;
        // Started only after a successful handshake, so after a failed Open there is no thread and
        // the destructor skips the join.
        m_reader = std::thread([this] { ReadLoop(); });
        return true;
    }
    ~Browser() {
        // Ends the reader's blocked read with an error, which lets ReadLoop return. Without it the
        // join could wait for as long as the console keeps the connection open.
        beast::error_code ignored;
        m_ws.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
        if (m_reader.joinable())
            m_reader.join();
    }
    void Send(const Json& j) {
        m_ws.text(true);
        m_ws.write(asio::buffer(j.dump()));
    }
    // The next arrival within `timeout`, or nothing.
    std::optional<Arrival> Next(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        // A closed socket ends the wait at once, but what is still queued is handed out first;
        // nothing is returned only when the queue is empty.
        if (!m_ready.wait_for(lock, timeout, [this] { return !m_queue.empty() || m_closed; }) ||
            m_queue.empty())
            return std::nullopt;
        Arrival a = std::move(m_queue.front());
        m_queue.pop_front();
        return a;
    }
    // Everything that arrives until the socket is quiet for `quiet`.
    std::vector<Arrival> Burst(std::chrono::milliseconds quiet) {
        std::vector<Arrival> out;
        // The quiet time starts again with each arrival. With 30 ms and arrivals after 5, 12 and
        // 20 ms, all three are collected and the call returns at about 50 ms.
        while (auto a = Next(quiet))
            out.push_back(std::move(*a));
        return out;
    }

private:
    void ReadLoop() {
        for (;;) {
            // A new buffer for each message, so that its size is that of this message alone.
            beast::flat_buffer b;
            beast::error_code ec;
            // Read without the lock, so the main thread can empty the queue while this call
            // blocks.
            m_ws.read(b, ec);
            std::lock_guard lock(m_mutex);
            if (ec) {
                m_closed = true;
                m_ready.notify_all();
                return;
            }
            m_queue.push_back(Arrival{Clock::now(), b.size(), m_ws.got_text(),
                                      m_ws.got_text() ? beast::buffers_to_string(b.data()) : ""});
            m_ready.notify_all();
        }
    }
    asio::io_context m_io;
    websocket::stream<tcp::socket> m_ws{m_io};
    std::thread m_reader;
    // Guards m_queue and m_closed, the two members that both threads use after Open.
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Arrival> m_queue;
    bool m_closed = false;
};

// The mirror as the browser keeps it: node id to node.
struct Mirror {
    std::map<std::string, Json> nodes;
    void Apply(const Arrival& a) {
        if (!a.text)
            return;
        Json j = Json::parse(a.data);
        if (j["t"] != "tree")
            return;
        // The order is part of the protocol as applied here: a reset empties the mirror first,
        // then deletions, then new nodes, so an id in both lists ends up present.
        if (j.value("reset", false))
            nodes.clear();
        // A message without this list is fine: j is not const, so the lookup yields a null value,
        // and looping over null does nothing.
        for (const Json& id : j["del"])
            nodes.erase(id.get<std::string>());
        for (const Json& n : j["set"])
            nodes[n["id"]] = n;
    }
    // Answers a copy, which stays valid when a later Apply replaces or erases the node. Of several
    // matches the one with the smallest id in text order is taken.
    std::optional<Json> Find(const std::string& role, const std::string& name) const {
        for (const auto& [id, n] : nodes)
            if (n["role"] == role && n["name"] == name)
                return n;
        return std::nullopt;
    }
};

// Applies arrivals until `role`/`name` is in the mirror; false after 10 s.
bool WaitFor(Browser& b, Mirror& m, const std::string& role, const std::string& name) {
    auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        // The mirror is asked before any wait, so a node already there is found without taking an
        // arrival from the queue.
        if (m.Find(role, name))
            return true;
        if (auto a = b.Next(std::chrono::milliseconds(100)))
            m.Apply(*a);
    }
    return false;
}

void Click(Browser& b, const Json& node) {
    // The rectangle is left, top, width, height, and the click goes to its middle: 10, 20, 100, 16
    // gives the point 60, 28.
    int x = node["r"][0].get<int>() + node["r"][2].get<int>() / 2;
    int y = node["r"][1].get<int>() + node["r"][3].get<int>() / 2;
    b.Send({{"t", "mouse"}, {"e", "move"}, {"x", x}, {"y", y}});
    b.Send({{"t", "mouse"}, {"e", "down"}, {"b", 0}, {"x", x}, {"y", y}});
    b.Send({{"t", "mouse"}, {"e", "up"}, {"b", 0}, {"x", x}, {"y", y}});
}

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
