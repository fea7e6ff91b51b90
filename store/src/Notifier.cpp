// The thread of a party that turns committed changes of other parties into change callbacks.
#include "Notifier.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace qxstore {

namespace {

constexpr uint32_t kMagic = 0x4E464831; // "NFH1"
constexpr int kIdleCheckMs = 1000;
// After a wake-up by the log whose commit is not yet visible (the log is written before the
// shared index that makes it visible), look again after these pauses.
constexpr int kRetryMs[] = {1, 5, 25};

} // namespace

Notifier::Notifier(std::string strFile, int64_t nParty, std::unique_ptr<ChangeLog> pLog)
    : m_strFile(std::move(strFile)), m_nParty(nParty), m_pLog(std::move(pLog)) {}

Notifier::~Notifier() {
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        // One increment of a fresh counter cannot fail.
        [[maybe_unused]] const ssize_t n = write(m_fdStop, &one, sizeof one);
        m_thread.join();
    }
    if (m_fdStop >= 0)
        close(m_fdStop);
}

int32_t Notifier::Start(std::string& strError) {
    if (m_pLog->LastChange(m_nLastSeq) != 0 || m_pLog->DataVersion(m_nVersion) != 0) {
        strError = "store " + m_strFile + ": " + m_pLog->ErrorText();
        return COMP_E_IO;
    }
    m_fdStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fdStop < 0) {
        strError = std::string("change watcher: ") + std::strerror(errno);
        return COMP_E_IO;
    }
    m_thread = std::thread([this] { Run(); });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threadId = m_thread.get_id();
    return 0;
}

NFHANDLE* Notifier::Add(Registration reg, const std::function<int32_t(int64_t&)>& fnStart) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (fnStart(reg.nStartSeq) != 0)
        return nullptr;
    auto pHandle = std::make_unique<NFHANDLE>();
    pHandle->dwMagic = kMagic;
    pHandle->dwId = m_dwNextId++;
    NFHANDLE* h = pHandle.get();
    m_regs.emplace(h, std::make_pair(std::move(pHandle), std::move(reg)));
    return h;
}

int32_t Notifier::Remove(NFHANDLE* hNotify, bool bSync) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_regs.find(hNotify);
    if (it == m_regs.end())
        return COMP_E_BADHANDLE;
    // Keep the record until no callback of it runs, so that its address is not reused meanwhile.
    std::unique_ptr<NFHANDLE> pKeep = std::move(it->second.first);
    m_regs.erase(it);
    if (bSync && std::this_thread::get_id() != m_threadId)
        m_cvIdle.wait(lock, [&] { return m_pRunning != hNotify; });
    return 0;
}

void Notifier::Run() {
    int nRetry = -1;
    for (;;) {
        const int nTimeout = nRetry >= 0 ? kRetryMs[nRetry] : kIdleCheckMs;
        // The descriptor may change: a server connection is made anew after a failure.
        pollfd fds[2] = {{m_pLog->WakeDescriptor(), POLLIN, 0}, {m_fdStop, POLLIN, 0}};
        const int n = poll(fds, 2, nTimeout);
        if (n < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
        bool bWoken = false;
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            m_pLog->DrainWake();
            bWoken = true;
        }
        int64_t nVersion = m_nVersion;
        const bool bChanged = m_pLog->DataVersion(nVersion) == 0 && nVersion != m_nVersion;
        // The counter is taken as seen only once its changes are delivered; after a failed
        // read the retries and then every idle check read again.
        if (bChanged && Deliver()) {
            m_nVersion = nVersion;
            nRetry = -1;
        } else if (bChanged || bWoken) {
            nRetry = 0;
        } else if (nRetry >= 0) {
            nRetry = nRetry + 1 < static_cast<int>(std::size(kRetryMs)) ? nRetry + 1 : -1;
        }
    }
}

void Notifier::Dispatch(const std::vector<Target>& targets, const std::string& strItem,
                        uint32_t dwEvent, uint32_t dwType) {
    for (const Target& target : targets) {
        PFNQXCHANGE pfn;
        void* pContext;
        std::string strPath;
        {
            // Each target is re-checked just before it runs: it may have deregistered.
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_regs.find(target.h);
            if (it == m_regs.end() || it->first->dwId != target.dwId)
                continue;
            pfn = it->second.second.pfnCallback;
            pContext = it->second.second.pContext;
            strPath = it->second.second.strPath;
            m_pRunning = target.h;
        }
        pfn(strPath.c_str(), strItem.c_str(), QXNF_ITEM, dwEvent, dwType, pContext);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pRunning = nullptr;
        }
        m_cvIdle.notify_all();
    }
}

bool Notifier::Deliver() {
    std::vector<ChangeRow> rows;
    if (m_pLog->ChangesAfter(m_nLastSeq, rows) != 0)
        return false;
    // Entries after the last one seen were pruned before they were read: every registration
    // that was there then hears once that it may have missed changes.
    if (rows.empty() || rows.front().nSeq > m_nLastSeq + 1) {
        int64_t nOldest = 0;
        if (m_pLog->OldestChange(nOldest) != 0)
            return false;
        if (nOldest > m_nLastSeq + 1) {
            std::vector<Target> targets;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const auto& [h, entry] : m_regs) {
                    const Registration& reg = entry.second;
                    if (reg.nStartSeq < nOldest - 1 && (reg.dwMask & QXNF_ITEM))
                        targets.push_back({h, h->dwId});
                }
                m_nLastSeq = nOldest - 1;
            }
            Dispatch(targets, std::string(), QXNF_VALUE | QXNF_CREATED | QXNF_DELETED | QXNF_RESYNC,
                     0);
        }
    }
    for (const ChangeRow& row : rows) {
        std::vector<Target> targets;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nLastSeq = row.nSeq;
            if (row.nParty == m_nParty)
                continue;
            for (const auto& [h, entry] : m_regs) {
                const Registration& reg = entry.second;
                if (reg.strCompKey == row.strCompKey &&
                    (reg.strItemKey.empty() || reg.strItemKey == row.strItemKey) &&
                    row.nSeq > reg.nStartSeq && (reg.dwMask & QXNF_ITEM) &&
                    (reg.dwMask & row.dwEvent))
                    targets.push_back({h, h->dwId});
            }
        }
        Dispatch(targets, row.strItem, row.dwEvent, row.dwType);
    }
    return true;
}

} // namespace qxstore
