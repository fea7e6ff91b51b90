// The server's faults that must not mislead the user: a commit whose reply is lost, a lock
// whose session is lost.
#include "PgProxy.h"
#include "StoreFixture.h"

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

class ServerFaultTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UseServer();
        if (IsSkipped())
            return;
        m_strDirect = m_file;
        m_pProxy = std::make_unique<PgProxy>(PgServer::Get()->Port());
        ASSERT_NE(m_pProxy->Port(), 0);
        m_file = m_pProxy->Conninfo(m_strDirect.substr(m_strDirect.rfind('=') + 1));
    }
    // A party that reaches the server directly, not through the proxy.
    std::unique_ptr<CQxCompMan> Direct() {
        return std::make_unique<CQxCompMan>(m_strDirect.c_str());
    }

    std::string m_strDirect;
    std::unique_ptr<PgProxy> m_pProxy;
};

TEST_F(ServerFaultTest, ACommitWhoseReplyIsLostAnswersWhatTheServerDid) {
    struct Case {
        const char* pszName;
        PgProxy::Mode mode;
        bool bRefuseAfter; // no new connection can be made to find the outcome out
        bool bInSection;
        int32_t nResult;
        bool bWritten;
    };
    const Case cases[] = {
        {"reply lost, section", PgProxy::Mode::DropCommitReply, false, true, 0, true},
        {"reply lost, single write", PgProxy::Mode::DropCommitReply, false, false, 0, true},
        {"commit lost", PgProxy::Mode::DropCommit, false, true, COMP_E_IO, false},
        {"reply lost, server unreachable", PgProxy::Mode::DropCommitReply, true, true,
         COMP_E_OUTCOME_UNKNOWN, true},
    };
    uint32_t dwValue = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Counter", dwValue), 0) << CQxCompMan::LastErrorText();
        const uint32_t dwNew = dwValue + 1;
        m_pProxy->SetMode(c.mode);
        int32_t nResult;
        if (c.bInSection) {
            ASSERT_EQ(s->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
            ASSERT_EQ(SetNumber(*s, kMail, "Counter", dwNew), 0);
            m_pProxy->Refuse(c.bRefuseAfter);
            nResult = s->UnlockComponent(kMail);
        } else {
            // A compare-and-set: answering a conflict with its own write would be a lie too.
            nResult = s->ChkUpdateItem(kMail, "Counter", COMP_TYPE_NUMBER, &dwNew, 4, &dwValue, 4);
        }
        const std::string strError = CQxCompMan::LastErrorText();
        m_pProxy->Refuse(false);
        m_pProxy->SetMode(PgProxy::Mode::Forward);
        EXPECT_EQ(nResult, c.nResult) << strError;
        if (c.nResult == COMP_E_OUTCOME_UNKNOWN) {
            EXPECT_NE(strError.find("cannot be found out"), std::string::npos) << strError;
        }
        EXPECT_EQ(GetNumber(*Direct(), kMail, "Counter"), c.bWritten ? dwNew : dwValue);
        dwValue = c.bWritten ? dwNew : dwValue;
        // The party goes on.
        EXPECT_EQ(SetNumber(*s, kMail, "Counter", ++dwValue), 0) << CQxCompMan::LastErrorText();
    }
}

TEST_F(ServerFaultTest, ALockHeldThroughAServerRestartIsReportedLost) {
    struct Case {
        const char* pszName;
        bool bReadBefore, bWriteBefore, bWriteAfter;
    };
    const Case cases[] = {
        {"only the unlock after the restart", false, false, false},
        {"a read before, the unlock after", true, false, false},
        {"a write before, the unlock after", true, true, false},
        {"a write after the restart", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto holder = Direct();
        ASSERT_EQ(SetNumber(*holder, kMail, "Enabled", 1), 0);
        ASSERT_EQ(holder->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
        if (c.bReadBefore) {
            EXPECT_EQ(GetNumber(*holder, kMail, "Enabled"), 1);
        }
        if (c.bWriteBefore) {
            ASSERT_EQ(SetNumber(*holder, kMail, "Enabled", 2), 0);
        }
        ASSERT_TRUE(PgServer::Get()->Kill());
        ASSERT_TRUE(PgServer::Get()->Start());
        // Another party writes the component the holder believes locked.
        auto other = Direct();
        ASSERT_EQ(SetNumber(*other, kMail, "Enabled", 7), 0) << CQxCompMan::LastErrorText();
        if (c.bWriteAfter) {
            EXPECT_EQ(SetNumber(*holder, kMail, "Enabled", 3), COMP_E_LOCK_LOST);
            EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("lost"), std::string::npos)
                << CQxCompMan::LastErrorText();
        }
        EXPECT_EQ(holder->UnlockComponent(kMail), COMP_E_LOCK_LOST) << CQxCompMan::LastErrorText();
        EXPECT_EQ(GetNumber(*other, kMail, "Enabled"), 7);
        // Unlocked, the party writes again.
        EXPECT_EQ(SetNumber(*holder, kMail, "Enabled", 8), 0) << CQxCompMan::LastErrorText();
    }
}

TEST_F(ServerFaultTest, AVanishedHoldersLocksAreFreedWithinItsLease) {
    // The lease is the session's idle limit: 30 s by default, shorter here through the
    // address, as an administrator may set it.
    const std::string strStore = m_file + " options='-c idle_session_timeout=1500'";
    const pid_t pid = Start({"lock", kMail, "--write", "--hold", "600"}, "holder", strStore);
    WaitForErr("holder", "locked");
    ASSERT_NE(Slurp((m_dir / "holder.err").string()).find("locked"), std::string::npos);
    auto other = Direct();
    // Alive and quiet past its lease, the holder still holds the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(other->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), COMP_E_LOCKED);
    // The holder's machine vanishes: nothing more comes from it, and its connection stays open.
    m_pProxy->SetMode(PgProxy::Mode::Silent);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const auto t0 = std::chrono::steady_clock::now();
    int32_t nResult = COMP_E_LOCKED;
    while (nResult == COMP_E_LOCKED &&
           std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        nResult = other->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF);
    }
    EXPECT_EQ(nResult, 0) << CQxCompMan::LastErrorText();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    other->UnlockComponent(kMail);
}

} // namespace

namespace {

class AccountKeyTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UseServer();
    }
    // Reads or writes account 1 as a machine whose key file is strKey, in the test's folder.
    int32_t Account(const std::string& strKey, bool bWrite, std::string& strError) {
        setenv("QX_STORE_KEY", (m_dir / strKey).c_str(), 1);
        auto s = Party();
        CQxAccounts* pAccounts = nullptr;
        EXPECT_EQ(s->OpenAccounts("Local:\\Security\\Accounts", &pAccounts), 0);
        ACCOUNTRECORD r{};
        std::strcpy(r.szUser, "admin");
        std::strcpy(r.szPassword, ("written with " + strKey).c_str());
        const int32_t n = bWrite ? pAccounts->WriteAccount(1, &r) : pAccounts->ReadAccount(1, &r);
        strError = CQxCompMan::LastErrorText();
        if (n == 0 && !bWrite) {
            EXPECT_EQ(std::string(r.szPassword), "written with first.key");
        }
        s->CloseAccounts("Local:\\Security\\Accounts", &pAccounts);
        return n;
    }
};

TEST_F(AccountKeyTest, TheDeploymentHasOneKeyAndNoMachineWritesUnderAnother) {
    std::string strError;
    // A read of a deployment without accounts makes no key.
    EXPECT_EQ(Account("first.key", false, strError), COMP_E_NOTFOUND) << strError;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "first.key"));
    ASSERT_EQ(Account("first.key", true, strError), 0) << strError;
    ASSERT_TRUE(std::filesystem::exists(m_dir / "first.key"));
    // A machine with a key of its own, made elsewhere, and one without any.
    {
        const std::string strOther = (m_dir / "other.key").string();
        std::ofstream(strOther, std::ios::binary) << std::string(32, '\x42');
        ASSERT_EQ(chmod(strOther.c_str(), 0600), 0);
    }
    struct Case {
        const char* pszKey;
        bool bWrite;
        int32_t nResult;
    };
    const Case cases[] = {
        {"other.key", true, COMP_E_CRYPTO},
        {"other.key", false, COMP_E_CRYPTO},
        {"absent.key", true, COMP_E_CRYPTO},
        {"absent.key", false, COMP_E_CRYPTO},
        {"first.key", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszKey) + (c.bWrite ? " write" : " read"));
        EXPECT_EQ(Account(c.pszKey, c.bWrite, strError), c.nResult) << strError;
        if (c.nResult == COMP_E_CRYPTO) {
            EXPECT_NE(strError.find("copy the deployment's key"), std::string::npos) << strError;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "absent.key"));
    // The account is still the one written under the deployment's key.
    EXPECT_EQ(Account("first.key", false, strError), 0) << strError;
}

} // namespace

namespace {

class RolesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UseServer();
    }
    // The store's address as login strUser.
    std::string As(const std::string& strUser) const {
        std::string strAddress = m_file;
        strAddress.replace(strAddress.find("user=qx"), 7, "user=" + strUser);
        return strAddress;
    }
};

TEST_F(RolesTest, AReadOnlyRoleReadsAndIsRefusedEveryWriteWithItsOwnCode) {
    // The owner opens the store, which creates its tables, then makes the roles.
    ASSERT_EQ(SetNumber(*Party(), kMail, "Enabled", 1), 0);
    const Run roles = Tool({"roles"});
    ASSERT_EQ(roles.nExit, 0);
    const std::string strDb = m_file.substr(m_file.rfind('=') + 1);
    ASSERT_TRUE(PgServer::Get()->Admin(strDb, roles.strOut));
    ASSERT_TRUE(PgServer::Get()->Admin(strDb, roles.strOut)); // again, as after an upgrade
    ASSERT_TRUE(PgServer::Get()->Admin(strDb, "CREATE ROLE service LOGIN IN ROLE qx_reader; "
                                              "CREATE ROLE console LOGIN IN ROLE qx_writer"));
    struct Case {
        const char* pszUser;
        int32_t nWrite;
    };
    const Case cases[] = {{"service", COMP_E_READONLY}, {"console", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUser);
        CQxCompMan s(As(c.pszUser).c_str());
        EXPECT_EQ(GetNumber(s, kMail, "Enabled"), 1) << CQxCompMan::LastErrorText();
        EXPECT_EQ(SetNumber(s, kMail, "Enabled", 2), c.nWrite) << CQxCompMan::LastErrorText();
        ASSERT_EQ(s.LockComponent("Local:\\New", COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
        EXPECT_EQ(SetText(s, "Local:\\New", "Address", "a@corp"), 0);
        EXPECT_EQ(s.UnlockComponent("Local:\\New"), c.nWrite) << CQxCompMan::LastErrorText();
        CQxAccounts* pAccounts = nullptr;
        ASSERT_EQ(s.OpenAccounts("Local:\\Security\\Accounts", &pAccounts), 0);
        ACCOUNTRECORD r{};
        std::strcpy(r.szUser, "admin");
        EXPECT_EQ(pAccounts->WriteAccount(1, &r), c.nWrite) << CQxCompMan::LastErrorText();
        s.CloseAccounts("Local:\\Security\\Accounts", &pAccounts);
    }
    EXPECT_EQ(GetNumber(*Party(), kMail, "Enabled"), 2);
    EXPECT_EQ(GetText(*Party(), "Local:\\New", "Address"), "a@corp");
    // The writer's changes were recorded, and the history is appended by the store alone.
    EXPECT_NE(PgServer::Get()->Query(strDb, "SELECT count(*) FROM qx_history"), "0");
    for (const char* pszRole : {"service", "console"})
        for (const char* pszSql : {"DELETE FROM qx_history", "UPDATE qx_history SET at = 0"})
            EXPECT_FALSE(
                PgServer::Get()->Admin(strDb, std::string("SET ROLE ") + pszRole + "; " + pszSql))
                << pszRole << ": " << pszSql;
}

} // namespace
