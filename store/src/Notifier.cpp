// The thread of a party that turns committed changes of other parties into change callbacks.
#include "Notifier.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace qx::store {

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
    for (int fd : {m_fdStop, m_fdKick})
        if (fd >= 0)
            close(fd);
}

void Notifier::Kick() {
    const uint64_t one = 1;
    // A counter that is already set wakes the thread as well.
    [[maybe_unused]] const ssize_t n = write(m_fdKick, &one, sizeof one);
}

int32_t Notifier::Start(std::string& strError) {
    if (m_pLog->DataVersion(m_nVersion) != 0) {
        strError = "store " + m_strFile + ": " + m_pLog->ErrorText();
        return COMP_E_IO;
    }
    m_fdStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_fdKick = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fdStop < 0 || m_fdKick < 0) {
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
    reg.nDoneSeq = reg.nStartSeq;
    m_regs.emplace(h, std::make_pair(std::move(pHandle), std::move(reg)));
    Kick();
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
    Kick();
    if (bSync && std::this_thread::get_id() != m_threadId)
        m_cvIdle.wait(lock, [&] { return m_pRunning != hNotify; });
    return 0;
}

void Notifier::Run() {
    int nRetry = -1;
    for (;;) {
        int nTimeout = nRetry >= 0 ? kRetryMs[nRetry] : kIdleCheckMs;
        const int nLogCheck = m_pLog->NextCheckMs();
        if (nLogCheck >= 0 && nLogCheck < nTimeout)
            nTimeout = nLogCheck;
        // The descriptor may change: a server connection is made anew after a failure.
        pollfd fds[3] = {
            {m_pLog->WakeDescriptor(), POLLIN, 0}, {m_fdStop, POLLIN, 0}, {m_fdKick, POLLIN, 0}};
        const int n = poll(fds, 3, nTimeout);
        if (n < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
        if (fds[2].revents & POLLIN) {
            uint64_t nKicks = 0;
            [[maybe_unused]] const ssize_t nRead = read(m_fdKick, &nKicks, sizeof nKicks);
        }
        const bool bNewInterest = UpdateInterest();
        bool bWoken = false;
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            m_pLog->DrainWake();
            bWoken = true;
        }
        int64_t nVersion = m_nVersion;
        const bool bChanged = m_pLog->DataVersion(nVersion) == 0 && nVersion != m_nVersion;
        // The counter is taken as seen only once its changes are delivered; after a failed
        // read the retries and then every idle check read again.
        if ((bChanged || bNewInterest) && Deliver()) {
            m_nVersion = nVersion;
            nRetry = -1;
        } else if (bChanged || bWoken || bNewInterest) {
            nRetry = 0;
        } else if (nRetry >= 0) {
            nRetry = nRetry + 1 < static_cast<int>(std::size(kRetryMs)) ? nRetry + 1 : -1;
        }
    }
}

bool Notifier::UpdateInterest() {
    std::set<std::string> comps;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [h, entry] : m_regs)
            if (entry.second.dwMask & QXNF_ITEM)
                comps.insert(entry.second.strCompKey);
    }
    if (comps == m_watched)
        return false;
    bool bNew = false;
    for (const std::string& strComp : comps)
        bNew = bNew || !m_watched.count(strComp);
    m_pLog->Watch(comps);
    m_watched = std::move(comps);
    return bNew;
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
    // Each registration is read from its own place: the earliest of them bounds the read.
    std::set<std::string> comps;
    int64_t nFrom = INT64_MAX;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [h, entry] : m_regs) {
            const Registration& reg = entry.second;
            if (reg.dwMask & QXNF_ITEM) {
                comps.insert(reg.strCompKey);
                nFrom = std::min(nFrom, reg.nDoneSeq);
            }
        }
    }
    if (comps.empty())
        return true;
    ChangeBatch batch;
    if (m_pLog->ChangesAfter(nFrom, comps, batch) != 0)
        return false;
    // Entries after a registration's place were pruned before they were read: it hears once
    // that it may have missed changes.
    if (batch.nOldest > nFrom + 1) {
        std::vector<Target> targets;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [h, entry] : m_regs) {
                Registration& reg = entry.second;
                if (comps.count(reg.strCompKey) && reg.nDoneSeq < batch.nOldest - 1 &&
                    (reg.dwMask & QXNF_ITEM)) {
                    targets.push_back({h, h->dwId});
                    reg.nDoneSeq = batch.nOldest - 1;
                }
            }
        }
        Dispatch(targets, std::string(), QXNF_VALUE | QXNF_CREATED | QXNF_DELETED | QXNF_RESYNC, 0);
    }
    std::set<std::string> commitComps; // of the commit whose entries are being handed on
    for (size_t i = 0; i < batch.rows.size(); ++i) {
        const ChangeRow& row = batch.rows[i];
        commitComps.insert(row.strCompKey);
        std::vector<Target> targets;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [h, entry] : m_regs) {
                Registration& reg = entry.second;
                if (reg.strCompKey != row.strCompKey || row.nSeq <= reg.nDoneSeq)
                    continue;
                if (row.nParty != m_nParty &&
                    (reg.strItemKey.empty() || reg.strItemKey == row.strItemKey) &&
                    (reg.dwMask & QXNF_ITEM) && (reg.dwMask & row.dwEvent))
                    targets.push_back({h, h->dwId});
            }
        }
        Dispatch(targets, row.strItem, row.dwEvent, row.dwType);
        // Entries of one commit share its number: the places move on after its last entry,
        // for every registration the read covers or the commit touched.
        if (i + 1 == batch.rows.size() || batch.rows[i + 1].nSeq != row.nSeq) {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [h, entry] : m_regs) {
                Registration& reg = entry.second;
                if (comps.count(reg.strCompKey) || commitComps.count(reg.strCompKey))
                    reg.nDoneSeq = std::max(reg.nDoneSeq, row.nSeq);
            }
            commitComps.clear();
        }
    }
    // The read covered its components up to its bound; a registration added since the read
    // began starts at or after that bound, or was in place for every entry above its start.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [h, entry] : m_regs)
        if (comps.count(entry.second.strCompKey))
            entry.second.nDoneSeq = std::max(entry.second.nDoneSeq, batch.nThrough);
    return true;
}

} // namespace qx::store
