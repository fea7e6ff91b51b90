// CQXMailNotifierView: editing the address list, the default button, and the state update
// that enables the page's control groups.
#include "CQXMailNotifierView.h"

#include <cstring>
#include <iterator>
#include <string>

#include <resource.h>

#include "CTextList.h"
#include "HostRequest.h"
#include "ModuleGlobals.h"

namespace {

// The console's address browser fills one buffer of this size.
constexpr DWORD kBrowseBufferSize = 32768;
// Host request 59 asks the browser for addresses with this first parameter.
constexpr UINT_PTR kBrowseAddresses = 1;
constexpr size_t kStringBuffer = 1024;

} // namespace

// The style bit is more than a look: OnDefaultButton reads it from Apply to decide what Enter
// does. The other style bits are kept.
void CQXMailNotifierView::SetDefaultLook(CButton& button, BOOL bDefault) {
    const UINT nStyle = button.GetButtonStyle();
    button.SetButtonStyle(bDefault ? (nStyle | BS_DEFPUSHBUTTON) : (nStyle & ~BS_DEFPUSHBUTTON),
                          TRUE);
}

void CQXMailNotifierView::OnChangeAddress() {
    CString strText;
    m_editAddress.GetWindowText(strText);
    if (strText.IsEmpty()) {
        SetDefaultLook(m_btnApply, TRUE);
        SetDefaultLook(m_btnAdd, FALSE);
        // With the selection gone, the next text typed is appended instead of replacing an old
        // address. The selection notification this may raise leaves the edit alone, because no
        // item is selected then.
        m_treeAddresses.SelectItem(nullptr);
    } else {
        SetDefaultLook(m_btnApply, FALSE);
        SetDefaultLook(m_btnAdd, TRUE);
    }
    UpdateControlState();
}

// The text is not tested here for being empty or a duplicate; that rests on the Add button being
// enabled only when UpdateControlState allows it.
void CQXMailNotifierView::OnAdd() {
    CString strText;
    m_editAddress.GetWindowText(strText);
    if (HTREEITEM hCaret = m_treeAddresses.GetSelectedItem())
        m_treeAddresses.SetItemText(hCaret, strText);
    else
        m_treeAddresses.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, strText, 0, 0, 0, 0,
                                   0, TVI_ROOT, TVI_LAST);
    m_editAddress.SetWindowText("");
    OnSettingChanged();
}

void CQXMailNotifierView::OnSelChangedAddresses(NMHDR*, LRESULT* pResult) {
    // The edit now equals an entry of the list, so HasAddress finds it and the button, captioned
    // for modifying, stays disabled until the text is changed.
    if (HTREEITEM hCaret = m_treeAddresses.GetSelectedItem())
        m_editAddress.SetWindowText(m_treeAddresses.GetItemText(hCaret));
    UpdateControlState();
    *pResult = 0;
}

void CQXMailNotifierView::OnRemove() {
    HTREEITEM hCaret = m_treeAddresses.GetSelectedItem();
    if (hCaret == nullptr)
        return;
    m_treeAddresses.DeleteItem(hCaret);
    // Deleting the selected item can move the selection to a neighbour, whose notification fills
    // the edit with that address. Emptying the edit therefore comes after the deletion.
    m_editAddress.SetWindowText("");
    OnSettingChanged();
}

void CQXMailNotifierView::OnBrowse() {
    CTextList browsed(1, kBrowseBufferSize);
    // The request is sent only when the buffer exists. Either failure sets the flag, and the
    // update at the end then disables Browse.
    if (!browsed.IsValid() ||
        SendHostRequest(HOSTREQ_BROWSE_ADDRESSES, kBrowseAddresses,
                        reinterpret_cast<UINT_PTR>(browsed.List()), m_dwComponentId) == 0) {
        g_bBrowseUnavailable = 1;
    } else {
        // Text() stops at the end of the buffer even when the browser wrote no terminator.
        std::string_view text = browsed.Text(0);
        // Leading blanks are skipped and the text up to the first semicolon is taken: "  a; b"
        // gives "a". If nothing but blanks is left, or a semicolon comes first, the edit keeps its
        // text.
        const size_t nFirst = text.find_first_not_of(' ');
        text = nFirst == std::string_view::npos ? std::string_view() : text.substr(nFirst);
        if (!text.empty() && text.front() != ';') {
            const std::string strAddress(text.substr(0, text.find(';')));
            m_editAddress.SetWindowText(strAddress.c_str());
            m_editAddress.SetFocus();
        }
    }
    UpdateControlState();
}

void CQXMailNotifierView::OnDefaultButton() {
    // Enter does what a click on the default-looking button would do, and nothing while that
    // button is disabled: a page the rights keep read-only is not written, and an address
    // already in the list is not added twice.
    if (m_btnApply.GetStyle() & BS_DEFPUSHBUTTON) {
        if (m_btnApply.IsWindowEnabled())
            OnApply();
    } else if (m_btnAdd.IsWindowEnabled()) {
        OnAdd();
    }
}

// Until the form is loaded, notifications caused by filling the controls must not mark the page
// modified.
void CQXMailNotifierView::OnSettingChanged() {
    if (!m_bLoaded)
        return;
    SetModified(TRUE);
    UpdateControlState();
}

BOOL CQXMailNotifierView::HasAddress(const CString& strText) const {
    for (HTREEITEM hItem = m_treeAddresses.GetChildItem(TVI_ROOT); hItem != nullptr;
         hItem = m_treeAddresses.GetNextSiblingItem(hItem)) {
        // The comparison is exact, so "A" and "a" count as two addresses. Looking at root items is
        // enough because addresses are inserted only at the root.
        if (strcmp(m_treeAddresses.GetItemText(hItem), strText) == 0)
            return TRUE;
    }
    return FALSE;
}

void CQXMailNotifierView::UpdateControlState() {
    // The check boxes are read into the members first, since m_bEnabled decides most groups below
    // and would otherwise be stale after a click.
    UpdateData(TRUE);

    char szCaption[kStringBuffer] = {};
    // The caption follows the same test as OnAdd: a selected item will be replaced, otherwise a
    // new one is added.
    g_utils.GetString(m_treeAddresses.GetSelectedItem() ? IDS_MODIFY : IDS_ADD, szCaption,
                      sizeof(szCaption));
    m_btnAdd.SetWindowText(szCaption);

    CString strText;
    m_editAddress.GetWindowText(strText);
    // The selected address is compared too, so replacing an entry by its own text is not offered.
    const BOOL bAddAllowed = m_bEnabled && !strText.IsEmpty() && !HasAddress(strText);
    const BOOL bSelected = m_treeAddresses.GetSelectedItem() != nullptr;

    CWnd* always[] = {&m_btnApply, &m_chkEnabled};
    CWnd* addresses[] = {&m_treeAddresses, &m_grpAddresses, &m_lblAddress, &m_editAddress};
    CWnd* msgTypes[] = {&m_treeMsgTypes, &m_chkDetailed, &m_grpMsgTypes};
    CWnd* remove[] = {&m_btnRemove};
    CWnd* browse[] = {&m_btnBrowse};
    CWnd* add[] = {&m_btnAdd};
    // This group does not depend on m_bEnabled, so notifying can be switched on again after it was
    // switched off, and either change can be applied.
    EnableControls(always, static_cast<int>(std::size(always)), TRUE);
    EnableControls(addresses, static_cast<int>(std::size(addresses)), m_bEnabled != 0);
    EnableControls(msgTypes, static_cast<int>(std::size(msgTypes)),
                   m_bEnabled && !g_bMsgTypesUnavailable);
    EnableControls(remove, static_cast<int>(std::size(remove)), m_bEnabled && bSelected);
    EnableControls(browse, static_cast<int>(std::size(browse)),
                   m_bEnabled && !g_bBrowseUnavailable);
    EnableControls(add, static_cast<int>(std::size(add)), bAddAllowed);
}

void CQXMailNotifierView::RefreshCallback() {
    // The callback is static and carries no view, so it finds the page through the live form and
    // does nothing when there is none.
    if (CQXMailNotifierView* pView = LiveView())
        pView->UpdateControlState();
}
