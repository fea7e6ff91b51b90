// Console start to the page shown: `qxconsole --screenshot` as a whole process, its time and
// peak memory, against a bare window-system program that shows one empty frame, in the same
// run. Goals: under 0.5 s and under 64 MB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Sample {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs the program with its arguments (stdout and stderr to /dev/null); wall time and the
// child's peak resident size.
Sample RunOnce(const std::vector<std::string>& argv) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    Sample s;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return s;
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.peakKb = usage.ru_maxrss;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

struct Summary {
    double medianSeconds = 0;
    long peakKb = 0;
    bool ok = true;
};

Summary Measure(const std::vector<std::string>& argv, int runs) {
    std::vector<double> times;
    Summary sum;
    for (int i = 0; i < runs; ++i) {
        Sample s = RunOnce(argv);
        sum.ok = sum.ok && s.ok;
        times.push_back(s.seconds);
        sum.peakKb = std::max(sum.peakKb, s.peakKb);
    }
    std::sort(times.begin(), times.end());
    sum.medianSeconds = times[times.size() / 2];
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::string tpl = (std::filesystem::temp_directory_path() / "qxconbench-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(tpl.data());
    setenv("QX_STORE", (folder / "store.db").c_str(), 1);
    setenv("QX_MUTEX_DIR", (folder / "mutex").c_str(), 1);
    setenv("QX_PROFILE_DIR", folder.c_str(), 1);
    setenv("QX_CONSOLE_CONFIG", (folder / "console.ini").c_str(), 1);
    setenv("QX_REGISTRY", QXBENCH_REGISTRY, 1);

    std::vector<std::string> console = {QXBENCH_CONSOLE, "--lang", "en", "--screenshot",
                                        (folder / "console.png").string()};
    std::vector<std::string> bare = {QXBENCH_BARE_FRAME, (folder / "bare.png").string()};
    // The first start writes the configuration and seeds the store; the runs measure the
    // starts after it, as a user's every day.
    RunOnce(console);
    Summary c = Measure(console, runs);
    Summary b = Measure(bare, runs);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    std::printf("console start to page shown (%d runs, median):\n", runs);
    std::printf("  qxconsole --screenshot  %8.3f s  peak %7.1f MB\n", c.medianSeconds,
                c.peakKb / 1024.0);
    std::printf("  bare frame (floor)      %8.3f s  peak %7.1f MB\n", b.medianSeconds,
                b.peakKb / 1024.0);
    std::printf("  ratio                   %8.2fx time %6.2fx memory\n",
                c.medianSeconds / std::max(b.medianSeconds, 1e-9),
                static_cast<double>(c.peakKb) / std::max(b.peakKb, 1L));
    bool timeGoal = c.medianSeconds < 0.5, memoryGoal = c.peakKb < 64 * 1024;
    std::printf("  goals: time < 0.5 s %s, memory < 64 MB %s\n", timeGoal ? "met" : "MISSED",
                memoryGoal ? "met" : "MISSED");
    if (!c.ok || !b.ok) {
        std::printf("  a run failed (console %s, bare frame %s)\n", c.ok ? "ok" : "failed",
                    b.ok ? "ok" : "failed");
        return 1;
    }
    return 0;
}
