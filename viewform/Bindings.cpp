// CQXViewForm: registering sections and notifications, the label table, the tree section's items.
#include "QXViewForm.h"

#include <cstring>

#include <mbstring.h>

#include "FormText.h"

namespace {

// A fresh copy of the caller's item array, each name copied; null and 0 for none.
template <typename ITEM> ITEM* CopyItems(const ITEM* pItems, UINT nItems, UINT& nCopied) {
    // Set before the early return, so that a null result always comes with a count of 0.
    nCopied = 0;
    if (!pItems || nItems == 0)
        return nullptr;
    ITEM* pCopy = new ITEM[nItems];
    for (UINT i = 0; i < nItems; ++i) {
        // Copies the whole item, then replaces only the name. Any other pointer in the item is
        // still shared with the caller.
        pCopy[i] = pItems[i];
        const char* pszName = pItems[i].pszName ? pItems[i].pszName : "";
        // Includes the terminator: "abc" takes 4 bytes, and a null name becomes an empty string of
        // 1 byte.
        const size_t cbName = std::strlen(pszName) + 1;
        char* pszCopy = new char[cbName];
        std::memcpy(pszCopy, pszName, cbName);
        pCopy[i].pszName = pszCopy;
    }
    nCopied = nItems;
    return pCopy;
}

// Walks the links rather than the nodes, so an empty list needs no special case and the order of
// registration is kept. The node's own pNext must be null, or the list would not end at it.
template <typename NODE> void AppendNode(NODE*& pHead, NODE* pNode) {
    NODE** ppLink = &pHead;
    while (*ppLink)
        ppLink = &(*ppLink)->pNext;
    *ppLink = pNode;
}

// The check-box state image of a tree item value: index value + 1.
UINT StateImageOf(DWORD dwValue) {
    // State image 0 means no image, hence the + 1: value 0 gives 0x1000 and value 1 gives 0x2000.
    return INDEXTOSTATEIMAGEMASK(dwValue + 1);
}

} // namespace

// The items and texts are copied, so the caller may drop its arrays. The list control, the list
// names and the rights value are kept as bare pointers and must outlive their use through the
// section.
void CQXViewForm::AddSection(SECTIONBINDING section) {
    auto* pNode = new SECTIONBINDING{};
    AppendNode(m_pSections, pNode);
    pNode->strName = section.strName;
    pNode->pItems = CopyItems(section.pItems, section.nItems, pNode->nItems);
    pNode->pTexts = CopyItems(section.pTexts, section.nTexts, pNode->nTexts);
    pNode->pListCtrl = section.pListCtrl;
    pNode->pListNames = section.pListNames;
    pNode->pfnEnum = section.pfnEnum;
    pNode->strRightsName = section.strRightsName;
    pNode->pdwRights = section.pdwRights;
    pNode->pNext = nullptr;
}

void CQXViewForm::AddNotification(CString strName, PFNQXCHANGE pfnCallback) {
    auto* pNode = new NOTIFYBINDING{};
    // pNext is not assigned below; the braces above have already made it null.
    AppendNode(m_pNotifications, pNode);
    pNode->strName = strName;
    pNode->hNotify = nullptr;
    pNode->pfnCallback = pfnCallback;
}

void CQXViewForm::FillLabels(const LABELITEM* pItems, int nItems, CComboBox* pRightsCombo,
                             const UINT* pRightsIds, int nRights) {
    // A null table skips this loop only; the rights below are still handled.
    for (int i = 0; pItems && i < nItems; ++i) {
        const CString strText = LoadFormString(pItems[i].nStringId);
        if (!pItems[i].pWnd)
            continue;
        // Without bSetText the window has to be a combo box, as the text is added to its list.
        if (pItems[i].bSetText)
            pItems[i].pWnd->SetWindowText(strText);
        else
            pItems[i].pWnd->SendMessage(CB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(static_cast<LPCSTR>(strText)));
    }
    // Returning here leaves the combo remembered by an earlier call in place.
    if (!pRightsIds)
        return;
    for (int i = 0; i < nRights; ++i) {
        const CString strText = LoadFormString(pRightsIds[i]);
        if (pRightsCombo)
            pRightsCombo->AddString(strText);
    }
    m_pRightsCombo = pRightsCombo;
}

// TRUE means that an existing item was updated. FALSE covers both a missing tree control and a
// newly inserted item, so it does not mean that nothing was done.
BOOL CQXViewForm::SetTreeItemByName(CString strName, DWORD dwValue) {
    if (!m_pTreeCtrl)
        return FALSE;
    if (const HTREEITEM hItem = FindTopLevelTreeItem(strName)) {
        m_pTreeCtrl->SetItemText(hItem, strName);
        m_pTreeCtrl->SetItemState(hItem, StateImageOf(dwValue), TVIS_STATEIMAGEMASK);
        return TRUE;
    }
    HTREEITEM hItem = m_pTreeCtrl->InsertItem(strName, TVI_ROOT, TVI_LAST);
    if (hItem)
        m_pTreeCtrl->SetItemState(hItem, StateImageOf(dwValue), TVIS_STATEIMAGEMASK);
    return FALSE;
}

// Searches the root's children only, and the first of several equal names wins. The tree control
// must exist, which SetTreeItemByName checks before calling.
HTREEITEM CQXViewForm::FindTopLevelTreeItem(LPCSTR pszText) const {
    for (HTREEITEM hItem = m_pTreeCtrl->GetChildItem(TVI_ROOT); hItem;
         hItem = m_pTreeCtrl->GetNextSiblingItem(hItem))
        if (_mbscmp(reinterpret_cast<const unsigned char*>(
                        static_cast<LPCSTR>(m_pTreeCtrl->GetItemText(hItem))),
                    reinterpret_cast<const unsigned char*>(pszText)) == 0)
            return hItem;
    return nullptr;
}
