// CQXViewForm::LoadData: bringing the page into step with the store; CanEdit.
#include "QXViewForm.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <resource.h>

#include "FormText.h"
#include "FormLists.h"
#include "HostRequest.h"
#include "ModuleGlobals.h"
#include "QueryConnection.h"
#include "SectionBindings.h"
#include "StoreWalk.h"

// Read errors of one load: the first one is shown (string 3), the rest are silent.
class CQXReadErrors {
public:
    // Keeps a reference to the form's m_bReadError, so the object must not outlive the form;
    // LoadData makes one for each load and hands it down to the section loaders.
    CQXReadErrors(BOOL& bReadError, bool bShow) : m_bReadError(bReadError), m_bShow(bShow) {}
    // bClearFlag false: the tree section's error shows without ending the showing.
    void Report(bool bClearFlag = true) {
        // Set before the early return, so a failure that is not shown still counts as a read error
        // of the load.
        m_bReadError = TRUE;
        if (!m_bShow)
            return;
        ShowFormMessage(IDS_READ_ERROR, MB_OK);
        if (bClearFlag)
            m_bShow = false;
    }

private:
    BOOL& m_bReadError;
    bool m_bShow;
};

namespace {

// Combo index of a rights value: "Not readable" wins over "Only readable".
int RightsSelection(DWORD dwRights) {
    if (dwRights & QX_RIGHTS_NOTREADABLE)
        return 2;
    return (dwRights & QX_RIGHTS_READONLY) ? 1 : 0;
}

// Bound numbers and texts are read through the module's client g_compMan (see m_pStore).
void LoadNumbers(const SECTIONBINDING& section, LPCSTR pszPath, CQXReadErrors& errors) {
    for (UINT i = 0; section.pItems && i < section.nItems; ++i) {
        const DWORDBINDING& item = section.pItems[i];
        if (item.pfnFilter && !item.pfnFilter(FALSE))
            continue;
        *item.pdwStored = 0;
        DWORD dwValue = 0;
        uint32_t cbValue = sizeof dwValue;
        if (g_compMan.ReadItem(pszPath, item.pszName, COMP_TYPE_NUMBER, &dwValue, &cbValue, nullptr,
                               0) == 0) {
            *item.pdwStored = dwValue;
            if (DWORD* pdwVariable = BoundVariable(item))
                *pdwVariable = dwValue;
            else if (item.pEdit) {
                CString strValue;
                strValue.Format("%d", static_cast<int>(dwValue));
                item.pEdit->SetWindowText(strValue);
            }
        } else {
            errors.Report();
            if (!BoundVariable(item) && item.pEdit)
                item.pEdit->SetWindowText("0");
        }
        if (item.pfnExchange)
            item.pfnExchange(FALSE);
    }
}

// The text of an item, read with a size query and a buffer of that size plus 1.
bool ReadText(LPCSTR pszPath, LPCSTR pszName, CString& strText) {
    // The first call passes no buffer and only asks for the size. On every false return strText is
    // left as the caller passed it.
    uint32_t cbText = 0;
    if (g_compMan.ReadItem(pszPath, pszName, COMP_TYPE_TEXT, nullptr, &cbText, nullptr, 0) != 0)
        return false;
    cbText += 1;
    // The buffer starts zeroed, and an allocation failure gives a null pointer, reported as a
    // failed read, instead of an exception.
    std::unique_ptr<char[]> pBuffer(new (std::nothrow) char[cbText]());
    if (!pBuffer)
        return false;
    if (g_compMan.ReadItem(pszPath, pszName, COMP_TYPE_TEXT, pBuffer.get(), &cbText, nullptr, 0) !=
        0)
        return false;
    // cbText now holds what the second read left in it; the test for 0 keeps the index from
    // wrapping around below zero.
    pBuffer[cbText > 0 ? cbText - 1 : 0] = '\0';
    strText = pBuffer.get();
    return true;
}

} // namespace

// The order matters: the root and the host context must be renewed before any path is built, the
// sections read before the controls are filled, and the modified state cleared at the very end.
void CQXViewForm::LoadData() {
    // Until this load ends the form counts as not loaded, and as editable until a lock says
    // otherwise.
    m_bLoaded = FALSE;
    // Cleared for each load; LoadSection sets it again when it finds a section locked.
    m_bReadOnly = FALSE;

    // The connection decides the root: "Local:" or "Windows:\HOST\DOMAIN".
    m_nConnectMode = QueryConnection(m_szConnectName1, sizeof m_szConnectName1, m_szConnectName2,
                                     sizeof m_szConnectName2, 0);
    // A root too long for its buffer is left empty rather than cut into another machine's:
    // no path of the form is then valid.
    std::string strRoot = "Local:";
    // Both names are needed for a remote root: "A" and "B" give "Windows:\A\B", while a single
    // name leaves "Local:".
    if (m_szConnectName1[0] && m_szConnectName2[0])
        strRoot = std::string("Windows:\\") + m_szConnectName1 + "\\" + m_szConnectName2;
    // The test is >= because the terminator needs a byte as well: with a buffer of 1024, a root of
    // 1023 characters is the longest kept.
    if (strRoot.size() >= sizeof m_szRoot)
        strRoot.clear();
    std::memcpy(m_szRoot, strRoot.c_str(), strRoot.size() + 1);

    // A fresh host context for this load, the previous one released.
    const auto pContext = reinterpret_cast<UINT_PTR>(&m_hHostContext);
    // The old context is given back first, because the next request writes the new one into the
    // same member.
    if (m_hHostContext != 0)
        SendHostRequest(HOSTREQ_RELEASE_CONTEXT, pContext, 0, m_dwComponentId);
    SendHostRequest(HOSTREQ_GET_CONTEXT, pContext, 0, m_dwComponentId);

    // The template variables are filled again from the console's current tree item.
    FreeTemplateVars(m_pTemplates);

    // Each change notification registered anew on its section's path as it expands now.
    if (m_pStore) {
        for (NOTIFYBINDING* pNotify = m_pNotifications; pNotify; pNotify = pNotify->pNext) {
            const CString strPath = SectionPath(pNotify->strName);
            if (pNotify->hNotify)
                m_pStore->DeRegisterNotification(pNotify->hNotify);
            // Registered anew at each load because the path depends on the root and the template
            // values, which may have changed. The old handle is removed first, as this assignment
            // overwrites it.
            pNotify->hNotify = m_pStore->RegisterNotification(
                strPath, nullptr, QXNF_ITEM | QXNF_VALUE, pNotify->pfnCallback, nullptr);
        }
    }

    // The account fields.
    if (m_ppAccountCtrls && m_nAccountCtrls >= 2)
        LoadAccount();

    // The bound sections; only the first read error of the load is shown, and none while a
    // refresh timer reloads the page.
    CQXReadErrors errors(m_bReadError, m_pfnTimerProc == nullptr);
    if (m_pStore) {
        // Reset before the first section, so that after the load the flag tells of this load
        // alone. Without a store it keeps its earlier value.
        m_bReadError = FALSE;
        for (SECTIONBINDING* pSection = m_pSections; pSection; pSection = pSection->pNext)
            LoadSection(*pSection, errors);
    }

    // The tree section.
    if (m_pStore && !m_strTreeSection.IsEmpty() && m_pTreeCtrl)
        LoadTreeSection(errors);

    // The variables go to the controls, the rights combo box shows on a local console only and
    // is enabled as the rights allow, then the page's after-load hooks run.
    if (m_dwOptions & QX_OPT_HOOKMODE)
        OnLoadSaveDone(FALSE);
    // Moves the variables just filled by the sections into the controls, so it has to follow the
    // section loop.
    UpdateData(FALSE);
    if (m_pRightsCombo) {
        m_pRightsCombo->ShowWindow(m_nConnectMode == 1 ? SW_SHOW : SW_HIDE);
        // CanEdit looks at the combo's selection, which LoadSection has set by now. It refuses
        // only in mode 0, so in mode 1, where the box is shown, the box is enabled.
        m_pRightsCombo->EnableWindow(CanEdit());
    }
    OnAfterLoad();
    if (m_pfnAfterLoad)
        m_pfnAfterLoad();

    // The refresh timer restarts unless a refresh window hears the store's changes; the page
    // starts unmodified and counts as loaded unless it is closing.
    if (m_pfnTimerProc && !m_hRefreshWnd.load()) {
        // With a window, setting a timer of the same id replaces the running one, so repeated
        // loads do not pile up timers.
        CWnd* pWnd = GetWnd();
        ::SetTimer(pWnd ? pWnd->GetSafeHwnd() : nullptr, m_nTimerId, m_nTimerElapse,
                   m_pfnTimerProc);
    }
    // Comes after the controls are filled, since setting a control's text can send change messages
    // that a page may take for edits by the user.
    SetModified(FALSE);
    if (!m_bClosing)
        m_bLoaded = TRUE;
}

void CQXViewForm::LoadAccount() {
    CWnd* pName = m_ppAccountCtrls[0];
    CWnd* pPassword = m_ppAccountCtrls[1];
    if (!m_pAccounts || !m_bAccountsActive) {
        if (pName)
            pName->SetWindowText("");
        if (pPassword)
            pPassword->SetWindowText("");
        return;
    }
    // The box gets the mask whether or not the read below succeeds; the password itself is not put
    // on the page.
    if (pPassword)
        pPassword->SetWindowText(kPasswordMask);
    auto pRecord = std::make_unique<ACCOUNTRECORD>();
    CString strName;
    if (m_pAccounts->ReadAccount(m_dwAccountId, pRecord.get()) == 0) {
        // Both fields are terminated by force before they are used as C strings, so a completely
        // filled field cannot be read past its end.
        pRecord->szUser[sizeof pRecord->szUser - 1] = '\0';
        pRecord->szDomain[sizeof pRecord->szDomain - 1] = '\0';
        // With domain "LAB" and user "operator" the name is "LAB\operator"; without a domain, or
        // with m_bDomainAccounts off, it is "operator".
        if (pRecord->szDomain[0] && pRecord->szUser[0] && m_bDomainAccounts)
            strName = CString(pRecord->szDomain) + "\\" + pRecord->szUser;
        else
            strName = pRecord->szUser;
    }
    std::memset(pRecord.get(), 0, sizeof *pRecord);
    if (pName)
        pName->SetWindowText(strName);
}

void CQXViewForm::LoadSection(SECTIONBINDING& section, CQXReadErrors& errors) {
    // The section's read lock: another party's write lock leaves the page read-only but still
    // loads; any other failure skips the section.
    const CString strPath = SectionPath(section.strName);
    const int32_t nLock = m_pStore->LockComponent(strPath, COMP_LOCK_READ, 0xFFFFFFFF);
    if (nLock == COMP_E_LOCKED)
        m_bReadOnly = TRUE;
    else if (nLock != 0)
        return;

    // Numbers and texts into their variables or controls.
    LoadNumbers(section, strPath, errors);
    for (UINT i = 0; section.pTexts && i < section.nTexts; ++i) {
        const STRINGBINDING& item = section.pTexts[i];
        if (item.pfnFilter && !item.pfnFilter(FALSE))
            continue;
        *item.pstrStored = "";
        CString strText;
        if (ReadText(strPath, item.pszName, strText))
            *item.pstrStored = strText;
        else
            errors.Report();
        if ((item.dwFlags & QX_SB_FITPATH) && item.pWnd)
            FitPathToControl(item.pWnd, strText);
        else if (item.pWnd)
            item.pWnd->SetWindowText(strText);
        else if (item.pstrValue)
            *item.pstrValue = strText;
        if (item.pfnExchange)
            item.pfnExchange(FALSE);
    }

    // The rights item into the rights combo box.
    if (HasRights(m_pRightsCombo, section)) {
        DWORD dwRights = 0;
        uint32_t cbRights = sizeof dwRights;
        if (m_pStore->ReadItem(strPath, section.strRightsName, COMP_TYPE_NUMBER, &dwRights,
                               &cbRights, nullptr, 0) == 0) {
            *section.pdwRights = dwRights;
            m_pRightsCombo->SetCurSel(RightsSelection(dwRights));
        } else {
            errors.Report();
        }
    }

    // The list control's names.
    if (section.pListCtrl && section.pListNames)
        LoadListNames(section, strPath);

    // The page's own walk over the section's subentries.
    if (section.pfnEnum) {
        QXFINDHANDLE hContext{};
        char szName[1024] = {};
        for (int32_t n = m_pStore->FindFirstSubEntry(strPath, &hContext, szName, sizeof szName);
             n == 0; n = m_pStore->FindNextSubEntry(&hContext, szName, sizeof szName))
            section.pfnEnum(strPath, szName);
        m_pStore->FindCloseSubEntry(&hContext);
    }

    m_pStore->UnlockComponent(strPath);
}

void CQXViewForm::LoadListNames(SECTIONBINDING& section, LPCSTR pszPath) {
    section.pListCtrl->DeleteAllItems();
    FreeNameNodes(section.pListNames->pHead);
    WalkItemNames(*m_pStore, pszPath, [&](LPCSTR pszName) {
        section.pListCtrl->InsertItem(section.pListCtrl->GetItemCount(), pszName);
        section.pListNames->pHead = new NAMENODE{CString(pszName), section.pListNames->pHead};
        return int32_t{0};
    });
}

void CQXViewForm::LoadTreeSection(CQXReadErrors& errors) {
    // Read under the section's read lock; a refused lock does not stop the reading.
    const CString strPath = SectionPath(m_strTreeSection);
    m_pStore->LockComponent(strPath, COMP_LOCK_READ, 0xFFFFFFFF);

    // Each item's number sets the state of the tree item its display name (else its own name)
    // names; a failed read ends the walk.
    const int32_t nStatus = WalkItemNames(*m_pStore, strPath, [&](LPCSTR pszName) {
        DWORD dwValue = 0;
        uint32_t cbValue = sizeof dwValue;
        const int32_t nRead =
            m_pStore->ReadItem(strPath, pszName, COMP_TYPE_NUMBER, &dwValue, &cbValue, nullptr, 0);
        if (nRead == 0) {
            char szDisplay[1024];
            SetTreeItemByName(TreeDisplayName(strPath, pszName, szDisplay) ? szDisplay : pszName,
                              dwValue);
        }
        return nRead;
    });

    // A failure other than the end of the items is shown, without ending the showing of later
    // read errors.
    if (nStatus != 0 && nStatus != COMP_E_NOMOREITEMS)
        errors.Report(false);
    m_pStore->UnlockComponent(strPath);
}

bool CQXViewForm::TreeDisplayName(const CString& strTreePath, LPCSTR pszItem,
                                  char (&szDisplay)[1024]) {
    std::memset(szDisplay, 0, sizeof szDisplay);
    const bool bNamed =
        m_pStore->GetDisplayName(strTreePath + "\\" + pszItem, szDisplay, sizeof szDisplay) == 0;
    szDisplay[sizeof szDisplay - 1] = '\0';
    return bNamed;
}

// Root "Local:" and name "Net" give "Local:\Net"; an emptied root gives "\Net".
CString CQXViewForm::SectionPath(const CString& strName) {
    return ExpandTemplates(CString(m_szRoot) + "\\" + strName);
}

BOOL CQXViewForm::CanEdit() {
    // Index 0 is what RightsSelection gives when neither rights bit is set, so either restriction
    // blocks editing.
    if (m_pRightsCombo && m_nConnectMode == 0 && m_pRightsCombo->GetCurSel() != 0)
        return FALSE;
    return TRUE;
}
