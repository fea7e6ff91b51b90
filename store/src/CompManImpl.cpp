// The party behind CQxCompMan: opening the store, writing items and committing transactions.
#include "CompManImpl.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::store {

namespace {
thread_local std::string t_strLastError;
constexpr int64_t kLogKeepSeconds = 600; // a watcher reads the log within milliseconds

std::string DefaultStoreFile() {
    const char* pszEnv = std::getenv("QX_STORE");
    if (pszEnv && *pszEnv)
        return pszEnv;
    std::string strDir;
    const char* pszData = std::getenv("XDG_DATA_HOME");
    if (pszData && *pszData) {
        strDir = pszData;
    } else {
        const char* pszHome = std::getenv("HOME");
        strDir = std::string(pszHome && *pszHome ? pszHome : "/tmp") + "/.local/share";
    }
    // The per-user default location is ours to create, with the folders above it that a new
    // account may not have yet (~/.local); a named file's directory is not.
    std::error_code ec;
    std::filesystem::create_directories(strDir, ec);
    const std::string strPath = strDir + "/qx";
    mkdir(strPath.c_str(), 0700);
    return strPath + "/store.db";
}

// The value a write hands in, checked against its type.
int32_t ValueFrom(uint32_t dwType, const void* pData, uint32_t cbData, ItemValue& out) {
    out.dwType = dwType;
    out.dwNumber = 0;
    out.strText.clear();
    if (!pData)
        return COMP_E_INVALIDARG;
    if (dwType == COMP_TYPE_NUMBER) {
        if (cbData != 4)
            return COMP_E_INVALIDARG;
        std::memcpy(&out.dwNumber, pData, 4);
        return 0;
    }
    if (dwType == COMP_TYPE_TEXT) {
        if (cbData == 0)
            return COMP_E_INVALIDARG;
        const auto* psz = static_cast<const char*>(pData);
        out.strText.assign(psz, strnlen(psz, cbData));
        return 0;
    }
    return COMP_E_WRONGTYPE;
}

} // namespace

std::string Describe(const char* pszPath, const char* pszItem) {
    std::string s = "path \"" + std::string(pszPath ? pszPath : "(null)") + "\"";
    if (pszItem)
        s += ", item \"" + std::string(pszItem) + "\"";
    return s;
}

int32_t CopyName(const std::string& strName, char* pszName, uint32_t* pcbName) {
    const uint32_t cbNeeded = static_cast<uint32_t>(strName.size() + 1);
    if (*pcbName < cbNeeded) {
        *pcbName = cbNeeded;
        return COMP_E_BUFFERTOOSMALL;
    }
    std::memcpy(pszName, strName.c_str(), cbNeeded);
    *pcbName = cbNeeded;
    return 0;
}

bool StartsWithNoCase(std::string_view sv, std::string_view prefix) {
    return sv.size() >= prefix.size() && FoldName(sv.substr(0, prefix.size())) == prefix;
}

bool HasReason(int32_t nResult) {
    return nResult == COMP_E_IO || nResult == COMP_E_TIMEOUT || nResult == COMP_E_LOCK_LOST ||
           nResult == COMP_E_OUTCOME_UNKNOWN || nResult == COMP_E_TOOLARGE ||
           nResult == COMP_E_READONLY;
}

int32_t SetError(int32_t nResult, const std::string& strText) {
    t_strLastError = strText + ": " + QxCompResultText(nResult);
    return nResult;
}

void ClearError() {
    t_strLastError.clear();
}

} // namespace qx::store

using namespace qx::store;

const char* CQxCompMan::LastErrorText() {
    return t_strLastError.c_str();
}

CQxCompMan::Impl::Impl(std::string strFile)
    : m_strFile(std::move(strFile)), m_names(MachineNames::FromEnvironment()) {
    std::random_device rd;
    m_nParty = static_cast<int64_t>(
        ((static_cast<uint64_t>(rd()) << 32) ^ rd() ^ (static_cast<uint64_t>(getpid()) << 16)) >>
        1);
}

CQxCompMan::Impl::~Impl() {
    StopKeeper();
    // Taken out under the lock that DeRegisterNotification reads it under, then stopped outside
    // it, so that a callback still running may deregister meanwhile.
    std::unique_ptr<Notifier> pNotifier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pNotifier = std::move(m_pNotifier);
    }
    pNotifier.reset();
    if (m_pDb)
        m_pDb->Rollback();
    for (FindCursor* p : m_cursors)
        delete p;
}

int32_t CQxCompMan::Impl::EnsureOpen() {
    if (m_pDb) {
        if (!m_bInTransaction)
            return 0;
        m_tLastUse = m_tLastBeat = std::chrono::steady_clock::now();
        if (m_bSnapshot)
            return 0;
        const int32_t nResult = m_pDb->BeginRead();
        if (nResult != 0)
            return Failed(nResult, "locked section");
        m_bSnapshot = true;
        WakeKeeper();
        return 0;
    }
    if (m_strFile.empty())
        m_strFile = DefaultStoreFile();
    auto pDb = CreateBackend(m_strFile, m_names);
    std::string strError;
    const int32_t nOpened = pDb->Open(strError);
    if (nOpened != 0)
        return SetError(nOpened, strError);
    m_pDb = std::move(pDb);
    return EnsureOpen();
}

int32_t CQxCompMan::Impl::Failed(int32_t nResult, const std::string& strWhat) {
    return SetError(nResult,
                    HasReason(nResult) && m_pDb ? strWhat + ": " + m_pDb->ErrorText() : strWhat);
}

int32_t CQxCompMan::Impl::LockForWrite(const std::string& strKey, bool& bRelease) {
    bRelease = false;
    if (m_held.count(strKey) || m_implicit.count(strKey))
        return 0;
    const int32_t nResult = m_pDb->AcquireLock(strKey, false);
    if (nResult != 0)
        return nResult;
    if (m_held.empty())
        bRelease = true;
    else
        m_implicit.insert(strKey);
    return 0;
}

int32_t CQxCompMan::Impl::Visible(const std::string& strCompKey, const std::string& strItemKey,
                                  ItemValue& out) {
    auto it = m_pending.empty() ? m_pending.end() : m_pending.find({strCompKey, strItemKey});
    if (it != m_pending.end()) {
        if (!it->second.bExists)
            return COMP_E_NOTFOUND;
        out = it->second.value;
        return 0;
    }
    return m_pDb->GetItem(strCompKey, strItemKey, out);
}

const PendingWrite* CQxCompMan::Impl::PendingOf(const std::string& strCompKey,
                                                const std::string& strItemKey) const {
    auto it = m_pending.find({strCompKey, strItemKey});
    return it == m_pending.end() ? nullptr : &it->second;
}

bool CQxCompMan::Impl::StartedFrom(const std::string& strCompKey, const std::string& strItemKey,
                                   const ItemValue& expected) const {
    // A section saved again after a failed attempt inside the same lock names the value it
    // loaded, not the one its first attempt already wrote; both are this party's own view.
    const PendingWrite* pWrite = PendingOf(strCompKey, strItemKey);
    if (!pWrite)
        return false;
    ItemValue seen = pWrite->bSeenExists ? pWrite->seen : ItemValue{};
    seen.dwType = expected.dwType;
    return seen == expected;
}

int32_t CQxCompMan::Impl::ApplyChange(const StorePath& path, const std::string& strItemKey,
                                      bool bWasThere, const ItemValue& before, bool bExists,
                                      const ItemValue& after, bool bChecked) {
    const bool bUnchanged =
        bExists ? bWasThere && before == after && before.strName == after.strName : !bWasThere;
    int32_t nResult = 0;
    if (!bChecked) {
        // Still what this party saw, checked and written at once; an unchanged item is checked
        // too, as it was part of what the party saw.
        nResult = m_pDb->ReplaceItem(path.strKey, strItemKey, bWasThere ? &before : nullptr,
                                     bExists ? &after : nullptr);
        if (nResult == COMP_E_CONFLICT)
            return SetError(COMP_E_CONFLICT, "commit: item \"" +
                                                 (bExists ? after : before).strName +
                                                 "\" was changed by another party");
        if (nResult != 0 || bUnchanged)
            return nResult;
    } else if (bUnchanged) {
        return 0;
    } else {
        nResult = bExists ? m_pDb->PutItem(path.strKey, strItemKey, after)
                          : m_pDb->DeleteItem(path.strKey, strItemKey);
        if (nResult != 0)
            return nResult;
    }
    // Every level of a new item's component is registered, so that it is listed below its
    // parent.
    for (size_t i = 0; bExists && !bWasThere && i < path.vecParts.size(); ++i) {
        nResult = m_pDb->EnsureComponent(path.KeyAt(i + 1), path.KeyAt(i), path.vecParts[i]);
        if (nResult != 0)
            return nResult;
    }
    ChangeRow row;
    row.strCompKey = path.strKey;
    row.strItemKey = strItemKey;
    row.strItem = (bExists ? after : before).strName;
    row.dwEvent = QXNF_VALUE | (!bExists ? QXNF_DELETED : bWasThere ? 0 : QXNF_CREATED);
    row.dwType = bExists ? after.dwType : 0;
    m_vecLog.push_back(std::move(row));
    m_history.Item(path.strKey, strItemKey, bWasThere, before, bExists, after);
    return 0;
}

int32_t CQxCompMan::Impl::ApplyPending(
    const std::map<std::pair<std::string, std::string>, PendingWrite>& pending,
    const std::vector<std::function<int32_t(Backend&)>>& rows, bool bChecked) {
    int32_t nResult = 0;
    for (auto it = pending.begin(); nResult == 0 && it != pending.end(); ++it) {
        const PendingWrite& w = it->second;
        nResult =
            ApplyChange(w.path, w.strItemKey, w.bSeenExists, w.seen, w.bExists, w.value, bChecked);
    }
    for (auto it = rows.begin(); nResult == 0 && it != rows.end(); ++it)
        nResult = (*it)(*m_pDb);
    return nResult == 0 ? LogChanges() : nResult;
}

int32_t CQxCompMan::Impl::LogChanges() {
    std::vector<ChangeRow> rows;
    rows.swap(m_vecLog);
    // Every writer prunes a little, so that short-lived parties keep the log short too. A
    // commit of display names or accounts alone has history entries and an empty log entry.
    if (rows.empty() && m_history.Empty())
        return 0;
    const int32_t nResult = m_pDb->AppendChanges(m_nParty, rows, kLogKeepSeconds);
    return nResult != 0 ? nResult : m_history.Flush(*m_pDb, m_pDb->AppendedChange());
}

void CQxCompMan::Impl::DropLog() {
    m_vecLog.clear();
    m_history.Clear();
}

int32_t CQxCompMan::Impl::WriteRow(std::function<int32_t(Backend&)> fnRow) {
    // Written at once inside the lock's transaction, the row would hold the database's write
    // lock until the unlock and keep every other party from writing meanwhile.
    if (m_bInTransaction) {
        m_vecPendingRows.push_back(std::move(fnRow));
        return 0;
    }
    // Alone, the row is its own transaction, with its history entry.
    int32_t nResult = m_pDb->BeginWrite();
    if (nResult == 0)
        nResult = fnRow(*m_pDb);
    if (nResult == 0)
        nResult = LogChanges();
    if (nResult == 0)
        return m_pDb->Commit();
    DropLog();
    m_pDb->Rollback();
    return nResult;
}

int32_t CQxCompMan::Impl::CommitPending() {
    std::map<std::pair<std::string, std::string>, PendingWrite> pending;
    pending.swap(m_pending);
    m_bInTransaction = false;
    const bool bSnapshot = m_bSnapshot;
    m_bSnapshot = false;
    int32_t nResult = 0;
    std::vector<std::function<int32_t(Backend&)>> rows;
    rows.swap(m_vecPendingRows);
    if (pending.empty() && rows.empty()) {
        m_pDb->Rollback();
    } else {
        // First try to write in the read transaction itself where the backend allows it: that
        // succeeds only while no other party has committed since its snapshot, so every value
        // this party saw is still the stored one. Otherwise nothing was written, and each write
        // is checked against what is committed now as it is made, in key order, so that two
        // committing parties never wait for each other in turn.
        nResult = bSnapshot && m_pDb->WritesInReadSnapshot() ? ApplyPending(pending, rows, true)
                                                             : COMP_E_LOCKED;
        if (nResult == COMP_E_LOCKED) {
            DropLog();
            m_pDb->Rollback();
            nResult = m_pDb->BeginWrite();
            if (nResult == 0)
                nResult = ApplyPending(pending, rows, false);
        }
        if (nResult == 0) {
            nResult = m_pDb->Commit();
            if (nResult == COMP_E_OUTCOME_UNKNOWN)
                SetError(nResult, "commit: " + m_pDb->ErrorText());
            else if (nResult != 0)
                SetError(nResult, "commit: " + m_pDb->ErrorText() + " (nothing written)");
            else
                m_pDb->SignalCommit();
        } else {
            if (nResult != COMP_E_CONFLICT)
                SetError(nResult, "commit: " + m_pDb->ErrorText() + " (nothing written)");
            DropLog();
            m_pDb->Rollback();
        }
    }
    for (const std::string& strKey : m_implicit)
        m_pDb->ReleaseLock(strKey);
    m_implicit.clear();
    return nResult;
}

int32_t CQxCompMan::Impl::Write(WriteKind kind, const char* pszPath, const char* pszItem,
                                uint32_t dwType, const void* pNew, uint32_t cbNew, const void* pOld,
                                uint32_t cbOld) {
    ClearError();
    StorePath path;
    int32_t nResult = ParsePath(pszPath, m_names, path);
    if (nResult == 0)
        nResult = CheckItemName(pszItem);
    ItemValue wanted;
    if (nResult == 0 && kind != WriteKind::Delete)
        nResult = ValueFrom(dwType, pNew, cbNew, wanted);
    ItemValue expected;
    if (nResult == 0 && pOld)
        nResult = ValueFrom(dwType, pOld, cbOld, expected);
    if (nResult != 0)
        return SetError(nResult, "write " + Describe(pszPath, pszItem));
    wanted.strName = pszItem;
    const std::string strItemKey = FoldName(pszItem);

    std::lock_guard<std::mutex> lock(m_mutex);
    if ((nResult = EnsureOpen()) != 0)
        return nResult;
    // Refused before anything is written, so that the stored value stays.
    if (kind != WriteKind::Delete && wanted.strText.size() > m_pDb->MaxTextBytes())
        return SetError(COMP_E_TOOLARGE, "write " + Describe(pszPath, pszItem) + ": a text of " +
                                             std::to_string(wanted.strText.size()) +
                                             " bytes; this store holds texts of at most " +
                                             std::to_string(m_pDb->MaxTextBytes()) + " bytes");
    // A component another party write-locks is not written, inside a lock or outside.
    const bool bImmediate = m_held.empty();
    bool bRelease = false;
    if ((nResult = LockForWrite(path.strKey, bRelease)) != 0)
        return Failed(nResult, "write " + Describe(pszPath, pszItem));
    if (bImmediate && ((nResult = m_pDb->BeginWrite()) != 0 ||
                       (nResult = m_pDb->SerialiseWrites(path.strKey)) != 0)) {
        m_pDb->Rollback();
        if (bRelease)
            m_pDb->ReleaseLock(path.strKey);
        return SetError(nResult, "write " + Describe(pszPath, pszItem) + ": " + m_pDb->ErrorText());
    }

    ItemValue current;
    const int32_t nRead = Visible(path.strKey, strItemKey, current);
    const bool bExists = nRead == 0;
    bool bAfter = true;
    ItemValue after = wanted;
    if (nRead != 0 && nRead != COMP_E_NOTFOUND) {
        nResult = nRead;
    } else if (kind == WriteKind::Update) {
        if (bExists && current.dwType != dwType) {
            nResult = COMP_E_WRONGTYPE;
        } else if (pOld) {
            ItemValue stored = bExists ? current : ItemValue{};
            stored.dwType = dwType;
            if (!(stored == expected) && !StartedFrom(path.strKey, strItemKey, expected))
                nResult = COMP_E_CONFLICT;
        }
        if (bExists)
            after.strName = current.strName;
    } else if (kind == WriteKind::Create) {
        // Inside its lock a party that repeats a creation of its own, as a section saved again
        // after a failed attempt does, is answered as the first time.
        const PendingWrite* pWrite = bImmediate ? nullptr : PendingOf(path.strKey, strItemKey);
        const bool bOwnCreation = pWrite && pWrite->bCreated && pWrite->created == wanted &&
                                  pWrite->created.strName == wanted.strName;
        if (bExists && current.strName == wanted.strName && !bOwnCreation) {
            nResult = COMP_E_EXISTS;
        } else if (bExists) {
            after = current;
            after.strName = wanted.strName;
        }
    } else {
        // Likewise a deletion of what this party already deleted inside its lock.
        if (!bExists && (bImmediate || !PendingOf(path.strKey, strItemKey)))
            nResult = COMP_E_NOTFOUND;
        bAfter = false;
    }

    if (bImmediate) {
        if (nResult == 0)
            nResult = ApplyChange(path, strItemKey, bExists, current, bAfter, after, true);
        if (nResult == 0)
            nResult = LogChanges();
        DropLog();
        if (nResult == 0) {
            nResult = m_pDb->Commit();
            if (nResult == 0)
                m_pDb->SignalCommit();
        } else {
            m_pDb->Rollback();
        }
        if (bRelease)
            m_pDb->ReleaseLock(path.strKey);
    } else if (nResult == 0) {
        auto key = std::make_pair(path.strKey, strItemKey);
        auto it = m_pending.find(key);
        if (it == m_pending.end()) {
            PendingWrite w;
            w.path = path;
            w.strItemKey = strItemKey;
            w.bSeenExists = bExists;
            w.seen = current;
            it = m_pending.emplace(key, std::move(w)).first;
        }
        it->second.bExists = bAfter;
        it->second.value = bAfter ? after : current;
        it->second.bCreated = kind == WriteKind::Create;
        it->second.created = wanted;
    }
    if (nResult != 0) {
        std::string strText = "write " + Describe(pszPath, pszItem);
        if (HasReason(nResult))
            strText += ": " + m_pDb->ErrorText();
        return SetError(nResult, strText);
    }
    return 0;
}
