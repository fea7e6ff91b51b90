// CQXViewForm: the initial update, activation, the questions of the console, target changes.
#include "QXViewForm.h"

#include "FormText.h"
#include "HostRequest.h"

namespace {

// Moves each control by dyTop and dyBottom (client coordinates of the page), repainting.
void ShiftControls(CQXViewForm& form, CWnd** ppControls, UINT nControls, int dyTop, int dyBottom) {
    for (UINT i = 0; ppControls && i < nControls; ++i) {
        if (!ppControls[i])
            continue;
        // GetWindowRect answers screen coordinates while MoveWindow expects the parent's, hence
        // the conversion in between.
        RECT rc{};
        ppControls[i]->GetWindowRect(&rc);
        form.ScreenToClient(&rc);
        // With both shifts 30, a control from 100 to 120 moves to 70 and keeps its height of 20.
        // With 0 and 30, one from 100 to 200 stays at 100 and shrinks to a height of 70.
        ppControls[i]->MoveWindow(rc.left, rc.top - dyTop, rc.right - rc.left,
                                  (rc.bottom - dyBottom) - (rc.top - dyTop), TRUE);
    }
}

} // namespace

void CQXViewForm::InitialUpdate() {
    // The account area: shown where accounts exist and are not hidden, else collapsed, the
    // controls below it moved up and those spanning it shortened.
    if (m_dwOptions & QX_OPT_ACCOUNTS) {
        if (m_osvi.dwPlatformId == VER_PLATFORM_WIN32_NT && !m_bHideAccounts) {
            m_bAccountsActive = TRUE;
            for (UINT i = 0; m_ppAccountCtrls && i < m_nAccountCtrls; ++i)
                if (m_ppAccountCtrls[i])
                    m_ppAccountCtrls[i]->ShowWindow(SW_SHOW);
        } else {
            ShiftControls(*this, m_ppMoveCtrls, m_nMoveCtrls, m_nAccountsHeight, m_nAccountsHeight);
            ShiftControls(*this, m_ppShrinkCtrls, m_nShrinkCtrls, 0, m_nAccountsHeight);
        }
    }
    // The account object, opened also when the account area was collapsed.
    if ((m_dwOptions & QX_OPT_ACCOUNTS) && m_pStore) {
        m_pStore->OpenAccounts(AccountsPath(), &m_pAccounts);
    }
    // The first load; initialisation ends with it.
    LoadData();
    SetIniting(FALSE);
}

int CQXViewForm::OnActivate(BOOL bActivate) {
    if (!bActivate)
        return 0;
    return SendHostRequest(HOSTREQ_SET_MODIFIED, static_cast<UINT_PTR>(m_bModified), 0,
                           m_dwComponentId);
}

BOOL CQXViewForm::QueryModified() {
    // In hook mode the question has a side effect: the form goes back to initializing and
    // SetModified(FALSE) runs before the flags are read.
    if (m_dwOptions & QX_OPT_HOOKMODE) {
        SetIniting(TRUE);
        SetModified(FALSE);
    }
    return (m_bModified || m_bSilentModified) ? TRUE : FALSE;
}

BOOL CQXViewForm::QueryClose() {
    // The order of these tests matters: a disabled Apply button permits closing even when
    // m_bRefuseClose is set.
    if (m_pApplyButton && !m_pApplyButton->IsWindowEnabled())
        return TRUE;
    if (m_bRefuseClose)
        return FALSE;
    if (m_dwOptions & QX_OPT_HOOKMODE)
        return TRUE;
    // Silent modifications count as modified for QueryModified but never cause a question here.
    if (!QueryModified() || m_bSilentModified)
        return TRUE;
    // Without both texts no question can be asked, so the form closes.
    if (m_nCaptionId == 0 || m_nExitQuestionId == 0)
        return TRUE;
    switch (AskFormQuestion(m_nCaptionId, m_nExitQuestionId, MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES:
        // Set before Apply so that the flag is already up while Apply runs.
        m_bClosing = TRUE;
        Apply();
        return TRUE;
    case IDCANCEL:
        return FALSE;
    default:
        return TRUE;
    }
}

void CQXViewForm::OnTargetChange() {
    // The same connection mode and a host context still valid: the page stays as it is and the
    // console hears its modified state again.
    DWORD dwMode = 0;
    SendHostRequest(HOSTREQ_GET_CONNECTION_MODE, 0, reinterpret_cast<UINT_PTR>(&dwMode),
                    m_dwComponentId);
    // Same connection mode and a nonzero answer to the context check: the target counts as
    // unchanged. The host is told the modified state again and nothing is reloaded.
    if (static_cast<int>(dwMode) == m_nConnectMode &&
        SendHostRequest(HOSTREQ_CHECK_CONTEXT, m_hHostContext, 0, m_dwComponentId) != 0) {
        SendHostRequest(HOSTREQ_SET_MODIFIED, static_cast<UINT_PTR>(QueryModified()), 0,
                        COMPID_TARGET_CHANGE);
        return;
    }
    // Another target: the old context goes, and the page offers to save its changes before it
    // loads the new target (else they are discarded).
    if (m_hHostContext != 0)
        SendHostRequest(HOSTREQ_RELEASE_CONTEXT, reinterpret_cast<UINT_PTR>(&m_hHostContext), 0,
                        m_dwComponentId);
    // The question comes last in the chain, so the user is asked only when there are changes, a
    // usable Apply button and both texts. After a yes, Apply runs and neither the discard callback
    // nor LoadData is called here.
    if (m_pApplyButton && m_pApplyButton->IsWindowEnabled() && m_bModified && m_nCaptionId != 0 &&
        m_nSaveQuestionId != 0 &&
        AskFormQuestion(m_nCaptionId, m_nSaveQuestionId, MB_ICONQUESTION | MB_YESNO) == IDYES) {
        Apply();
        return;
    }
    // The discard callback runs before the new target's data is loaded.
    if (m_pfnDiscard)
        m_pfnDiscard();
    LoadData();
}

void CQXViewForm::EnableControls(CWnd** ppControls, int nCount, BOOL bEnable) {
    if (!ppControls || nCount <= 0)
        return;
    for (int i = 0; i < nCount; ++i) {
        CWnd* pControl = ppControls[i];
        if (!pControl)
            continue;
        // For controls other than Apply this is true at once; Apply also needs loaded, modified
        // data unless m_bApplyAlwaysEnabled is set.
        const bool bApplyUsable =
            pControl != m_pApplyButton || (m_bModified && m_bLoaded) || m_bApplyAlwaysEnabled;
        // bEnable can only permit: FALSE disables every control in the array, while TRUE still
        // yields to read-only mode and CanEdit.
        pControl->EnableWindow(!m_bReadOnly && CanEdit() && bEnable && bApplyUsable);
    }
}
