// CQxHistory: reading, verifying and reverting the change history through a party.
#include "CompManImpl.h"
#include "QXHistory.h"

#include <cstdlib>
#include <cstring>
#include <map>

using namespace qx::store;

namespace {

// Turns the store's entry into the form callers see: the kind becomes its name and the hash hex
// digits. The component is given as its folded key, so its spelling may differ from the one the
// caller used.
QxHistoryEntry PublicEntry(const HistoryEntry& e) {
    QxHistoryEntry out;
    out.nId = e.nId;
    out.nRevision = e.nRevision;
    out.nTime = e.nTime;
    out.strMachine = e.strMachine;
    out.strUser = e.strUser;
    out.strProgram = e.strProgram;
    out.strComponent = e.strCompKey;
    out.strItem = e.strItem;
    out.strKind = HistoryKindName(e.kind);
    out.dwOldType = e.dwOldType;
    out.strOld = e.strOld;
    out.dwNewType = e.dwNewType;
    out.strNew = e.strNew;
    out.strHash = HexOf(e.strHash);
    return out;
}

// An item's value as the history keeps it: type 0 when it does not exist.
struct Kept {
    uint32_t dwType = 0;
    std::string strValue;
    // The type counts as well, so the number 5 and the text "5" are different values although both
    // are kept as "5".
    bool operator==(const Kept& o) const { return dwType == o.dwType && strValue == o.strValue; }
};

// Every failed read becomes "does not exist", so a caller must sort out real errors first, as
// Revert does. Numbers are kept as decimal text, 42 as "42".
Kept KeptOf(int32_t nRead, const ItemValue& v) {
    if (nRead != 0)
        return {};
    return {v.dwType, v.dwType == COMP_TYPE_NUMBER ? std::to_string(v.dwNumber) : v.strText};
}

// The bytes a write hands the store for a kept value.
struct Bytes {
    uint32_t dwNumber = 0;
    const void* pData = nullptr;
    uint32_t cbData = 0;
    // pData points into this object or into k. So k must outlive it, and a copy of a number's
    // Bytes would still point at the dwNumber of the first one.
    explicit Bytes(const Kept& k) {
        if (k.dwType == COMP_TYPE_NUMBER) {
            dwNumber = static_cast<uint32_t>(std::strtoul(k.strValue.c_str(), nullptr, 10));
            pData = &dwNumber;
            cbData = 4;
        } else {
            pData = k.strValue.c_str();
            // The closing zero is part of a text's size, as in ReadItem.
            cbData = static_cast<uint32_t>(k.strValue.size() + 1);
        }
    }
};

// What the history says of one item after a revision: its value then (the old value of its
// first entry after it) and now (the new value of its last one).
struct ItemCourse {
    // Entries after the revision of 1 to 2 in revision 12 and 2 to 3 in revision 15 give then 1,
    // now 3 and last revision 15.
    std::string strItem;
    Kept then, now;
    int64_t nLastRevision = 0;
};

} // namespace

// A null path or item leaves its key in the filter empty and so sets no bound, as in the default
// filter Verify uses. The list is emptied first, so a failure never leaves the entries of an
// earlier call in it.
int32_t CQxHistory::Read(const char* pszPath, const char* pszItem, int64_t nSince, int64_t nUntil,
                         std::vector<QxHistoryEntry>& out) {
    ClearError();
    out.clear();
    CQxCompMan::Impl& impl = *m_store.m_pImpl;
    const std::string strWhat = "history of " + Describe(pszPath, pszItem);
    HistoryFilter filter;
    filter.nSince = nSince;
    filter.nUntil = nUntil;
    int32_t nResult = 0;
    bool bLocal = false;
    if (pszPath)
        nResult = PathKey(pszPath, impl.m_names, filter.strCompKey, bLocal);
    if (nResult == 0 && pszItem && (nResult = CheckItemName(pszItem)) == 0)
        filter.strItemKey = FoldName(pszItem);
    if (nResult != 0)
        return SetError(nResult, strWhat);
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    if ((nResult = impl.EnsureOpen()) != 0)
        return nResult;
    std::vector<HistoryEntry> entries;
    if ((nResult = impl.m_pDb->ReadHistory(filter, entries)) != 0)
        return impl.Failed(nResult, strWhat);
    out.reserve(entries.size());
    for (const HistoryEntry& e : entries)
        out.push_back(PublicEntry(e));
    return 0;
}

// A result of 0 means only that the chain could be read and checked. The verdict is in nBadId and
// strWhy, and a caller must look at these as well.
int32_t CQxHistory::Verify(int64_t& nBadId, std::string& strWhy) {
    ClearError();
    nBadId = 0;
    strWhy.clear();
    CQxCompMan::Impl& impl = *m_store.m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    // BeginRead and Rollback below open and end a read of their own, which must not mix with the
    // snapshot of an open section.
    if (impl.m_bInTransaction)
        return SetError(COMP_E_LOCKED, "verify history: this party is inside a locked section");
    int32_t nResult = impl.EnsureOpen();
    if (nResult != 0)
        return nResult;
    // The chain and its recorded ends are read from one snapshot.
    if ((nResult = impl.m_pDb->BeginRead()) != 0)
        return impl.Failed(nResult, "verify history");
    std::vector<HistoryEntry> entries;
    HistoryAnchor anchor;
    nResult = impl.m_pDb->ReadHistory(HistoryFilter(), entries);
    if (nResult == 0)
        nResult = impl.m_pDb->ReadHistoryAnchor(anchor);
    // Runs whether or not the reads succeeded, before any return, so the snapshot never stays
    // open. Nothing was written, so there is nothing to lose.
    impl.m_pDb->Rollback();
    if (nResult != 0)
        return impl.Failed(nResult, "verify history");
    // Works on the copies in memory, after the snapshot has ended.
    nBadId = VerifyChain(anchor, entries, strWhy);
    return 0;
}

// Works backwards from the history: the entries after nRevision give each item's value then and
// now, the present value must match "now", and what differs from "then" becomes a step. The steps
// are written in one locked section and committed by its unlock. A dry run takes only a read lock
// and stops once the steps are known. An nSeenRevision of 0 or less turns off the check against
// what the caller has seen.
int32_t CQxHistory::Revert(const char* pszPath, int64_t nRevision, int64_t nSeenRevision,
                           bool bDryRun, std::vector<QxRevertStep>& steps,
                           std::string& strConflict) {
    ClearError();
    steps.clear();
    strConflict.clear();
    CQxCompMan::Impl& impl = *m_store.m_pImpl;
    const std::string strWhat =
        "revert " + Describe(pszPath, nullptr) + " to revision " + std::to_string(nRevision);
    StorePath path;
    int32_t nResult = ParsePath(pszPath, impl.m_names, path);
    if (nResult == 0 && nRevision < 0)
        nResult = COMP_E_INVALIDARG;
    if (nResult != 0)
        return SetError(nResult, strWhat);
    {
        // A block of its own, because LockComponent takes the same mutex, which is not recursive.
        std::lock_guard<std::mutex> lock(impl.m_mutex);
        // The revert's section must be its own, so that a failure can drop all of it.
        if (impl.m_bInTransaction)
            return SetError(COMP_E_LOCKED, strWhat + ": this party is inside a locked section");
    }
    if ((nResult = m_store.LockComponent(pszPath, bDryRun ? COMP_LOCK_READ : COMP_LOCK_WRITE,
                                         0xFFFFFFFF)) != 0)
        return nResult;
    // Every step below ends the section through here; a failed one writes nothing.
    const auto finish = [&](int32_t nFailure) {
        // The pending writes are dropped before the unlock, because UnlockComponent commits
        // whatever is still pending. Both containers must go together.
        if (nFailure != 0) {
            std::lock_guard<std::mutex> lock(impl.m_mutex);
            impl.m_pending.clear();
            impl.m_vecPendingRows.clear();
        }
        // Saved now, since UnlockComponent clears the last error at its start.
        const std::string strError = CQxCompMan::LastErrorText();
        const int32_t nUnlock = m_store.UnlockComponent(pszPath);
        if (nFailure != 0) {
            SetError(nFailure, strError.empty() ? strWhat : strError);
            return nFailure;
        }
        // With no failure the unlock's result is the revert's result, as the commit happens in
        // there.
        return nUnlock;
    };

    std::map<std::string, ItemCourse> courses;
    {
        // Held for the whole comparison and released at the end of this block, before finish takes
        // it again.
        std::lock_guard<std::mutex> lock(impl.m_mutex);
        HistoryFilter filter;
        filter.strCompKey = path.strKey;
        filter.nAfterRevision = nRevision;
        std::vector<HistoryEntry> entries;
        nResult = impl.EnsureOpen();
        if (nResult == 0 && (nResult = impl.m_pDb->ReadHistory(filter, entries)) != 0)
            impl.Failed(nResult, strWhat);
        for (const HistoryEntry& e : entries) {
            // Entries of these two kinds record no item value, so the revert leaves what they
            // describe as it is.
            if (e.kind == HistoryKind::DisplayName || e.kind == HistoryKind::Account)
                continue;
            // Only an item's first entry sets "then", while each later one overwrites "now". This
            // needs the entries in ascending order of revision.
            auto [it, bFirst] = courses.try_emplace(e.strItemKey);
            ItemCourse& course = it->second;
            if (bFirst)
                course.then = {e.dwOldType, e.strOld};
            course.now = {e.dwNewType, e.strNew};
            course.strItem = e.strItem;
            course.nLastRevision = e.nRevision;
        }
        // After a failed read of the history nResult is not 0 and the loop does not start. The
        // map's order makes the steps come sorted by folded item key.
        for (auto it = courses.begin(); nResult == 0 && it != courses.end(); ++it) {
            const ItemCourse& course = it->second;
            ItemValue value;
            const int32_t nRead = impl.Visible(path.strKey, it->first, value);
            // Not found is a valid state here: the item's last entry may be its deletion.
            if (nRead != 0 && nRead != COMP_E_NOTFOUND) {
                nResult = impl.Failed(nRead, strWhat);
                break;
            }
            const Kept current = KeptOf(nRead, value);
            // Two things count as a conflict: a present value that the history does not account
            // for, and a change later than the caller has seen. With nSeenRevision 12 and a last
            // change in revision 15 it is a conflict even if the values agree.
            if (!(current == course.now) ||
                (nSeenRevision > 0 && course.nLastRevision > nSeenRevision)) {
                strConflict = course.strItem;
                nResult = SetError(COMP_E_CONFLICT, strWhat + ": item \"" + course.strItem +
                                                        "\" was changed meanwhile");
                break;
            }
            // An item that went from 1 to 2 and back to 1 needs no write.
            if (current == course.then)
                continue;
            steps.push_back({course.strItem, current.dwType, current.strValue, course.then.dwType,
                             course.then.strValue});
        }
    }
    // After a conflict, steps holds only what was gathered before the item in question.
    if (nResult != 0 || bDryRun)
        return finish(nResult);

    for (const QxRevertStep& step : steps) {
        const char* pszItem = step.strItem.c_str();
        // Named variables and not temporaries, because the Bytes below point into their strings
        // until the writes have returned.
        const Kept current{step.dwCurrentType, step.strCurrent};
        const Kept target{step.dwTargetType, step.strTarget};
        const Bytes oldBytes(current), newBytes(target);
        // Type 0 as the target means that the item did not exist at that revision.
        if (target.dwType == 0) {
            nResult = m_store.DeleteItem(pszPath, pszItem, current.dwType, nullptr, 0);
        } else if (current.dwType == target.dwType) {
            // The old value goes along, so that a change since the comparison above is refused and
            // not overwritten.
            nResult = m_store.ChkUpdateItem(pszPath, pszItem, target.dwType, newBytes.pData,
                                            newBytes.cbData, oldBytes.pData, oldBytes.cbData);
        } else {
            // A change of type, say from number to text, is a delete followed by a create. An item
            // that is missing now has type 0 and is only created.
            if (current.dwType != 0)
                nResult = m_store.DeleteItem(pszPath, pszItem, current.dwType, nullptr, 0);
            if (nResult == 0)
                nResult = m_store.CreateItem(pszPath, pszItem, target.dwType, newBytes.pData,
                                             newBytes.cbData);
        }
        if (nResult != 0) {
            if (nResult == COMP_E_CONFLICT)
                strConflict = step.strItem;
            // This drops the steps already made as well, since they are all still pending.
            return finish(nResult);
        }
    }
    nResult = finish(0);
    if (nResult == COMP_E_CONFLICT) {
        // The commit's compare-and-set names the item another party changed.
        const std::string strError = CQxCompMan::LastErrorText();
        const size_t nStart = strError.find("item \"");
        // The search starts behind the opening quote, 6 being the length of item " with its quote.
        // In item "Port" was changed, nStart is 0 and nEnd is 10, so 4 characters from 6 on give
        // Port. If the first search fails, nEnd is npos too, npos + 6 is never used, and
        // strConflict stays empty.
        const size_t nEnd = nStart == std::string::npos ? nStart : strError.find('"', nStart + 6);
        if (nEnd != std::string::npos)
            strConflict = strError.substr(nStart + 6, nEnd - nStart - 6);
    }
    return nResult;
}

// Unlike SetRetention this may be called inside a locked section. The outputs are written only on
// success.
int32_t CQxHistory::GetRetention(int64_t& nDays, int64_t& nKeep) {
    ClearError();
    CQxCompMan::Impl& impl = *m_store.m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    int32_t nResult = impl.EnsureOpen();
    if (nResult != 0)
        return nResult;
    HistoryRetention retention;
    if ((nResult = impl.m_pDb->GetRetention(retention)) != 0)
        return impl.Failed(nResult, "history retention");
    nDays = retention.nDays;
    nKeep = retention.nKeepPerComponent;
    return 0;
}

int32_t CQxHistory::SetRetention(int64_t nDays, int64_t nKeep) {
    ClearError();
    // Zero is accepted for both. Negative values are refused before the store is opened.
    if (nDays < 0 || nKeep < 0)
        return SetError(COMP_E_INVALIDARG, "set history retention");
    CQxCompMan::Impl& impl = *m_store.m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    if (impl.m_bInTransaction)
        return SetError(COMP_E_LOCKED,
                        "set history retention: this party is inside a locked section");
    int32_t nResult = impl.EnsureOpen();
    if (nResult == 0 && (nResult = impl.m_pDb->SetRetention({nDays, nKeep})) != 0)
        return impl.Failed(nResult, "set history retention");
    return nResult;
}
