// The section keeper: a locked section's snapshot lasts while the section is in use, not for
// as long as its lock is held.
#include "CompManImpl.h"

using namespace qxstore;

namespace {

// A section reads its items in one burst (a page loading); a pause this long ends the burst.
constexpr std::chrono::milliseconds kSnapshotIdle{1000};

} // namespace

void CQxCompMan::Impl::WakeKeeper() {
    if (!m_keeper.joinable())
        m_keeper = std::thread([this] { KeepSections(); });
    else
        m_cvKeeper.notify_all();
}

void CQxCompMan::Impl::StopKeeper() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopKeeper = true;
    }
    m_cvKeeper.notify_all();
    if (m_keeper.joinable())
        m_keeper.join();
}

void CQxCompMan::Impl::KeepSections() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStopKeeper) {
        if (m_bSnapshot && std::chrono::steady_clock::now() - m_tLastUse >= kSnapshotIdle) {
            // Only reads ran in it: the section's writes wait in m_pending for the commit.
            m_pDb->Rollback();
            m_bSnapshot = false;
        }
        if (m_bSnapshot)
            m_cvKeeper.wait_until(lock, m_tLastUse + kSnapshotIdle);
        else
            m_cvKeeper.wait(lock);
    }
}
