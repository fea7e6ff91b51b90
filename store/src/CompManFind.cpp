// CQxCompMan: enumerations of the items of a component and of the components below a path.
#include "CompManImpl.h"

#include <algorithm>
#include <cstring>

using namespace qx::store;

namespace {

// Answers the next name of a cursor into a caller's buffer.
int32_t NextName(std::set<FindCursor*>& cursors, QXFINDHANDLE* phFind, char* pszName,
                 uint32_t* pcbName) {
    // The names were collected when the cursor was made, so this only walks a list and never asks
    // the store. The caller must hold the mutex that guards cursors.
    if (!phFind || !pszName || !pcbName)
        return COMP_E_INVALIDARG;
    auto* pCursor = static_cast<FindCursor*>(phFind->pCursor);
    // The pointer is looked up among the open cursors before it is followed, so a handle already
    // closed, or one from another party, answers COMP_E_BADHANDLE.
    if (!pCursor || !cursors.count(pCursor))
        return COMP_E_BADHANDLE;
    if (pCursor->nNext >= pCursor->vecNames.size())
        return COMP_E_NOMOREITEMS;
    const int32_t nResult = CopyName(pCursor->vecNames[pCursor->nNext], pszName, pcbName);
    // The position moves only after a name was copied. When the copy fails, the next call offers
    // the same name again, for instance with a larger buffer.
    if (nResult == 0)
        ++pCursor->nNext;
    return nResult;
}

// Only a cursor found in the set is deleted, and erasing it there makes sure that this happens
// once. Closing a handle twice, or one that was never filled, answers 0.
int32_t CloseCursor(std::set<FindCursor*>& cursors, QXFINDHANDLE* phFind) {
    if (!phFind)
        return COMP_E_INVALIDARG;
    auto* pCursor = static_cast<FindCursor*>(phFind->pCursor);
    if (pCursor && cursors.erase(pCursor))
        delete pCursor;
    phFind->pCursor = nullptr;
    return 0;
}

// Sorts names by their folded bytes and drops repeats that differ only in case.
void SortNames(std::vector<std::string>& vecNames) {
    std::vector<std::pair<std::string, std::string>> keyed;
    // std::move is only a cast here: FoldName has read the name before emplace_back moves it into
    // the pair.
    for (auto& s : vecNames)
        keyed.emplace_back(FoldName(s), std::move(s));
    // Only the keys are compared and std::sort is not stable, so it is not fixed whether "Port" or
    // "PORT" remains of the two.
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                keyed.end());
    vecNames.clear();
    for (auto& k : keyed)
        vecNames.push_back(std::move(k.second));
}

} // namespace

int32_t CQxCompMan::FindNextItem(QXFINDHANDLE* phFind, char* pszName, uint32_t* pcbName) {
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    return NextName(m_pImpl->m_cursors, phFind, pszName, pcbName);
}

int32_t CQxCompMan::FindCloseItem(QXFINDHANDLE* phFind) {
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    return CloseCursor(m_pImpl->m_cursors, phFind);
}

// Collects all names at once, so later changes do not show in this enumeration. The cursor stays
// registered even when there are no names or the first one does not fit, so the caller must still
// call FindCloseSubEntry.
int32_t CQxCompMan::FindFirstSubEntry(const char* pszPath, QXFINDHANDLE* phContext, char* pszName,
                                      uint32_t cbName) {
    ClearError();
    if (!phContext || !pszName || cbName == 0)
        return SetError(COMP_E_INVALIDARG, "sub-entries of " + Describe(pszPath, nullptr));
    // Set before anything can fail: after an error, a next call gets COMP_E_BADHANDLE and a close
    // does no harm.
    phContext->pCursor = nullptr;
    pszName[0] = '\0';
    StorePath path;
    int32_t nResult = ParsePath(pszPath, m_pImpl->m_names, path);
    if (nResult != 0)
        return SetError(nResult, "sub-entries of " + Describe(pszPath, nullptr));
    Impl& impl = *m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    if ((nResult = impl.EnsureOpen()) != 0)
        return nResult;
    auto pCursor = std::make_unique<FindCursor>();
    nResult = impl.m_pDb->ListSubEntries(path.strKey, pCursor->vecNames);
    if (nResult != 0)
        return SetError(nResult, "sub-entries of " + Describe(pszPath, nullptr) + ": " +
                                     impl.m_pDb->ErrorText());
    // Components that this party's pending writes create are listed too.
    const size_t nDepth = path.vecParts.size();
    // A pending component deeper than the path adds the one name right below it. With nDepth 2, a
    // component of four parts whose key at depth 2 is the path's adds vecParts[2].
    for (const auto& [key, w] : impl.m_pending) {
        if (w.bExists && w.path.vecParts.size() > nDepth && w.path.KeyAt(nDepth) == path.strKey)
            pCursor->vecNames.push_back(w.path.vecParts[nDepth]);
    }
    // A pending name may also be in the store's list, or come from several pending items, and
    // these repeats go here.
    SortNames(pCursor->vecNames);
    phContext->pCursor = pCursor.get();
    // From here on the cursor is owned through m_cursors, and CloseCursor deletes it.
    impl.m_cursors.insert(pCursor.release());
    // NextName may write a size back; it goes into this copy, as the caller gave cbName by value.
    uint32_t cb = cbName;
    return NextName(impl.m_cursors, phContext, pszName, &cb);
}

int32_t CQxCompMan::FindNextSubEntry(QXFINDHANDLE* phContext, char* pszName, uint32_t cbName) {
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    return NextName(m_pImpl->m_cursors, phContext, pszName, &cbName);
}

int32_t CQxCompMan::FindCloseSubEntry(QXFINDHANDLE* phContext) {
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    return CloseCursor(m_pImpl->m_cursors, phContext);
}

// Works like FindFirstSubEntry, but the caller's own size variable is handed to NextName. Here too
// the cursor must be closed after COMP_E_NOMOREITEMS.
int32_t CQxCompMan::FindFirstItem(const char* pszPath, QXFINDHANDLE* phFind, char* pszName,
                                  uint32_t* pcbName) {
    ClearError();
    if (!phFind || !pszName || !pcbName)
        return SetError(COMP_E_INVALIDARG, "items of " + Describe(pszPath, nullptr));
    phFind->pCursor = nullptr;
    StorePath path;
    int32_t nResult = ParsePath(pszPath, m_pImpl->m_names, path);
    if (nResult != 0)
        return SetError(nResult, "items of " + Describe(pszPath, nullptr));
    Impl& impl = *m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    if ((nResult = impl.EnsureOpen()) != 0)
        return nResult;
    auto pCursor = std::make_unique<FindCursor>();
    nResult = impl.m_pDb->ListItems(path.strKey, pCursor->vecNames);
    if (nResult != 0)
        return SetError(nResult,
                        "items of " + Describe(pszPath, nullptr) + ": " + impl.m_pDb->ErrorText());
    // This party's pending writes show as they will be committed.
    for (const auto& [key, w] : impl.m_pending) {
        // m_pending is keyed by component key and item key, both folded, and holds writes of other
        // components as well.
        if (key.first != path.strKey)
            continue;
        auto& names = pCursor->vecNames;
        // The stored name is taken out first and then put back only if the item will exist. So a
        // pending delete vanishes from the list, and "port" in the store with a pending "Port"
        // shows as "Port".
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&](const std::string& s) { return FoldName(s) == key.second; }),
                    names.end());
        if (w.bExists)
            names.push_back(w.value.strName);
    }
    SortNames(pCursor->vecNames);
    phFind->pCursor = pCursor.get();
    impl.m_cursors.insert(pCursor.release());
    return NextName(impl.m_cursors, phFind, pszName, pcbName);
}
