// The change history over both backends: what each kind of change records, one revision per
// commit, change and entry together or neither, the hash chain and its verification, retention,
// revert, and passwords kept out.
#include "StoreFixture.h"
#include "QXHistory.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <cstring>
#include <map>
#include <set>
#include <sys/wait.h>

namespace {

// Makes changes through the store's own calls, then checks what the history kept of them. A test
// usually opens a party with Party(), writes or deletes items, and reads the entries back with
// History() or asks Verify() for the first entry that breaks the chain. Tests of damage edit the
// tables directly through BehindTheStoresBack(), and Tool() runs qxstore on the same store to
// check its output and exit codes. The bodies are parameterised by backend, and those that need a
// server skip themselves on the file. Tests that fork let the child open a store object of its
// own.
constexpr const char* kAccounts = "Local:\\Security\\Accounts";

class HistoryTest : public BackendTest {
protected:
    // Reads oldest first. A null item means all items, and a null path reads across components.
    // The two zeros leave the time range open at both ends. A failed read is a non-fatal failure
    // here, so the caller still gets a vector and should check its size before indexing it.
    std::vector<QxHistoryEntry> History(CQxCompMan& s, const char* pszPath = kMail,
                                        const char* pszItem = nullptr) {
        std::vector<QxHistoryEntry> entries;
        EXPECT_EQ(CQxHistory(s).Read(pszPath, pszItem, 0, 0, entries), 0)
            << CQxCompMan::LastErrorText();
        return entries;
    }
    // Runs statements on the database behind the store's back; {T} is the history table.
    void BehindTheStoresBack(std::string strSql) {
        const bool bServer = GetParam() == Backend::Server;
        // The loop ends because neither table name contains the marker it replaces.
        for (size_t n; (n = strSql.find("{T}")) != std::string::npos;)
            strSql.replace(n, 3, bServer ? "qx_history" : "history");
        if (bServer) {
            // On the server m_file is a connection string that ends in the database name, so the
            // text after its last '=' is that name.
            ASSERT_TRUE(PgServer::Get()->Admin(m_file.substr(m_file.rfind('=') + 1), strSql));
            return;
        }
        // A separate connection makes the edit, so the store under test gets no chance to record
        // it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, strSql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The record starts zeroed, so fields not set here compare equal between two accounts. The
    // strings are copied without a length check and must fit the record's fields.
    static ACCOUNTRECORD Account(const char* pszUser, const char* pszPassword) {
        ACCOUNTRECORD r{};
        std::strcpy(r.szUser, pszUser);
        std::strcpy(r.szDomain, "CORP");
        std::strcpy(r.szPassword, pszPassword);
        return r;
    }
    static int64_t Verify(CQxCompMan& s, std::string& strWhy) {
        // Verify gives the id of the first bad entry, or 0 when the chain holds. Starting from -1
        // keeps a call that set nothing from looking like a verified chain.
        int64_t nBad = -1;
        EXPECT_EQ(CQxHistory(s).Verify(nBad, strWhy), 0) << CQxCompMan::LastErrorText();
        return nBad;
    }
};

TEST_P(HistoryTest, EveryKindOfChangeIsRecordedWithItsFields) {
    // The machine name is taken while the party is opened: the variable is gone before the first
    // change, yet all the entries must carry HOST07.
    setenv("QX_HOST", "HOST07", 1);
    auto s = Party();
    unsetenv("QX_HOST");
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0) << CQxCompMan::LastErrorText();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 0), 0);
    ASSERT_EQ(SetText(*s, kMail, "Address", "a@example.com"), 0);
    ASSERT_EQ(s->DeleteItem(kMail, "Address", COMP_TYPE_TEXT, nullptr, 0), 0);
    ASSERT_EQ(s->SetDisplayName("Local:\\MailNotifier\\Enabled", "Mail on"), 0);
    ASSERT_EQ(s->SetDisplayName("Local:\\MailNotifier\\Enabled", "Mail is on"), 0);
    // A null name clears the display name, which is recorded as a change to no value.
    ASSERT_EQ(s->SetDisplayName("Local:\\MailNotifier\\Enabled", nullptr), 0);

    // Type 0 with an empty text stands for "no value" on that side: the old side of a creation,
    // the new side of a deletion.
    struct Expected {
        const char *pszItem, *pszKind;
        uint32_t dwOldType;
        const char* pszOld;
        uint32_t dwNewType;
        const char* pszNew;
    };
    const Expected expected[] = {
        {"Enabled", "created", 0, "", COMP_TYPE_NUMBER, "1"},
        {"Enabled", "changed", COMP_TYPE_NUMBER, "1", COMP_TYPE_NUMBER, "0"},
        {"Address", "created", 0, "", COMP_TYPE_TEXT, "a@example.com"},
        {"Address", "deleted", COMP_TYPE_TEXT, "a@example.com", 0, ""},
        {"Enabled", "display name set", 0, "", COMP_TYPE_TEXT, "Mail on"},
        {"Enabled", "display name set", COMP_TYPE_TEXT, "Mail on", COMP_TYPE_TEXT, "Mail is on"},
        {"Enabled", "display name set", COMP_TYPE_TEXT, "Mail is on", 0, ""},
    };
    const std::vector<QxHistoryEntry> entries = History(*s);
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(entries.size(), std::size(expected));
    // Both start at 0, so the first entry's revision and id must be positive too.
    int64_t nRevision = 0, nId = 0;
    // Taken after the changes, so the entry times lie slightly before it; the comparison below
    // allows 60 seconds either way.
    const int64_t nNow = time(nullptr);
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const QxHistoryEntry& e = entries[i];
        EXPECT_EQ(e.strItem, expected[i].pszItem);
        EXPECT_EQ(e.strKind, expected[i].pszKind);
        EXPECT_EQ(e.dwOldType, expected[i].dwOldType);
        EXPECT_EQ(e.strOld, expected[i].pszOld);
        EXPECT_EQ(e.dwNewType, expected[i].dwNewType);
        EXPECT_EQ(e.strNew, expected[i].pszNew);
        EXPECT_EQ(e.strMachine, "HOST07");
        EXPECT_EQ(e.strProgram, "store_tests");
        EXPECT_FALSE(e.strUser.empty());
        EXPECT_NEAR(static_cast<double>(e.nTime), static_cast<double>(nNow), 60);
        // No lock is held here, so each call commits by itself and the revision must rise strictly
        // from entry to entry.
        EXPECT_GT(e.nRevision, nRevision) << "one commit, one revision";
        EXPECT_GT(e.nId, nId);
        EXPECT_EQ(e.strHash.size(), 64u);
        nRevision = e.nRevision;
        nId = e.nId;
    }
    // Filters: one item, and a time range that holds nothing.
    EXPECT_EQ(History(*s, kMail, "ADDRESS").size(), 2u);
    std::vector<QxHistoryEntry> none;
    // The third argument is the start of the range. An hour ahead of now, it excludes all the
    // entries just written.
    ASSERT_EQ(CQxHistory(*s).Read(kMail, nullptr, nNow + 3600, 0, none), 0);
    EXPECT_TRUE(none.empty());
    // The fourth argument is the end of the range, here an hour before the first change. A zero
    // start leaves the other side open.
    ASSERT_EQ(CQxHistory(*s).Read(kMail, nullptr, 0, nNow - 3600, none), 0);
    EXPECT_TRUE(none.empty());
}

TEST_P(HistoryTest, AccountsRecordTheirNameAndNeverAPassword) {
    auto s = Party();
    CQxAccounts* pAccounts = nullptr;
    ASSERT_EQ(s->OpenAccounts(kAccounts, &pAccounts), 0);
    // Each record differs from the one before in one respect: the second in the name alone, the
    // third in the password alone. That shows which of the two an entry reports.
    const ACCOUNTRECORD first = Account("jdoe", "Secret-One-77"),
                        renamed = Account("john", "Secret-One-77"),
                        newPassword = Account("john", "Secret-Two-88");
    ASSERT_EQ(pAccounts->WriteAccount(3, &first), 0);
    ASSERT_EQ(pAccounts->WriteAccount(3, &renamed), 0);
    ASSERT_EQ(pAccounts->WriteAccount(3, &newPassword), 0);
    s->CloseAccounts(kAccounts, &pAccounts);

    const std::vector<QxHistoryEntry> entries = History(*s, kAccounts);
    ASSERT_EQ(entries.size(), 3u);
    // The first write finds no account, so its old side is empty and its password counts as
    // changed. The rename keeps the password and gets no such note. The last write has the same
    // name on both sides, and the note is the sole sign that something changed.
    const std::pair<const char*, const char*> expected[] = {
        {"", "CORP\\jdoe; password changed"},
        {"CORP\\jdoe", "CORP\\john"},
        {"CORP\\john", "CORP\\john; password changed"},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].strKind, "account");
        EXPECT_EQ(entries[i].strItem, "Account 3");
        EXPECT_EQ(entries[i].strOld, expected[i].first);
        EXPECT_EQ(entries[i].strNew, expected[i].second);
    }
    // Both output forms are searched, as each could expose a value that the other leaves out.
    const Run json = Tool({"history", kAccounts, "--json"});
    ASSERT_EQ(json.nExit, 0) << json.strErr;
    const Run text = Tool({"history", kAccounts});
    ASSERT_EQ(text.nExit, 0) << text.strErr;
    // Shows that the output really describes the accounts, so that finding no password in it means
    // something.
    EXPECT_NE(json.strOut.find("password changed"), std::string::npos);
    // The search uses the passwords without their last digits, so a shortened copy would be found
    // as well.
    for (const std::string& strOut : {json.strOut, text.strOut})
        for (const char* pszPassword : {"Secret-One", "Secret-Two"})
            EXPECT_EQ(strOut.find(pszPassword), std::string::npos) << strOut;
}

TEST_P(HistoryTest, ALockedSectionOfFiveWritesIsOneRevision) {
    auto s = Party();
    // One change before the section and one after it give the section's revision something to be
    // compared with on both sides.
    ASSERT_EQ(SetNumber(*s, kMail, "Before", 1), 0);
    ASSERT_EQ(s->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
    for (const char* pszItem : {"Enabled", "Message Type", "Detailed", "Address", "#rights"})
        ASSERT_EQ(SetText(*s, kMail, pszItem, std::string("v-") + pszItem), 0);
    ASSERT_EQ(s->UnlockComponent(kMail), 0);
    ASSERT_EQ(SetNumber(*s, kMail, "After", 1), 0);
    const std::vector<QxHistoryEntry> entries = History(*s);
    // One entry before the section, five from it and one after: 1 + 5 + 1 = 7. Joining the commit
    // must not merge the entries.
    ASSERT_EQ(entries.size(), 7u);
    // The set collapses equal revisions. Entries 1 to 5 are the section's, so a size of 1 means
    // that they share one revision.
    std::set<int64_t> section;
    for (size_t i = 1; i < 6; ++i)
        section.insert(entries[i].nRevision);
    ASSERT_EQ(section.size(), 1u);
    EXPECT_GT(*section.begin(), entries.front().nRevision);
    EXPECT_LT(*section.begin(), entries.back().nRevision);
}

TEST_P(HistoryTest, AProcessKilledWhileSavingLeavesChangeAndEntryTogetherOrNeither) {
    // The child saves five items under one lock again and again, each time with the next
    // number, and is killed at some moment of it: whatever commits survived, each holds all
    // five changes and their five entries, and the chain still verifies.
    int fdProgress[2];
    ASSERT_EQ(pipe(fdProgress), 0);
    const char* const kItems[] = {"A", "B", "C", "D", "E"};
    // The parent opens its party after the child is dead, so the two processes share no store
    // object across the fork.
    const pid_t pid = fork();
    if (pid == 0) {
        // The child has to end inside this block, by _exit or by the signal. Returning would run
        // the rest of the test a second time.
        CQxCompMan child(m_file.c_str());
        for (uint32_t n = 1;; ++n) {
            if (child.LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF) != 0)
                _exit(1);
            for (const char* pszItem : kItems)
                if (SetNumber(child, kMail, pszItem, n) != 0)
                    _exit(2);
            if (child.UnlockComponent(kMail) != 0)
                _exit(3);
            // Sent after the third unlock has succeeded, so the parent knows that three saves are
            // committed before it kills. The child goes on saving, which lets the signal fall
            // anywhere in a later save.
            if (n == 3) [[maybe_unused]]
                const ssize_t nWritten = write(fdProgress[1], "3", 1);
        }
    }
    ASSERT_GT(pid, 0);
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking for good.
    close(fdProgress[1]);
    char c = 0;
    ASSERT_EQ(read(fdProgress[0], &c, 1), 1);
    close(fdProgress[0]);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // An exit status here would mean that one of the child's store calls failed, and then the kill
    // would have tested nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);

    auto s = Party();
    // Save number n writes n into the items, so the value of any one of them tells how many saves
    // survived.
    const int64_t nSaves = GetNumber(*s, kMail, "A");
    ASSERT_GE(nSaves, 3);
    // Groups the item names by revision to find incomplete commits. The second map is overwritten
    // in entry order and ends up with the newest recorded value of each item.
    std::map<int64_t, std::set<std::string>> byRevision;
    std::map<std::string, std::string> lastValue;
    for (const QxHistoryEntry& e : History(*s)) {
        byRevision[e.nRevision].insert(e.strItem);
        lastValue[e.strItem] = e.strNew;
    }
    // With three surviving saves there must be three revisions of five items each. A missing
    // revision would be a change without its entry, an extra one an entry without its change.
    EXPECT_EQ(static_cast<int64_t>(byRevision.size()), nSaves);
    for (const auto& [nRevision, items] : byRevision)
        EXPECT_EQ(items.size(), 5u) << "revision " << nRevision;
    for (const char* pszItem : kItems) {
        // The stored value and the last recorded one are compared with the same number, so neither
        // can be ahead of the other.
        EXPECT_EQ(GetNumber(*s, kMail, pszItem), nSaves) << pszItem;
        EXPECT_EQ(lastValue[pszItem], std::to_string(nSaves)) << pszItem;
    }
    std::string strWhy;
    EXPECT_EQ(Verify(*s, strWhy), 0) << strWhy;
}

TEST_P(HistoryTest, AProcessKilledInsideItsCommitOnTheServerLeavesNeitherChangeNorEntry) {
    if (GetParam() != Backend::Server)
        GTEST_SKIP() << "the file's commit cannot be held half-way from outside";
    // Holding the chain's end makes the child's commit wait after its items and change log
    // entry are written and before its history entries are.
    // The watcher looks from outside any transaction, which would keep one view of the
    // server's activity.
    PGconn* pHolder = PQconnectdb(m_file.c_str());
    PGconn* pWatcher = PQconnectdb(m_file.c_str());
    ASSERT_EQ(PQstatus(pHolder), CONNECTION_OK);
    ASSERT_EQ(PQstatus(pWatcher), CONNECTION_OK);
    // Answers the first column of the first row, or an empty text when there are no rows. The
    // value is copied before PQclear, which frees the memory that PQgetvalue points into.
    const auto run = [](PGconn* pConn, const char* pszSql) {
        PGresult* p = PQexec(pConn, pszSql);
        const std::string strValue = PQntuples(p) > 0 ? PQgetvalue(p, 0, 0) : "";
        PQclear(p);
        return strValue;
    };
    {
        // The inner block closes this party before the fork, so the child does not inherit its
        // connection.
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    }
    run(pHolder, "BEGIN");
    // Setting the column to itself alters nothing but locks the row until the holder's transaction
    // ends.
    run(pHolder, "UPDATE qx_history_head SET last_id = last_id");
    const pid_t pid = fork();
    if (pid == 0) {
        CQxCompMan child(m_file.c_str());
        if (child.LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF) != 0)
            _exit(1);
        // Under the lock these writes wait for the unlock. One overwrites an existing item and
        // four create new ones, so both sorts of change are under way when the commit stalls.
        for (const char* pszItem : {"Enabled", "B", "C", "D", "E"})
            if (SetNumber(child, kMail, pszItem, 2) != 0)
                _exit(2);
        _exit(child.UnlockComponent(kMail) == 0 ? 0 : 3);
    }
    ASSERT_GT(pid, 0);
    std::string strWaiting;
    // Polls for about ten seconds at most, 1000 rounds with a pause of 10 ms, and stops as soon as
    // one session is waiting.
    for (int i = 0; i < 1000 && strWaiting != "1"; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The holder sits idle in its transaction and waits for no lock, so a count of 1 is the
        // child's session.
        strWaiting = run(pWatcher, "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                   "current_database() AND wait_event_type = 'Lock'");
    }
    // The child has to be dead before the holder rolls back. With the row released first, the
    // commit could finish and the test would see all the changes.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    run(pHolder, "ROLLBACK");
    PQfinish(pHolder);
    PQfinish(pWatcher);
    // Checked after the child is reaped and the connections are closed, because a fatal assertion
    // returns at once and would leave them behind.
    ASSERT_EQ(strWaiting, "1") << "the child's commit never reached the history";
    ASSERT_TRUE(WIFSIGNALED(status));

    auto s = Party();
    // The state from before the fork: Enabled is still 1, B does not exist, which GetNumber
    // answers with -1, and the single entry is that of the first write.
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 1);
    EXPECT_EQ(GetNumber(*s, kMail, "B"), -1);
    EXPECT_EQ(History(*s).size(), 1u);
    std::string strWhy;
    EXPECT_EQ(Verify(*s, strWhy), 0) << strWhy;
}

TEST_P(HistoryTest, TwoMachinesChangesAreOrderedByRevisionWithTheirNames) {
    const char* const kShared = "Windows:\\BRANCH01\\WORKGROUP\\MailNotifier";
    // Each party keeps the name that was set when it was opened, so two machines can be played
    // within one process.
    setenv("QX_HOST", "ALPHA", 1);
    auto a = Party();
    setenv("QX_HOST", "BETA", 1);
    auto b = Party();
    unsetenv("QX_HOST");
    ASSERT_EQ(SetNumber(*a, kShared, "Enabled", 1), 0);
    ASSERT_EQ(SetNumber(*b, kShared, "Enabled", 2), 0);
    ASSERT_EQ(SetNumber(*a, kShared, "Detailed", 1), 0);
    // Read through the second party, which must see the first one's entries as well as its own.
    const std::vector<QxHistoryEntry> entries = History(*b, kShared);
    ASSERT_EQ(entries.size(), 3u);
    const char* const kMachines[] = {"ALPHA", "BETA", "ALPHA"};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].strMachine, kMachines[i]);
        if (i > 0) {
            EXPECT_GT(entries[i].nRevision, entries[i - 1].nRevision);
        }
    }
    // The old value was written by the other machine: BETA's entry records the change from ALPHA's
    // 1 to its own 2.
    EXPECT_EQ(entries[1].strOld, "1");
    EXPECT_EQ(entries[1].strNew, "2");
}

TEST_P(HistoryTest, TheChainVerifiesAndNamesTheFirstEntryChangedBehindTheStoresBack) {
    // One edit of the history table, made to a chain of four entries with the ids 1 to 4.
    struct Tampering {
        const char* pszSql;
        const char* pszNamed; // what qxstore --verify names
    };
    // An edited entry is named itself. A removed one is noticed at its successor, whose link no
    // longer fits: without entry 2, entry 3 is named. Entry 4 has no successor, so its loss has to
    // show against the recorded end of the chain. The space after each number keeps "entry 2 "
    // from matching an entry 20.
    const Tampering cases[] = {
        {"UPDATE {T} SET new_value = '9' WHERE id = 2", "entry 2 "},
        {"UPDATE {T} SET machine = 'ELSEWHERE' WHERE id = 3", "entry 3 "},
        {"DELETE FROM {T} WHERE id = 2", "entry 3 "},
        {"DELETE FROM {T} WHERE id = 1", "entry 2 "},
        {"DELETE FROM {T} WHERE id = 4", "entry 4 "},
    };
    for (const Tampering& t : cases) {
        SCOPED_TRACE(t.pszSql);
        // Each case needs a new store, because the statements rely on ids that start at 1. The
        // framework's own final TearDown then pairs with the last SetUp here.
        TearDown();
        SetUp();
        {
            auto s = Party();
            for (uint32_t n = 1; n <= 4; ++n)
                ASSERT_EQ(SetNumber(*s, kMail, "Enabled", n), 0);
        }
        // The chain must verify before the edit, or the failure afterwards could have another
        // cause.
        const Run before = Tool({"history", "--verify"});
        EXPECT_EQ(before.nExit, 0) << before.strErr;
        BehindTheStoresBack(t.pszSql);
        const Run after = Tool({"history", "--verify"});
        // Exit code 4 reports a broken chain, apart from the codes for bad arguments and conflicts
        // used elsewhere in these tests.
        EXPECT_EQ(after.nExit, 4);
        EXPECT_NE(after.strErr.find(t.pszNamed), std::string::npos) << after.strErr;
    }
}

TEST_P(HistoryTest, RetentionKeepsEachSectionsMinimumAndAVerifiableChain) {
    const char* const kOther = "Local:\\Other";
    auto s = Party();
    // With zero days no entry is kept for its age, so the minimum of three entries for each
    // section is the sole protection.
    ASSERT_EQ(CQxHistory(*s).SetRetention(0, 3), 0);
    int64_t nDays = -1, nKeep = -1;
    ASSERT_EQ(CQxHistory(*s).GetRetention(nDays, nKeep), 0);
    EXPECT_EQ(nDays, 0);
    EXPECT_EQ(nKeep, 3);
    // Two entries of a quiet section first, then a busy one that prunes as it commits.
    ASSERT_EQ(SetNumber(*s, kOther, "Quiet", 1), 0);
    ASSERT_EQ(SetNumber(*s, kOther, "Quiet", 2), 0);
    for (uint32_t n = 1; n <= 40; ++n)
        ASSERT_EQ(SetNumber(*s, kMail, "Busy", n), 0);
    EXPECT_EQ(History(*s, kOther).size(), 2u) << "fewer than the minimum: all kept";
    const std::vector<QxHistoryEntry> busy = History(*s, kMail);
    // Asks for a lower bound alone. The two quiet entries are the oldest in the chain and must
    // stay, so nothing is claimed yet about how many busy ones have gone.
    ASSERT_GE(busy.size(), 3u);
    EXPECT_EQ(busy.back().strNew, "40");
    std::string strWhy;
    EXPECT_EQ(Verify(*s, strWhy), 0) << strWhy;

    // Once the quiet section has its minimum after it, the run before it is pruned, and the
    // chain still verifies from the first kept entry.
    for (uint32_t n = 3; n <= 6; ++n)
        ASSERT_EQ(SetNumber(*s, kOther, "Quiet", n), 0);
    for (uint32_t n = 41; n <= 80; ++n)
        ASSERT_EQ(SetNumber(*s, kMail, "Busy", n), 0);
    // Six quiet entries were written in all. At least three must remain, and fewer than six shows
    // that pruning did reach this section.
    const std::vector<QxHistoryEntry> quiet = History(*s, kOther);
    EXPECT_GE(quiet.size(), 3u);
    EXPECT_LT(quiet.size(), 6u);
    EXPECT_LT(History(*s, kMail).size(), 80u);
    EXPECT_EQ(Verify(*s, strWhy), 0) << strWhy;
    // The default keeps everything young.
    ASSERT_EQ(CQxHistory(*s).SetRetention(90, 100), 0);
    // Counted after the new setting and before the next write. All entries are minutes old at
    // most, so one more write must add exactly one and remove none.
    const size_t nKept = History(*s, kMail).size();
    ASSERT_EQ(SetNumber(*s, kMail, "Busy", 81), 0);
    EXPECT_EQ(History(*s, kMail).size(), nKept + 1);
    // A negative number of days is refused as an invalid argument.
    EXPECT_EQ(CQxHistory(*s).SetRetention(-1, 3), COMP_E_INVALIDARG);
}

TEST_P(HistoryTest, RevertWritesTheComponentBackToARevision) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    ASSERT_EQ(SetText(*s, kMail, "Address", "a@example.com"), 0);
    // The target is the state with Enabled at 1 and Address present.
    const int64_t nRevision = History(*s).back().nRevision;
    // The next three changes cover the three ways back: Enabled has to be overwritten, Address
    // created again and Later deleted.
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 0), 0);
    ASSERT_EQ(s->DeleteItem(kMail, "Address", COMP_TYPE_TEXT, nullptr, 0), 0);
    ASSERT_EQ(SetText(*s, kMail, "Later", "new"), 0);
    const size_t nEntries = History(*s).size();

    const std::string strTo = std::to_string(nRevision);
    const Run dry = Tool({"revert", kMail, "--to", strTo, "--dry-run"});
    ASSERT_EQ(dry.nExit, 0) << dry.strErr;
    // Each line gives the item, its present value and the value it would get, with '-' for no
    // value. Later exists now and not at the target, so its line ends in '-'.
    EXPECT_EQ(dry.strOut, "Address\t-\ta@example.com\nEnabled\t0\t1\nLater\tnew\t-\n"
                          "would revert 3 items of Local:\\MailNotifier to revision " +
                              strTo + "\n");
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 0) << "a dry run writes nothing";
    EXPECT_EQ(History(*s).size(), nEntries);

    const Run done = Tool({"revert", kMail, "--to", strTo});
    ASSERT_EQ(done.nExit, 0) << done.strErr;
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 1);
    EXPECT_EQ(GetText(*s, kMail, "Address"), "a@example.com");
    // GetText turns a failed read into a text with the error code, so this expects the item to be
    // gone, not empty.
    EXPECT_EQ(GetText(*s, kMail, "Later"), "<error " + std::to_string(COMP_E_NOTFOUND) + ">");
    // The revert is a change of its own, one revision, by qxstore.
    const std::vector<QxHistoryEntry> after = History(*s);
    // The revert adds one entry for each of its three items. The first of them is at index
    // nEntries, and sharing its revision with the last shows that they were committed together.
    ASSERT_EQ(after.size(), nEntries + 3);
    EXPECT_EQ(after.back().strProgram, "qxstore");
    EXPECT_EQ(after.back().nRevision, after[nEntries].nRevision);
    // Back at that revision already: nothing to do.
    const Run again = Tool({"revert", kMail, "--to", std::to_string(after.back().nRevision)});
    // Having nothing to do counts as success, and the number of entries must not grow.
    EXPECT_EQ(again.nExit, 0);
    EXPECT_EQ(History(*s).size(), after.size());
}

TEST_P(HistoryTest, ARevertMeetingAChangeMadeMeanwhileRevertsNothingAndNamesTheItem) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    ASSERT_EQ(SetNumber(*s, kMail, "Detailed", 1), 0);
    const int64_t nRevision = History(*s).back().nRevision;
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 0), 0);
    ASSERT_EQ(SetNumber(*s, kMail, "Detailed", 0), 0);
    // The newest revision a caller could have looked at before the interference below begins.
    const int64_t nSeen = History(*s).back().nRevision;

    // One way for an item to change between the caller's look and the revert.
    struct Meanwhile {
        const char* pszWhat;
        std::function<void()> fnChange;
        bool bSeen; // the revert names the last revision its caller saw
    };
    auto other = Party();
    // The cases run in order on one store. The first leaves Detailed at 5 with an entry newer than
    // nSeen. The second puts 7 in its place without an entry, so the stored value no longer agrees
    // with the history.
    const Meanwhile cases[] = {
        {"another party's commit after what the caller saw",
         [&] { ASSERT_EQ(SetNumber(*other, kMail, "Detailed", 5), 0); }, true},
        {"a value written behind the store's back",
         [&] {
             // Keys are stored in lower case, hence 'detailed' for the item Detailed.
             BehindTheStoresBack(GetParam() == Backend::Server
                                     ? "UPDATE qx_items SET number = 7 WHERE key = 'detailed'"
                                     : "UPDATE items SET value = 7 WHERE key = 'detailed'");
         },
         false},
    };
    for (const Meanwhile& m : cases) {
        SCOPED_TRACE(m.pszWhat);
        m.fnChange();
        // Taken after the interference, 5 in the first case and 7 in the second, to show that the
        // refused revert leaves the other party's value alone.
        const int64_t nDetailed = GetNumber(*s, kMail, "Detailed");
        const size_t nEntries = History(*s).size();
        std::vector<QxRevertStep> steps;
        std::string strConflict;
        EXPECT_EQ(
            CQxHistory(*s).Revert(kMail, nRevision, m.bSeen ? nSeen : 0, false, steps, strConflict),
            COMP_E_CONFLICT);
        EXPECT_EQ(strConflict, "Detailed");
        // Enabled has no conflict and could have gone back to 1. It stays 0 because one
        // conflicting item stops the whole revert.
        EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 0) << "nothing reverted";
        EXPECT_EQ(GetNumber(*s, kMail, "Detailed"), nDetailed);
        EXPECT_EQ(History(*s).size(), nEntries);
    }
    // The value written behind the store's back is still there, so the tool meets the same
    // conflict and answers with exit code 3.
    const Run r = Tool({"revert", kMail, "--to", std::to_string(nRevision)});
    EXPECT_EQ(r.nExit, 3);
    EXPECT_NE(r.strErr.find("item \"Detailed\" was changed meanwhile"), std::string::npos)
        << r.strErr;
}

TEST_P(HistoryTest, QxstorePrintsTheHistoryAsTextAndJson) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    ASSERT_EQ(SetText(*s, kMail, "Address", "x@example.com"), 0);
    const Run text = Tool({"history", kMail, "--item", "address"});
    ASSERT_EQ(text.nExit, 0) << text.strErr;
    // Address was written last, so the newest revision belongs to the one entry that the item
    // filter lets through. The filter ignores case.
    const std::string strRevision = std::to_string(History(*s).back().nRevision);
    EXPECT_EQ(text.strOut.substr(0, strRevision.size() + 1), strRevision + "\t");
    EXPECT_NE(text.strOut.find("\tstore_tests\tAddress\tcreated\t-\tx@example.com\n"),
              std::string::npos)
        << text.strOut;
    const Run json = Tool({"history", kMail, "--json", "--since", "2000-01-01"});
    ASSERT_EQ(json.nExit, 0) << json.strErr;
    // The fragments are looked for one by one, so their order does not matter. The number appears
    // without quotes and a missing old value as null.
    for (const char* pszField :
         {"\"revision\": ", "\"machine\": ", "\"user\": ", "\"program\": \"store_tests\"",
          "\"item\": \"Enabled\"", "\"kind\": \"created\"", "\"old\": null", "\"type\": \"number\"",
          "\"value\": 1", "\"hash\": "})
        EXPECT_NE(json.strOut.find(pszField), std::string::npos) << pszField;
    EXPECT_EQ(Tool({"history", kMail, "--until", "2000-01-01"}).strOut, "");
    // Exit code 2 stands for unusable arguments: a date that is a word, history without a path,
    // revert without a target.
    EXPECT_EQ(Tool({"history", kMail, "--since", "yesterday"}).nExit, 2);
    EXPECT_EQ(Tool({"history"}).nExit, 2);
    EXPECT_EQ(Tool({"revert", kMail}).nExit, 2);

    // A new store answers with the defaults. Each Tool() call is separate, so reading 30 and 5
    // afterwards shows that the setting is kept in the store.
    EXPECT_EQ(Tool({"retention"}).strOut, "days\t90\nentries\t100\n");
    EXPECT_EQ(Tool({"retention", "30", "5"}).nExit, 0);
    EXPECT_EQ(Tool({"retention"}).strOut, "days\t30\nentries\t5\n");
    EXPECT_EQ(Tool({"retention", "-1", "5"}).nExit, 2);
    EXPECT_EQ(Tool({"retention", "30"}).nExit, 2);
}

TEST_P(HistoryTest, OnTheServerTheWriterRoleAppendsOnlyThroughTheStoresFunction) {
    if (GetParam() != Backend::Server)
        GTEST_SKIP() << "a store file has no roles";
    {
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    }
    const std::string strDb = m_file.substr(m_file.rfind('=') + 1);
    // Roles belong to the whole server and not to one database, so the database's name is added to
    // keep them apart.
    const std::string strWriter = "qx_writer_" + strDb, strReader = "qx_reader_" + strDb;
    PgServer& server = *PgServer::Get();
    ASSERT_TRUE(server.Admin(strDb, "CREATE ROLE " + strWriter + " LOGIN; CREATE ROLE " +
                                        strReader + " LOGIN"));
    // The script as psql runs it, with its two variables given.
    std::ifstream in(QXTEST_HISTORY_GRANTS);
    std::stringstream script;
    script << in.rdbuf();
    std::string strSql = script.str();
    // Psql replaces such variables itself and the server does not understand them, so it is done
    // here. The role names are put in as quoted identifiers.
    for (const auto& [strVar, strRole] :
         {std::pair{std::string(":\"writer\""), strWriter}, {":\"reader\"", strReader}})
        for (size_t n; (n = strSql.find(strVar)) != std::string::npos;)
            strSql.replace(n, strVar.size(), "\"" + strRole + "\"");
    ASSERT_TRUE(server.Admin(strDb, strSql));

    // Runs one statement on a new connection as the given role and answers "ok" or the SQLSTATE of
    // the error, which is copied before PQclear frees it.
    const auto as = [&](const std::string& strRole, const char* pszSql) {
        // The replaced text "user=qx" is 7 characters long; the rest of the connection string
        // stays as it is.
        PGconn* pConn =
            PQconnectdb(server.Conninfo(strDb)
                            .replace(server.Conninfo(strDb).find("user=qx"), 7, "user=" + strRole)
                            .c_str());
        PGresult* p = PQexec(pConn, pszSql);
        const ExecStatusType n = PQresultStatus(p);
        const std::string strState =
            n == PGRES_FATAL_ERROR ? PQresultErrorField(p, PG_DIAG_SQLSTATE) : "";
        PQclear(p);
        PQfinish(pConn);
        return n == PGRES_TUPLES_OK || n == PGRES_COMMAND_OK ? std::string("ok") : strState;
    };
    // Each array has one element, so the call appends one entry. The escapes shrink twice: four
    // backslashes in the source are two in the SQL, and the array parser leaves one, giving \x41.
    const char* const kAppend =
        "SELECT qx_history_append('{7}', '{\"\\\\x41\"}', '{\"\\\\x41\"}', '{\"\\\\x41\"}', "
        "'{\"\\\\x41\"}', '{\"\\\\x41\"}', '{\"\\\\x41\"}', '{2}', '{1}', '{\"\\\\x31\"}', '{1}', "
        "'{\"\\\\x32\"}', '{\"\\\\x00\"}', 16)";
    struct Attempt {
        const char* pszSql;
        bool bWriter, bReader; // allowed
    };
    // The append runs before the refused statements, so they meet a table that already has two
    // entries. Adding 100 to the copied ids avoids a clash of keys, which leaves the missing right
    // as the reason for refusal.
    const Attempt attempts[] = {
        {"SELECT count(*) FROM qx_history", true, true},
        {kAppend, true, false},
        {"INSERT INTO qx_history SELECT id + 100, revision, at, machine, username, program, comp, "
         "item_key, item, kind, old_type, old_value, new_type, new_value, prev, hash "
         "FROM qx_history",
         false, false},
        {"UPDATE qx_history SET machine = 'ELSEWHERE'", false, false},
        {"DELETE FROM qx_history", false, false},
        {"UPDATE qx_history_head SET last_id = 0", false, false},
        {"UPDATE qx_history_retention SET days = 0", false, false},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.pszSql);
        // The code 42501 means insufficient privilege. Asking for it exactly keeps a misspelled
        // statement from passing as a refusal.
        EXPECT_EQ(as(strWriter, a.pszSql), a.bWriter ? "ok" : "42501");
        EXPECT_EQ(as(strReader, a.pszSql), a.bReader ? "ok" : "42501");
    }
    // The writer's entry continues the chain; its made-up digest is what fails to match.
    auto s = Party();
    const std::vector<QxHistoryEntry> entries = History(*s, nullptr);
    // One entry from the store and one from the writer's successful append; the refused attempts
    // have added nothing.
    ASSERT_EQ(entries.size(), 2u);
    std::string strWhy;
    EXPECT_EQ(Verify(*s, strWhy), entries.back().nId) << strWhy;
    EXPECT_EQ(strWhy, "its content does not match its hash");
}

QX_STORE_BACKENDS(HistoryTest);

} // namespace
