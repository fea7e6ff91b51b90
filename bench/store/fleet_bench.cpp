// Many machines on one server over loopback: each machine writes its own section at a steady
// rate and, in the registered runs, watches its neighbour's. Reports commits sustained against
// offered, the write call's 99th percentile, the commit to the neighbour's callback, and the
// server's CPU, against the same fleet with nobody registered as the floor.
//
// fleet_bench [SECONDS] [MACHINES...]: the length of each run (default 10) and the fleet sizes
// (default 400 and 800, writing 400 commits a second between them each). Sizes the machine
// cannot hold (two connections per machine, counted at 4 MB each, server and client side; about
// 2.5 MB were measured) in half of its available memory are reduced, and said so.
#include "Latency.h"
#include "PgServer.h"
#include "QXCompM.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWorkers = 4;          // client processes the machines are spread over
constexpr int kWritersPerWorker = 8; // threads that make a worker's machines' writes
constexpr double kFleetRate = 400;   // commits a second of the whole fleet

std::string Section(int nMachine) {
    return "Windows:\\m" + std::to_string(nMachine) + "\\FLEET\\MailNotifier";
}

// CPU seconds the server's processes have used, from /proc.
double ServerCpuSeconds(const PgServer& server) {
    std::ifstream pidFile(server.Folder() + "/data/postmaster.pid");
    long nPostmaster = 0;
    pidFile >> nPostmaster;
    double dTicks = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string strName = entry.path().filename().string();
        if (strName.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string strLine;
        std::getline(stat, strLine);
        // The fields after the command's closing parenthesis: state, ppid, ... utime stime.
        const size_t nParen = strLine.rfind(')');
        if (nParen == std::string::npos)
            continue;
        std::istringstream fields(strLine.substr(nParen + 2));
        std::string strState;
        long nParent = 0;
        fields >> strState >> nParent;
        if (nParent != nPostmaster && std::atol(strName.c_str()) != nPostmaster)
            continue;
        std::string strSkip;
        for (int i = 0; i < 9; ++i)
            fields >> strSkip;
        double dUser = 0, dSystem = 0;
        fields >> dUser >> dSystem;
        dTicks += dUser + dSystem;
    }
    return dTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What one worker measured.
struct WorkerResult {
    int64_t nWrites = 0, nFailed = 0;
    std::vector<double> vecWriteUs, vecCallbackUs;
};

// A machine of a worker: its party and the start of its last write, which its neighbour's
// callback measures from.
struct Machine {
    std::unique_ptr<CQxCompMan> pStore;
    std::string strSection;
    std::atomic<int64_t> nWriteStart{0};
};

struct Heard {
    std::mutex mutex;
    std::vector<double> vecUs;
};

struct Watch {
    Machine* pWatched;
    Heard* pHeard;
    static int32_t Callback(const char*, const char*, uint32_t, uint32_t, uint32_t, void* p) {
        auto* pWatch = static_cast<Watch*>(p);
        const double dUs = (NowNs() - pWatch->pWatched->nWriteStart.load()) / 1000.0;
        std::lock_guard<std::mutex> lock(pWatch->pHeard->mutex);
        pWatch->pHeard->vecUs.push_back(dUs);
        return 0;
    }
};

// The worker's machines nFirst.. nFirst+nCount-1: connect, register when asked, report ready,
// wait for the start, write for dSeconds at dRate each, report.
void RunWorker(const std::string& strStore, int nFirst, int nCount, bool bRegister, double dRate,
               double dSeconds, int fdReady, int fdGo, int fdResult) {
    std::vector<Machine> machines(static_cast<size_t>(nCount));
    Heard heard;
    std::vector<Watch> watches(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        Machine& m = machines[static_cast<size_t>(i)];
        m.pStore = std::make_unique<CQxCompMan>(strStore.c_str());
        m.strSection = Section(nFirst + i);
        const uint32_t dwZero = 0;
        m.pStore->ChkUpdateItem(m.strSection.c_str(), "Counter", COMP_TYPE_NUMBER, &dwZero, 4,
                                nullptr, 0);
    }
    for (int i = 0; bRegister && i < nCount; ++i) {
        // The neighbour within the worker, so that its write's start is at hand.
        Machine& watched = machines[static_cast<size_t>((i + 1) % nCount)];
        watches[static_cast<size_t>(i)] = {&watched, &heard};
        machines[static_cast<size_t>(i)].pStore->RegisterNotification(
            watched.strSection.c_str(), "Counter", QXNF_ITEM | QXNF_VALUE, Watch::Callback,
            &watches[static_cast<size_t>(i)]);
    }
    char c = 'r';
    [[maybe_unused]] ssize_t n = write(fdReady, &c, 1);
    ReadAll(fdGo, &c, 1);

    WorkerResult result;
    std::mutex resultMutex;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(dSeconds);
    const auto period = std::chrono::duration<double>(1.0 / dRate);
    std::vector<std::thread> writers;
    for (int t = 0; t < kWritersPerWorker; ++t) {
        writers.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(nFirst + t));
            std::uniform_real_distribution<double> phase(0, period.count());
            // Each machine of this thread: its next write, spread evenly over the period.
            std::vector<std::pair<std::chrono::steady_clock::time_point, int>> due;
            for (int i = t; i < nCount; i += kWritersPerWorker)
                due.push_back({start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::duration<double>(phase(random))),
                               i});
            std::vector<double> vecUs;
            int64_t nWrites = 0, nFailed = 0;
            uint32_t dwValue = 1;
            while (!due.empty()) {
                auto next = std::min_element(due.begin(), due.end());
                if (next->first >= end)
                    break;
                std::this_thread::sleep_until(next->first);
                Machine& m = machines[static_cast<size_t>(next->second)];
                const int64_t t0 = NowNs();
                m.nWriteStart = t0;
                ++dwValue;
                const int32_t nResult = m.pStore->ChkUpdateItem(
                    m.strSection.c_str(), "Counter", COMP_TYPE_NUMBER, &dwValue, 4, nullptr, 0);
                vecUs.push_back((NowNs() - t0) / 1000.0);
                ++(nResult == 0 ? nWrites : nFailed);
                next->first += std::chrono::duration_cast<std::chrono::nanoseconds>(period);
            }
            std::lock_guard<std::mutex> lock(resultMutex);
            result.nWrites += nWrites;
            result.nFailed += nFailed;
            result.vecWriteUs.insert(result.vecWriteUs.end(), vecUs.begin(), vecUs.end());
        });
    }
    for (std::thread& w : writers)
        w.join();
    // The last callbacks arrive within milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard<std::mutex> lock(heard.mutex);
        result.vecCallbackUs = heard.vecUs;
    }
    const auto send = [&](const void* p, size_t nBytes) {
        [[maybe_unused]] ssize_t nWritten = write(fdResult, p, nBytes);
    };
    send(&result.nWrites, sizeof result.nWrites);
    send(&result.nFailed, sizeof result.nFailed);
    for (const std::vector<double>* pVec : {&result.vecWriteUs, &result.vecCallbackUs}) {
        const uint64_t nSize = pVec->size();
        send(&nSize, sizeof nSize);
        send(pVec->data(), nSize * sizeof(double));
    }
    machines.clear();
}

struct Run {
    int nMachines = 0;
    double dRate = 0;
    bool bRegister = false;
    WorkerResult total;
    double dCpuSeconds = 0;
};

Run RunFleet(PgServer& server, const std::string& strStore, int nMachines, double dRate,
             bool bRegister, double dSeconds) {
    Run run{nMachines, dRate, bRegister, {}, 0};
    std::vector<pid_t> children;
    std::vector<int> readyFds, goFds, resultFds;
    for (int w = 0; w < kWorkers; ++w) {
        int ready[2], go[2], result[2];
        if (pipe(ready) != 0 || pipe(go) != 0 || pipe(result) != 0)
            return run;
        const int nFirst = nMachines * w / kWorkers;
        const int nCount = nMachines * (w + 1) / kWorkers - nFirst;
        const pid_t pid = fork();
        if (pid == 0) {
            RunWorker(strStore, nFirst, nCount, bRegister, dRate, dSeconds, ready[1], go[0],
                      result[1]);
            _exit(0);
        }
        children.push_back(pid);
        readyFds.push_back(ready[0]);
        goFds.push_back(go[1]);
        resultFds.push_back(result[0]);
        close(ready[1]);
        close(go[0]);
        close(result[1]);
    }
    char c;
    for (int fd : readyFds)
        ReadAll(fd, &c, 1);
    const double dCpuStart = ServerCpuSeconds(server);
    for (int fd : goFds) {
        [[maybe_unused]] ssize_t n = write(fd, "g", 1);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(dSeconds));
    run.dCpuSeconds = ServerCpuSeconds(server) - dCpuStart;
    for (int fd : resultFds) {
        int64_t nWrites = 0, nFailed = 0;
        ReadAll(fd, &nWrites, sizeof nWrites);
        ReadAll(fd, &nFailed, sizeof nFailed);
        run.total.nWrites += nWrites;
        run.total.nFailed += nFailed;
        for (std::vector<double>* pVec : {&run.total.vecWriteUs, &run.total.vecCallbackUs}) {
            uint64_t nSize = 0;
            ReadAll(fd, &nSize, sizeof nSize);
            std::vector<double> values(nSize);
            ReadAll(fd, values.data(), nSize * sizeof(double));
            pVec->insert(pVec->end(), values.begin(), values.end());
        }
        close(fd);
    }
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    for (int fd : readyFds)
        close(fd);
    for (int fd : goFds)
        close(fd);
    return run;
}

// Machines that half of the memory available holds, at two connections of 4 MB each.
int MachinesHeld() {
    std::ifstream in("/proc/meminfo");
    for (std::string strLine; std::getline(in, strLine);)
        if (strLine.rfind("MemAvailable:", 0) == 0) // half of it, leaving the rest be
            return static_cast<int>(std::atol(strLine.c_str() + 13) / (2 * 4 * 1024) / 2);
    return 0;
}

void Print(const Run& r, const Run& floor, double dSeconds) {
    const double dOffered = r.nMachines * r.dRate * dSeconds;
    std::printf("  %d machines at %.2f commits/s each, %s:\n", r.nMachines, r.dRate,
                r.bRegister ? "each registered on its neighbour's section"
                            : "nobody registered (the floor)");
    std::printf("    commits sustained %lld of %.0f offered (%.1f%%, goal all), failed %lld\n",
                static_cast<long long>(r.total.nWrites), dOffered,
                dOffered > 0 ? 100.0 * r.total.nWrites / dOffered : 0.0,
                static_cast<long long>(r.total.nFailed));
    std::printf("    write call: median %.2f ms, 99th percentile %.2f ms (goal under 50)\n",
                Percentile(r.total.vecWriteUs, 0.5) / 1000,
                Percentile(r.total.vecWriteUs, 0.99) / 1000);
    if (r.bRegister)
        std::printf("    write start to the neighbour's callback: median %.2f ms, 99th "
                    "percentile %.2f ms (goal under 20), %zu callbacks for %lld commits\n",
                    Percentile(r.total.vecCallbackUs, 0.5) / 1000,
                    Percentile(r.total.vecCallbackUs, 0.99) / 1000, r.total.vecCallbackUs.size(),
                    static_cast<long long>(r.total.nWrites));
    const double dCpuPerCommit = r.total.nWrites ? 1000 * r.dCpuSeconds / r.total.nWrites : 0;
    std::printf("    server CPU %.2f cores, %.3f ms a commit", r.dCpuSeconds / dSeconds,
                dCpuPerCommit);
    if (&r != &floor) {
        const double dFloor =
            floor.total.nWrites ? 1000 * floor.dCpuSeconds / floor.total.nWrites : 0;
        std::printf(" against %.3f ms for the floor, ratio %.2f", dFloor,
                    dFloor > 0 ? dCpuPerCommit / dFloor : 0.0);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const double dSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {400, 800};
    const int nHeld = MachinesHeld();
    const int nLargest = *std::max_element(sizes.begin(), sizes.end());
    std::string strWhy;
    const int nConnections = 2 * std::min(nLargest, nHeld) + 20;
    auto pServer = PgServer::New(strWhy, "-c max_connections=" + std::to_string(nConnections));
    if (!pServer) {
        std::printf("fleet benchmark skipped: %s\n", strWhy.c_str());
        return 0;
    }
    const std::string strStore =
        "host=127.0.0.1 port=" + std::to_string(pServer->Port()) + " user=qx dbname=postgres";
    std::printf("fleet on one server over loopback (TCP 127.0.0.1, fsync off), %d client "
                "processes, runs of %.0f s, %.0f commits a second offered by each fleet:\n",
                kWorkers, dSeconds, kFleetRate);
    for (int nWanted : sizes) {
        const int nMachines = std::min(nWanted, nHeld);
        if (nMachines < nWanted)
            std::printf("  (%d machines reduced to %d: the memory available holds no more)\n",
                        nWanted, nMachines);
        const double dRate = kFleetRate / nWanted;
        const Run floor = RunFleet(*pServer, strStore, nMachines, dRate, false, dSeconds);
        const Run registered = RunFleet(*pServer, strStore, nMachines, dRate, true, dSeconds);
        Print(registered, floor, dSeconds);
        Print(floor, floor, dSeconds);
    }
    return 0;
}
