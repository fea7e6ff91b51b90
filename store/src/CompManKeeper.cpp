// The section keeper: a locked section's snapshot lasts while the section is in use, not for
// as long as its lock is held; and the session that holds the locks shows that it lives.
#include "CompManImpl.h"

#include <algorithm>

using namespace qx::store;

namespace {

// A section reads its items in one burst (a page loading); a pause this long ends the burst.
constexpr std::chrono::milliseconds kSnapshotIdle{250};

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
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStopKeeper) {
        const Clock::time_point now = Clock::now();
        if (m_bSnapshot && now - m_tLastUse >= kSnapshotIdle) {
            // Only reads ran in it: the section's writes wait in m_pending for the commit.
            m_pDb->Rollback();
            m_bSnapshot = false;
        }
        const std::chrono::milliseconds beat =
            m_bInTransaction ? m_pDb->HeartbeatInterval() : std::chrono::milliseconds(0);
        if (beat.count() > 0 && now - m_tLastBeat >= beat) {
            m_pDb->Heartbeat();
            m_tLastBeat = now;
        }
        Clock::time_point next = Clock::time_point::max();
        if (m_bSnapshot)
            next = m_tLastUse + kSnapshotIdle;
        if (beat.count() > 0)
            next = std::min(next, m_tLastBeat + beat);
        if (next == Clock::time_point::max())
            m_cvKeeper.wait(lock);
        else
            m_cvKeeper.wait_until(lock, next);
    }
}
