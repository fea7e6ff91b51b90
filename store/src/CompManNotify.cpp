// CQxCompMan: change-notification registrations.
#include "CompManImpl.h"

using namespace qx::store;

// Lets a party register callbacks for changes to a component or one of its items, and withdraw
// them. Arguments are checked before any lock is taken. The first successful registration starts
// the party's one notifier, which later registrations share. Both ways of deregistering fetch that
// notifier under the party's lock, then call it with the lock released.
NFHANDLE* CQxCompMan::RegisterNotification(const char* pszPath, const char* pszItem,
                                           uint32_t dwMask, PFNQXCHANGE pfnCallback,
                                           void* pContext) {
    ClearError();
    Registration reg;
    StorePath path;
    int32_t nResult = ParsePath(pszPath, m_pImpl->m_names, path);
    if (nResult == 0 && pszItem)
        nResult = CheckItemName(pszItem);
    if (nResult == 0 && !pfnCallback)
        nResult = COMP_E_INVALIDARG;
    if (nResult != 0) {
        SetError(nResult, "register notification for " + Describe(pszPath, pszItem));
        return nullptr;
    }
    Impl& impl = *m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    if (impl.EnsureOpen() != 0)
        return nullptr;
    if (!impl.m_pNotifier) {
        std::string strError;
        std::unique_ptr<ChangeLog> pLog;
        const int32_t nOpened = impl.m_pDb->OpenChangeLog(impl.m_nParty, pLog, strError);
        if (nOpened != 0) {
            SetError(nOpened, strError);
            return nullptr;
        }
        // The change log moves into the notifier, which owns it from here on.
        auto pNotifier = std::make_unique<Notifier>(impl.m_strFile, impl.m_nParty, std::move(pLog));
        if (pNotifier->Start(strError) != 0) {
            SetError(COMP_E_IO, strError);
            return nullptr;
        }
        // Stored only after Start succeeded, so a failed start leaves the pointer null and the
        // next registration tries again.
        impl.m_pNotifier = std::move(pNotifier);
    }
    reg.strPath = pszPath;
    reg.strCompKey = path.strKey;
    reg.strItemKey = pszItem ? FoldName(pszItem) : std::string();
    reg.dwMask = dwMask;
    reg.pfnCallback = pfnCallback;
    reg.pContext = pContext;
    // Add runs the lambda under the notifier's own lock, taken here inside the party's lock. The
    // number it yields is the starting place: entries up to it are not reported.
    NFHANDLE* h = impl.m_pNotifier->Add(
        std::move(reg), [&impl](int64_t& nSeq) { return impl.m_pDb->LastChange(nSeq); });
    if (!h)
        SetError(COMP_E_IO, "register notification: " + impl.m_pDb->ErrorText());
    return h;
}

int32_t CQxCompMan::DeRegisterNotification(NFHANDLE* hNotify) {
    // The notifier has its own lock; this party's lock is not taken so that a callback may
    // deregister while another thread works with the party.
    Notifier* pNotifier;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
        pNotifier = m_pImpl->m_pNotifier.get();
    }
    return pNotifier && hNotify ? pNotifier->Remove(hNotify, false) : COMP_E_BADHANDLE;
}

// Also waits until a running callback of this handle has returned, unless called on the notifier's
// own thread, which would wait for itself. The party's lock is released first, so a callback that
// needs it can finish.
int32_t CQxCompMan::DeRegisterNotificationSync(NFHANDLE* hNotify) {
    Notifier* pNotifier;
    {
        std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
        pNotifier = m_pImpl->m_pNotifier.get();
    }
    return pNotifier && hNotify ? pNotifier->Remove(hNotify, true) : COMP_E_BADHANDLE;
}
