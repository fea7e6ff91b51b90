// Locks between parties and processes, and the transactions they open.
#include "StoreFixture.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks who may lock or write while another party holds a lock, and when writes made under a lock
// become visible. Two parties from Party() play the rivals in one process, while the tests with
// Spawn() use real processes that meet through pipes. The first lock a party takes opens a
// transaction and its last unlock commits it, so the tests read through another party before and
// after that unlock. A commit can fail, which makes the answer of UnlockComponent part of the
// result.
class LockTest : public BackendTest {};
// What only the store file shows.
class LockFileTest : public StoreTest {};

TEST_P(LockTest, ReadLocksAreSharedAndWriteLocksExclusive) {
    struct Case {
        uint32_t dwFirst, dwSecond;
        int32_t nExpected;
    } cases[] = {
        {COMP_LOCK_READ, COMP_LOCK_READ, 0},
        {COMP_LOCK_READ, COMP_LOCK_WRITE, COMP_E_LOCKED},
        {COMP_LOCK_WRITE, COMP_LOCK_READ, COMP_E_LOCKED},
        {COMP_LOCK_WRITE, COMP_LOCK_WRITE, COMP_E_LOCKED},
    };
    // Each round opens two new parties, so no lock is carried over from the round before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dwFirst) + " then " + std::to_string(c.dwSecond));
        auto a = Party();
        auto b = Party();
        ASSERT_EQ(a->LockComponent(kMail, c.dwFirst, 0xFFFFFFFF), 0);
        EXPECT_EQ(b->LockComponent(kMail, c.dwSecond, 0xFFFFFFFF), c.nExpected);
        // Another component is not affected.
        EXPECT_EQ(b->LockComponent("Local:\\Other", COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
        EXPECT_EQ(b->UnlockComponent("Local:\\Other"), 0);
        // The second party unlocks only what it was granted; without a lock, UnlockComponent
        // answers with an error.
        if (c.nExpected == 0) {
            EXPECT_EQ(b->UnlockComponent(kMail), 0);
        }
        ASSERT_EQ(a->UnlockComponent(kMail), 0);
        // Once the first party has let go, the lock that was refused must be granted.
        EXPECT_EQ(b->LockComponent(kMail, c.dwSecond, 0xFFFFFFFF), 0);
        EXPECT_EQ(b->UnlockComponent(kMail), 0);
    }
}

TEST_P(LockTest, AWriteLockKeepsOtherPartiesWritesOut) {
    auto a = Party();
    auto b = Party();
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
    // The other party takes no lock itself: a plain write is checked against the locks of others
    // too.
    EXPECT_EQ(SetNumber(*b, kMail, "Enabled", 1), COMP_E_LOCKED);
    EXPECT_EQ(b->SetDisplayName("Local:\\MailNotifier\\Enabled", "On"), COMP_E_LOCKED);
    char sz[COMP_MAX_PATH];
    // Read by the lock's holder, to show that the refused display name was not written.
    EXPECT_EQ(a->GetDisplayName("Local:\\MailNotifier\\Enabled", sz, sizeof sz), COMP_E_NOTFOUND);
    ASSERT_EQ(a->UnlockComponent(kMail), 0);
    EXPECT_EQ(SetNumber(*b, kMail, "Enabled", 1), 0);
    EXPECT_EQ(b->SetDisplayName("Local:\\MailNotifier\\Enabled", "On"), 0);
    // The one lock was already released, so a further unlock is an error and not silently
    // accepted.
    EXPECT_EQ(a->UnlockComponent(kMail), COMP_E_NOTLOCKED);
}

TEST_P(LockTest, WritesUnderALockCommitTogetherAtTheLastUnlock) {
    auto a = Party();
    auto b = Party();
    // One party may hold several locks on a component, here a read lock and then a write lock, and
    // needs as many unlocks.
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
    ASSERT_EQ(SetNumber(*a, kMail, "Enabled", 1), 0);
    ASSERT_EQ(SetText(*a, kMail, "Address", "x@y"), 0);
    // This component is not locked, but the write still joins the open transaction and stays
    // hidden until the last unlock.
    ASSERT_EQ(SetNumber(*a, "Local:\\Elsewhere", "Also", 2), 0);
    EXPECT_EQ(GetNumber(*a, kMail, "Enabled"), 1) << "a party reads its own writes";
    EXPECT_EQ(GetNumber(*b, kMail, "Enabled"), -1);
    ASSERT_EQ(a->UnlockComponent(kMail), 0);
    EXPECT_EQ(GetNumber(*b, kMail, "Enabled"), -1) << "inner unlock commits nothing";
    ASSERT_EQ(a->UnlockComponent(kMail), 0);
    EXPECT_EQ(GetNumber(*b, kMail, "Enabled"), 1);
    EXPECT_EQ(GetText(*b, kMail, "Address"), "x@y");
    EXPECT_EQ(GetNumber(*b, "Local:\\Elsewhere", "Also"), 2);
}

TEST_P(LockTest, AWriteRepeatedInsideItsLockMayNameTheValueItStartedFrom) {
    // A section saved again after a failed attempt writes each item again with the value it
    // loaded, though its first attempt already wrote some of them inside the same lock.
    auto a = Party();
    ASSERT_EQ(SetNumber(*a, kMail, "Enabled", 1), 0);
    const uint32_t dwLoaded = 1, dwNew = 2, dwStranger = 7;
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    // Turns the stored 1 into 2 inside the lock. From here on both 1, the value at the start, and
    // 2, the present one, are accepted as the old value, while 7 was never there.
    ASSERT_EQ(a->ChkUpdateItem(kMail, "Enabled", 1, &dwNew, 4, &dwLoaded, 4), 0);
    EXPECT_EQ(a->ChkUpdateItem(kMail, "Enabled", 1, &dwNew, 4, &dwLoaded, 4), 0);
    EXPECT_EQ(a->ChkUpdateItem(kMail, "Enabled", 1, &dwNew, 4, &dwNew, 4), 0);
    EXPECT_EQ(a->ChkUpdateItem(kMail, "Enabled", 1, &dwNew, 4, &dwStranger, 4), COMP_E_CONFLICT);
    ASSERT_EQ(a->UnlockComponent(kMail), 0);
    EXPECT_EQ(GetNumber(*Party(), kMail, "Enabled"), 2);
    // Outside a lock the stored value alone counts.
    EXPECT_EQ(a->ChkUpdateItem(kMail, "Enabled", 1, &dwNew, 4, &dwLoaded, 4), COMP_E_CONFLICT);
}

TEST_P(LockTest, ADeletionOrCreationRepeatedInsideItsLockIsAnsweredAsTheFirstTime) {
    // A list saved again after a failed attempt deletes and creates again what its first
    // attempt already deleted and created inside the same lock.
    auto a = Party();
    ASSERT_EQ(SetNumber(*a, kMail, "a", 0), 0);
    ASSERT_EQ(SetNumber(*a, kMail, "b", 0), 0);
    // The two values tell a repetition from a different request: c is created with 0, so creating
    // it again with 1 is refused.
    const uint32_t dwZero = 0, dwOne = 1;
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    // The second pass finds a deleted and c created by the first, and must get the same answers.
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt) {
        SCOPED_TRACE("attempt " + std::to_string(nAttempt + 1));
        EXPECT_EQ(a->DeleteItem(kMail, "a", 1, &dwZero, 4), 0);
        EXPECT_EQ(a->CreateItem(kMail, "c", 1, &dwZero, 4), 0);
    }
    // What is not this party's own repetition keeps its answer.
    EXPECT_EQ(a->CreateItem(kMail, "c", 1, &dwOne, 4), COMP_E_EXISTS) << "another value";
    EXPECT_EQ(a->CreateItem(kMail, "b", 1, &dwZero, 4), COMP_E_EXISTS) << "not created here";
    EXPECT_EQ(a->DeleteItem(kMail, "never", 1, &dwZero, 4), COMP_E_NOTFOUND);
    ASSERT_EQ(a->UnlockComponent(kMail), 0);
    auto b = Party();
    EXPECT_EQ(GetNumber(*b, kMail, "a"), -1);
    EXPECT_EQ(GetNumber(*b, kMail, "b"), 0);
    EXPECT_EQ(GetNumber(*b, kMail, "c"), 0);
    // Outside a lock the stored state alone counts.
    EXPECT_EQ(a->DeleteItem(kMail, "a", 1, &dwZero, 4), COMP_E_NOTFOUND);
    EXPECT_EQ(a->CreateItem(kMail, "c", 1, &dwZero, 4), COMP_E_EXISTS);
    // A creation after this party's deletion of the same name, and its repetition.
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    // Here b exists from before the lock. After its deletion it can be created with a new value,
    // and repeating that creation succeeds as well.
    EXPECT_EQ(a->DeleteItem(kMail, "b", 1, &dwZero, 4), 0);
    EXPECT_EQ(a->CreateItem(kMail, "b", 1, &dwOne, 4), 0);
    EXPECT_EQ(a->CreateItem(kMail, "b", 1, &dwOne, 4), 0);
    ASSERT_EQ(a->UnlockComponent(kMail), 0);
    EXPECT_EQ(GetNumber(*b, kMail, "b"), 1);
}

TEST_P(LockTest, DisplayNamesAndAccountsWrittenUnderALockCommitWithIt) {
    auto a = Party();
    // The second party tests visibility: it must not find the display name until the unlock.
    auto b = Party();
    const char* const kAccounts = "Local:\\Security\\Accounts";
    CQxAccounts* pAccounts = nullptr;
    ASSERT_EQ(a->OpenAccounts(kAccounts, &pAccounts), 0);
    ACCOUNTRECORD r{};
    std::strcpy(r.szUser, "jdoe");
    // The lock is on the mail component, but the account is written elsewhere. Both writes wait
    // for this one unlock.
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    ASSERT_EQ(a->SetDisplayName("Local:\\MailNotifier\\Enabled", "On"), 0);
    ASSERT_EQ(pAccounts->WriteAccount(3, &r), 0);
    char sz[COMP_MAX_PATH];
    EXPECT_EQ(b->GetDisplayName("Local:\\MailNotifier\\Enabled", sz, sizeof sz), COMP_E_NOTFOUND);
    ASSERT_EQ(a->UnlockComponent(kMail), 0);
    a->CloseAccounts(kAccounts, &pAccounts);
    ASSERT_EQ(b->GetDisplayName("Local:\\MailNotifier\\Enabled", sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "On");
    ASSERT_EQ(b->OpenAccounts(kAccounts, &pAccounts), 0);
    ACCOUNTRECORD back{};
    EXPECT_EQ(pAccounts->ReadAccountNames(3, &back), 0);
    EXPECT_STREQ(back.szUser, "jdoe");
    b->CloseAccounts(kAccounts, &pAccounts);
}

TEST_F(LockFileTest, ALockHeldLongDoesNotPinTheWriteAheadLog) {
    auto holder = Party();
    auto writer = Party();
    ASSERT_EQ(SetNumber(*holder, kMail, "Enabled", 1), 0);
    ASSERT_EQ(holder->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
    // About 12 MB of log if nothing were checkpointed meanwhile.
    for (uint32_t i = 0; i < 800; ++i)
        ASSERT_EQ(SetText(*writer, "Local:\\Busy", "Text", std::string(3000, char('a' + i % 26))),
                  0);
    // SQLite keeps the log beside the database under the same name with "-wal" added. The bound of
    // 8 MiB lies clearly below the size it would reach without checkpoints.
    const auto nWal = std::filesystem::file_size(m_file + "-wal");
    EXPECT_LT(nWal, 8u << 20) << "write-ahead log of " << nWal << " bytes under a held lock";
    // The lock still keeps its promise.
    EXPECT_EQ(SetNumber(*writer, kMail, "Enabled", 2), COMP_E_LOCKED);
    ASSERT_EQ(holder->UnlockComponent(kMail), 0);
}

TEST_P(LockTest, ReadsInsideALockSeeOneState) {
    auto a = Party();
    auto b = Party();
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 1), 0);
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    // This read inside the lock fixes what the party sees. The other party's write is allowed
    // under a read lock, but stays invisible here until the unlock.
    EXPECT_EQ(GetNumber(*a, kMail, "Enabled"), 1);
    ASSERT_EQ(SetNumber(*b, kMail, "Enabled", 2), 0);
    EXPECT_EQ(GetNumber(*a, kMail, "Enabled"), 1);
    ASSERT_EQ(a->UnlockComponent(kMail), 0);
    EXPECT_EQ(GetNumber(*a, kMail, "Enabled"), 2);
}

TEST_P(LockTest, TheSecondOfTwoRacingTransactionsFailsWhole) {
    auto a = Party();
    auto b = Party();
    // Zero is the old value that stands for an item not there yet, so both parties expect to
    // create Enabled.
    const uint32_t dwZero = 0, dwA = 1, dwB = 2;
    ASSERT_EQ(a->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    ASSERT_EQ(b->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), 0);
    ASSERT_EQ(a->ChkUpdateItem(kMail, "Enabled", COMP_TYPE_NUMBER, &dwA, 4, &dwZero, 4), 0);
    // Succeeds because the second party cannot see the first one's uncommitted write. The
    // collision shows at its commit.
    ASSERT_EQ(b->ChkUpdateItem(kMail, "Enabled", COMP_TYPE_NUMBER, &dwB, 4, &dwZero, 4), 0);
    // An item without a conflict, added to show that the failed commit drops it along with
    // Enabled.
    ASSERT_EQ(SetNumber(*b, kMail, "Detailed", 1), 0);
    EXPECT_EQ(a->UnlockComponent(kMail), 0);
    EXPECT_EQ(b->UnlockComponent(kMail), COMP_E_CONFLICT);
    EXPECT_EQ(GetNumber(*b, kMail, "Enabled"), 1);
    EXPECT_EQ(GetNumber(*b, kMail, "Detailed"), -1);
    // The loser's lock is gone with its failed commit.
    EXPECT_EQ(a->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
    EXPECT_EQ(a->UnlockComponent(kMail), 0);
}

// Runs fn in a child process and answers its exit status.
template <typename Fn> pid_t Spawn(Fn fn) {
    // The child leaves through _exit, which skips the exit handlers and test clean-up copied from
    // the parent. A failed fork gives -1, which the caller has to check before it signals that
    // pid.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(fn());
    return pid;
}

TEST_P(LockTest, TwoProcessesCompareAndSetAtOnceAndExactlyOneWins) {
    for (int nRound = 0; nRound < 10; ++nRound) {
        // A new item for each round, so the expected old value 0 again means that it does not
        // exist.
        const std::string strItem = "Round" + std::to_string(nRound);
        int fdGo[2];
        ASSERT_EQ(pipe(fdGo), 0);
        pid_t pids[2];
        for (uint32_t i = 0; i < 2; ++i) {
            pids[i] = Spawn([&, i] {
                // The child has to close its own copy of the write end, or its read would wait for
                // itself and never see the end of the pipe.
                close(fdGo[1]);
                char c;
                if (read(fdGo[0], &c, 1) != 0)
                    return 9;
                // Opened after the start signal and inside the child, so each process has a store
                // object of its own.
                CQxCompMan s(m_file.c_str());
                const uint32_t dwOld = 0, dwNew = 100 + i;
                int32_t n = s.LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF);
                if (n != 0)
                    return n == COMP_E_LOCKED ? 1 : 8;
                n = s.ChkUpdateItem(kMail, strItem.c_str(), COMP_TYPE_NUMBER, &dwNew, 4, &dwOld, 4);
                // The unlock is called even after a refused update, to end the transaction. When
                // the update passed, the commit decides, as the loser may learn of the conflict
                // only there.
                const int32_t nUnlock = s.UnlockComponent(kMail);
                if (n == 0)
                    n = nUnlock;
                // Status 0 is a win and 1 an orderly loss by conflict or lock. Higher numbers are
                // other failures, which the parent does not accept as a loss.
                return n == 0 ? 0 : (n == COMP_E_CONFLICT || n == COMP_E_LOCKED) ? 1 : 7;
            });
        }
        close(fdGo[0]);
        close(fdGo[1]); // both children start now
        int nWinners = 0;
        uint32_t dwWinner = 0;
        for (uint32_t i = 0; i < 2; ++i) {
            int status = 0;
            ASSERT_EQ(waitpid(pids[i], &status, 0), pids[i]);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_LE(WEXITSTATUS(status), 1) << "child " << i << " failed otherwise";
            if (WEXITSTATUS(status) == 0) {
                ++nWinners;
                // The children write 100 and 101, so the stored value shows which of them won.
                dwWinner = 100 + i;
            }
        }
        EXPECT_EQ(nWinners, 1);
        auto s = Party();
        EXPECT_EQ(GetNumber(*s, kMail, strItem.c_str()), dwWinner);
    }
}

TEST_P(LockTest, AProcessKilledWhileHoldingALockLeavesNoneOfItsWrites) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    int fdReady[2];
    ASSERT_EQ(pipe(fdReady), 0);
    const pid_t pid = Spawn([&] {
        CQxCompMan child(m_file.c_str());
        if (child.LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF) != 0 ||
            SetNumber(child, kMail, "Enabled", 0) != 0 ||
            SetText(child, kMail, "Address", "half@done") != 0)
            return 1;
        // Sent once the lock is held and both writes are made, so the parent does not look too
        // early.
        [[maybe_unused]] const ssize_t n = write(fdReady[1], "r", 1);
        // Keeps the lock and the open transaction until the signal comes; the return after it is
        // not meant to be reached.
        pause();
        return 0;
    });
    ASSERT_GT(pid, 0); // kill(-1) below would signal every process of the user
    char c = 0;
    ASSERT_EQ(read(fdReady[0], &c, 1), 1);
    // Proves that the lock was in force just before the kill.
    EXPECT_EQ(s->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), COMP_E_LOCKED);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Both of the child's writes are gone: the changed item has its old value and the new one does
    // not exist.
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 1);
    EXPECT_EQ(GetText(*s, kMail, "Address"), "<error " + std::to_string(COMP_E_NOTFOUND) + ">");
    // A server ends a dead party's session, and its locks, once it notices the party is gone.
    int32_t nLock = COMP_E_LOCKED;
    // Tries for about five seconds, 500 rounds with a pause of 10 ms. Any answer other than
    // "locked" ends the loop, so another error is reported at once.
    for (int i = 0; i < 500 && nLock == COMP_E_LOCKED; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        nLock = s->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF);
    }
    EXPECT_EQ(nLock, 0);
    EXPECT_EQ(s->UnlockComponent(kMail), 0);
    close(fdReady[0]);
    close(fdReady[1]);
}

QX_STORE_BACKENDS(LockTest);

} // namespace
