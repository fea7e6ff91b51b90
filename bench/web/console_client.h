// What the web display's benchmarks share: the console as a process, its memory, and a
// browser's socket with a reader thread that keeps what arrives and when.
#pragma once

#include "percentile.h"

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
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qx::bench::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

using qx::bench::Percentile;

// ---- the console as a process ----

struct Console {
    pid_t pid = -1;
    std::string url;
    double readyMs = 0;
};

// Starts the console with its error stream in a file of `dir` (which it may go on writing)
// and waits for the first line there: its announcement.
inline Console StartConsole(const std::filesystem::path& dir, bool headless) {
    static int started = 0;
    std::string errPath = (dir / ("console-" + std::to_string(++started) + ".err")).string();
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        std::string store = (dir / "store.db").string();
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
        _exit(127);
    }
    Console c;
    c.pid = pid;
    std::string err;
    while (err.find('\n') == std::string::npos && Ms(Clock::now() - start) < 10000) {
        usleep(200);
        std::ifstream in(errPath);
        std::getline(in, err, '\0');
    }
    c.readyMs = Ms(Clock::now() - start);
    std::smatch m;
    if (std::regex_search(err, m, std::regex("ready at (http://\\S+)")))
        c.url = m[1];
    return c;
}

// SIGTERM closes the console as File > Exit does; a page with unsaved changes asks first,
// and nobody answers here, so after a while it is killed.
inline void StopConsole(const Console& c) {
    kill(c.pid, SIGTERM);
    int status;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(c.pid, &status, WNOHANG) == c.pid)
            return;
        usleep(20000);
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &status, 0);
}

inline double PeakMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// ---- a browser's socket: a reader thread queues what arrives, with its time ----

struct Arrival {
    Clock::time_point at;
    size_t bytes;
    bool text;
    std::string data;
};

class Browser {
public:
    // A browser that `keeps` nothing of what arrives only drains its socket; `sendBuffer`
    // (bytes, 0: the system's) bounds what its socket holds on the way out.
    explicit Browser(bool keeps = true, int sendBuffer = 0)
        : m_keeps(keeps), m_sendBuffer(sendBuffer) {}
    bool Open(const std::string& url) {
        std::smatch m;
        if (!std::regex_search(url, m, std::regex("http://([^:/]+):(\\d+)/\\?token=(\\w+)")))
            return false;
        std::string host = m[1], port = m[2], token = m[3];
        m_ws.next_layer().connect(tcp::endpoint(asio::ip::make_address(host),
                                                static_cast<unsigned short>(std::stoi(port))));
        // As browsers do: each message goes out at once.
        m_ws.next_layer().set_option(tcp::no_delay(true));
        if (m_sendBuffer > 0)
            m_ws.next_layer().set_option(asio::socket_base::send_buffer_size(m_sendBuffer));
        std::string origin = "http://" + host + ":" + port;
        m_ws.set_option(websocket::stream_base::decorator(
            [origin](websocket::request_type& r) { r.set(beast::http::field::origin, origin); }));
        beast::error_code ec;
        m_ws.handshake(host + ":" + port, "/ws?token=" + token, ec);
        if (ec)
            return false;
        m_reader = std::thread([this] { ReadLoop(); });
        return true;
    }
    ~Browser() {
        beast::error_code ignored;
        m_ws.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
        if (m_reader.joinable())
            m_reader.join();
    }
    void Send(const Json& j) { SendText(j.dump()); }
    // False once the console closed the socket.
    bool SendText(const std::string& text) {
        beast::error_code ec;
        m_ws.text(true);
        m_ws.write(asio::buffer(text), ec);
        return !ec;
    }
    // The next arrival within `timeout`, or nothing.
    std::optional<Arrival> Next(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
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
        while (auto a = Next(quiet))
            out.push_back(std::move(*a));
        return out;
    }

private:
    void ReadLoop() {
        for (;;) {
            beast::flat_buffer b;
            beast::error_code ec;
            m_ws.read(b, ec);
            std::lock_guard lock(m_mutex);
            if (ec) {
                m_closed = true;
                m_ready.notify_all();
                return;
            }
            if (!m_keeps)
                continue;
            m_queue.push_back(Arrival{Clock::now(), b.size(), m_ws.got_text(),
                                      beast::buffers_to_string(b.data())});
            m_ready.notify_all();
        }
    }
    asio::io_context m_io;
    websocket::stream<tcp::socket> m_ws{m_io};
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Arrival> m_queue;
    bool m_closed = false;
    const bool m_keeps;
    const int m_sendBuffer;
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
        if (j.value("reset", false))
            nodes.clear();
        for (const Json& id : j["del"])
            nodes.erase(id.get<std::string>());
        for (const Json& n : j["set"])
            nodes[n["id"]] = n;
    }
    std::optional<Json> Find(const std::string& role, const std::string& name) const {
        for (const auto& [id, n] : nodes)
            if (n["role"] == role && n["name"] == name)
                return n;
        return std::nullopt;
    }
};

// Applies arrivals until `role`/`name` is in the mirror; false after 10 s.
inline bool WaitFor(Browser& b, Mirror& m, const std::string& role, const std::string& name) {
    auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        if (m.Find(role, name))
            return true;
        if (auto a = b.Next(std::chrono::milliseconds(100)))
            m.Apply(*a);
    }
    return false;
}

inline void Click(Browser& b, const Json& node) {
    int x = node["r"][0].get<int>() + node["r"][2].get<int>() / 2;
    int y = node["r"][1].get<int>() + node["r"][3].get<int>() / 2;
    b.Send({{"t", "mouse"}, {"e", "move"}, {"x", x}, {"y", y}});
    b.Send({{"t", "mouse"}, {"e", "down"}, {"b", 0}, {"x", x}, {"y", y}});
    b.Send({{"t", "mouse"}, {"e", "up"}, {"b", 0}, {"x", x}, {"y", y}});
}

} // namespace qx::bench::web
