// Change notifications: who hears what, across parties and processes, and deregistration.
#include "StoreFixture.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Checks that a change committed by one party reaches the callbacks that another party registered,
// with the right path, item and flags, and that deregistration keeps late callbacks away. The
// usual course is that one party registers a callback with a context, another writes, and the test
// blocks on the context until enough events are in. Callbacks run while the test thread goes on,
// so contexts share their state through atomics or the collector's wait, and they have to outlive
// the registration that points to them. Absence is mostly shown by a later marker write: once its
// event has come, a wrong one would have shown up before it.
extern char** environ;

namespace {

// Creations and deletions are heard under this mask as well; the event then carries QXNF_CREATED
// or QXNF_DELETED next to QXNF_VALUE.
constexpr uint32_t kAll = QXNF_ITEM | QXNF_VALUE;

class NotifyTest : public BackendTest {};
// What only the store file shows.
class NotifyFileTest : public StoreTest {};

TEST_P(NotifyTest, AnotherPartysChangeIsHeardAndOnesOwnIsNot) {
    Collector c; // outlives the parties whose callbacks use it
    auto a = Party();
    auto b = Party();
    NFHANDLE* h =
        a->RegisterNotification("Local:\\MailNotifier", nullptr, kAll, Collector::Callback, &c);
    ASSERT_NE(h, nullptr);
    // Committed before the other party's writes, so if it were heard it would be among the first
    // three events and fail the item check below.
    ASSERT_EQ(SetNumber(*a, kMail, "Own", 1), 0);
    // Written through a lower-case path, yet the event is expected with the path as it was
    // registered.
    ASSERT_EQ(SetNumber(*b, "local:\\mailnotifier", "Enabled", 1), 0);
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 2), 0);
    ASSERT_EQ(b->DeleteItem(kMail, "Enabled", COMP_TYPE_NUMBER, nullptr, 0), 0);
    const auto events = c.WaitFor(3);
    ASSERT_EQ(events.size(), 3u);
    for (const Event& e : events) {
        EXPECT_EQ(e.strPath, "Local:\\MailNotifier");
        EXPECT_EQ(e.strItem, "Enabled");
        EXPECT_EQ(e.dwP3, QXNF_ITEM);
    }
    // The three events are the creation, the change from 1 to 2 and the deletion, in commit order.
    // A deletion carries 0 in place of a type.
    EXPECT_EQ(events[0].dwP4, QXNF_VALUE | QXNF_CREATED);
    EXPECT_EQ(events[0].dwP5, COMP_TYPE_NUMBER);
    EXPECT_EQ(events[1].dwP4, QXNF_VALUE);
    EXPECT_EQ(events[2].dwP4, QXNF_VALUE | QXNF_DELETED);
    EXPECT_EQ(events[2].dwP5, 0u);
    EXPECT_EQ(a->DeRegisterNotificationSync(h), 0);
}

TEST_P(NotifyTest, ItemAndMaskNarrowWhatIsHeard) {
    Collector onItem, onCreate;
    auto a = Party();
    auto b = Party();
    // The item filter is given in capitals and has to match "Enabled" whatever the case.
    ASSERT_NE(a->RegisterNotification(kMail, "ENABLED", kAll, Collector::Callback, &onItem),
              nullptr);
    // Without QXNF_VALUE in the mask, plain changes stay unheard: of the two writes to "Detailed"
    // only the first, which creates it, arrives.
    ASSERT_NE(a->RegisterNotification(kMail, nullptr, QXNF_ITEM | QXNF_CREATED, Collector::Callback,
                                      &onCreate),
              nullptr);
    ASSERT_EQ(SetNumber(*b, kMail, "Detailed", 1), 0);
    ASSERT_EQ(SetNumber(*b, kMail, "Detailed", 2), 0);
    // The same item name in another component, which neither registration may hear.
    ASSERT_EQ(SetNumber(*b, "Local:\\Other", "Enabled", 1), 0);
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 1), 0);
    ASSERT_EQ(onItem.WaitFor(1).front().strItem, "Enabled");
    const auto created = onCreate.WaitFor(2);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].strItem, "Detailed");
    EXPECT_EQ(created[1].strItem, "Enabled");
    // An unchanged value is no change.
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 1), 0);
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 5), 0);
    const auto events = onItem.WaitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].dwP4, QXNF_VALUE);
}

TEST_P(NotifyTest, AComponentWatchedLaterIsHeardFromItsRegistrationOn) {
    Collector onMail, onOther;
    auto a = Party();
    auto b = Party();
    ASSERT_NE(a->RegisterNotification(kMail, nullptr, kAll, Collector::Callback, &onMail), nullptr);
    ASSERT_EQ(SetNumber(*b, kMail, "Before", 1), 0);
    // No one watches this component yet. The entry must not be delivered later, when the
    // registration below widens what the party watches.
    ASSERT_EQ(SetNumber(*b, "Local:\\Other", "Before", 1), 0);
    ASSERT_EQ(onMail.WaitFor(1).size(), 1u);
    ASSERT_NE(
        a->RegisterNotification("Local:\\Other", nullptr, kAll, Collector::Callback, &onOther),
        nullptr);
    ASSERT_EQ(SetNumber(*b, "Local:\\Other", "After", 1), 0);
    ASSERT_EQ(SetNumber(*b, kMail, "After", 1), 0);
    const auto mail = onMail.WaitFor(2);
    const auto other = onOther.WaitFor(1);
    ASSERT_EQ(mail.size(), 2u);
    EXPECT_EQ(mail[0].strItem, "Before");
    EXPECT_EQ(mail[1].strItem, "After");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].strItem, "After");
    EXPECT_EQ(other[0].strPath, "Local:\\Other");
    // Nothing else arrives with a later commit.
    ASSERT_EQ(SetNumber(*b, kMail, "Last", 1), 0);
    // Waiting for a third mail event gives a stray earlier one time to arrive before the other
    // collector is counted again.
    EXPECT_EQ(onMail.WaitFor(3).size(), 3u);
    EXPECT_EQ(onOther.WaitFor(1).size(), 1u);
}

TEST_P(NotifyTest, ATransactionIsHeardWhenItCommitsAndAFailedOneNever) {
    Collector c;
    auto a = Party();
    auto b = Party();
    auto rival = Party();
    ASSERT_NE(a->RegisterNotification(kMail, nullptr, kAll, Collector::Callback, &c), nullptr);
    // Both writes belong to one transaction, which the unlock commits; their two events are waited
    // for after that.
    ASSERT_EQ(b->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 1), 0);
    ASSERT_EQ(SetNumber(*b, kMail, "Detailed", 1), 0);
    ASSERT_EQ(b->UnlockComponent(kMail), 0);
    ASSERT_EQ(c.WaitFor(2).size(), 2u);

    const uint32_t dwOld = 1, dwNew = 2;
    ASSERT_EQ(b->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    // The update to 2 rests on the old value 1. The rival commits 5 before the unlock, so the
    // unlock reports a conflict and the 2 is dropped.
    ASSERT_EQ(b->ChkUpdateItem(kMail, "Enabled", COMP_TYPE_NUMBER, &dwNew, 4, &dwOld, 4), 0);
    ASSERT_EQ(SetNumber(*rival, kMail, "Enabled", 5), 0);
    ASSERT_EQ(b->UnlockComponent(kMail), COMP_E_CONFLICT);
    // A marker. Had the dropped update been announced, it would stand at index 3 as "Enabled" and
    // push "Last" further back.
    ASSERT_EQ(SetNumber(*b, kMail, "Last", 1), 0);
    const auto events = c.WaitFor(4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].strItem, "Enabled"); // the rival's write
    EXPECT_EQ(events[3].strItem, "Last");
}

TEST_P(NotifyTest, AWriteInAnotherProcessReachesTheCallback) {
    Collector c;
    auto a = Party();
    ASSERT_NE(a->RegisterNotification(kMail, nullptr, kAll, Collector::Callback, &c), nullptr);
    const std::string strTool = QXSTORE_TOOL;
    std::vector<std::string> args = {strTool, "--store", m_file,     "set",
                                     kMail,   "Address", "far@away", "--text"};
    // posix_spawn takes pointers to writable characters and a null pointer as the end. The
    // pointers lead into the strings of args, which must stay unchanged until the spawn returns.
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, strTool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // The tool has ended, and so its commit is done, before the event is waited for; a tool that
    // failed is reported here and not as a missing event.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const auto events = c.WaitFor(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].strItem, "Address");
    EXPECT_EQ(events[0].dwP5, COMP_TYPE_TEXT);
}

TEST_P(NotifyTest, BadRegistrationsAndHandles) {
    Collector c;
    auto a = Party();
    EXPECT_EQ(a->RegisterNotification("NoRoot", nullptr, kAll, Collector::Callback, &c), nullptr);
    // An empty item name is refused, while a null one stands for all items.
    EXPECT_EQ(a->RegisterNotification(kMail, "", kAll, Collector::Callback, &c), nullptr);
    EXPECT_EQ(a->RegisterNotification(kMail, nullptr, kAll, nullptr, &c), nullptr);
    NFHANDLE* h = a->RegisterNotification(kMail, nullptr, kAll, Collector::Callback, &c);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(a->DeRegisterNotification(h), 0);
    // A handle is good for one deregistration; a second try is answered with an error.
    EXPECT_EQ(a->DeRegisterNotification(h), COMP_E_BADHANDLE);
    EXPECT_EQ(a->DeRegisterNotificationSync(nullptr), COMP_E_BADHANDLE);
}

// A callback that works on its context for a while, so that deregistration meets it running.
struct Slow {
    std::atomic<int> nCalls{0};
    std::vector<int> touched; // freed right after deregistration: a late callback is caught
    static int32_t Callback(const char*, const char*, uint32_t, uint32_t, uint32_t, void* p) {
        auto* pSlow = static_cast<Slow*>(p);
        // The entry is 1 while the call runs and 2 when it is done. The sleep between leaves room
        // for a deregistration to meet the call half-way, and the write after it would hit freed
        // memory if the context were gone.
        pSlow->touched.push_back(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        pSlow->touched.back() = 2;
        // Counted last, so nCalls tells finished calls.
        ++pSlow->nCalls;
        return 0;
    }
};

TEST_P(NotifyTest, DeRegisterNotificationSyncWaitsForARunningCallback) {
    auto a = Party();
    std::atomic<bool> bStop{false};
    std::thread writer([&] {
        auto b = Party();
        // The value differs in every round, because writing an unchanged value would give no
        // event.
        for (uint32_t i = 0; !bStop; ++i)
            SetNumber(*b, kMail, "Enabled", i);
    });
    for (int nRound = 0; nRound < 20; ++nRound) {
        auto pSlow = std::make_unique<Slow>();
        NFHANDLE* h = a->RegisterNotification(kMail, nullptr, kAll, Slow::Callback, pSlow.get());
        ASSERT_NE(h, nullptr);
        // At least one call must have finished, so that events are known to be flowing when the
        // deregistration comes.
        while (pSlow->nCalls == 0)
            std::this_thread::yield();
        ASSERT_EQ(a->DeRegisterNotificationSync(h), 0);
        // A call still running would have added its entry without being counted, leaving touched
        // one longer than nCalls. Equal numbers mean that no call was under way when the
        // deregistration returned.
        const int nAtReturn = pSlow->nCalls;
        EXPECT_EQ(pSlow->touched.size(), static_cast<size_t>(nAtReturn));
        pSlow.reset();
    }
    bStop = true;
    writer.join();
}

struct SelfRemoving {
    CQxCompMan* pStore = nullptr;
    NFHANDLE* h = nullptr;
    std::atomic<int> nCalls{0};
    // Starts at 1, so a 0 seen by the test was put there by the deregistration.
    std::atomic<int32_t> nResult{1};
    static int32_t Callback(const char*, const char*, uint32_t, uint32_t, uint32_t, void* p) {
        auto* pSelf = static_cast<SelfRemoving*>(p);
        // The synchronous form waits for running callbacks, and here the running callback is the
        // caller itself; waiting for it would never end.
        pSelf->nResult = pSelf->pStore->DeRegisterNotificationSync(pSelf->h);
        // Raised after nResult is stored, so the test, which spins on nCalls, reads the final
        // result.
        ++pSelf->nCalls;
        return 0;
    }
};

TEST_P(NotifyTest, DeRegisterNotificationSyncFromInsideTheCallbackReturns) {
    SelfRemoving self;
    Collector after;
    auto a = Party();
    auto b = Party();
    self.pStore = a.get();
    // The handle is stored before the other party writes, so the callback finds it filled in.
    self.h = a->RegisterNotification(kMail, nullptr, kAll, SelfRemoving::Callback, &self);
    ASSERT_NE(self.h, nullptr);
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 1), 0);
    while (self.nCalls == 0)
        std::this_thread::yield();
    EXPECT_EQ(self.nResult, 0);
    // A later registration's first event comes after the one that removed itself.
    ASSERT_NE(a->RegisterNotification(kMail, nullptr, kAll, Collector::Callback, &after), nullptr);
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 2), 0);
    after.WaitFor(1);
    EXPECT_EQ(self.nCalls, 1);
}

// Runs SQL on the store file as an outside connection; answers the first column of the last row.
int64_t Sql(const std::string& strFile, const char* pszSql) {
    sqlite3* db = nullptr;
    // Stays -1 if the file cannot be opened or the statement gives no row, which keeps a failure
    // apart from a count of 0.
    int64_t nValue = -1;
    if (sqlite3_open(strFile.c_str(), &db) == SQLITE_OK) {
        // The parties may hold the file locked for a moment; SQLite then keeps trying for up to
        // five seconds.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(
            db, pszSql,
            [](void* p, int, char** values, char**) {
                *static_cast<int64_t*>(p) = values[0] ? std::atoll(values[0]) : 0;
                return 0;
            },
            &nValue, nullptr);
    }
    // SQLite wants the handle closed even when opening failed, and closing a null handle does
    // nothing.
    sqlite3_close(db);
    return nValue;
}

// A callback that holds its first call until released, so that its notifier falls behind.
struct Blocking : Collector {
    std::atomic<bool> bEntered{false};
    std::atomic<bool> bRelease{false};
    static int32_t Callback(const char* pszPath, const char* pszItem, uint32_t p3, uint32_t p4,
                            uint32_t p5, void* pContext) {
        auto* p = static_cast<Blocking*>(pContext);
        p->bEntered = true;
        // The flag is not set back, so calls after the release pass straight through to the
        // collector.
        while (!p->bRelease)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Collector::Callback(pszPath, pszItem, p3, p4, p5, pContext);
    }
};

TEST_F(NotifyFileTest, AWatcherThatFallsBehindThePruningHearsThatItMissedChanges) {
    Blocking c;
    auto a = Party();
    auto b = Party();
    ASSERT_NE(a->RegisterNotification(kMail, nullptr, kAll, Blocking::Callback, &c), nullptr);
    ASSERT_EQ(SetNumber(*b, kMail, "First", 1), 0);
    // The notifier is now held inside its first callback, so the next three commits pile up in the
    // log unread.
    while (!c.bEntered)
        std::this_thread::yield();
    for (const char* pszItem : {"Lost1", "Lost2", "Kept"})
        ASSERT_EQ(SetNumber(*b, kMail, pszItem, 1), 0);
    // What a pruning writer does to entries older than the age kept.
    Sql(m_file, "DELETE FROM changes WHERE seq < (SELECT max(seq) FROM changes)");
    c.bRelease = true;
    const auto events = c.WaitFor(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].strItem, "First");
    // The gap is announced by an event for the whole component, with an empty item name and
    // QXNF_RESYNC, ahead of the entry that survived.
    EXPECT_EQ(events[1].strItem, "");
    EXPECT_EQ(events[1].strPath, "Local:\\MailNotifier");
    EXPECT_TRUE(events[1].dwP4 & QXNF_RESYNC);
    EXPECT_TRUE(events[1].dwP4 & QXNF_VALUE);
    EXPECT_EQ(events[2].strItem, "Kept");
}

TEST_F(NotifyFileTest, ShortLivedWritersPruneTheLog) {
    {
        auto a = Party();
        for (uint32_t i = 0; i < 40; ++i)
            ASSERT_EQ(SetNumber(*a, kMail, "Enabled", i), 0);
    }
    // Each write has a new value, so each one leaves an entry.
    ASSERT_EQ(Sql(m_file, "SELECT count(*) FROM changes"), 40);
    // Dates every entry far enough back to count as expired.
    Sql(m_file, "UPDATE changes SET at = 0");
    // Each writer lives for one commit, as every qxstore set does; each drops a bounded share of
    // the expired entries, so the log shrinks while it grows by one entry per commit.
    for (uint32_t i = 0; i < 5; ++i) {
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Detailed", i), 0);
        if (i == 0) {
            // The writer adds one entry itself, so a count below 40 means that it dropped at least
            // two: 40 + 1 - 2 = 39.
            EXPECT_LT(Sql(m_file, "SELECT count(*) FROM changes"), 40);
        }
    }
    // Five writers have to clear all 40 old entries between them, at least eight each on average.
    // What remains is their own five.
    EXPECT_EQ(Sql(m_file, "SELECT count(*) FROM changes WHERE at = 0"), 0);
    EXPECT_EQ(Sql(m_file, "SELECT count(*) FROM changes"), 5);
}

// A callback that deregisters itself late, while its party is being destroyed.
struct LateDeregister {
    std::atomic<CQxCompMan*> pStore{nullptr};
    std::atomic<NFHANDLE*> h{nullptr};
    std::atomic<bool> bEntered{false};
    std::atomic<int32_t> nResult{1};
    static int32_t Callback(const char*, const char*, uint32_t, uint32_t, uint32_t, void* p) {
        auto* pSelf = static_cast<LateDeregister*>(p);
        // Only the first call goes on to deregister; later events return at once.
        if (pSelf->bEntered.exchange(true))
            return 0;
        // Gives the test thread time to enter the party's destructor before the deregistration is
        // made.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pSelf->nResult = pSelf->pStore.load()->DeRegisterNotification(pSelf->h);
        return 0;
    }
};

TEST_P(NotifyTest, APartyDestroyedWhileItsCallbackDeregistersIsSafe) {
    LateDeregister late;
    auto a = Party();
    auto b = Party();
    // Set before the registration, so that the callback can never find it null.
    late.pStore = a.get();
    late.h = a->RegisterNotification(kMail, nullptr, kAll, LateDeregister::Callback, &late);
    ASSERT_NE(late.h.load(), nullptr);
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 1), 0);
    while (!late.bEntered)
        std::this_thread::yield();
    a.reset(); // waits for the callback, which deregisters meanwhile
    // Both answers are right: the deregistration may come before the destructor has dropped the
    // registration or after it.
    EXPECT_TRUE(late.nResult == 0 || late.nResult == COMP_E_BADHANDLE) << late.nResult;
}

// Runs the parameterised tests above for the backends; the tests of NotifyFileTest are plain ones
// and do not need it.
QX_STORE_BACKENDS(NotifyTest);

} // namespace
