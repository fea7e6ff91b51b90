// CQXViewForm::SaveData: writing the page's values back with compare-and-set writes.
#include "QXViewForm.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <resource.h>

#include "FormText.h"
#include "ModuleGlobals.h"
#include "SaveBases.h"
#include "SectionBindings.h"
#include "StoreWalk.h"

namespace {

// Parts of an account name longer than this do not fit the split's buffers; such an account
// is not written rather than cut into another account's name.
constexpr int kAccountPartMax = 259;
// Stored as the value of each list name created and passed along with each delete; list names are
// numeric items, so it is sent as four bytes.
constexpr DWORD kZero = 0;

// Counts what a save could write, so that SaveSection can leave before it takes a lock. One item
// with bSave set, one without and a rights combo give 2. Filters are not asked here, so a counted
// item may still be skipped later.
UINT BoundItemCount(const SECTIONBINDING& section, bool bRights) {
    UINT nCount = 0;
    for (UINT i = 0; section.pItems && i < section.nItems; ++i)
        nCount += section.pItems[i].bSave ? 1 : 0;
    for (UINT i = 0; section.pTexts && i < section.nTexts; ++i)
        nCount += section.pTexts[i].bSave ? 1 : 0;
    return nCount + (bRights ? 1 : 0) + (section.pListCtrl && section.pListNames ? 1 : 0);
}

// A rights value with its two known bits set from the combo box's selection ("Only readable"
// or "Not readable"; none for "Readable/editable" or no selection); the other bits kept.
DWORD WithRightsSelection(DWORD dwRights, int nSel) {
    dwRights &= ~(QX_RIGHTS_NOTREADABLE | QX_RIGHTS_READONLY);
    if (nSel == 1)
        dwRights |= QX_RIGHTS_READONLY;
    else if (nSel == 2)
        dwRights |= QX_RIGHTS_NOTREADABLE;
    return dwRights;
}

// Only Yes repeats: a question that could not be shown (0) ends the save as No does, so that
// the loop always ends.
bool AskRetry() {
    return ShowFormMessage(IDS_WRITE_ERROR, MB_YESNO) == IDYES;
}

} // namespace

void CQXViewForm::SaveData() {
    // The controls' values into the variables; no refresh timer and no outside reload while the
    // save runs.
    UpdateData(TRUE);
    if (m_pfnTimerProc) {
        CWnd* pWnd = GetWnd();
        ::KillTimer(pWnd ? pWnd->GetSafeHwnd() : nullptr, m_nTimerId);
    }
    m_bLoaded = FALSE;

    // The account, when its fields are shown.
    if (m_pAccounts && m_bAccountsActive && m_ppAccountCtrls && m_nAccountCtrls >= 2)
        SaveAccount();

    // Sections, then the tree section. A section registered twice is saved twice; the second
    // save compares against what the first committed.
    if (m_pStore) {
        CQXSaveBases bases;
        for (SECTIONBINDING* pSection = m_pSections; pSection; pSection = pSection->pNext)
            SaveSection(*pSection, bases);
        if (!m_strTreeSection.IsEmpty() && m_pTreeCtrl)
            SaveTreeSection();
    }

    // The page shows what is stored now (in hook mode the page does that itself).
    if (m_dwOptions & QX_OPT_HOOKMODE)
        OnLoadSaveDone(TRUE);
    else
        LoadData();
}

// Expects the name control at index 0 and the password control at index 1; the caller has checked
// that there are at least two entries.
void CQXViewForm::SaveAccount() {
    CWnd* pName = m_ppAccountCtrls[0];
    CWnd* pPassword = m_ppAccountCtrls[1];
    CString strPassword;
    if (pPassword)
        pPassword->GetWindowText(strPassword);
    // A field still showing the mask holds no typed password, and then nothing is written, not
    // even a changed name.
    if (std::strcmp(strPassword, kPasswordMask) == 0)
        return;

    CString strName, strUser, strDomain;
    if (pName)
        pName->GetWindowText(strName);
    const int nSlash = strName.Find('\\');
    if (nSlash >= 0) {
        strDomain = strName.Left(nSlash);
        strUser = strName.Mid(nSlash + 1);
    } else {
        strUser = strName;
        if (m_bDomainAccounts)
            strDomain = DefaultDomain();
    }
    // make_unique zero-fills the record, so bytes after the copied strings are 0.
    auto pRecord = std::make_unique<ACCOUNTRECORD>();
    if (strName.GetLength() > kAccountPartMax || strUser.GetLength() > kAccountPartMax ||
        strDomain.GetLength() > kAccountPartMax ||
        strPassword.GetLength() >= static_cast<int>(sizeof pRecord->szPassword))
        return;
    // The copies include the terminator, which is why the password length must be below the buffer
    // size and not equal to it.
    std::memcpy(pRecord->szPassword, strPassword, strPassword.GetLength() + 1);
    std::memcpy(pRecord->szUser, strUser, strUser.GetLength() + 1);
    std::memcpy(pRecord->szDomain, strDomain, strDomain.GetLength() + 1);
    m_pAccounts->WriteAccount(m_dwAccountId, pRecord.get());
    std::memset(pRecord.get(), 0, sizeof *pRecord);
}

void CQXViewForm::SaveSection(SECTIONBINDING& section, CQXSaveBases& bases) {
    // A section without bound items is neither locked nor written.
    if (BoundItemCount(section, HasRights(m_pRightsCombo, section)) == 0)
        return;
    const CString strPath = SectionPath(section.strName);
    bool bLocked = false;
    // Set when the user chose to write over another party's change: the next attempt compares
    // against what is stored by then, so that it can succeed.
    bool bRefreshBases = false;

    // Each pass is one attempt; the user decides whether a failed one is repeated.
    for (;;) {
        if (!bLocked) {
            if (m_pStore->LockComponent(strPath, COMP_LOCK_READ, 0xFFFFFFFF) != 0) {
                if (AskRetry())
                    continue;
                return;
            }
            bLocked = true;
        }
        if (bRefreshBases)
            RefreshSaveBases(section, strPath, bases);
        bRefreshBases = false;

        const int32_t nWriteError = WriteSectionItems(section, strPath, bases);
        if (nWriteError == 0) {
            const int32_t nUnlock = m_pStore->UnlockComponent(strPath);
            if (nUnlock == 0) {
                bases.CommitAttempt();
                return;
            }
            // The store releases the lock even when its commit fails, and writes nothing: a
            // retry locks again and writes everything again.
            bases.DropAttempt();
            bLocked = false;
            if (!AskRetry())
                return;
            bRefreshBases = nUnlock == COMP_E_CONFLICT;
            continue;
        }
        if (AskRetry()) {
            // Still locked: the attempt's writes stay pending and are repeated.
            bases.DropAttempt();
            bRefreshBases = nWriteError == COMP_E_CONFLICT;
            continue;
        }
        // Given up: what the attempt wrote before its failure is committed with the unlock.
        if (m_pStore->UnlockComponent(strPath) == 0)
            bases.CommitAttempt();
        else
            bases.DropAttempt();
        return;
    }
}

int32_t CQXViewForm::WriteSectionItems(SECTIONBINDING& section, LPCSTR pszPath,
                                       CQXSaveBases& bases) {
    int32_t nWriteError = 0;
    // Numbers and texts go through the module's client g_compMan, the rest through m_pStore: the
    // same party (see m_pStore).
    // Numbers. After the first failing write the callbacks of later items still run.
    for (UINT i = 0; section.pItems && i < section.nItems; ++i) {
        const DWORDBINDING& item = section.pItems[i];
        if (!item.bSave || (item.pfnFilter && !item.pfnFilter(TRUE)))
            continue;
        if (item.pfnExchange)
            item.pfnExchange(TRUE);
        const DWORD* pdwValue = BoundVariable(item);
        if (!pdwValue || nWriteError != 0)
            continue;
        QXSAVEDVALUE newValue{*pdwValue, ""};
        QXSAVEDVALUE oldValue{*item.pdwStored, ""};
        if (const QXSAVEDVALUE* pBase = bases.Base(pszPath, item.pszName)) {
            // What the user left as loaded keeps the base's value.
            if (newValue.dwNumber == *item.pdwStored)
                newValue = *pBase;
            oldValue = *pBase;
        }
        nWriteError =
            g_compMan.ChkUpdateItem(pszPath, item.pszName, COMP_TYPE_NUMBER, &newValue.dwNumber,
                                    sizeof(DWORD), &oldValue.dwNumber, sizeof(DWORD));
        if (nWriteError == 0)
            bases.Wrote(pszPath, item.pszName, newValue);
    }

    // Texts.
    for (UINT i = 0; section.pTexts && i < section.nTexts; ++i) {
        const STRINGBINDING& item = section.pTexts[i];
        if (!item.bSave || (item.pfnFilter && !item.pfnFilter(TRUE)))
            continue;
        if (item.pfnExchange)
            item.pfnExchange(TRUE);
        CString strNew;
        if (item.pWnd)
            item.pWnd->GetWindowText(strNew);
        else if (item.pstrValue)
            strNew = *item.pstrValue;
        if (item.dwFlags & (QX_SB_FILE | QX_SB_DIR))
            strNew = CheckedPathText(item, strNew);
        if (nWriteError != 0)
            continue;
        QXSAVEDVALUE newValue{0, strNew};
        QXSAVEDVALUE oldValue{0, *item.pstrStored};
        if (const QXSAVEDVALUE* pBase = bases.Base(pszPath, item.pszName)) {
            if (newValue.strText == *item.pstrStored)
                newValue = *pBase;
            oldValue = *pBase;
        }
        nWriteError = g_compMan.ChkUpdateItem(
            pszPath, item.pszName, COMP_TYPE_TEXT, static_cast<LPCSTR>(newValue.strText),
            static_cast<uint32_t>(newValue.strText.GetLength() + 1),
            static_cast<LPCSTR>(oldValue.strText),
            static_cast<uint32_t>(oldValue.strText.GetLength() + 1));
        if (nWriteError == 0)
            bases.Wrote(pszPath, item.pszName, newValue);
    }

    // Rights: only the two known bits change.
    if (HasRights(m_pRightsCombo, section) && nWriteError == 0) {
        const int nSel = m_pRightsCombo->GetCurSel();
        const DWORD dwLoaded = *section.pdwRights;
        QXSAVEDVALUE newValue{WithRightsSelection(dwLoaded, nSel), ""};
        QXSAVEDVALUE oldValue{dwLoaded, ""};
        if (const QXSAVEDVALUE* pBase = bases.Base(pszPath, section.strRightsName)) {
            newValue.dwNumber = newValue.dwNumber == dwLoaded
                                    ? pBase->dwNumber
                                    : WithRightsSelection(pBase->dwNumber, nSel);
            oldValue = *pBase;
        }
        nWriteError = m_pStore->ChkUpdateItem(pszPath, section.strRightsName, COMP_TYPE_NUMBER,
                                              &newValue.dwNumber, sizeof(DWORD), &oldValue.dwNumber,
                                              sizeof(DWORD));
        if (nWriteError == 0)
            bases.Wrote(pszPath, section.strRightsName, newValue);
    }

    // The list control's removals and additions.
    if (section.pListCtrl && section.pListNames && nWriteError == 0)
        nWriteError = WriteListChanges(section, pszPath, bases);
    return nWriteError;
}

// Asks the store through a specially built path whether the text names a file or directory; 0
// means accepted. If both flags are set, the file check is used. An accepted path on a network
// drive is returned in its UNC form.
CString CQXViewForm::CheckedPathText(const STRINGBINDING& item, const CString& strNew) {
    char szCheck[1024] = {};
    const int nLength = std::snprintf(
        szCheck, sizeof szCheck, "%s\\%s\\%s\\%s\\%s", m_szRoot, "Bin", "Resources",
        (item.dwFlags & QX_SB_FILE) ? "IsFile" : "IsDir", static_cast<LPCSTR>(strNew));
    // A check path cut by the buffer would test another path: the text is refused.
    if (nLength < 0 || nLength >= static_cast<int>(sizeof szCheck) ||
        m_pStore->CheckPath(szCheck) != 0)
        return *item.pstrStored;
    // The call puts a structure and the string it points to into this one buffer, hence the
    // alignment. The text is copied into a CString before the buffer goes away.
    alignas(UNIVERSAL_NAME_INFOA) char abUniversal[1024] = {};
    DWORD cbUniversal = sizeof abUniversal;
    // Fails for a path on a local drive, among others; the text is then kept as typed.
    if (WNetGetUniversalNameA(strNew, UNIVERSAL_NAME_INFO_LEVEL, abUniversal, &cbUniversal) ==
        NO_ERROR)
        return CString(reinterpret_cast<UNIVERSAL_NAME_INFOA*>(abUniversal)->lpUniversalName);
    return strNew;
}

int32_t CQXViewForm::WriteListChanges(SECTIONBINDING& section, LPCSTR pszPath,
                                      CQXSaveBases& bases) {
    CListCtrl& list = *section.pListCtrl;
    // Removals: names loaded that the list no longer shows (compared without regard to case),
    // unless this save already removed them. The first failure is the step's result; later
    // removals are still tried.
    int32_t nStatus = 0;
    for (NAMENODE* pNode = section.pListNames->pHead; pNode; pNode = pNode->pNext) {
        LVFINDINFOA find{};
        find.flags = LVFI_STRING;
        find.psz = pNode->strText;
        if (list.FindItem(&find, -1) >= 0 || bases.WasDeleted(pszPath, pNode->strText))
            continue;
        int32_t nDeleted =
            m_pStore->DeleteItem(pszPath, pNode->strText, COMP_TYPE_NUMBER, &kZero, sizeof kZero);
        // Another party removed it too: the store holds what the user wants, and a retry
        // could never succeed.
        if (nDeleted == COMP_E_NOTFOUND)
            nDeleted = 0;
        if (nDeleted == 0)
            bases.Deleted(pszPath, pNode->strText);
        if (nStatus == 0)
            nStatus = nDeleted;
    }
    // Additions: texts the list shows that no loaded name spells exactly, unless this save
    // already created them.
    for (int i = 0; nStatus == 0 && i < list.GetItemCount(); ++i) {
        const CString strText = list.GetItemText(i, 0);
        const NAMENODE* pNode = section.pListNames->pHead;
        while (pNode && pNode->strText != strText)
            pNode = pNode->pNext;
        if (pNode || bases.WasCreated(pszPath, strText))
            continue;
        nStatus = m_pStore->CreateItem(pszPath, strText, COMP_TYPE_NUMBER, &kZero, sizeof kZero);
        // Likewise a name another party added too.
        if (nStatus == COMP_E_EXISTS)
            nStatus = 0;
        if (nStatus == 0)
            bases.Created(pszPath, strText);
    }
    return nStatus;
}

void CQXViewForm::SaveTreeSection() {
    const CString strPath = SectionPath(m_strTreeSection);
    for (;;) {
        // Each attempt walks the section's items under its write lock.
        m_pStore->LockComponent(strPath, COMP_LOCK_WRITE, 0xFFFFFFFF);

        // Each item takes the check state of the top-level tree item of its display name; a
        // display name the tree lacks ends the walk as its end does.
        const int32_t nStatus = WalkItemNames(*m_pStore, strPath, [&](LPCSTR pszName) {
            DWORD dwOld = 0;
            uint32_t cbValue = sizeof dwOld;
            const int32_t nRead = m_pStore->ReadItem(strPath, pszName, COMP_TYPE_NUMBER, &dwOld,
                                                     &cbValue, nullptr, 0);
            if (nRead != 0)
                return nRead;
            char szDisplay[1024];
            if (!TreeDisplayName(strPath, pszName, szDisplay)) {
                // No tree item belongs to this item: it keeps its stored value.
                ShowFormMessage(IDS_READ_ERROR, MB_OK);
                return int32_t{0};
            }
            const HTREEITEM hItem = FindTopLevelTreeItem(szDisplay);
            if (!hItem)
                return int32_t{COMP_E_NOMOREITEMS};
            const UINT nImage =
                m_pTreeCtrl->GetItemState(hItem, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK;
            const DWORD dwValue = nImage == INDEXTOSTATEIMAGEMASK(1) ? 0 : 1;
            return m_pStore->ChkUpdateItem(strPath, pszName, COMP_TYPE_NUMBER, &dwValue, cbValue,
                                           &dwOld, cbValue);
        });

        // The end of the enumeration is success; another failure is repeated on Yes.
        bool bRetry = false;
        if (nStatus != 0 && nStatus != COMP_E_NOMOREITEMS)
            bRetry = AskRetry();
        m_pStore->UnlockComponent(strPath);
        if (!bRetry)
            return;
    }
}
