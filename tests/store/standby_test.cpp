// A primary with a standby of its own: a synchronous standby that stops, a store opened on a
// hot standby, and a standby promoted while listeners wait.
#include "StoreFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint32_t kAll = QXNF_ITEM | QXNF_VALUE;

class StandbyTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Skipped for the reasons the process's own server would be.
        std::string strWhy;
        m_pPrimary = PgServer::New(strWhy);
        if (!m_pPrimary)
            GTEST_SKIP() << strWhy;
        m_pStandby = m_pPrimary->NewStandby("qxstandby", strWhy);
        ASSERT_NE(m_pStandby, nullptr) << strWhy;
        m_file = m_pPrimary->Conninfo("postgres");
        setenv("QX_STORE_KEY", (m_dir / "server.key").c_str(), 1);
    }
    void TearDown() override {
        m_pStandby.reset();
        m_pPrimary.reset();
        StoreTest::TearDown();
    }
    // Waits until the standby has replayed what the primary has written so far.
    void WaitReplayed() {
        const std::string strLsn = m_pPrimary->Query("postgres", "SELECT pg_current_wal_lsn()");
        ASSERT_FALSE(strLsn.empty());
        for (int i = 0;
             i < 1000 && m_pStandby->Query("postgres", "SELECT pg_last_wal_replay_lsn() >= '" +
                                                           strLsn + "'") != "t";
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Waits until query answers strWanted on server s; false when it never does.
    static bool WaitFor(PgServer& s, const std::string& strSql, const std::string& strWanted) {
        for (int i = 0; i < 1000; ++i) {
            if (s.Query("postgres", strSql) == strWanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::unique_ptr<PgServer> m_pPrimary, m_pStandby;
};

TEST_F(StandbyTest, ACommitWithItsSynchronousStandbyStoppedEndsWithinTheTimeout) {
    ASSERT_TRUE(
        m_pPrimary->Admin("postgres", "ALTER SYSTEM SET synchronous_standby_names = 'qxstandby'"));
    ASSERT_TRUE(m_pPrimary->Admin("postgres", "SELECT pg_reload_conf()"));
    ASSERT_TRUE(WaitFor(*m_pPrimary, "SELECT sync_state FROM pg_stat_replication", "sync"));
    // The administrator's timeouts for the store's sessions.
    ASSERT_TRUE(m_pPrimary->Admin("postgres", "ALTER DATABASE postgres SET statement_timeout = "
                                              "'1s'"));
    ASSERT_TRUE(
        m_pPrimary->Admin("postgres", "ALTER DATABASE postgres SET lock_timeout = '300ms'"));
    auto s = Party();
    auto other = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0) << CQxCompMan::LastErrorText();
    ASSERT_EQ(SetNumber(*other, "Local:\\Other", "Enabled", 1), 0);
    ASSERT_TRUE(m_pStandby->Kill());

    const auto start = std::chrono::steady_clock::now();
    std::string strWaitingError; // the error text is the calling thread's
    std::thread waiting([&] {
        EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 2), COMP_E_OUTCOME_UNKNOWN);
        strWaitingError = CQxCompMan::LastErrorText();
    });
    const bool bWaiting = WaitFor(
        *m_pPrimary, "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep'", "1");
    // Another commit waits for the change log's counter that the first one holds.
    if (bWaiting) {
        EXPECT_EQ(SetNumber(*other, "Local:\\Other", "Enabled", 2), COMP_E_TIMEOUT);
        EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("nothing written"),
                  std::string::npos)
            << CQxCompMan::LastErrorText();
    }
    waiting.join();
    ASSERT_TRUE(bWaiting);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(strWaitingError.find("synchronous standby"), std::string::npos) << strWaitingError;
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // A new opening only reads, so it does not wait for the standby; it sees what the primary
    // holds.
    EXPECT_EQ(GetNumber(*Party(), kMail, "Enabled"), 2) << CQxCompMan::LastErrorText();
}

TEST_F(StandbyTest, AStoreOpenedOnAHotStandbyReadsAndRefusesWrites) {
    ASSERT_EQ(SetNumber(*Party(), kMail, "Enabled", 7), 0) << CQxCompMan::LastErrorText();
    WaitReplayed();
    CQxCompMan standby(m_pStandby->Conninfo("postgres").c_str());
    EXPECT_EQ(GetNumber(standby, kMail, "Enabled"), 7) << CQxCompMan::LastErrorText();
    EXPECT_EQ(SetNumber(standby, kMail, "Enabled", 8), COMP_E_READONLY);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("read-only standby"), std::string::npos)
        << CQxCompMan::LastErrorText();
    Collector c;
    EXPECT_EQ(standby.RegisterNotification(kMail, nullptr, kAll, Collector::Callback, &c), nullptr);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("read-only standby"), std::string::npos)
        << CQxCompMan::LastErrorText();
    EXPECT_EQ(GetNumber(*Party(), kMail, "Enabled"), 7);
}

TEST_F(StandbyTest, AfterAPromotionListenersAreBackWithinTwoSecondsAndCatchUp) {
    // Every party finds the primary among both servers.
    m_file = "host=" + m_pPrimary->Folder() + "," + m_pStandby->Folder() +
             " port=" + std::to_string(m_pPrimary->Port()) + "," +
             std::to_string(m_pStandby->Port()) +
             " user=qx dbname=postgres target_session_attrs=read-write";
    constexpr int kListeners = 8;
    std::vector<Collector> heard(kListeners);
    std::vector<std::unique_ptr<CQxCompMan>> listeners;
    for (int i = 0; i < kListeners; ++i) {
        listeners.push_back(Party());
        ASSERT_NE(listeners.back()->RegisterNotification(kMail, nullptr, kAll, Collector::Callback,
                                                         &heard[i]),
                  nullptr)
            << CQxCompMan::LastErrorText();
    }
    auto writer = Party();
    ASSERT_EQ(SetNumber(*writer, kMail, "Before", 1), 0) << CQxCompMan::LastErrorText();
    for (Collector& c : heard)
        ASSERT_EQ(c.WaitFor(1).size(), 1u);
    WaitReplayed();

    ASSERT_TRUE(m_pPrimary->Kill());
    ASSERT_TRUE(m_pStandby->Promote());
    const double dPromoted =
        std::atof(m_pStandby->Query("postgres", "SELECT extract(epoch FROM now())").c_str());
    // Committed before any listener is back: each catches up when it connects.
    ASSERT_EQ(SetNumber(*writer, kMail, "After", 1), 0) << CQxCompMan::LastErrorText();
    for (Collector& c : heard) {
        const auto events = c.WaitFor(2);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].strItem, "After");
    }
    const std::string strStarts = "FROM pg_stat_activity WHERE application_name = "
                                  "'qxstore notifier'";
    ASSERT_EQ(m_pStandby->Query("postgres", "SELECT count(*) " + strStarts),
              std::to_string(kListeners));
    const double dFirst = std::atof(
        m_pStandby->Query("postgres", "SELECT extract(epoch FROM min(backend_start)) " + strStarts)
            .c_str());
    const double dLast = std::atof(
        m_pStandby->Query("postgres", "SELECT extract(epoch FROM max(backend_start)) " + strStarts)
            .c_str());
    // No pause between attempts is longer than 2 s; the connection is made after it.
    EXPECT_LT(dLast - dPromoted, 2.0 + 0.3);
    // The listeners did not come back in step.
    EXPECT_GT(dLast - dFirst, 0.010);
}

class TimeoutTest : public StoreTest {};

TEST_F(TimeoutTest, AServerThatNeverAnswersFailsTheOpeningWithinConnectTimeout) {
    // A port whose connections the kernel accepts and nobody ever answers.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nSize = sizeof addr;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 8), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nSize), 0);
    m_file = "host=127.0.0.1 port=" + std::to_string(ntohs(addr.sin_port)) +
             " user=qx dbname=qx connect_timeout=2";
    const auto start = std::chrono::steady_clock::now();
    uint32_t dw = 0, cb = 4;
    EXPECT_EQ(Party()->ReadItem(kMail, "Enabled", COMP_TYPE_NUMBER, &dw, &cb), COMP_E_TIMEOUT);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("connect_timeout"), std::string::npos)
        << CQxCompMan::LastErrorText();
    EXPECT_LT(elapsed, std::chrono::seconds(6));
    close(fd);
}

} // namespace
