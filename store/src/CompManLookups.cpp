// CQxCompMan: the existence test of check paths and the display names of items.
#include "CompManImpl.h"

#include <cstring>
#include <sys/stat.h>

using namespace qx::store;

// Answers existence tests on files and folders, and reads and writes the display names of items.
// The existence test peels its path from the left, prefix by prefix, and asks the file system; it
// uses the party's machine names but neither the store nor the mutex. The display name calls split
// and check their path first, then take the mutex and open the store. A read goes straight to the
// database, while a write takes the component's shared lock and hands WriteRow a function that
// runs at once or, in a locked section, at the last unlock.
int32_t CQxCompMan::CheckPath(const char* pszCheckPath) {
    ClearError();
    const std::string strWhat = "existence test " + Describe(pszCheckPath, nullptr);
    if (!pszCheckPath)
        return SetError(COMP_E_BADPATH, strWhat);
    // The scan is bounded, so an unterminated string is not read past COMP_MAX_PATH bytes; the
    // longest path accepted has COMP_MAX_PATH - 1.
    const size_t nLen = strnlen(pszCheckPath, COMP_MAX_PATH);
    if (nLen >= COMP_MAX_PATH)
        return SetError(COMP_E_BADPATH, strWhat);
    std::string_view sv(pszCheckPath, nLen);
    bool bLocal = false;
    if (StartsWithNoCase(sv, "local:\\")) {
        bLocal = true;
        sv.remove_prefix(7);
    } else if (StartsWithNoCase(sv, "windows:\\")) {
        sv.remove_prefix(9);
        const size_t nHostEnd = sv.find('\\');
        const size_t nDomainEnd =
            nHostEnd == std::string_view::npos ? nHostEnd : sv.find('\\', nHostEnd + 1);
        // With "h\d\bin..." left, the separators are at 1 and 3, so the host is "h" and the domain
        // "d". A missing separator or an empty host or domain is a bad path.
        if (nDomainEnd == std::string_view::npos || nHostEnd == 0 || nDomainEnd == nHostEnd + 1)
            return SetError(COMP_E_BADPATH, strWhat);
        // Both names must match this machine's, compared folded; otherwise the path counts as
        // remote.
        bLocal = FoldName(sv.substr(0, nHostEnd)) == m_pImpl->m_names.strHostKey &&
                 FoldName(sv.substr(nHostEnd + 1, nDomainEnd - nHostEnd - 1)) ==
                     m_pImpl->m_names.strDomainKey;
        sv.remove_prefix(nDomainEnd + 1);
    } else {
        return SetError(COMP_E_BADPATH, strWhat);
    }
    if (!StartsWithNoCase(sv, "bin\\resources\\"))
        return SetError(COMP_E_BADPATH, strWhat);
    sv.remove_prefix(14);
    bool bWantDir;
    if (StartsWithNoCase(sv, "isfile\\")) {
        bWantDir = false;
        sv.remove_prefix(7);
    } else if (StartsWithNoCase(sv, "isdir\\")) {
        bWantDir = true;
        sv.remove_prefix(6);
    } else {
        return SetError(COMP_E_BADPATH, strWhat);
    }
    // Only absolute paths name something on this machine independently of a working folder.
    if (sv.empty() || sv.front() != '/')
        return SetError(COMP_E_BADPATH, strWhat);
    // Tested only after the whole syntax, so a malformed path for another machine answers
    // COMP_E_BADPATH, not COMP_E_REMOTE.
    if (!bLocal)
        return SetError(COMP_E_REMOTE, strWhat);
    const std::string strFile(sv);
    struct stat st {};
    // stat follows symbolic links, and isfile accepts whatever is not a directory, a device too.
    // Any failure of stat answers COMP_E_NOTFOUND.
    if (stat(strFile.c_str(), &st) != 0 || S_ISDIR(st.st_mode) != bWantDir)
        return SetError(COMP_E_NOTFOUND, strWhat);
    return 0;
}

namespace {

// Splits an item path at its last backslash into a component and an item name.
int32_t SplitItemPath(const char* pszItemPath, const MachineNames& names, StorePath& path,
                      std::string& strItem) {
    if (!pszItemPath)
        return COMP_E_BADPATH;
    const size_t nLen = strnlen(pszItemPath, COMP_MAX_PATH);
    if (nLen >= COMP_MAX_PATH)
        return COMP_E_BADPATH;
    // "a\b\c" gives component "a\b" and item "c", so an item name reached this way never contains
    // a backslash.
    const char* pSep = static_cast<const char*>(memrchr(pszItemPath, '\\', nLen));
    if (!pSep)
        return COMP_E_BADPATH;
    const std::string strComp(pszItemPath, static_cast<size_t>(pSep - pszItemPath));
    strItem.assign(pSep + 1, pszItemPath + nLen);
    const int32_t nResult = ParsePath(strComp.c_str(), names, path);
    return nResult != 0 ? nResult : CheckItemName(strItem.c_str());
}

} // namespace

int32_t CQxCompMan::GetDisplayName(const char* pszItemPath, char* pszBuffer, uint32_t cbBuffer) {
    ClearError();
    const std::string strWhat = "display name of " + Describe(pszItemPath, nullptr);
    if (!pszBuffer || cbBuffer == 0)
        return SetError(COMP_E_INVALIDARG, strWhat);
    // From here on, every failure leaves the caller an empty string.
    pszBuffer[0] = '\0';
    StorePath path;
    std::string strItem;
    int32_t nResult = SplitItemPath(pszItemPath, m_pImpl->m_names, path, strItem);
    if (nResult != 0)
        return SetError(nResult, strWhat);
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    if ((nResult = m_pImpl->EnsureOpen()) != 0)
        return nResult;
    std::string strName;
    // A name set earlier in a still open locked section waits in m_vecPendingRows and is not seen
    // here before the commit.
    nResult = m_pImpl->m_pDb->GetDisplayName(path.strKey, FoldName(strItem), strName);
    // The terminator needs room too: a name of 5 bytes takes a buffer of 6.
    if (nResult == 0 && strName.size() >= cbBuffer)
        nResult = COMP_E_BUFFERTOOSMALL;
    if (nResult != 0)
        return m_pImpl->Failed(nResult, strWhat);
    std::memcpy(pszBuffer, strName.c_str(), strName.size() + 1);
    return 0;
}

// Sets the name, or removes it when pszName is null or empty. Inside a locked section, 0 means
// that the row is queued; its own errors surface at the commit.
int32_t CQxCompMan::SetDisplayName(const char* pszItemPath, const char* pszName) {
    ClearError();
    const std::string strWhat = "set display name of " + Describe(pszItemPath, nullptr);
    StorePath path;
    std::string strItem;
    int32_t nResult = SplitItemPath(pszItemPath, m_pImpl->m_names, path, strItem);
    if (nResult == 0 && pszName && strnlen(pszName, COMP_MAX_PATH) >= COMP_MAX_PATH)
        nResult = COMP_E_BADNAME;
    if (nResult != 0)
        return SetError(nResult, strWhat);
    Impl& impl = *m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    if ((nResult = impl.EnsureOpen()) != 0)
        return nResult;
    // The display name is written like an item of its component: not while another party
    // write-locks it.
    bool bRelease = false;
    if ((nResult = impl.LockForWrite(path.strKey, bRelease)) != 0)
        return impl.Failed(nResult, strWhat);
    const std::string strName = pszName ? pszName : "";
    // Strings are captured by value because the function may run long after this call returns. It
    // may also run twice, when CommitPending falls back from the read snapshot to a write
    // transaction, so it reads the old name afresh each time.
    nResult = impl.WriteRow([strComp = path.strKey, strKey = FoldName(strItem), strItem, strName,
                             &history = impl.m_history](Backend& db) {
        std::string strOld;
        int32_t n = db.GetDisplayName(strComp, strKey, strOld);
        if (n != 0 && n != COMP_E_NOTFOUND)
            return n;
        const bool bHadOne = n == 0;
        // Removing an absent name or storing the same one again writes neither a row nor a history
        // entry.
        if ((!bHadOne && strName.empty()) || (bHadOne && strOld == strName))
            return 0;
        n = db.SetDisplayName(strComp, strKey, strName.empty() ? nullptr : &strName);
        if (n == 0)
            history.DisplayName(strComp, strKey, strItem, bHadOne ? &strOld : nullptr,
                                strName.empty() ? nullptr : &strName);
        return n;
    });
    // Set only when the party holds no explicit lock; by now WriteRow has committed or rolled
    // back. In a locked section, CommitPending releases the lock instead.
    if (bRelease)
        impl.m_pDb->ReleaseLock(path.strKey);
    return nResult != 0 ? SetError(nResult, strWhat + ": " + impl.m_pDb->ErrorText()) : 0;
}
