// CQXMailNotifierView: the message-type check boxes, Apply and the view's load.
#include "CQXMailNotifierView.h"

namespace {

// The mask has one bit for each of the first nine message types.
constexpr int kMsgTypeBits = 9;

} // namespace

void CQXMailNotifierView::OnApply() {
    if (g_bMsgTypesUnavailable) {
        // The tree never showed the types: the mask goes back as it was loaded.
        m_dwMsgTypes = m_dwOrigMsgTypes;
    } else {
        m_dwMsgTypes = 0;
        HTREEITEM hItem = m_treeMsgTypes.GetChildItem(TVI_ROOT);
        for (int i = 0; i < kMsgTypeBits && hItem != nullptr; ++i) {
            if (m_treeMsgTypes.GetCheck(hItem))
                m_dwMsgTypes |= DWORD{1} << i;
            hItem = m_treeMsgTypes.GetNextSiblingItem(hItem);
        }
    }
    SaveData();
}

void CQXMailNotifierView::LoadData() {
    m_treeAddresses.DeleteItem(TVI_ROOT);
    CQXViewForm::LoadData();
    HTREEITEM hItem = m_treeMsgTypes.GetChildItem(TVI_ROOT);
    for (int i = 0; i < kMsgTypeBits && hItem != nullptr; ++i) {
        m_treeMsgTypes.SetCheck(hItem, (m_dwMsgTypes >> i) & 1);
        hItem = m_treeMsgTypes.GetNextSiblingItem(hItem);
    }
}

void CQXMailNotifierView::OnClickMsgTypes(NMHDR*, LRESULT* pResult) {
    POINT pt;
    ::GetCursorPos(&pt);
    m_treeMsgTypes.ScreenToClient(&pt);
    UINT nFlags = 0;
    HTREEITEM hItem = m_treeMsgTypes.HitTest(CPoint(pt), &nFlags);
    if (hItem != nullptr && (nFlags & TVHT_ONITEMSTATEICON))
        ToggleMsgType(hItem);
    *pResult = 0;
}

void CQXMailNotifierView::OnKeyDownMsgTypes(NMHDR* pNMHDR, LRESULT* pResult) {
    // Without a selected type (an empty tree) there is nothing to toggle or to mark modified.
    HTREEITEM hCaret = m_treeMsgTypes.GetSelectedItem();
    if (reinterpret_cast<NMTVKEYDOWN*>(pNMHDR)->wVKey == VK_SPACE && hCaret != nullptr)
        ToggleMsgType(hCaret);
    *pResult = 0;
}

void CQXMailNotifierView::ToggleMsgType(HTREEITEM hItem) {
    m_treeMsgTypes.SetCheck(hItem, !m_treeMsgTypes.GetCheck(hItem));
    SetModified(TRUE);
    UpdateControlState();
}
