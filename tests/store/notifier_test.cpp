// The change notifier on its own, over a change log the test controls: failed reads and
// registrations that meet a commit.
#include "Notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <sys/eventfd.h>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using qx::store::ChangeRow;

// A change log in memory, woken through an event counter; reads fail while nFailReads is above
// zero.
class FakeLog : public qx::store::ChangeLog {
public:
    // The counter starts at 0, so the descriptor is not readable before the first Signal. Since it
    // is nonblocking, a read at 0 fails at once instead of holding up the thread that drains.
    FakeLog() : m_fdWake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~FakeLog() override { close(m_fdWake); }
    int WakeDescriptor() override { return m_fdWake; }
    void DrainWake() override {
        // One read takes the whole count and sets it back to 0, so three signals before a drain
        // make a single wake. How much happened has to be learned from the log.
        uint64_t n = 0;
        [[maybe_unused]] const ssize_t nRead = read(m_fdWake, &n, sizeof n);
    }
    // What a committing party's signal does.
    void Signal() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t nWritten = write(m_fdWake, &one, sizeof one);
    }
    int32_t DataVersion(int64_t& nVersion) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        nVersion = m_nVersion;
        return 0;
    }
    void Watch(const std::set<std::string>& comps) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_watched = comps;
    }
    // Answers only the entries of the watched components, as the server does.
    int32_t ChangesAfter(int64_t nSeq, const std::set<std::string>& comps,
                         qx::store::ChangeBatch& out) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        out = qx::store::ChangeBatch();
        // Each failing call uses up one of the count: after FailReads(1) the next read fails and
        // the one after it answers. The batch is already emptied by then, so a failure leaves no
        // old rows in it.
        if (m_nFailReads > 0) {
            --m_nFailReads;
            return COMP_E_IO;
        }
        for (const ChangeRow& row : m_rows)
            if (row.nSeq > nSeq && comps.count(row.strCompKey))
                out.rows.push_back(row);
        // Takes in the skipped entries of other components too. With entries 1 to 3, nSeq 1 and
        // only entry 2 watched, out holds entry 2 and nThrough is 3. An nSeq beyond the log comes
        // back unchanged.
        out.nThrough = m_rows.empty() ? nSeq : std::max(nSeq, m_rows.back().nSeq);
        out.nOldest = m_rows.empty() ? 0 : m_rows.front().nSeq;
        return 0;
    }
    // An empty log answers 0, which fits Commit numbering its first entry 1: a reader that starts
    // from here gets that entry.
    int32_t LastChange(int64_t& nSeq) {
        std::lock_guard<std::mutex> lock(m_mutex);
        nSeq = m_rows.empty() ? 0 : m_rows.back().nSeq;
        return 0;
    }
    std::string ErrorText() const override { return "fake"; }

    // Commits one change of another party.
    void Commit(const std::string& strItem) {
        // The entry and the new version appear under one lock, so whoever sees the version also
        // finds the entry. Nothing is woken here; the tests call Signal afterwards.
        std::lock_guard<std::mutex> lock(m_mutex);
        ChangeRow row;
        row.nSeq = m_rows.empty() ? 1 : m_rows.back().nSeq + 1;
        row.nParty = 2;
        row.strCompKey = "local:\\mail";
        row.strItemKey = strItem;
        row.strItem = strItem;
        row.dwEvent = QXNF_VALUE;
        row.dwType = COMP_TYPE_NUMBER;
        m_rows.push_back(row);
        ++m_nVersion;
    }
    void FailReads(int n) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nFailReads = n;
    }

private:
    const int m_fdWake;
    std::mutex m_mutex;
    int64_t m_nVersion = 1;
    std::vector<ChangeRow> m_rows;
    std::set<std::string> m_watched;
    int m_nFailReads = 0;
};

struct Heard {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> items;
    static int32_t Callback(const char*, const char* pszItem, uint32_t, uint32_t, uint32_t,
                            void* p) {
        auto* pHeard = static_cast<Heard*>(p);
        {
            std::lock_guard<std::mutex> lock(pHeard->mutex);
            pHeard->items.push_back(pszItem);
        }
        pHeard->cv.notify_all();
        return 0;
    }
    // Gives up after five seconds and returns a copy of whatever has come, so callers check the
    // size before they index.
    std::vector<std::string> WaitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return items.size() >= n; });
        return items;
    }
};

class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto pLog = std::make_unique<FakeLog>();
        // The raw pointer has to be taken before the move, which empties pLog. The tests use it
        // while the notifier that was given the log exists.
        m_pLog = pLog.get();
        m_pNotifier = std::make_unique<qx::store::Notifier>("fake", 1, std::move(pLog));
        std::string strError;
        ASSERT_EQ(m_pNotifier->Start(strError), 0) << strError;
    }
    void TearDown() override { m_pNotifier.reset(); }
    void Signal() { m_pLog->Signal(); }
    NFHANDLE* Register(Heard& heard, const std::function<int32_t(int64_t&)>& fnStart) {
        qx::store::Registration reg;
        reg.strPath = "Local:\\Mail";
        // ChangesAfter looks the key up as an exact string, so strCompKey has to be the same
        // lower-case text that Commit writes.
        reg.strCompKey = "local:\\mail";
        reg.dwMask = QXNF_ITEM | QXNF_VALUE;
        reg.pfnCallback = Heard::Callback;
        reg.pContext = &heard;
        return m_pNotifier->Add(std::move(reg), fnStart);
    }

    Heard m_heard; // outlives the notifier, which TearDown stops
    FakeLog* m_pLog = nullptr;
    std::unique_ptr<qx::store::Notifier> m_pNotifier;
};

TEST_F(NotifierTest, AChangeWhoseReadFailedIsDeliveredWithoutAnotherCommit) {
    Heard& heard = m_heard;
    ASSERT_NE(Register(heard, [this](int64_t& n) { return m_pLog->LastChange(n); }), nullptr);
    // Set after the registration, so that the failure meets the read of the change. One commit and
    // one signal follow, so the delivery has to come from the notifier trying again by itself.
    m_pLog->FailReads(1);
    m_pLog->Commit("Enabled");
    Signal();
    const auto items = heard.WaitFor(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "Enabled");
}

TEST_F(NotifierTest, ARegistrationHearsACommitThatLandsWhileItIsAdded) {
    Heard& heard = m_heard;
    // The commit lands after the starting point is read and before the registration is in
    // place; the notifier has all the time it needs to deliver it meanwhile.
    ASSERT_NE(Register(heard,
                       [this](int64_t& n) {
                           // The log is still empty, so n becomes 0 and the commit below is entry
                           // 1. That lies after the starting point and belongs to this
                           // registration, even if the notifier has read past it before Add
                           // finishes.
                           const int32_t nResult = m_pLog->LastChange(n);
                           m_pLog->Commit("Enabled");
                           Signal();
                           std::this_thread::sleep_for(std::chrono::milliseconds(100));
                           return nResult;
                       }),
              nullptr);
    const auto items = heard.WaitFor(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "Enabled");
}

} // namespace
