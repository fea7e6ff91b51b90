// Time stamps, percentiles and the latency of change notifications between two processes.
#include "Latency.h"

#include "QXCompM.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Measures how long a committed store change takes to reach a callback in another process.
// MeasureNotification forks a watcher that registers OnChange on this path, and three pipes carry
// its readiness, its time stamps and the order to quit. The parent waits for one stamp before it
// writes the next change, so stamps pair with changes by order alone. Both processes read the same
// monotonic clock, which makes their times comparable.
const char* const kLatencyPath = "Local:\\MailNotifier";
} // namespace

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000ll + ts.tv_nsec;
}

namespace {

// The context pointer is the descriptor number itself, not an address. The time is taken before
// the write, so the pipe adds nothing to it.
int32_t OnChange(const char*, const char*, uint32_t, uint32_t, uint32_t, void* pContext) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(pContext));
    const int64_t t = NowNs();
    [[maybe_unused]] const ssize_t n = write(fd, &t, sizeof t);
    return 0;
}

} // namespace

// A pipe may deliver fewer bytes than asked, so this loops until n have arrived; end of file or an
// error gives false.
bool ReadAll(int fd, void* p, size_t n) {
    auto* pc = static_cast<char*>(p);
    while (n > 0) {
        const ssize_t r = read(fd, pc, n);
        if (r <= 0)
            return false;
        pc += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

Latency MeasureNotification(int nChanges, const std::string& strFile) {
    int fdTimes[2], fdReady[2], fdQuit[2];
    if (pipe(fdTimes) != 0 || pipe(fdReady) != 0 || pipe(fdQuit) != 0)
        std::exit(1);
    // The fork comes before either store object exists, so each process opens its own.
    const pid_t pid = fork();
    if (pid == 0) {
        CQxCompMan watcher(strFile.c_str());
        NFHANDLE* h = watcher.RegisterNotification(
            kLatencyPath, nullptr, QXNF_ITEM | QXNF_VALUE, OnChange,
            reinterpret_cast<void*>(static_cast<intptr_t>(fdTimes[1])));
        [[maybe_unused]] const ssize_t n = write(fdReady[1], h ? "r" : "f", 1);
        char c;
        while (read(fdQuit[0], &c, 1) > 0 && c != 'q') {
        }
        watcher.DeRegisterNotificationSync(h);
        _exit(0);
    }
    CQxCompMan writer(strFile.c_str());
    char c = 0;
    Latency result;
    if (!ReadAll(fdReady[0], &c, 1) || c != 'r') {
        std::fprintf(stderr, "watcher did not register\n");
        std::exit(1);
    }
    for (int i = 0; i < nChanges; ++i) {
        // Counting up from 1 makes every value differ from the one written before it.
        const uint32_t dw = static_cast<uint32_t>(i + 1);
        const int64_t tCall = NowNs();
        writer.ChkUpdateItem(kLatencyPath, "Enabled", COMP_TYPE_NUMBER, &dw, 4, nullptr, 0);
        const int64_t tCommitted = NowNs();
        int64_t tHeard = 0;
        // A change never heard would stop the run here; one heard late shows in the tail.
        if (!ReadAll(fdTimes[0], &tHeard, sizeof tHeard)) {
            ++result.nMissed;
            break;
        }
        // The callback may run before the writing call returns. With the call at 0, its return at
        // 50,000 and the stamp at 40,000 ns, nEarly rises, vecUs gets 0 and vecCallUs gets 40.
        result.nEarly += tHeard < tCommitted;
        result.vecUs.push_back(std::max<int64_t>(0, tHeard - tCommitted) / 1000.0);
        result.vecCallUs.push_back((tHeard - tCall) / 1000.0);
    }
    [[maybe_unused]] const ssize_t n = write(fdQuit[1], "q", 1);
    waitpid(pid, nullptr, 0);
    for (int fd : {fdTimes[0], fdTimes[1], fdReady[0], fdReady[1], fdQuit[0], fdQuit[1]})
        close(fd);
    return result;
}
