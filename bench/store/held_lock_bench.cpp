// Other parties' commit rate while one party holds a lock after a read, against the rate with
// no lock held, on both backends: writers in other processes commit to sections of their own
// for the same time in both runs. On the file, also the largest size of its write-ahead log.
#include "Latency.h"
#include "PgServer.h"
#include "QXCompM.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWriters = 4;

struct Figures {
    double dRate = 0;     // commits a second, all writers together
    double dMaxLogMb = 0; // the file's write-ahead log at its largest
};

// Runs the writers for nSeconds, with or without a party that locks a section, reads it and
// holds the lock meanwhile.
Figures Measure(const std::string& strStore, bool bHold, int nSeconds, const std::string& strWal) {
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    const int64_t tEnd = NowNs() + int64_t{nSeconds} * 1000000000;
    std::vector<pid_t> children;
    for (int i = 0; i < kWriters; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            CQxCompMan writer(strStore.c_str());
            const std::string strPath = "Local:\\Writer" + std::to_string(i);
            int64_t nCommits = 0;
            for (uint32_t dw = 0; NowNs() < tEnd; ++dw)
                if (writer.ChkUpdateItem(strPath.c_str(), "Counter", COMP_TYPE_NUMBER, &dw, 4,
                                         nullptr, 0) == 0)
                    ++nCommits;
            [[maybe_unused]] const ssize_t n = write(fds[1], &nCommits, sizeof nCommits);
            _exit(0);
        }
        children.push_back(pid);
    }
    close(fds[1]);
    Figures f;
    {
        CQxCompMan holder(strStore.c_str());
        const uint32_t dwOne = 1;
        holder.ChkUpdateItem("Local:\\Held", "Enabled", COMP_TYPE_NUMBER, &dwOne, 4, nullptr, 0);
        if (bHold) {
            holder.LockComponent("Local:\\Held", COMP_LOCK_READ, 0xFFFFFFFF);
            uint32_t dw = 0, cb = 4;
            holder.ReadItem("Local:\\Held", "Enabled", COMP_TYPE_NUMBER, &dw, &cb);
        }
        uintmax_t nMax = 0;
        while (NowNs() < tEnd) {
            std::error_code ec;
            if (!strWal.empty())
                nMax = std::max(nMax, std::filesystem::file_size(strWal, ec));
            usleep(100000);
        }
        if (bHold)
            holder.UnlockComponent("Local:\\Held");
        f.dMaxLogMb = static_cast<double>(nMax) / (1024.0 * 1024.0);
    }
    int64_t nTotal = 0, nCommits = 0;
    while (read(fds[0], &nCommits, sizeof nCommits) == static_cast<ssize_t>(sizeof nCommits))
        nTotal += nCommits;
    close(fds[0]);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    f.dRate = static_cast<double>(nTotal) / nSeconds;
    return f;
}

void Report(const char* pszBackend, const Figures& free, const Figures& held, bool bLog) {
    std::printf("%s: %d writers, %.0f commits/s without a held lock, %.0f with one held after a "
                "read; ratio %.2f (goal at least 0.80)\n",
                pszBackend, kWriters, free.dRate, held.dRate,
                free.dRate > 0 ? held.dRate / free.dRate : 0.0);
    if (bLog)
        std::printf("  write-ahead log at its largest: %.1f MB without, %.1f MB with the held "
                    "lock (goal under 16 MB)\n",
                    free.dMaxLogMb, held.dMaxLogMb);
}

} // namespace

int main(int argc, char** argv) {
    // The seconds of each run: 180 by default, as long as a user might keep a page open.
    const int nSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 180;
    char szTemplate[] = "/tmp/qxstore-held-XXXXXX";
    if (!mkdtemp(szTemplate))
        return 1;
    const std::string strDir = szTemplate;
    std::printf("held-lock benchmark, %d s a run\n", nSeconds);
    {
        const std::string strFree = strDir + "/free.db", strHeld = strDir + "/held.db";
        const Figures free = Measure(strFree, false, nSeconds, strFree + "-wal");
        const Figures held = Measure(strHeld, true, nSeconds, strHeld + "-wal");
        Report("store file", free, held, true);
    }
    std::fflush(stdout);
    if (PgServer* pServer = PgServer::Get()) {
        const Figures free = Measure(pServer->NewDatabase(), false, nSeconds, "");
        const Figures held = Measure(pServer->NewDatabase(), true, nSeconds, "");
        Report("server", free, held, false);
    } else {
        std::printf("server: skipped, %s\n", PgServer::Why().c_str());
    }
    std::filesystem::remove_all(strDir);
    return 0;
}
