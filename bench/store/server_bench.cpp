// The server backend on a local server over a Unix socket: a locked save of five
// compare-and-set writes and one read, each against the same work done by hand over libpq, and
// the latency of a change from its commit in one process to its callback in another against a
// bare NOTIFY/LISTEN round trip between two processes.
#include "Latency.h"
#include "SectionSave.h"
#include "PgServer.h"
#include "QXCompM.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The same by hand: one transaction of five compare-and-set UPDATEs, and one SELECT.
class HandSave {
public:
    // Seeds one row per section item with number 0, matching the zeros m_nOld starts from, so the
    // first Run finds the numbers it compares with. The table is made here, so the database must
    // not already hold one named items.
    explicit HandSave(const std::string& strConninfo) : m_pConn(PQconnectdb(strConninfo.c_str())) {
        Exec("CREATE TABLE items(comp bytea, key bytea, number bigint, PRIMARY KEY(comp, key))");
        for (const char* pszItem : kSectionItems) {
            const char* values[] = {"mailnotifier", pszItem, "0"};
            // Parameters go as text; with no types given the server takes them from the columns,
            // so "0" becomes a bigint.
            PQclear(PQexecParams(m_pConn, "INSERT INTO items VALUES($1, $2, $3)", 3, nullptr,
                                 values, nullptr, nullptr, 0));
        }
    }
    // A copy would hand the same connection to PQfinish twice.
    HandSave(const HandSave&) = delete;
    HandSave& operator=(const HandSave&) = delete;
    ~HandSave() { PQfinish(m_pConn); }
    // The compare is the number = $4 in the WHERE clause and the set is $3. The first run asks for
    // 0 and writes 1, the second asks for 1 and writes 2.
    bool Run() {
        bool bOk = Exec("BEGIN");
        for (int i = 0; i < 5; ++i) {
            const std::string strOld = std::to_string(m_nOld[i]),
                              strNew = std::to_string(m_nOld[i] + 1);
            const char* values[] = {"mailnotifier", kSectionItems[i], strNew.c_str(),
                                    strOld.c_str()};
            PGresult* p = PQexecParams(m_pConn,
                                       "UPDATE items SET number = $3 WHERE comp = $1 AND key = $2 "
                                       "AND number = $4",
                                       4, nullptr, values, nullptr, nullptr, 1);
            // An UPDATE that matches no row still ends in PGRES_COMMAND_OK, so only a count of "1"
            // shows that the old number was found.
            bOk = bOk && PQresultStatus(p) == PGRES_COMMAND_OK &&
                  std::strcmp(PQcmdTuples(p), "1") == 0;
            PQclear(p);
            ++m_nOld[i];
        }
        // COMMIT is sent before bOk is looked at, so the transaction ends even after a failed
        // write and the next BEGIN starts afresh. bOk is still needed, because COMMIT on an
        // aborted transaction rolls back without reporting an error.
        return Exec("COMMIT") && bOk;
    }
    bool Read() {
        const char* values[] = {"mailnotifier", "Message Type"};
        PGresult* p = PQexecParams(m_pConn, "SELECT number FROM items WHERE comp = $1 AND key = $2",
                                   2, nullptr, values, nullptr, nullptr, 1);
        const bool bOk = PQresultStatus(p) == PGRES_TUPLES_OK && PQntuples(p) == 1;
        PQclear(p);
        return bOk;
    }

private:
    // Only for statements that return no rows: a SELECT would answer PGRES_TUPLES_OK and count as
    // a failure here.
    bool Exec(const char* pszSql) {
        PGresult* p = PQexec(m_pConn, pszSql);
        const bool bOk = PQresultStatus(p) == PGRES_COMMAND_OK;
        PQclear(p);
        return bOk;
    }
    PGconn* m_pConn;
    int64_t m_nOld[5] = {};
};

// The statements the store sends for that save, sent by hand: the lock, the section's snapshot
// and its five reads, the five writes, the change-log entry with its NOTIFY, the commit and the
// unlock.
class SameStatements {
public:
    // Creates nothing: qx_items, qx_changes and qx_change_seq must exist in this database before
    // Run.
    explicit SameStatements(const std::string& strConninfo)
        : m_pConn(PQconnectdb(strConninfo.c_str())) {}
    SameStatements(const SameStatements&) = delete;
    SameStatements& operator=(const SameStatements&) = delete;
    ~SameStatements() { PQfinish(m_pConn); }
    bool Run() {
        // The lock is taken before BEGIN because a repeatable-read transaction fixes its snapshot
        // at its first query: the reads then see what an earlier holder committed, and all five
        // see the same state. It belongs to the session, not to the transaction.
        bool bOk = Exec("SELECT pg_try_advisory_lock(1, 12345)", {}) &&
                   Exec("BEGIN ISOLATION LEVEL REPEATABLE READ", {});
        // Exec stands before bOk so that each read is sent even after one has failed; the writes
        // below do the same.
        for (const char* pszItem : kSectionItems)
            bOk = Exec("SELECT name, type::bigint, number, text FROM qx_items WHERE comp = $1 AND "
                       "key = $2",
                       {"hand", pszItem}) &&
                  bOk;
        // A new number for each save, 1 and then 2, written to all five items, so no save repeats
        // the values of the last.
        ++m_n;
        const std::string strValue = std::to_string(m_n);
        for (const char* pszItem : kSectionItems)
            bOk = Exec("INSERT INTO qx_items(comp, key, name, type, number, text) VALUES($1, $2, "
                       "$2, 1, $3, '') ON CONFLICT(comp, key) DO UPDATE SET name = excluded.name, "
                       "type = excluded.type, number = excluded.number, text = excluded.text",
                       {"hand", pszItem, strValue.c_str()}) &&
                  bOk;
        // The order inside matters: next selects from ordered, so the transaction lock is held
        // before the sequence number is drawn, and until the commit. Numbers therefore become
        // visible in rising order. Pruning looks at the 16 lowest entries, deletes those older
        // than 600 seconds and spares the highest. The notification carries the new seq and goes
        // out only at the commit.
        bOk = Exec("WITH ordered AS (SELECT pg_advisory_xact_lock(5, 0)), next AS (SELECT "
                   "nextval('qx_change_seq') AS value FROM ordered), now AS (SELECT "
                   "extract(epoch FROM clock_timestamp())::bigint AS at), pruned AS (DELETE FROM "
                   "qx_changes WHERE seq IN (SELECT seq FROM qx_changes ORDER BY seq LIMIT 16) "
                   "AND at < (SELECT at FROM now) - 600 AND seq < (SELECT max(seq) FROM "
                   "qx_changes)) INSERT INTO qx_changes(seq, party, at, entries) SELECT value, 1, "
                   "(SELECT at FROM now), $1 FROM next RETURNING pg_notify('qxstore_changes', "
                   "seq::text), pg_current_xact_id()::text",
                   {"entries"}) &&
              bOk;
        // Unlocking after the commit lets the next holder see these writes. The commit does not
        // release a session lock, so it takes a statement of its own.
        return Exec("COMMIT", {}) && Exec("SELECT pg_advisory_unlock(1, 12345)", {}) && bOk;
    }

private:
    // Rows are a success here too, since the SELECTs and the INSERT with RETURNING answer
    // PGRES_TUPLES_OK, while BEGIN and COMMIT answer PGRES_COMMAND_OK.
    bool Exec(const char* pszSql, std::initializer_list<const char*> params) {
        const std::vector<const char*> values(params);
        PGresult* p = PQexecParams(m_pConn, pszSql, static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 1);
        const bool bOk =
            PQresultStatus(p) == PGRES_COMMAND_OK || PQresultStatus(p) == PGRES_TUPLES_OK;
        PQclear(p);
        return bOk;
    }
    PGconn* m_pConn;
    int64_t m_n = 0;
};

// Times a and b in alternation, each round both, and answers the two medians in microseconds.
template <class A, class B> std::pair<double, double> Paired(int nRounds, A a, B b) {
    std::vector<double> vecA, vecB;
    for (int i = 0; i < nRounds; ++i) {
        for (int nTurn = 0; nTurn < 2; ++nTurn) {
            // Round 0 runs a then b, round 1 b then a, so neither side always profits from going
            // second and slow drift of the machine falls on both.
            const bool bA = (nTurn == 0) == (i % 2 == 0);
            const int64_t t0 = NowNs();
            // One failure drops the whole measurement; the callers' checks for a zero divisor then
            // print a ratio of 0.
            if (!(bA ? a() : b()))
                return {0, 0};
            (bA ? vecA : vecB).push_back((NowNs() - t0) / 1000.0);
        }
    }
    return {Percentile(vecA, 0.5), Percentile(vecB, 0.5)};
}

// The floor: a NOTIFY in one process heard by a LISTEN in another, from the NOTIFY being sent to
// the listener reading the clock.
std::vector<double> MeasureNotifyListen(int nRounds, const std::string& strConninfo) {
    int fdTimes[2], fdReady[2];
    if (pipe(fdTimes) != 0 || pipe(fdReady) != 0)
        std::exit(1);
    // Each process opens its own connection after the fork, as a libpq connection cannot be shared
    // between two.
    const pid_t pid = fork();
    if (pid == 0) {
        PGconn* pConn = PQconnectdb(strConninfo.c_str());
        PQclear(PQexec(pConn, "LISTEN bench"));
        // Sent only once LISTEN has been carried out, because a session does not receive
        // notifications sent before it.
        [[maybe_unused]] ssize_t n = write(fdReady[1], "r", 1);
        for (int i = 0; i < nRounds;) {
            pollfd pfd = {PQsocket(pConn), POLLIN, 0};
            // A timeout merely goes round again: i counts notifications, not polls.
            poll(&pfd, 1, 5000);
            PQconsumeInput(pConn);
            // One read of the socket may bring several notifications, so the queue is emptied
            // before polling again.
            while (PGnotify* p = PQnotifies(pConn)) {
                PQfreemem(p);
                const int64_t t = NowNs();
                n = write(fdTimes[1], &t, sizeof t);
                ++i;
            }
        }
        PQfinish(pConn);
        // Leaves without flushing the output buffer inherited from the parent, which would print
        // its text twice.
        _exit(0);
    }
    char c;
    ReadAll(fdReady[0], &c, 1);
    PGconn* pConn = PQconnectdb(strConninfo.c_str());
    std::vector<double> vecUs;
    for (int i = 0; i < nRounds; ++i) {
        const int64_t t0 = NowNs();
        PQclear(PQexec(pConn, "NOTIFY bench"));
        int64_t t = 0;
        // Waiting for each report keeps one notification under way at a time, so t belongs to this
        // round's t0.
        if (!ReadAll(fdTimes[0], &t, sizeof t))
            break;
        vecUs.push_back(std::max<int64_t>(0, t - t0) / 1000.0);
    }
    PQfinish(pConn);
    waitpid(pid, nullptr, 0);
    return vecUs;
}

} // namespace

int main() {
    // Having no server counts as skipped, not failed, hence the exit code 0.
    PgServer* pServer = PgServer::Get();
    if (!pServer) {
        std::printf("server benchmarks skipped: %s\n", PgServer::Why().c_str());
        return 0;
    }
    const std::string strStore = pServer->NewDatabase();
    const std::string strReference = pServer->NewDatabase();
    SectionSave store(strStore, COMP_LOCK_WRITE);
    HandSave hand(strReference);
    std::printf("store against the same work by hand over libpq, on a local server over a Unix "
                "socket (goal at most 1.30):\n");
    // Works in the store's own database, on the same tables, while the hand-made table stays in
    // the other one.
    SameStatements same(strStore);
    const auto [dSave, dSame] = Paired(
        2000, [&] { return store.Run(); }, [&] { return same.Run(); });
    std::printf("  five compare-and-set writes, one lock: %.1f us against %.1f us, ratio %.2f\n",
                dSave, dSame, dSame > 0 ? dSave / dSame : 0.0);
    // A transaction of five compare-and-set UPDATEs alone, without lock, reads or change log:
    // what the save's guarantees cost.
    const auto [dSave2, dHandSave] = Paired(
        2000, [&] { return store.Run(); }, [&] { return hand.Run(); });
    std::printf("  the same save against a bare transaction of five UPDATEs: %.1f us against %.1f "
                "us, ratio %.2f (no goal)\n",
                dSave2, dHandSave, dHandSave > 0 ? dSave2 / dHandSave : 0.0);
    const auto [dRead, dHandRead] = Paired(
        5000, [&] { return store.Read(); }, [&] { return hand.Read(); });
    std::printf("  one read: %.1f us against %.1f us, ratio %.2f\n", dRead, dHandRead,
                dHandRead > 0 ? dRead / dHandRead : 0.0);

    const int nChanges = 2000;
    const Latency lat = MeasureNotification(nChanges, pServer->NewDatabase());
    const std::vector<double> floor = MeasureNotifyListen(nChanges, strReference);
    const double dMedian = Percentile(lat.vecUs, 0.5), dP99 = Percentile(lat.vecUs, 0.99);
    const double dFloor = Percentile(floor, 0.5), dFloorP99 = Percentile(floor, 0.99);
    std::printf("\nchange commit to callback in another process, %zu changes:\n", lat.vecUs.size());
    std::printf("  from the commit's return: median %.1f us (goal under 1000), 99th percentile "
                "%.1f us (goal under 5000); missed %ld (goal 0)\n",
                dMedian, dP99, lat.nMissed + (nChanges - static_cast<long>(lat.vecUs.size())));
    // The floor is timed from before its NOTIFY is sent, so the times from the commit's start are
    // the ones to set against it.
    const double dCall = Percentile(lat.vecCallUs, 0.5), dCallP99 = Percentile(lat.vecCallUs, 0.99);
    std::printf("  from the commit's start: median %.1f us, 99th percentile %.1f us\n", dCall,
                dCallP99);
    std::printf("  the floor, a bare NOTIFY/LISTEN round trip between two processes from the "
                "NOTIFY's start: median %.1f us, 99th percentile %.1f us; ratios from the start "
                "%.2f and %.2f\n",
                dFloor, dFloorP99, dFloor > 0 ? dCall / dFloor : 0.0,
                dFloorP99 > 0 ? dCallP99 / dFloorP99 : 0.0);
    return 0;
}
