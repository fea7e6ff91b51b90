// A lock held for long after a read: the section's snapshot ends with its burst of reads, so
// it pins nothing that other parties' commits leave behind; and on the server, a machine whose
// clock is wrong keeps the change log's window for everyone.
#include "StoreFixture.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

class HeldLockTest : public BackendTest {
protected:
    // Whether the database is free of any snapshot this test's parties hold: on the file, a
    // checkpoint copies every frame of the write-ahead log back (a reader's old snapshot keeps
    // the newer ones in the log); on the server, no session of the database is idle inside a
    // transaction.
    bool NoSnapshotHeld() {
        if (GetParam() == Backend::Server)
            return PgServer::Get()->Admin(
                DatabaseName(),
                "DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = "
                "current_database() AND state = 'idle in transaction') THEN RAISE EXCEPTION "
                "'a snapshot is held'; END IF; END $$");
        sqlite3* db = nullptr;
        int nLog = -1, nCopied = -2;
        // The connection learns that the file is in WAL mode from its first read.
        const bool bOpen = sqlite3_open(m_file.c_str(), &db) == SQLITE_OK &&
                           sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                        nullptr) == SQLITE_OK;
        if (bOpen)
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &nLog, &nCopied);
        sqlite3_close(db);
        return bOpen && nLog >= 0 && nLog == nCopied;
    }
    std::string DatabaseName() const { return m_file.substr(m_file.rfind('=') + 1); }
    // Waits for the condition, for at most five seconds.
    template <class Fn> bool Eventually(Fn fn) {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fn()) {
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

TEST_P(HeldLockTest, ASectionsSnapshotEndsWhenItsReadsPauseAndItsCommitStillChecks) {
    auto holder = Party();
    auto writer = Party();
    ASSERT_EQ(SetNumber(*holder, kMail, "Enabled", 1), 0);
    ASSERT_EQ(SetNumber(*holder, kMail, "Port", 25), 0);
    ASSERT_EQ(holder->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    EXPECT_EQ(GetNumber(*holder, kMail, "Enabled"), 1);
    ASSERT_EQ(SetNumber(*writer, "Local:\\Other", "Busy", 1), 0);
    EXPECT_TRUE(Eventually([&] { return NoSnapshotHeld(); }));
    // Other parties commit meanwhile; the section reads on and commits what it wrote.
    ASSERT_EQ(SetNumber(*writer, kMail, "Enabled", 2), 0);
    EXPECT_EQ(GetNumber(*holder, kMail, "Port"), 25);
    const uint32_t dwPort = 587, dwOldPort = 25;
    EXPECT_EQ(holder->ChkUpdateItem(kMail, "Port", COMP_TYPE_NUMBER, &dwPort, 4, &dwOldPort, 4), 0);
    EXPECT_EQ(holder->UnlockComponent(kMail), 0) << CQxCompMan::LastErrorText();
    EXPECT_EQ(GetNumber(*writer, kMail, "Enabled"), 2);
    EXPECT_EQ(GetNumber(*writer, kMail, "Port"), 587);
}

QX_STORE_BACKENDS(HeldLockTest);

class ServerClockTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UseServer();
    }
};

TEST_F(ServerClockTest, AWriterWhoseClockIsFastPrunesNoOneElsesChanges) {
    ASSERT_EQ(SetNumber(*Party(), kMail, "Enabled", 1), 0);
    setenv("LD_PRELOAD", QX_FAST_CLOCK, 1);
    // An instrumented qxstore wants its sanitizer's runtime first; the shim comes before it.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    const Run r = Tool({"set", kMail, "Port", "25", "--number"});
    unsetenv("LD_PRELOAD");
    unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    const std::string strDb = m_file.substr(m_file.rfind('=') + 1);
    // Both entries are still there, and both carry the server's time.
    EXPECT_TRUE(PgServer::Get()->Admin(
        strDb, "DO $$ BEGIN IF (SELECT count(*) FROM qx_changes) <> 2 OR (SELECT max(at) FROM "
               "qx_changes) > extract(epoch FROM now()) + 60 THEN RAISE EXCEPTION 'clock'; "
               "END IF; END $$"));
}

} // namespace
