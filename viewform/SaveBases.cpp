// CQXSaveBases: the comparison bases of one save, and the refresh of a section's bases after
// another party's change.
#include "SaveBases.h"

#include <memory>
#include <new>

#include "ModuleGlobals.h"
#include "QXViewForm.h"
#include "SectionBindings.h"

// Paths and names are compared as the store finds them, without regard to case.
const CQXSaveBases::ENTRY* CQXSaveBases::Find(const std::vector<ENTRY>& entries, Kind kind,
                                              LPCSTR pszPath, LPCSTR pszItem) const {
    for (const ENTRY& entry : entries)
        if (entry.kind == kind && entry.strPath.CompareNoCase(pszPath) == 0 &&
            entry.strItem.CompareNoCase(pszItem) == 0)
            return &entry;
    return nullptr;
}

void CQXSaveBases::Put(std::vector<ENTRY>& entries, ENTRY entry) {
    for (ENTRY& old : entries)
        if (old.kind == entry.kind && old.strPath.CompareNoCase(entry.strPath) == 0 &&
            old.strItem.CompareNoCase(entry.strItem) == 0) {
            old = std::move(entry);
            return;
        }
    entries.push_back(std::move(entry));
}

const QXSAVEDVALUE* CQXSaveBases::Base(LPCSTR pszPath, LPCSTR pszItem) const {
    const ENTRY* pEntry = Find(m_bases, Kind::Value, pszPath, pszItem);
    return pEntry ? &pEntry->value : nullptr;
}

void CQXSaveBases::SetBase(LPCSTR pszPath, LPCSTR pszItem, const QXSAVEDVALUE& value) {
    Put(m_bases, ENTRY{Kind::Value, pszPath, pszItem, value});
}

bool CQXSaveBases::WasDeleted(LPCSTR pszPath, LPCSTR pszName) const {
    return Find(m_bases, Kind::Deleted, pszPath, pszName) != nullptr;
}

bool CQXSaveBases::WasCreated(LPCSTR pszPath, LPCSTR pszName) const {
    return Find(m_bases, Kind::Created, pszPath, pszName) != nullptr;
}

void CQXSaveBases::Wrote(LPCSTR pszPath, LPCSTR pszItem, const QXSAVEDVALUE& value) {
    Put(m_attempt, ENTRY{Kind::Value, pszPath, pszItem, value});
}

void CQXSaveBases::Deleted(LPCSTR pszPath, LPCSTR pszName) {
    Put(m_attempt, ENTRY{Kind::Deleted, pszPath, pszName, {}});
}

void CQXSaveBases::Created(LPCSTR pszPath, LPCSTR pszName) {
    Put(m_attempt, ENTRY{Kind::Created, pszPath, pszName, {}});
}

void CQXSaveBases::CommitAttempt() {
    for (ENTRY& entry : m_attempt)
        Put(m_bases, std::move(entry));
    m_attempt.clear();
}

void CQXSaveBases::DropAttempt() {
    m_attempt.clear();
}

namespace {

// The stored value of an item as this party sees it inside its lock; a missing item is 0 and
// the empty text. False when the read failed otherwise.
bool ReadStored(CQxCompMan& store, LPCSTR pszPath, LPCSTR pszItem, DWORD dwType,
                QXSAVEDVALUE& value) {
    value = QXSAVEDVALUE{};
    uint32_t cbValue = dwType == COMP_TYPE_NUMBER ? sizeof value.dwNumber : 0;
    int32_t nResult = store.ReadItem(pszPath, pszItem, dwType,
                                     dwType == COMP_TYPE_NUMBER ? &value.dwNumber : nullptr,
                                     &cbValue, nullptr, 0);
    if (nResult == 0 && dwType == COMP_TYPE_TEXT) {
        cbValue += 1;
        std::unique_ptr<char[]> pBuffer(new (std::nothrow) char[cbValue]());
        if (!pBuffer)
            return false;
        nResult = store.ReadItem(pszPath, pszItem, dwType, pBuffer.get(), &cbValue, nullptr, 0);
        pBuffer[cbValue > 0 ? cbValue - 1 : 0] = '\0';
        value.strText = pBuffer.get();
    }
    return nResult == 0 || nResult == COMP_E_NOTFOUND;
}

} // namespace

void CQXViewForm::RefreshSaveBases(const SECTIONBINDING& section, LPCSTR pszPath,
                                   CQXSaveBases& bases) {
    // Read as the writes go: numbers and texts through the module's client, rights through the
    // form's. No page callback runs here.
    QXSAVEDVALUE value;
    for (UINT i = 0; section.pItems && i < section.nItems; ++i)
        if (section.pItems[i].bSave &&
            ReadStored(g_compMan, pszPath, section.pItems[i].pszName, COMP_TYPE_NUMBER, value))
            bases.SetBase(pszPath, section.pItems[i].pszName, value);
    for (UINT i = 0; section.pTexts && i < section.nTexts; ++i)
        if (section.pTexts[i].bSave &&
            ReadStored(g_compMan, pszPath, section.pTexts[i].pszName, COMP_TYPE_TEXT, value))
            bases.SetBase(pszPath, section.pTexts[i].pszName, value);
    if (HasRights(m_pRightsCombo, section) &&
        ReadStored(*m_pStore, pszPath, section.strRightsName, COMP_TYPE_NUMBER, value))
        bases.SetBase(pszPath, section.strRightsName, value);
}
