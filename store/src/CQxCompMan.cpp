// CQxCompMan: locks and transactions, items and paths, and the result texts.
#include "CompManImpl.h"

#include <cstdarg>
#include <cstring>

using namespace qx::store;

CQxCompMan::CQxCompMan() : m_pImpl(std::make_unique<Impl>(std::string())) {}

// A null name counts as an empty one, which is also what the default constructor passes.
CQxCompMan::CQxCompMan(const char* pszStoreFile)
    : m_pImpl(std::make_unique<Impl>(pszStoreFile ? pszStoreFile : "")) {}

// Defined here, where Impl is a complete type; deleting it through a unique_ptr requires that.
CQxCompMan::~CQxCompMan() = default;

// Locks nest: m_held counts them per folded path, and the store is asked only for the first lock
// of a path or for a step up from read to write. Read, read, write on one path makes two
// AcquireLock calls and a count of 3, so it takes three unlocks to let go. The wait argument has
// no effect.
int32_t CQxCompMan::LockComponent(const char* pszPath, uint32_t dwMode, uint32_t /*dwWait*/) {
    ClearError();
    StorePath path;
    int32_t nResult = ParsePath(pszPath, m_pImpl->m_names, path);
    if (nResult == 0 && dwMode != COMP_LOCK_READ && dwMode != COMP_LOCK_WRITE)
        nResult = COMP_E_INVALIDARG;
    if (nResult != 0)
        return SetError(nResult, "lock " + Describe(pszPath, nullptr));
    Impl& impl = *m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    if ((nResult = impl.EnsureOpen()) != 0)
        return nResult;
    const bool bExclusive = dwMode == COMP_LOCK_WRITE;
    auto it = impl.m_held.find(path.strKey);
    const bool bNew = it == impl.m_held.end();
    if (bNew || (bExclusive && !it->second.bExclusive)) {
        nResult =
            impl.m_pDb->AcquireLock(path.strKey, bExclusive || (!bNew && it->second.bExclusive));
        if (nResult != 0)
            return impl.Failed(nResult, "lock " + Describe(pszPath, nullptr));
    }
    // The section's snapshot is taken by its first operation, not by the lock (see m_bSnapshot).
    if (!impl.m_bInTransaction && impl.m_pDb->HeartbeatInterval().count() > 0) {
        // Done only by the lock that opens the section, and only for a store whose heartbeat
        // interval is above zero. The beat time is set before the keeper is woken, so that the
        // keeper finds the time of this section and not that of an earlier one.
        impl.m_tLastBeat = std::chrono::steady_clock::now();
        impl.WakeKeeper();
    }
    // Reached only once the store has granted the lock: a refused lock or step up opens no section
    // and leaves count and mode as they were.
    impl.m_bInTransaction = true;
    HeldLock& held = impl.m_held[path.strKey];
    ++held.nCount;
    // The mode only rises. A read lock taken inside a write lock stays exclusive until the count
    // is back at zero.
    held.bExclusive = held.bExclusive || bExclusive;
    return 0;
}

// Takes back one LockComponent of the path. The store need not be opened here, since only a lock
// that succeeded puts a path into m_held.
int32_t CQxCompMan::UnlockComponent(const char* pszPath) {
    ClearError();
    StorePath path;
    int32_t nResult = ParsePath(pszPath, m_pImpl->m_names, path);
    if (nResult != 0)
        return SetError(nResult, "unlock " + Describe(pszPath, nullptr));
    Impl& impl = *m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    auto it = impl.m_held.find(path.strKey);
    if (it == impl.m_held.end())
        return SetError(COMP_E_NOTLOCKED, "unlock " + Describe(pszPath, nullptr));
    // An inner unlock only counts down: it neither commits nor turns a write lock back into a read
    // lock.
    if (--it->second.nCount > 0)
        return 0;
    // The entry goes first, so that the test for an empty m_held means "this was the last one".
    // With A and B held, unlocking A commits nothing; the commit comes with B.
    impl.m_held.erase(it);
    // The last unlock commits before the locks go, so that no other party writes in between.
    if (impl.m_held.empty())
        nResult = impl.CommitPending();
    // The lock is given up even when the commit failed; otherwise it would stay held with no entry
    // in m_held to unlock it by.
    int32_t nReleased = 0;
    // A path in m_implicit keeps a lock beyond the section: it is asked for again as not exclusive
    // instead of being released.
    if (impl.m_implicit.count(path.strKey))
        impl.m_pDb->AcquireLock(path.strKey, false);
    else
        nReleased = impl.m_pDb->ReleaseLock(path.strKey);
    // A lock lost before its unlock protected nothing since: the holder must hear so.
    if (nResult == 0 && nReleased != 0)
        return impl.Failed(nReleased, "unlock " + Describe(pszPath, nullptr));
    // A failed commit takes precedence over a failed release, because it tells the caller that the
    // writes are in doubt.
    return nResult;
}

// A compare-and-set: the value the caller believes to be current travels with the new one. Create
// and delete go through the same Impl::Write but hand it no old value.
int32_t CQxCompMan::ChkUpdateItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                                  const void* pNew, uint32_t cbNew, const void* pOld,
                                  uint32_t cbOld) {
    return m_pImpl->Write(Impl::WriteKind::Update, pszPath, pszItem, dwType, pNew, cbNew, pOld,
                          cbOld);
}

int32_t CQxCompMan::CreateItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                               const void* pData, uint32_t cbData) {
    return m_pImpl->Write(Impl::WriteKind::Create, pszPath, pszItem, dwType, pData, cbData, nullptr,
                          0);
}

// The caller's data is not passed on, so a delete does not depend on the item's present value;
// only the type goes along.
int32_t CQxCompMan::DeleteItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                               const void* /*pData*/, uint32_t /*cbData*/) {
    return m_pImpl->Write(Impl::WriteKind::Delete, pszPath, pszItem, dwType, nullptr, 0, nullptr,
                          0);
}

// The names after pszName must be const char* and end with a null pointer, as va_arg has no other
// way to find the end. "APP", "A", "B", nullptr gives APP:\A\B. The size cbBuffer includes the
// closing zero.
int32_t CQxCompMan::CreateCompPath(char* pszBuffer, uint32_t cbBuffer, const char* pszName, ...) {
    if (!pszBuffer || cbBuffer == 0)
        return COMP_E_INVALIDARG;
    // Emptied before the other checks, so that a caller who ignores the result finds an empty
    // string and no stale path.
    pszBuffer[0] = '\0';
    if (!pszName || !*pszName)
        return COMP_E_BADPATH;
    std::string strPath = std::string(pszName) + ":";
    va_list args;
    va_start(args, pszName);
    int32_t nResult = 0;
    for (const char* psz = va_arg(args, const char*); psz; psz = va_arg(args, const char*)) {
        // An empty name would put two backslashes in a row. The loop is left by break, not return,
        // because va_end must run on this way out too.
        if (!*psz) {
            nResult = COMP_E_BADPATH;
            break;
        }
        strPath += '\\';
        strPath += psz;
        if (strPath.size() >= COMP_MAX_PATH)
            break;
    }
    va_end(args);
    if (nResult != 0)
        return nResult;
    // Over 1023 bytes it is no path, whatever the buffer holds; the names left out by the loop
    // must not turn it into a shorter path that names another component.
    if (strPath.size() >= COMP_MAX_PATH)
        return COMP_E_BADPATH;
    // Equal is too small as well: a path of 10 bytes needs a buffer of 11 for its closing zero.
    if (strPath.size() >= cbBuffer)
        return COMP_E_BUFFERTOOSMALL;
    std::memcpy(pszBuffer, strPath.c_str(), strPath.size() + 1);
    return 0;
}

// Answers the size that ReadItem will ask for: 4 for a number, the length plus the closing zero
// for a text. The text "abc" gives 4 too, so the size alone does not tell the type. Both outputs
// are written only on success.
int32_t CQxCompMan::QueryItem(const char* pszPath, const char* pszItem, uint32_t* pdwType,
                              uint32_t* pcbSize) {
    ClearError();
    StorePath path;
    int32_t nResult = ParsePath(pszPath, m_pImpl->m_names, path);
    if (nResult == 0)
        nResult = CheckItemName(pszItem);
    if (nResult == 0 && (!pdwType || !pcbSize))
        nResult = COMP_E_INVALIDARG;
    if (nResult != 0)
        return SetError(nResult, "query " + Describe(pszPath, pszItem));
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    if ((nResult = m_pImpl->EnsureOpen()) != 0)
        return nResult;
    ItemValue v;
    nResult = m_pImpl->Visible(path.strKey, FoldName(pszItem), v);
    if (nResult != 0)
        return m_pImpl->Failed(nResult, "query " + Describe(pszPath, pszItem));
    *pdwType = v.dwType;
    *pcbSize = v.dwType == COMP_TYPE_NUMBER ? 4 : static_cast<uint32_t>(v.strText.size() + 1);
    return 0;
}

// On entry *pcbData is the room in pData, on return the size of the value. A null pData asks for
// the size alone. For the text "abc" with room for 3, *pcbData becomes 4, pData stays untouched
// and the result is COMP_E_BUFFERTOOSMALL.
int32_t CQxCompMan::ReadItem(const char* pszPath, const char* pszItem, uint32_t dwType, void* pData,
                             uint32_t* pcbData, const char* /*pszReserved*/,
                             uint32_t /*dwReserved*/) {
    // The hot path of every load: the folded key alone, no taking apart of the path.
    std::string strKey;
    bool bLocal = false;
    int32_t nResult = PathKey(pszPath, m_pImpl->m_names, strKey, bLocal);
    if (nResult == 0)
        nResult = CheckItemName(pszItem);
    if (nResult == 0 && !pcbData)
        nResult = COMP_E_INVALIDARG;
    if (nResult == 0 && dwType != COMP_TYPE_NUMBER && dwType != COMP_TYPE_TEXT)
        nResult = COMP_E_WRONGTYPE;
    if (nResult != 0)
        return SetError(nResult, "read " + Describe(pszPath, pszItem));
    // The party's scratch value keeps its buffers from read to read.
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    if ((nResult = m_pImpl->EnsureOpen()) != 0)
        return nResult;
    // m_scratch is shared by all reads of this party, so the value must be copied out before the
    // mutex is released.
    ItemValue& v = m_pImpl->m_scratch;
    nResult = m_pImpl->Visible(strKey, FoldName(pszItem), v);
    // There is no conversion between number and text. The type is tested before any size is
    // answered, so a wrong type leaves *pcbData as it was.
    if (nResult == 0 && v.dwType != dwType)
        nResult = COMP_E_WRONGTYPE;
    if (nResult != 0)
        return m_pImpl->Failed(nResult, "read " + Describe(pszPath, pszItem));
    const uint32_t cbValue =
        dwType == COMP_TYPE_NUMBER ? 4u : static_cast<uint32_t>(v.strText.size() + 1);
    if (!pData) {
        *pcbData = cbValue;
        return 0;
    }
    if (*pcbData < cbValue) {
        *pcbData = cbValue;
        return SetError(COMP_E_BUFFERTOOSMALL, "read " + Describe(pszPath, pszItem));
    }
    if (dwType == COMP_TYPE_NUMBER)
        std::memcpy(pData, &v.dwNumber, 4);
    else
        std::memcpy(pData, v.strText.c_str(), cbValue);
    *pcbData = cbValue;
    return 0;
}

// The pointer leads into m_strFile and is used after the mutex is released: it holds only while
// this object lives and the string is not changed. An empty name makes the call open the store
// first, and if it is still empty after that, the answer is an empty string.
const char* CQxCompMan::StoreFile() const {
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    if (m_pImpl->m_strFile.empty())
        m_pImpl->EnsureOpen();
    return m_pImpl->m_strFile.c_str();
}

// Takes no lock itself, since StoreFile locks the same mutex, which is not recursive. Through
// StoreFile this call may open the store.
bool CQxCompMan::IsSharedStore() const {
    return qx::store::IsServerAddress(StoreFile());
}

// Answers string literals: the caller must not free them, and an unlisted code gets a text too,
// never null.
extern "C" const char* QxCompResultText(int32_t nResult) {
    switch (nResult) {
    case 0:
        return "done";
    case COMP_E_NOMOREITEMS:
        return "no more items";
    case COMP_E_LOCKED:
        return "locked by another party";
    case COMP_E_CONFLICT:
        return "changed by another party (conflict)";
    case COMP_E_NOTFOUND:
        return "not found";
    case COMP_E_BADPATH:
        return "bad path";
    case COMP_E_BADNAME:
        return "bad item name";
    case COMP_E_WRONGTYPE:
        return "wrong type";
    case COMP_E_BUFFERTOOSMALL:
        return "buffer too small";
    case COMP_E_IO:
        return "input/output error";
    case COMP_E_INVALIDARG:
        return "invalid argument";
    case COMP_E_EXISTS:
        return "exists already";
    case COMP_E_NOTLOCKED:
        return "not locked";
    case COMP_E_REMOTE:
        return "on another machine, cannot be checked here";
    case COMP_E_CRYPTO:
        return "account key error";
    case COMP_E_BADHANDLE:
        return "bad handle";
    case COMP_E_OUTCOME_UNKNOWN:
        return "the outcome of the commit is unknown (it may or may not have been written)";
    case COMP_E_LOCK_LOST:
        return "the lock was lost with the connection that held it";
    case COMP_E_TOOLARGE:
        return "too large for the store";
    case COMP_E_READONLY:
        return "the store may only be read";
    case COMP_E_TIMEOUT:
        return "timed out";
    default:
        return "unknown error";
    }
}
