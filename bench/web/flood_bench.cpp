// One browser floods the console with input at full speed while another works it: the other
// browser's key to the first tile of its repaint (beside the same figure with no flood, in
// the same run), the console's peak memory during each flood, and how soon after the flood
// the console answers as before. Then eight browsers at the largest screen allowed: the
// console's peak memory, and its memory after they shrink.
#include "console_client.h"

#include <atomic>

namespace {

using namespace qx::bench::web;

// The console's resident memory now, in MB.
double ResidentMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Starts the peak (VmHWM) anew from the memory resident now.
void ResetPeak(pid_t pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

struct Rect {
    int x, y, w, h;
};

// Whether the tiles message `m` paints any of `r`.
bool TilesTouch(const std::string& m, const Rect& r) {
    auto u16 = [&](size_t o) {
        return static_cast<int>(static_cast<uint8_t>(m[o]) | static_cast<uint8_t>(m[o + 1]) << 8);
    };
    if (m.size() < 3)
        return false;
    const int count = u16(1);
    size_t at = 3;
    for (int i = 0; i < count && at + 13 <= m.size(); ++i) {
        const int x = u16(at), y = u16(at + 2), w = u16(at + 4), h = u16(at + 6);
        uint32_t length;
        memcpy(&length, m.data() + at + 9, 4);
        at += 13 + length;
        if (x < r.x + r.w && r.x < x + w && y < r.y + r.h && r.y < y + h)
            return true;
    }
    return false;
}

// The browser that measures: Space on the focused check box, to the first tile that paints
// the box.
class Measurer {
public:
    bool Open(const std::string& url) {
        if (!m_b.Open(url) || !WaitFor(m_b, m_m, "menuitem", "Settings"))
            return false;
        m_b.Send({{"t", "act"}, {"id", m_m.Find("menuitem", "Settings").value()["id"]}});
        WaitFor(m_b, m_m, "menuitem", "General settings");
        m_b.Send({{"t", "act"}, {"id", m_m.Find("menuitem", "General settings").value()["id"]}});
        if (!WaitFor(m_b, m_m, "checkbox", "Send message details"))
            return false;
        Json box = *m_m.Find("checkbox", "Send message details");
        m_box = Rect{box["r"][0], box["r"][1], box["r"][2], box["r"][3]};
        m_b.Send({{"t", "focus"}, {"id", box["id"]}});
        Drain();
        return true;
    }

    // Key to first tile, in ms; 2000 when none came within 2 s.
    double Toggle() {
        Drain();
        const auto t0 = Clock::now();
        m_b.Send({{"t", "key"}, {"code", "Space"}, {"down", true}});
        m_b.Send({{"t", "key"}, {"code", "Space"}, {"down", false}});
        const auto until = t0 + std::chrono::seconds(2);
        while (Clock::now() < until) {
            auto a = m_b.Next(std::chrono::milliseconds(50));
            if (!a)
                continue;
            m_m.Apply(*a);
            if (!a->text && TilesTouch(a->data, m_box))
                return Ms(a->at - t0);
        }
        return 2000;
    }

    // At least `n` toggles, and for at least `span`: a flood's effects may come in waves (a
    // resize is carried out at most every 250 ms), and the measure spans several.
    std::vector<double> Toggles(int n, std::chrono::milliseconds span = {}) {
        std::vector<double> out;
        const auto until = Clock::now() + span;
        while (static_cast<int>(out.size()) < n || Clock::now() < until)
            out.push_back(Toggle());
        return out;
    }

private:
    void Drain() {
        for (const Arrival& a : m_b.Burst(std::chrono::milliseconds(20)))
            m_m.Apply(a);
    }
    Browser m_b;
    Mirror m_m;
    Rect m_box{};
};

constexpr int kFloodSendBuffer = 64 * 1024;

struct Flood {
    const char* name;
    // The messages sent over and over.
    std::vector<std::string> messages;
    // The console's peak memory allowed meanwhile, in MB.
    double peakGoal = 64;
};

std::vector<Flood> Floods() {
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123";
    std::vector<std::string> mouse;
    for (int x = 0; x < 1000; x += 7) {
        mouse.push_back(Json{{"t", "mouse"}, {"e", "move"}, {"x", x}, {"y", 760}}.dump());
        mouse.push_back(
            Json{{"t", "mouse"}, {"e", "wheel"}, {"x", x}, {"y", 760}, {"d", -120}}.dump());
    }
    return {
        {"mouse moves and wheel steps", mouse},
        {"typed text", {Json{{"t", "text"}, {"s", digits}}.dump()}},
        {"pasted text", {Json{{"t", "paste"}, {"s", std::string(4096, '7')}}.dump()}},
        // The largest screen alone takes 64 MiB: the bound is that of browsers at the
        // largest screen.
        {"screen sizes",
         {Json{{"t", "size"}, {"w", 8192}, {"h", 8192}}.dump(),
          Json{{"t", "size"}, {"w", 1024}, {"h", 768}}.dump()},
         128},
    };
}

} // namespace

int main(int argc, char** argv) {
    // A word of a flood's name picks that flood alone.
    const std::string only = argc > 1 ? argv[1] : "";
    auto dir =
        std::filesystem::temp_directory_path() / ("qx-flood-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Console c = StartConsole(dir, false);
    if (c.url.empty()) {
        fprintf(stderr, "flood_bench: the console printed no ready line\n");
        return 1;
    }
    int status = 0;
    constexpr int kToggles = 100;
    {
        Measurer b;
        if (!b.Open(c.url)) {
            fprintf(stderr, "flood_bench: the page did not open\n");
            StopConsole(c);
            return 1;
        }
        b.Toggles(6); // warm-up
        std::vector<double> calm = b.Toggles(kToggles);
        const double c50 = Percentile(calm, 0.5), c99 = Percentile(calm, 0.99);
        printf("no flood:                     key to tile p50 %7.2f ms, p99 %7.2f ms\n", c50, c99);

        for (const Flood& f : Floods()) {
            if (std::string(f.name).find(only) == std::string::npos)
                continue;
            ResetPeak(c.pid);
            std::atomic<bool> stop{false};
            std::atomic<long> sent{0};
            std::thread flooder([&] {
                // What is still on its way when the flood stops counts as the flood: the
                // flooder's own socket holds little, so the end is when it stops sending.
                Browser a(false, kFloodSendBuffer);
                if (!a.Open(c.url))
                    return;
                for (size_t i = 0; !stop; ++i) {
                    if (!a.SendText(f.messages[i % f.messages.size()]))
                        return;
                    ++sent;
                }
            });
            while (sent < 100)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::vector<double> during = b.Toggles(kToggles, std::chrono::seconds(3));
            const double peak = PeakMegabytes(c.pid);
            stop = true;
            flooder.join();
            const auto ended = Clock::now();
            // Back to normal: a toggle answers within the calm p99 (or 5 ms) again.
            double recovered = -1;
            while (Ms(Clock::now() - ended) < 5000) {
                if (b.Toggle() <= std::max(c99 * 1.5, 5.0)) {
                    recovered = Ms(Clock::now() - ended);
                    break;
                }
            }
            const double p50 = Percentile(during, 0.5), p99 = Percentile(during, 0.99),
                         most = Percentile(during, 1.0);
            printf("flood of %-28s key to tile p50 %7.2f ms (ratio %.1f), p99 %7.2f ms (ratio "
                   "%.1f; goal 50 ms), most %.2f ms of %zu; %ld messages; peak %.1f MB (goal "
                   "%.0f); normal %.0f ms after (goal 1000)\n",
                   (std::string(f.name) + ":").c_str(), p50, p50 / c50, p99, p99 / c99, most,
                   during.size(), sent.load(), peak, f.peakGoal, recovered);
            if (p99 >= 50 || peak >= f.peakGoal || recovered < 0 || recovered > 1000)
                status = 3;
        }
    }

    // Eight browsers at the largest screen allowed, then shrinking; the browsers above have
    // left first. Then eight again, leaving without shrinking.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const bool shrink : {true, false}) {
        ResetPeak(c.pid);
        std::vector<std::unique_ptr<Browser>> browsers;
        for (int i = 0; i < 8; ++i) {
            // A flooder's place is free once the console has read what it left behind.
            const auto until = Clock::now() + std::chrono::seconds(5);
            do {
                browsers.push_back(std::make_unique<Browser>(false));
                if (browsers.back()->Open(c.url))
                    break;
                browsers.pop_back();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } while (Clock::now() < until);
            if (browsers.size() != static_cast<size_t>(i + 1)) {
                fprintf(stderr, "flood_bench: browser %d was refused\n", i + 1);
                status = 3;
                break;
            }
            browsers.back()->Send({{"t", "size"}, {"w", 8192}, {"h", 8192}});
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double peak = PeakMegabytes(c.pid);
        if (shrink)
            for (auto& b : browsers)
                b->Send({{"t", "size"}, {"w", 1024}, {"h", 768}});
        else
            browsers.clear();
        const auto since = Clock::now();
        double after = ResidentMegabytes(c.pid), settled = -1;
        while (Ms(Clock::now() - since) < 5000) {
            after = ResidentMegabytes(c.pid);
            if (after < 64) {
                settled = Ms(Clock::now() - since);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (shrink) {
            browsers.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            printf("eight browsers at the largest screen: peak %.1f MB (goal 128, ratio %.2f); "
                   "after they shrink %.1f MB (goal 64) within %.0f ms (goal 5000); after they "
                   "leave %.1f MB\n",
                   peak, peak / 128, after, settled, ResidentMegabytes(c.pid));
        } else {
            printf("eight browsers at the largest screen again: peak %.1f MB (goal 128, ratio "
                   "%.2f); after they leave without shrinking %.1f MB (goal 64) within %.0f ms "
                   "(goal 5000)\n",
                   peak, peak / 128, after, settled);
        }
        if (peak >= 128 || settled < 0)
            status = 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    StopConsole(c);
    std::filesystem::remove_all(dir);
    return status;
}
