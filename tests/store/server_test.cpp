// What only the shared server shows: machines that edit each other's settings, a server that
// goes away and comes back, a connection killed mid-section, many processes at once, and an
// installation moved between the two backends.
#include "StoreFixture.h"

#include <atomic>
#include <cstring>
#include <sys/wait.h>

namespace {

// Each test runs against a database on the shared PostgreSQL server, which the tests reach as
// parties in this process, as runs of the command-line tool or as forked children. Machines are
// simulated by setting two environment variables while a party is built or a tool runs. Faults are
// made from outside the store, by killing the server, ending its connections or changing its
// tables with SQL. The tests then check both the result codes and what a second party reads back.
class ServerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UseServer();
    }
    // A party as it runs on machine strHost of domain CORP.
    std::unique_ptr<CQxCompMan> PartyOn(const char* pszHost) {
        // The names hold only until this function returns. The returned party is used afterwards
        // without them, so a test can keep an alpha and a beta side by side in one process.
        ScopedMachine machine(pszHost);
        return Party();
    }
    // qxstore as run on machine strHost.
    Run ToolOn(const char* pszHost, const std::vector<std::string>& args) {
        ScopedMachine machine(pszHost);
        return Tool(args);
    }
    // Forks n children that each run fn(i) and exit with its result; answers how many exited 0.
    template <class Fn> int InChildren(int n, Fn fn) {
        // The parent keeps the pids so that it can wait for each child by itself. All the children
        // are forked before the first wait, so they overlap instead of running one after another.
        std::vector<pid_t> children;
        for (int i = 0; i < n; ++i) {
            const pid_t pid = fork();
            // The child leaves through _exit, so it never returns into the test framework and runs
            // none of the parent's exit handlers or static destructors.
            if (pid == 0)
                _exit(fn(i));
            children.push_back(pid);
        }
        int nDone = 0;
        for (pid_t pid : children) {
            int status = 0;
            // A child counts only if it ended by itself with status 0. One killed by a signal, or
            // one that returned a code such as 10, lowers the total and so fails the caller's
            // comparison.
            if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                ++nDone;
        }
        return nDone;
    }
    // Takes what follows the last equals sign, so the database must be the last setting in the
    // address.
    std::string DatabaseName() const { return m_file.substr(m_file.rfind('=') + 1); }
    // Ends every connection to the test's database but the one that asks.
    void TerminateConnections() {
        // The request goes through the postgres database, and pg_backend_pid() spares the session
        // that runs it. The server itself stays up, so a party can reconnect at once.
        ASSERT_TRUE(PgServer::Get()->Admin(
            "postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                            DatabaseName() + "' AND pid <> pg_backend_pid()"));
    }

private:
    // The machine's names for what is created in its scope.
    struct ScopedMachine {
        explicit ScopedMachine(const char* pszHost) {
            setenv("QX_HOST", pszHost, 1);
            setenv("QX_DOMAIN", "CORP", 1);
        }
        // Removes the variables rather than restoring earlier values, so these scopes must not be
        // nested.
        ~ScopedMachine() {
            unsetenv("QX_HOST");
            unsetenv("QX_DOMAIN");
        }
    };
};

TEST_F(ServerTest, TwoMachinesEditEachOthersSettingsThroughTheirWindowsRoots) {
    Collector c;
    auto beta = PartyOn("beta");
    ASSERT_NE(
        beta->RegisterNotification(kMail, nullptr, QXNF_ITEM | QXNF_VALUE, Collector::Callback, &c),
        nullptr);
    ASSERT_EQ(
        ToolOn("alpha", {"set", "Windows:\\beta\\CORP\\MailNotifier", "Enabled", "7", "--number"})
            .nExit,
        0);
    EXPECT_EQ(GetNumber(*beta, kMail, "Enabled"), 7);
    const auto events = c.WaitFor(1);
    ASSERT_EQ(events.size(), 1u);
    // Alpha wrote through the Windows root, yet beta hears of it under the path it registered
    // with.
    EXPECT_EQ(events[0].strPath, kMail);
    EXPECT_EQ(events[0].strItem, "Enabled");

    ASSERT_EQ(SetText(*beta, kMail, "Address", "ops@corp"), 0);
    // The path and the item are spelled in another case than the one they were written in, so this
    // also checks that lookup ignores case.
    const Run fromAlpha = ToolOn("alpha", {"get", "windows:\\BETA\\corp\\mailnotifier", "address"});
    EXPECT_EQ(fromAlpha.strOut, "ops@corp\n") << fromAlpha.strErr;
    // Alpha's own settings stay its own.
    EXPECT_EQ(ToolOn("alpha", {"get", kMail, "Enabled"}).nExit, 1);
}

TEST_F(ServerTest, AServerThatGoesAwayFailsTheOperationAndTheNextOneConnectsAnew) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    ASSERT_TRUE(PgServer::Get()->Kill());
    // With the server down no new connection can be made, so the write has to fail. The 1 read
    // after the start proves that the failed 2 was not kept and applied later.
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 2), COMP_E_IO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("server"), std::string::npos)
        << CQxCompMan::LastErrorText();
    ASSERT_TRUE(PgServer::Get()->Start());
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 1);
    // Restarted between two operations: the second does not notice.
    ASSERT_TRUE(PgServer::Get()->Kill());
    ASSERT_TRUE(PgServer::Get()->Start());
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 3), 0) << CQxCompMan::LastErrorText();
    EXPECT_EQ(GetNumber(*Party(), kMail, "Enabled"), 3);
}

TEST_F(ServerTest, AConnectionKilledInsideALockedSectionLeavesNoneOfItsWrites) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    // Both writes below belong to this section and become permanent only when it is unlocked. The
    // unlock comes after the connection has ended, so it must report the loss instead of success.
    ASSERT_EQ(s->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 2), 0);
    ASSERT_EQ(SetText(*s, kMail, "Address", "lost@corp"), 0);
    TerminateConnections();
    EXPECT_EQ(s->UnlockComponent(kMail), COMP_E_LOCK_LOST);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("server"), std::string::npos)
        << CQxCompMan::LastErrorText();
    auto other = Party();
    // A separate party reads the value from before the section, and Address, first written inside
    // it, does not exist.
    EXPECT_EQ(GetNumber(*other, kMail, "Enabled"), 1);
    EXPECT_EQ(GetText(*other, kMail, "Address"), "<error " + std::to_string(COMP_E_NOTFOUND) + ">");
    // The party goes on with a new connection.
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 4), 0) << CQxCompMan::LastErrorText();
    EXPECT_EQ(GetNumber(*other, kMail, "Enabled"), 4);
}

TEST_F(ServerTest, EightProcessesIncrementOneCounterByCompareAndSet) {
    ASSERT_EQ(SetNumber(*Party(), kMail, "Counter", 0), 0);
    const int nDone = InChildren(8, [this](int) {
        // Each child opens its own store after the fork, because processes must not share one
        // database connection.
        CQxCompMan s(m_file.c_str());
        for (int nDoneHere = 0; nDoneHere < 500;) {
            uint32_t dw = 0, cb = 4;
            if (s.ReadItem(kMail, "Counter", COMP_TYPE_NUMBER, &dw, &cb) != 0)
                return 10;
            const uint32_t dwNew = dw + 1;
            const int32_t n =
                s.ChkUpdateItem(kMail, "Counter", COMP_TYPE_NUMBER, &dwNew, 4, &dw, 4);
            if (n == 0)
                ++nDoneHere;
            else if (n != COMP_E_CONFLICT && n != COMP_E_LOCKED)
                return 11;
        }
        return 0;
    });
    EXPECT_EQ(nDone, 8);
    // 8 children with 500 successful increments each make 4000. A single overwritten increment
    // would leave the total lower.
    EXPECT_EQ(GetNumber(*Party(), kMail, "Counter"), 4000);
}

TEST_F(ServerTest, ProcessesThatStartAtOnceCreateTheSchemaOnce) {
    // This test opens no party before the fork, so the children race to set up the database. Each
    // writes an item of its own, so a child whose work was lost shows as a missing item.
    const int nDone = InChildren(8, [this](int i) {
        CQxCompMan s(m_file.c_str());
        return SetNumber(s, kMail, ("Item " + std::to_string(i)).c_str(), 1) == 0 ? 0 : 10;
    });
    EXPECT_EQ(nDone, 8);
    auto s = Party();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetNumber(*s, kMail, ("Item " + std::to_string(i)).c_str()), 1);
}

TEST_F(ServerTest, ASchemaOfANewerVersionIsReportedAndLeftAsItWas) {
    ASSERT_EQ(SetNumber(*Party(), kMail, "Enabled", 1), 0);
    ASSERT_TRUE(PgServer::Get()->Admin(
        DatabaseName(), "UPDATE qx_meta SET value = value + 1 WHERE key = 'schema_version'"));
    // A new party is needed, since the version is to be met on opening. The refusal shows up in
    // the first operation, not in the constructor.
    auto s = Party();
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 2), COMP_E_IO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("is newer than this program knows"),
              std::string::npos)
        << CQxCompMan::LastErrorText();
    // Subtracting 1 gives back the right version only if the refused party left the number alone.
    ASSERT_TRUE(PgServer::Get()->Admin(
        DatabaseName(), "UPDATE qx_meta SET value = value - 1 WHERE key = 'schema_version'"));
    EXPECT_EQ(GetNumber(*Party(), kMail, "Enabled"), 1);
}

TEST_F(ServerTest, TheListenerConnectsAnewAndCatchesUp) {
    Collector c;
    auto a = Party();
    auto b = Party();
    ASSERT_NE(
        a->RegisterNotification(kMail, nullptr, QXNF_ITEM | QXNF_VALUE, Collector::Callback, &c),
        nullptr);
    // This cuts off the listener as well as both parties. The write after it must still succeed,
    // with b connecting anew.
    TerminateConnections();
    ASSERT_EQ(SetNumber(*b, kMail, "AfterKill", 1), 0) << CQxCompMan::LastErrorText();
    ASSERT_TRUE(PgServer::Get()->Kill());
    ASSERT_TRUE(PgServer::Get()->Start());
    ASSERT_EQ(SetNumber(*b, kMail, "AfterRestart", 1), 0) << CQxCompMan::LastErrorText();
    // Changes made while the listener was disconnected must still arrive, in the order of their
    // commits. Exactly two events also means that reconnecting repeats none.
    const auto events = c.WaitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].strItem, "AfterKill");
    EXPECT_EQ(events[1].strItem, "AfterRestart");
}

// The statements the server ran for the connection of process pid so far, from its log.
size_t StatementsOf(const std::string& strLog, const std::string& strPid) {
    // A log that cannot be opened counts as 0 statements.
    std::ifstream in(strLog);
    size_t n = 0;
    for (std::string strLine; std::getline(in, strLine);)
        if (strLine.find("[" + strPid + "] LOG:  execute") != std::string::npos ||
            strLine.find("[" + strPid + "] LOG:  statement:") != std::string::npos)
            ++n;
    return n;
}

TEST_F(ServerTest, AListenerIsNotWokenByCommitsToOtherSections) {
    // Every statement of the test's sessions goes to the server's log.
    ASSERT_TRUE(PgServer::Get()->Admin("postgres", "ALTER DATABASE " + DatabaseName() +
                                                       " SET log_statement = 'all'"));
    Collector c;
    auto alpha = PartyOn("alpha");
    ASSERT_NE(alpha->RegisterNotification(kMail, nullptr, QXNF_ITEM | QXNF_VALUE,
                                          Collector::Callback, &c),
              nullptr);
    auto beta = PartyOn("beta");
    const char* const kAlphaMail = "Windows:\\alpha\\CORP\\MailNotifier";
    ASSERT_EQ(SetNumber(*beta, kAlphaMail, "First", 1), 0);
    // Waiting for the first event makes sure that the listener is connected and has read once
    // before its pid is looked up and its statements are counted.
    ASSERT_EQ(c.WaitFor(1).size(), 1u);
    const std::string strPid = PgServer::Get()->Query(
        "postgres", "SELECT pid FROM pg_stat_activity WHERE datname = '" + DatabaseName() +
                        "' AND application_name = 'qxstore notifier'");
    ASSERT_FALSE(strPid.empty());
    const std::string strLog = PgServer::Get()->Folder() + "/log";
    const size_t nBefore = StatementsOf(strLog, strPid);
    // Beta's own section, another section of alpha's, and the section alpha watches, after.
    for (uint32_t i = 0; i < 10; ++i) {
        ASSERT_EQ(SetNumber(*beta, kMail, "Enabled", i), 0);
        ASSERT_EQ(SetNumber(*beta, "Windows:\\alpha\\CORP\\Other", "Enabled", i), 0);
    }
    // Alpha's own commit to the section it watches: the notice is its own.
    ASSERT_EQ(SetNumber(*alpha, kMail, "Own", 1), 0);
    ASSERT_EQ(SetNumber(*beta, kAlphaMail, "Last", 1), 0);
    const auto events = c.WaitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].strItem, "Last");
    // One read, for the commit it watches.
    EXPECT_EQ(StatementsOf(strLog, strPid), nBefore + 1);
}

// A callback that holds its first call until released, so that its notifier falls behind.
struct Blocking : Collector {
    // Atomic because the callback and the test set and read these flags from different threads.
    std::atomic<bool> bEntered{false};
    std::atomic<bool> bRelease{false};
    // Hides the base's callback of the same name, so a test must register Blocking::Callback and
    // pass a Blocking as the context. The event is recorded only after the release, and later
    // calls pass straight through.
    static int32_t Callback(const char* pszPath, const char* pszItem, uint32_t p3, uint32_t p4,
                            uint32_t p5, void* pContext) {
        auto* p = static_cast<Blocking*>(pContext);
        p->bEntered = true;
        while (!p->bRelease)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Collector::Callback(pszPath, pszItem, p3, p4, p5, pContext);
    }
};

TEST_F(ServerTest, AListenerThatFallsBehindThePruningHearsThatItMissedChanges) {
    Blocking c;
    auto a = Party();
    auto b = Party();
    ASSERT_NE(
        a->RegisterNotification(kMail, nullptr, QXNF_ITEM | QXNF_VALUE, Blocking::Callback, &c),
        nullptr);
    ASSERT_EQ(SetNumber(*b, kMail, "First", 1), 0);
    // The listener must be stuck in the callback for First before more is written. Otherwise it
    // might read the next changes in time and miss nothing.
    while (!c.bEntered)
        std::this_thread::yield();
    for (const char* pszItem : {"Lost1", "Lost2", "Kept"})
        ASSERT_EQ(SetNumber(*b, kMail, pszItem, 1), 0);
    // What a pruning writer does to entries older than the age kept.
    ASSERT_TRUE(PgServer::Get()->Admin(
        DatabaseName(), "DELETE FROM qx_change_comps WHERE seq < (SELECT max(seq) FROM "
                        "qx_changes); DELETE FROM qx_changes WHERE seq < (SELECT max(seq) FROM "
                        "qx_changes)"));
    // Released only after the deletion. If the four changes were numbered 1 to 4, the listener
    // stopped at 1 and now finds only 4, so it must notice that 2 and 3 are gone.
    c.bRelease = true;
    const auto events = c.WaitFor(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].strItem, "First");
    // The gap is reported as one event without an item name, marked by the resync flag, and it
    // comes before the change that survived.
    EXPECT_EQ(events[1].strItem, "");
    EXPECT_TRUE(events[1].dwP4 & QXNF_RESYNC);
    EXPECT_EQ(events[2].strItem, "Kept");
}

TEST_F(ServerTest, AnOlderSchemaIsUpgradedOnOpening) {
    ASSERT_EQ(SetNumber(*Party(), kMail, "Enabled", 1), 0);
    // The schema as the first version left it.
    ASSERT_TRUE(PgServer::Get()->Admin(DatabaseName(),
                                       "DROP TABLE qx_change_comps; UPDATE qx_meta SET value = 1 "
                                       "WHERE key = 'schema_version'"));
    Collector c;
    // Opening this new party has to bring the tables up to date, since the registration and the
    // later event depend on them.
    auto a = Party();
    ASSERT_NE(
        a->RegisterNotification(kMail, nullptr, QXNF_ITEM | QXNF_VALUE, Collector::Callback, &c),
        nullptr)
        << CQxCompMan::LastErrorText();
    ASSERT_EQ(SetNumber(*Party(), kMail, "Enabled", 2), 0) << CQxCompMan::LastErrorText();
    ASSERT_EQ(c.WaitFor(1).size(), 1u);
    EXPECT_EQ(GetNumber(*a, kMail, "Enabled"), 2);
    // to_regclass gives the table's name if it exists and null if not, so this proves that the
    // dropped table was created again.
    EXPECT_EQ(PgServer::Get()->Query(DatabaseName(), "SELECT to_regclass('qx_change_comps')"),
              "qx_change_comps");
}

TEST_F(ServerTest, AccountsUseTheDeploymentsKey) {
    const char* const kAccounts = "Local:\\Security\\Accounts";
    ACCOUNTRECORD r{};
    std::strcpy(r.szUser, "admin");
    std::strcpy(r.szPassword, "S3cret!");
    {
        auto s = Party();
        CQxAccounts* pAccounts = nullptr;
        ASSERT_EQ(s->OpenAccounts(kAccounts, &pAccounts), 0);
        ASSERT_EQ(pAccounts->WriteAccount(1, &r), 0) << CQxCompMan::LastErrorText();
        s->CloseAccounts(kAccounts, &pAccounts);
    }
    EXPECT_TRUE(std::filesystem::exists(m_dir / "server.key"));
    struct Case {
        // The first name is the key file that the write above left behind. Nothing in this test
        // creates the second.
        const char* pszKey;
        int32_t nExpected;
    } cases[] = {{"server.key", 0}, {"another.key", COMP_E_CRYPTO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKey);
        // Set before the party is built, so that each round works as a machine with that key file.
        // Opening the accounts succeeds in both rounds, and the wrong key shows only when an
        // account is read.
        setenv("QX_STORE_KEY", (m_dir / c.pszKey).c_str(), 1);
        auto s = Party();
        CQxAccounts* pAccounts = nullptr;
        ASSERT_EQ(s->OpenAccounts(kAccounts, &pAccounts), 0);
        ACCOUNTRECORD back{};
        EXPECT_EQ(pAccounts->ReadAccount(1, &back), c.nExpected);
        if (c.nExpected == 0) {
            EXPECT_STREQ(back.szPassword, "S3cret!");
        }
        s->CloseAccounts(kAccounts, &pAccounts);
    }
}

TEST_F(ServerTest, AnInstallationMovesBetweenTheBackends) {
    const std::string strServer = m_file;
    const std::string strFile = (m_dir / "store.db").string();
    {
        // A plain file path as the address selects the file backend. The block closes this store
        // before the tool exports it.
        CQxCompMan s(strFile.c_str());
        ASSERT_EQ(SetNumber(s, kMail, "Message Type", 511), 0);
        // The quotes, the line break and the accented display name must all survive being escaped
        // in JSON and read back.
        ASSERT_EQ(SetText(s, "Local:\\MailNotifier\\Sub", "Quote", "say \"hi\"\n"), 0);
        ASSERT_EQ(s.SetDisplayName("Local:\\MailNotifier\\Message Type", "Típusok"), 0);
    }
    const std::string strJson = (m_dir / "export.json").string();
    const Run fromFile = Tool({"export"}, strFile);
    ASSERT_EQ(fromFile.nExit, 0) << fromFile.strErr;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the import reads it.
    std::ofstream(strJson) << fromFile.strOut;
    const Run imported = Tool({"import", strJson}, strServer);
    ASSERT_EQ(imported.nExit, 0) << imported.strErr;
    const Run fromServer = Tool({"export"}, strServer);
    // The texts are compared whole, so the export must not depend on the backend, either in its
    // order or in its formatting.
    EXPECT_EQ(fromServer.strOut, fromFile.strOut) << fromServer.strErr;
    // And back into a new file.
    const std::string strBack = (m_dir / "back.db").string();
    // Imports the same JSON into a file that does not exist yet, which shows that the export holds
    // all that is needed to rebuild a store.
    ASSERT_EQ(Tool({"import", strJson}, strBack).nExit, 0);
    EXPECT_EQ(Tool({"export"}, strBack).strOut, fromFile.strOut);
}

} // namespace
