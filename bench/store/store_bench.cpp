// Store benchmarks: a locked five-item save and item reads against hand-written SQLite, and the
// latency of a change from its commit in one process to its callback in another against a bare
// inotify wake-up between two processes; and the size of the write-ahead log while a lock is
// held, against none held.
#include "Latency.h"
#include "SectionSave.h"
#include "QXCompM.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The directory of every database and test file here. main sets it before the benchmarks run,
// since they build their paths from it, and removes it at the end.
std::string g_strDir;

// The caller owns the handle and closes it. The file is opened again for each new SqliteSave, so
// the table may already be there, hence IF NOT EXISTS.
sqlite3* OpenReference(const std::string& strFile) {
    sqlite3* db = nullptr;
    sqlite3_open(strFile.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE IF NOT EXISTS items(comp TEXT NOT NULL, key TEXT NOT NULL, "
                 "name TEXT NOT NULL, type INTEGER NOT NULL, value, PRIMARY KEY(comp, key)) "
                 "WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    return db;
}

// The same five rows written by hand in one transaction, same journal and durability.
class SqliteSave {
public:
    // A file apart from the store's, so the two writers never wait for each other's locks.
    SqliteSave() : m_db(OpenReference(g_strDir + "/reference.db")) {
        // ?1 fills both key and name, so a row needs just two bindings. All three statements are
        // prepared here once, which keeps parsing out of the timed Run.
        sqlite3_prepare_v2(m_db,
                           "INSERT OR REPLACE INTO items(comp, key, name, type, value) "
                           "VALUES('local:\\mailnotifier', ?1, ?1, 1, ?2)",
                           -1, &m_pPut, nullptr);
        // IMMEDIATE takes the write lock at the start instead of at the first INSERT.
        sqlite3_prepare_v2(m_db, "BEGIN IMMEDIATE", -1, &m_pBegin, nullptr);
        sqlite3_prepare_v2(m_db, "COMMIT", -1, &m_pCommit, nullptr);
    }
    SqliteSave(const SqliteSave&) = delete;
    SqliteSave& operator=(const SqliteSave&) = delete;
    // The statements go before the connection: sqlite3_close refuses to close one that still has
    // prepared statements.
    ~SqliteSave() {
        sqlite3_finalize(m_pPut);
        sqlite3_finalize(m_pBegin);
        sqlite3_finalize(m_pCommit);
        sqlite3_close(m_db);
    }
    bool Run() {
        sqlite3_step(m_pBegin);
        sqlite3_reset(m_pBegin);
        for (int i = 0; i < 5; ++i) {
            // SQLITE_STATIC makes SQLite keep the pointer without copying; the item names are
            // literals that live as long as the program.
            sqlite3_bind_text(m_pPut, 1, kSectionItems[i], -1, SQLITE_STATIC);
            // The first Run writes 1 to 5, the second 6 to 10, so every row gets a new value each
            // time.
            sqlite3_bind_int64(m_pPut, 2, ++m_n);
            sqlite3_step(m_pPut);
            // A statement that has been stepped must be reset before it can be bound again.
            sqlite3_reset(m_pPut);
        }
        // The commit's result stands for the round. A failed BEGIN shows here as well, because
        // COMMIT without an open transaction is an error.
        const bool bOk = sqlite3_step(m_pCommit) == SQLITE_DONE;
        sqlite3_reset(m_pCommit);
        return bOk;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_pPut = nullptr;
    sqlite3_stmt* m_pBegin = nullptr;
    sqlite3_stmt* m_pCommit = nullptr;
    int64_t m_n = 0;
};

void BM_StoreFiveWrites(benchmark::State& state) {
    // The library calls this function several times while it looks for an iteration count. Each
    // call builds a new SectionSave, which writes the items from 0 again to match its own m_dwOld;
    // that setup is outside the timed loop.
    SectionSave save(g_strDir + "/store.db", COMP_LOCK_READ);
    for (auto _ : state) {
        if (!save.Run())
            state.SkipWithError("save failed");
    }
}

void BM_SqliteFiveWrites(benchmark::State& state) {
    SqliteSave save;
    for (auto _ : state) {
        if (!save.Run())
            state.SkipWithError("commit failed");
    }
}

void BM_StoreReadNumber(benchmark::State& state) {
    CQxCompMan store((g_strDir + "/store.db").c_str());
    const uint32_t dw = 511;
    // Writes the row before the timing starts. BM_SqliteReadNumber reads this same row and writes
    // none itself.
    store.ChkUpdateItem(kSectionPath, "Message Type", COMP_TYPE_NUMBER, &dw, 4, nullptr, 0);
    for (auto _ : state) {
        // cb is passed by address, so it is set anew for each read.
        uint32_t dwValue = 0, cb = 4;
        store.ReadItem(kSectionPath, "Message Type", COMP_TYPE_NUMBER, &dwValue, &cb, nullptr, 0);
        benchmark::DoNotOptimize(dwValue);
    }
}

void BM_StoreReadText(benchmark::State& state) {
    CQxCompMan store((g_strDir + "/store.db").c_str());
    const char sz[] = "first@example.hu; second@example.hu";
    // sizeof counts the terminating zero, so 36 bytes are passed for the 35 characters.
    store.ChkUpdateItem(kSectionPath, "Address", COMP_TYPE_TEXT, sz, sizeof sz, nullptr, 0);
    for (auto _ : state) {
        char szValue[COMP_MAX_PATH];
        uint32_t cb = sizeof szValue;
        store.ReadItem(kSectionPath, "Address", COMP_TYPE_TEXT, szValue, &cb, nullptr, 0);
        benchmark::DoNotOptimize(szValue);
    }
}

// The raw prepared SELECT of the same row of the same database, copying the value out.
void RawSelect(benchmark::State& state, const char* pszKey, bool bText) {
    // A second, plain connection to the store's own file, with the statement prepared outside the
    // loop. If the row is missing, the loop times an empty search, so the store's benchmark for
    // the same item has to run first.
    sqlite3* db = nullptr;
    sqlite3_open((g_strDir + "/store.db").c_str(), &db);
    sqlite3_stmt* p = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, value FROM items WHERE comp=?1 AND key=?2", -1, &p,
                       nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(p, 1, "local:\\mailnotifier", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 2, pszKey, -1, SQLITE_STATIC);
        if (sqlite3_step(p) == SQLITE_ROW) {
            if (bText) {
                char szValue[COMP_MAX_PATH];
                const auto* pText = sqlite3_column_text(p, 1);
                // The length is asked for after the text, since sqlite3_column_text may convert
                // the value and change it. The cap of 1023 leaves room for the terminator in 1024
                // bytes, which szValue has to hold.
                const int n = std::min(sqlite3_column_bytes(p, 1), 1023);
                std::memcpy(szValue, pText, static_cast<size_t>(n));
                szValue[n] = '\0';
                benchmark::DoNotOptimize(szValue);
            } else {
                const uint32_t dw = static_cast<uint32_t>(sqlite3_column_int64(p, 1));
                benchmark::DoNotOptimize(dw);
            }
        }
        // Ends the read and its snapshot, and lets the next round bind again.
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    sqlite3_close(db);
}

void BM_SqliteReadNumber(benchmark::State& state) {
    // SQLite compares text byte by byte by default, so the key has to be spelled in lower case as
    // the column holds it, unlike the name given to the store.
    RawSelect(state, "message type", false);
}
void BM_SqliteReadText(benchmark::State& state) {
    RawSelect(state, "address", true);
}

// Benchmarks run in the order of registration unless told otherwise. Each store read stands before
// its SQLite counterpart because it writes the row that both read.
BENCHMARK(BM_StoreFiveWrites);
BENCHMARK(BM_SqliteFiveWrites);
BENCHMARK(BM_StoreReadNumber);
BENCHMARK(BM_SqliteReadNumber);
BENCHMARK(BM_StoreReadText);
BENCHMARK(BM_SqliteReadText);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Takes the times and then passes the runs on, so the usual table is still printed. Of several
    // runs with one name the last stays.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_times;
};

// The reference: a bare inotify wake-up between two processes, from a file write to the
// watcher reading the clock.
std::vector<double> MeasureInotify(int nWakes) {
    const std::string strFile = g_strDir + "/wake";
    // Creates the file before the fork, because a watch can be set only on a path that exists.
    FILE* f = std::fopen(strFile.c_str(), "w");
    std::fclose(f);
    int fdTimes[2], fdReady[2];
    if (pipe(fdTimes) != 0 || pipe(fdReady) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        // Without flags the descriptor blocks, so read sleeps until an event arrives.
        const int fdIn = inotify_init1(0);
        inotify_add_watch(fdIn, strFile.c_str(), IN_MODIFY);
        // Sent after the watch is in place: an earlier write would raise no event, and the parent
        // would wait for its report in vain.
        [[maybe_unused]] ssize_t n = write(fdReady[1], "r", 1);
        alignas(inotify_event) char buf[4096];
        for (int i = 0; i < nWakes; ++i) {
            // One read may return several events but counts as one wake-up. The parent writes
            // again only after the report, which keeps writes and wake-ups in step.
            if (read(fdIn, buf, sizeof buf) <= 0)
                break;
            const int64_t t = NowNs();
            n = write(fdTimes[1], &t, sizeof t);
        }
        // Leaves without flushing the output buffers copied by the fork, which would print the
        // parent's text twice.
        _exit(0);
    }
    char c;
    ReadAll(fdReady[0], &c, 1);
    const int fd = open(strFile.c_str(), O_WRONLY);
    std::vector<double> vecUs;
    for (int i = 0; i < nWakes; ++i) {
        const int64_t t0 = NowNs();
        // Writes the same byte at offset 0 each time: the file stays one byte long, yet each write
        // raises IN_MODIFY.
        [[maybe_unused]] const ssize_t n = pwrite(fd, "w", 1, 0);
        int64_t t = 0;
        if (!ReadAll(fdTimes[0], &t, sizeof t))
            break;
        vecUs.push_back((t - t0) / 1000.0);
    }
    close(fd);
    waitpid(pid, nullptr, 0);
    return vecUs;
}

// Commit times depend on the disk's momentary load, so the two saves are also timed in
// alternation, each round both, and their medians compared.
double PairedSaveRatio(int nRounds) {
    // Uses the benchmarks' files again; the constructor writes the items from 0, so it does not
    // matter where earlier saves left them.
    SectionSave store(g_strDir + "/store.db", COMP_LOCK_READ);
    SqliteSave reference;
    std::vector<double> vecStore, vecReference;
    for (int i = 0; i < nRounds; ++i) {
        for (int nTurn = 0; nTurn < 2; ++nTurn) {
            // Even rounds time the store first and odd rounds the reference, so neither gains from
            // its place in the round.
            const bool bStore = (nTurn == 0) == (i % 2 == 0);
            const int64_t t0 = NowNs();
            const bool bOk = bStore ? store.Run() : reference.Run();
            const double dUs = (NowNs() - t0) / 1000.0;
            // 0 marks a failed save; main tests for it before printing a ratio.
            if (!bOk)
                return 0;
            (bStore ? vecStore : vecReference).push_back(dUs);
        }
    }
    return Percentile(vecStore, 0.5) / Percentile(vecReference, 0.5);
}

// The largest size the write-ahead log reaches while a busy writer commits, with another party
// holding a lock meanwhile (none, a lock alone, or a lock whose section has read).
enum class Holder { None, Lock, LockAfterRead };
double MaxWalMegabytes(Holder holder, const char* pszName) {
    // Each case has its own database, so its log does not start with what another case left.
    const std::string strFile = g_strDir + "/" + pszName + ".db";
    CQxCompMan writer(strFile.c_str());
    CQxCompMan holderParty(strFile.c_str());
    const uint32_t dwOne = 1;
    // Gives the section a row for the holder to read later.
    holderParty.ChkUpdateItem(kSectionPath, "Enabled", COMP_TYPE_NUMBER, &dwOne, 4, nullptr, 0);
    // The lock covers kSectionPath while the writer works in "Local:\\Busy", so the two use
    // different sections.
    if (holder != Holder::None)
        holderParty.LockComponent(kSectionPath, COMP_LOCK_WRITE, 0xFFFFFFFF);
    // An open read snapshot keeps SQLite from starting the log over, so new commits are added to
    // its end. This case shows what that costs.
    if (holder == Holder::LockAfterRead) {
        uint32_t dw = 0, cb = 4;
        holderParty.ReadItem(kSectionPath, "Enabled", COMP_TYPE_NUMBER, &dw, &cb);
    }
    uintmax_t nMax = 0;
    for (int i = 0; i < 1500; ++i) {
        // The letter changes with each commit, a to z and then a again from i = 26, so no text
        // equals the one before it.
        const std::string strText(3000, static_cast<char>('a' + i % 26));
        writer.ChkUpdateItem("Local:\\Busy", "Text", COMP_TYPE_TEXT, strText.c_str(),
                             static_cast<uint32_t>(strText.size() + 1), nullptr, 0);
        std::error_code ec;
        nMax = std::max(nMax, std::filesystem::file_size(strFile + "-wal", ec));
    }
    if (holder != Holder::None)
        holderParty.UnlockComponent(kSectionPath);
    return static_cast<double>(nMax) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    char szTemplate[] = "/tmp/qxstore-bench-XXXXXX";
    if (!mkdtemp(szTemplate))
        return 1;
    g_strDir = szTemplate;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nratio, store against hand-written SQLite (goal at most 1.30):\n");
    const double dSave = PairedSaveRatio(2000);
    if (dSave > 0)
        std::printf("  %-22s %.2f (medians of 2000 alternating rounds)\n", "five writes, one lock",
                    dSave);
    else
        std::printf("  five writes, one lock: a save failed\n");
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_StoreReadNumber", "BM_SqliteReadNumber"}, {"BM_StoreReadText", "BM_SqliteReadText"}};
    for (const auto& [pszStore, pszRef] : pairs) {
        if (reporter.m_times.count(pszStore) && reporter.m_times.count(pszRef))
            std::printf("  %-22s %.2f\n", pszStore,
                        reporter.m_times[pszStore] / reporter.m_times[pszRef]);
    }

    const int nChanges = 2000;
    const Latency lat = MeasureNotification(nChanges, g_strDir + "/latency.db");
    const std::vector<double> wake = MeasureInotify(nChanges);
    const double dMedian = Percentile(lat.vecUs, 0.5), dP99 = Percentile(lat.vecUs, 0.99);
    const double dWake = Percentile(wake, 0.5);
    std::printf("\nchange commit to callback in another process, %zu changes:\n", lat.vecUs.size());
    std::printf("  from the commit's return: median %.1f us (goal under 100), 99th percentile "
                "%.1f us (goal under 1000); %ld callbacks ran before it returned\n",
                dMedian, dP99, lat.nEarly);
    std::printf("  from the commit's start, its disk write included: median %.1f us, 99th "
                "percentile %.1f us\n",
                Percentile(lat.vecCallUs, 0.5), Percentile(lat.vecCallUs, 0.99));
    std::printf("  missed %ld (goal 0)\n",
                lat.nMissed + (nChanges - static_cast<long>(lat.vecUs.size())));
    // Most callbacks run before the writer's commit call has returned, so the medians say
    // little; the tails compare.
    const double dWakeP99 = Percentile(wake, 0.99);
    std::printf("  reference, a bare inotify wake-up between two processes: median %.1f us, "
                "99th percentile %.1f us; ratio of the 99th percentiles %.2f\n",
                dWake, dWakeP99, dWakeP99 > 0 ? dP99 / dWakeP99 : 0.0);

    const double dFree = MaxWalMegabytes(Holder::None, "wal-free");
    const double dLock = MaxWalMegabytes(Holder::Lock, "wal-lock");
    const double dRead = MaxWalMegabytes(Holder::LockAfterRead, "wal-read");
    std::printf("\nwrite-ahead log under a held lock, 1500 commits of 3 KB by another party:\n");
    std::printf("  reference, no lock held: %.1f MB\n", dFree);
    std::printf("  a lock held throughout: %.1f MB, ratio %.2f (goal at most 1.5)\n", dLock,
                dFree > 0 ? dLock / dFree : 0.0);
    std::printf(
        "  a lock held throughout after a read inside it (its snapshot is kept until 250 ms "
        "without an operation, most of this run): %.1f MB, "
        "ratio %.2f\n",
        dRead, dFree > 0 ? dRead / dFree : 0.0);
    std::filesystem::remove_all(g_strDir);
    return 0;
}
