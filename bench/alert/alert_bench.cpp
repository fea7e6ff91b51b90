// qxalertd measured in one run against the test mail server (aiosmtpd, STARTTLS, loopback):
//   latency: an alert accepted by the daemon to its mail's DATA accepted by the server, grouping
//     off, p50 and p99, against a bare libcurl send of the same mail on one reused handle (the
//     floor); goal p99 at most 1.5 times the floor's;
//   throughput: alerts acknowledged durably by the daemon, 32 senders on their own connections;
//     goal at least 5,000 a second;
//   memory: the daemon's peak resident size through a burst of 100,000 alerts and the mails made
//     of them; goal under 64 MB.
//   alert_bench [--rounds N] [--burst N]
#include "Client.h"
#include "MailFormat.h"
#include "percentile.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

// Measures a real daemon process from outside, with its files in a temporary folder. It prepares a
// certificate, a test mail server and the settings, then times single alerts through the daemon
// and the same mails sent straight with libcurl, both ending when the server's file appears. A
// second daemon then takes a burst from 32 threads, which gives the throughput and the peak
// memory. The steps depend on their order: the environment is set before any child starts, and
// memory is read before that daemon is stopped.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string g_dir;

// Starts a program with its stderr appended to the shared log, so g_dir must be set before the
// first call. posix_spawn does not search PATH, so argv[0] has to be a full path. The pointers
// borrow the strings in argv, which outlive the call. A failure gives -1, which Stop ignores.
pid_t Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (g_dir + "/log").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    // The guard matters: kill with -1 would signal every process this user may signal, and 0 this
    // whole process group.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status;
    // Waiting reaps the child and makes sure it has ended before the next stage begins.
    waitpid(pid, &status, 0);
}

// Polls every 5 ms. The condition is tested before the clock, so it runs at least once, and a slow
// condition can overrun the limit by its own length.
bool WaitFor(const std::function<bool()>& cond, int seconds = 20) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!cond()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits on the server's folder for its next saved mail (the server renames it into place just
// before it answers the data); the time it was seen.
class MailArrivals {
public:
    // The watch begins here, so the object must exist before the first mail is sent. Later
    // arrivals queue in the descriptor and are not lost if Next is called after them.
    explicit MailArrivals(const std::string& folder) {
        m_fd = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO);
    }
    ~MailArrivals() { close(m_fd); }
    bool Next(Clock::time_point& at) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0)
            return false;
        // Taken as soon as poll returns, so reading the event is not part of the measured time.
        at = Clock::now();
        char buf[4096];
        // One read may take several queued events. One call stands for one mail only because the
        // latency loops wait for each mail before sending the next.
        return read(m_fd, buf, sizeof buf) > 0;
    }

private:
    int m_fd;
};

using qx::bench::Percentile;

size_t ReadStatusKb(pid_t pid, const char* field) {
    std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find(field);
    // strtoul skips the blanks after the field name and stops at the unit: "VmHWM:   61440 kB"
    // gives 61440. A missing field, or a process that is gone, gives 0.
    return at == std::string::npos
               ? 0
               : std::strtoul(status.c_str() + at + std::strlen(field), nullptr, 10);
}

struct Upload {
    const std::string* text;
    size_t offset;
};

// The read callback libcurl calls for the mail's text until it returns 0. With 1500 bytes of text
// and a 1024-byte buffer it copies 1024, then 476, then 0, which ends the upload.
size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    size_t n = std::min(size * count, up->text->size() - up->offset);
    std::memcpy(buffer, up->text->data() + up->offset, n);
    up->offset += n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 200, burst = 100000;
    // Options are read in pairs; an unknown name is skipped with its value, and a last argument
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--burst") == 0)
            burst = std::atoi(argv[i + 1]);
    }
    const std::string build = QXBENCH_BUILD_DIR, source = QXBENCH_SOURCE_DIR;
    char pattern[] = "/tmp/qx-alert-bench-XXXXXX";
    g_dir = mkdtemp(pattern);
    // Set in this process so that the store tool and both daemons inherit paths inside the
    // temporary folder.
    setenv("QX_STORE", (g_dir + "/store.db").c_str(), 1);
    setenv("QX_MUTEX_DIR", (g_dir + "/mutex").c_str(), 1);
    setenv("QX_CONSOLE_CONFIG", (g_dir + "/console.ini").c_str(), 1);
    const std::string cert = g_dir + "/cert.pem", key = g_dir + "/key.pem";
    std::string make =
        "/usr/bin/openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
        "-keyout " +
        key + " -out " + cert +
        " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -batch 2>/dev/null";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "alert_bench: openssl could not make a certificate\n");
        return 1;
    }
    const std::string received = g_dir + "/received";
    std::filesystem::create_directories(received);
    pid_t smtp = Spawn({"/usr/bin/python3", source + "/tests/alert/smtp_server.py", "--out",
                        received, "--port-file", g_dir + "/port", "--cert", cert, "--key", key});
    if (!WaitFor([&] { return std::filesystem::exists(g_dir + "/port"); })) {
        std::fprintf(stderr, "alert_bench: the mail server did not start (python3-aiosmtpd)\n");
        return 1;
    }
    const std::string port = ReadText(g_dir + "/port");
    std::system(
        (build + "/store/qxstore set 'Local:\\MailNotifier' Enabled 1 --number >/dev/null && " +
         build +
         "/store/qxstore set 'Local:\\MailNotifier' 'Message Type' 511 --number >/dev/null && " +
         build +
         "/store/qxstore set 'Local:\\MailNotifier' Address ops@example.com --text >/dev/null")
            .c_str());

    auto startDaemon = [&](const std::string& name, const std::string& mail,
                           const std::string& delivery) {
        const std::string config = g_dir + "/" + name + ".ini";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the daemon starts and reads it.
        std::ofstream(config) << "[Daemon]\nData folder = " << g_dir << "/" << name << "\n[Mail]\n"
                              << mail << "\n[Delivery]\n"
                              << delivery << "\n[Journal]\nEnabled = no\n";
        pid_t pid = Spawn({build + "/alert/qxalertd", "--config", config});
        const std::string socket = g_dir + "/" + name + "/qxalertd.sock";
        // A successful connect, not the mere existence of the socket file, shows that the daemon
        // is listening.
        WaitFor([&] {
            qx::alert::Client c;
            std::string e;
            return c.Connect(socket, e);
        });
        return std::make_pair(pid, socket);
    };

    // Latency, the daemon's path.
    MailArrivals arrivals(received);
    auto [daemon, socket] = startDaemon("latency",
                                        "Server = smtp://127.0.0.1:" + port +
                                            "\nCA file = " + cert + "\nFrom = alerts@example.com",
                                        "Group window = 0\nRate interval = 0");
    std::vector<double> viaDaemon, floor;
    {
        qx::alert::Client client;
        std::string error;
        client.Connect(socket, error);
        // Ten extra rounds are sent and left out of the figures: 200 rounds mean 210 alerts and
        // 200 samples.
        for (int i = 0; i < rounds + 10; ++i) {
            auto reply = client.Call(
                {{"op", "send"}, {"type", 1}, {"subject", "latency " + std::to_string(i)}}, error);
            // From the moment the daemon has the alert on disk and says so.
            auto t0 = Clock::now();
            Clock::time_point at;
            if (!reply || !reply->value("ok", false) || !arrivals.Next(at)) {
                std::fprintf(stderr, "alert_bench: an alert was not delivered: %s\n",
                             error.c_str());
                return 1;
            }
            if (i >= 10) // the first few open the session
                viaDaemon.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
        }
    }
    // Stopped before the floor is measured, so that none of its mails can be taken for a bare
    // send's.
    Stop(daemon);
    // The floor: the same mail, sent with a bare libcurl handle kept open as the daemon's is.
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        CURL* curl = curl_easy_init();
        qx::alert::MailContext ctx;
        ctx.from = "alerts@example.com";
        ctx.machine = "bench";
        ctx.names = qx::types::DefaultMessageTypes(false);
        ctx.uid = "floor";
        const std::string url = "smtp://127.0.0.1:" + port;
        for (int i = 0; i < rounds + 10; ++i) {
            qx::alert::MailRow row;
            row.id = i + 1;
            row.address = "ops@example.com";
            row.type = 1;
            row.firstAlert = i + 1;
            row.count = 1;
            std::vector<qx::alert::StoredAlert> listed(1);
            listed[0].id = i + 1;
            listed[0].alert = {
                1, "latency " + std::to_string(i), "", "qxalert", "root", qx::alert::NowMs()};
            // The clock starts before the text is composed, so the floor includes that work as
            // well as the sending.
            auto t0 = Clock::now();
            const std::string text =
                qx::alert::ComposeAlertMail(ctx, row, listed, qx::alert::NowMs());
            Upload up{&text, 0};
            // libcurl does not copy this list, so it is freed only after the transfer. The upload
            // state is also used by pointer and must live as long.
            curl_slist* rcpt = curl_slist_append(nullptr, "<ops@example.com>");
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<alerts@example.com>");
            curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
            curl_easy_setopt(curl, CURLOPT_READDATA, &up);
            // Requires TLS: the send fails if the server does not offer it, so the floor cannot
            // silently become a plain-text figure.
            curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curl_easy_setopt(curl, CURLOPT_CAINFO, cert.c_str());
            CURLcode rc = curl_easy_perform(curl);
            curl_slist_free_all(rcpt);
            Clock::time_point at;
            if (rc != CURLE_OK || !arrivals.Next(at)) {
                std::fprintf(stderr, "alert_bench: the bare send failed: %s\n",
                             curl_easy_strerror(rc));
                return 1;
            }
            if (i >= 10)
                floor.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
        }
        curl_easy_cleanup(curl);
    }
    const double p50 = Percentile(viaDaemon, 0.5), p99 = Percentile(viaDaemon, 0.99);
    const double f50 = Percentile(floor, 0.5), f99 = Percentile(floor, 0.99);
    // The ratio compares the two p99 values: 6 ms against 4 ms gives 1.50, just within the goal.
    std::printf(
        "latency, alert accepted to DATA accepted (%d rounds): daemon p50 %.2f ms p99 %.2f ms; "
        "bare libcurl p50 %.2f ms p99 %.2f ms; p99 ratio %.2f (goal at most 1.5)\n",
        rounds, p50, p99, f50, f99, p99 / f99);

    // Throughput into the outbox and the daemon's memory through a burst.
    auto [bulk, bulkSocket] = startDaemon("burst", "", "Group window = 1s\nRate interval = 0");
    std::atomic<int> next{0}, acknowledged{0};
    auto t0 = Clock::now();
    std::vector<std::thread> senders;
    for (int t = 0; t < 32; ++t)
        senders.emplace_back([&, socket = bulkSocket] {
            qx::alert::Client client;
            std::string error;
            if (!client.Connect(socket, error))
                return;
            // The atomic counter hands each number to exactly one sender, so a fast connection
            // takes more of the burst than a slow one.
            for (int i; (i = next++) < burst;) {
                auto reply = client.Call(
                    {{"op", "send"}, {"type", 2}, {"subject", "burst " + std::to_string(i)}},
                    error);
                // A refused or lost alert ends this sender while the others go on with the
                // remaining numbers. Its own number is not retried, so the final count falls short
                // of the burst.
                if (!reply || !reply->value("ok", false))
                    return;
                ++acknowledged;
            }
        });
    for (std::thread& t : senders)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Only acknowledged alerts count: 100,000 in 12.5 s is 8,000 a second, a ratio of 1.60.
    const double rate = acknowledged / seconds;
    std::printf(
        "throughput, alerts acknowledged durably (32 senders): %d in %.2f s, %.0f a second; "
        "ratio to the goal of 5,000: %.2f\n",
        acknowledged.load(), seconds, rate, rate / 5000);
    // The burst's mail is made once the window has passed; the peak covers that too.
    WaitFor(
        [&, socket = bulkSocket] {
            qx::alert::Client c;
            std::string e;
            if (!c.Connect(socket, e))
                return false;
            auto reply = c.Call({{"op", "status"}}, e);
            // A missing count reads as -1, so it is not mistaken for an empty queue.
            return reply && (*reply)["status"]["queue"].value("waiting alerts", -1) == 0;
        },
        120);
    // VmHWM is the highest resident size over the life of the process, so one reading is enough,
    // but it must come before Stop, after which the /proc entry is gone.
    const size_t peakKb = ReadStatusKb(bulk, "VmHWM:");
    // The kernel reports kilobytes: 61440 prints as 60.0 MB and a ratio of 0.94.
    std::printf(
        "memory, the daemon's peak through %d alerts: %.1f MB; ratio to the goal of 64 MB: %.2f\n",
        burst, peakKb / 1024.0, peakKb / 1024.0 / 64);
    Stop(bulk);
    Stop(smtp);
    std::filesystem::remove_all(g_dir);
    // The exit code tells whether the whole burst was acknowledged; a missed goal shows only in
    // the printed ratios.
    return acknowledged == burst ? 0 : 1;
}
