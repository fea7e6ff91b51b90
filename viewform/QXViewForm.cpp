// CQXViewForm: construction, configuration, destruction and the small state operations.
#include "QXViewForm.h"

#include <afxwin.h>

#include <qx/check.h>

#include <resource.h>

#include "FormLists.h"
#include "FormText.h"
#include "HostRequest.h"
#include "ModuleGlobals.h"

namespace {

// The name is shared by every process that opens it, so forms in different processes wait for one
// another.
constexpr const char* kInitingMutexName = "QXViewFormInitingMutex";

} // namespace

// m_bLoaded starts TRUE although nothing has been read, so an outside change arriving before the
// first load is not ignored. Pointers start null and counts 0, which the destructor and LoadData
// take as "not set".
CQXViewForm::CQXViewForm()
    : m_bRefuseClose(FALSE), m_bSilentModified(FALSE), m_bModified(FALSE), m_bLoaded(TRUE),
      m_bIniting(TRUE), m_bAccountsActive(FALSE), m_bReadOnly(FALSE), m_hRefreshWnd(nullptr),
      m_bClosing(FALSE), m_bApplyAlwaysEnabled(FALSE), m_bReadError(FALSE), m_bHideAccounts(FALSE),
      m_bDomainAccounts(TRUE), m_dwComponentId(0), m_dwOptions(0), m_nConnectMode(0),
      m_nCaptionId(0), m_nSaveQuestionId(0), m_nExitQuestionId(0), m_nAccountsHeight(0),
      m_nAccountCtrls(0), m_nMoveCtrls(0), m_nShrinkCtrls(0), m_nTimerId(0), m_nTimerElapse(0),
      m_nRefreshMsg(0), m_hTreeItem(0), m_hParentItem(0), m_hHostContext(0),
      m_pfnTimerProc(nullptr), m_pTemplates(nullptr), m_itemInfo{}, m_parentInfo{},
      m_pNotifications(nullptr), m_pSections(nullptr), m_osvi{}, m_dwAccountId(0),
      m_pApplyButton(nullptr), m_ppAccountCtrls(nullptr), m_ppMoveCtrls(nullptr),
      m_ppShrinkCtrls(nullptr), m_pTreeCtrl(nullptr), m_pRightsCombo(nullptr), m_pStore(nullptr),
      m_ppLiveForm(nullptr), m_pfnAfterLoad(nullptr), m_pfnDiscard(nullptr),
      m_pAccounts(nullptr), m_szConnectName1{}, m_szConnectName2{}, m_szRoot{} {
    m_strTreeSection = "";
    // GetVersionExA needs the structure size filled in beforehand; without it the call fails.
    m_osvi.dwOSVersionInfoSize = sizeof m_osvi;
    GetVersionExA(&m_osvi);
}

CQXViewForm::~CQXViewForm() {
    // Event dispatch and the change callback no longer reach the form.
    if (m_ppLiveForm)
        m_ppLiveForm->store(nullptr);

    // The account object closed.
    if (m_pAccounts && m_pStore) {
        m_pStore->CloseAccounts(AccountsPath(), &m_pAccounts);
    }

    // The notifications removed; the synchronous removal waits for a callback still running.
    while (m_pNotifications) {
        NOTIFYBINDING* pNode = m_pNotifications;
        m_pNotifications = pNode->pNext;
        if (pNode->hNotify && m_pStore)
            m_pStore->DeRegisterNotificationSync(pNode->hNotify);
        delete pNode;
    }

    // The template variables, the host context, the control arrays and the section copies.
    FreeTemplateVars(m_pTemplates);
    if (m_hHostContext != 0)
        SendHostRequest(HOSTREQ_RELEASE_CONTEXT, reinterpret_cast<UINT_PTR>(&m_hHostContext), 0,
                        m_dwComponentId);
    delete[] m_ppAccountCtrls;
    delete[] m_ppMoveCtrls;
    delete[] m_ppShrinkCtrls;
    FreeSectionCopies(m_pSections);
}

CString CQXViewForm::AccountsPath() {
    char szPath[1024] = {};
    CQxCompMan::CreateCompPath(szPath, sizeof szPath, "Local", "Security", "Accounts", nullptr);
    return CString(szPath);
}

void CQXViewForm::Configure(DWORD dwComponentId, DWORD dwOptions, UINT nRefreshMsg, UINT nCaptionId,
                            UINT nSaveQuestionId, UINT nExitQuestionId, CWnd* pApplyButton,
                            PFNQXCALLBACK pfnAfterLoad, CQxCompMan* pStore,
                            std::atomic<CQXViewForm*>* ppLiveForm) {
    QX_ASSERT(!m_pSections && !m_pNotifications);
    m_dwComponentId = dwComponentId;
    m_nRefreshMsg = nRefreshMsg;
    m_nSaveQuestionId = nSaveQuestionId;
    m_dwOptions = dwOptions;
    m_pApplyButton = pApplyButton;
    m_nCaptionId = nCaptionId;
    m_pStore = pStore;
    m_nExitQuestionId = nExitQuestionId;
    m_pfnAfterLoad = pfnAfterLoad;
    m_ppLiveForm = ppLiveForm;
    if (ppLiveForm)
        ppLiveForm->store(this);
}

int CQXViewForm::SetModified(BOOL bModified) {
    // The flag changes whatever the host answers.
    m_bModified = bModified;
    return SendHostRequest(HOSTREQ_SET_MODIFIED, static_cast<UINT_PTR>(bModified), 0,
                           m_dwComponentId);
}

void CQXViewForm::SetIniting(BOOL bIniting) {
    // Created without initial ownership, so the wait below is what acquires it. If no mutex can be
    // had, the flag is written all the same.
    HANDLE hMutex = CreateMutexA(g_utils.GetSecurityAttributes(), FALSE, kInitingMutexName);
    if (hMutex)
        WaitForSingleObject(hMutex, INFINITE);
    m_bIniting = bIniting;
    if (hMutex) {
        ReleaseMutex(hMutex);
        CloseHandle(hMutex);
    }
}

void CQXViewForm::OnExternalChange() {
    if (!m_bLoaded)
        return;
    // The message has to precede the reload, because LoadData overwrites the edits and clears
    // m_bModified.
    if (m_bModified)
        ShowFormMessage(IDS_MODIFIED_OUTSIDE, MB_OK);
    LoadData();
}

BOOL CQXViewForm::PostRefresh() {
    // Posting returns without waiting for the window's thread. A call that waited could deadlock
    // with the destructor, which itself waits there for a running callback to finish.
    return PostMessageA(m_hRefreshWnd.load(), m_nRefreshMsg.load(), 0, 0);
}

void CQXViewForm::HookText(CString) {}

void CQXViewForm::OnLoadSaveDone(BOOL) {}

void CQXViewForm::OnAfterLoad() {}

DWORD CQXViewForm::HookInt(DWORD) {
    return 0;
}
