// Freeing the form's linked lists and the copies its registrations made.
#include "FormLists.h"

namespace {

template <typename NODE> void FreeChain(NODE*& pHead) {
    while (pHead) {
        NODE* pNode = pHead;
        // The head moves on before the delete, because pNext cannot be read afterwards.
        pHead = pNode->pNext;
        delete pNode;
    }
}

template <typename ITEM> void FreeItemCopies(ITEM* pItems, UINT nItems) {
    // Names go before the array that holds their pointers.
    for (UINT i = 0; pItems && i < nItems; ++i)
        delete[] pItems[i].pszName;
    delete[] pItems;
}

} // namespace

void FreeNameNodes(NAMENODE*& pHead) {
    FreeChain(pHead);
}

void FreeTemplateVars(TEMPLATEVAR*& pHead) {
    FreeChain(pHead);
}

void FreeSectionCopies(SECTIONBINDING*& pHead) {
    while (pHead) {
        SECTIONBINDING* pNode = pHead;
        pHead = pNode->pNext;
        // The arrays are freed first, while the node still holds their pointers and counts.
        FreeItemCopies(pNode->pItems, pNode->nItems);
        FreeItemCopies(pNode->pTexts, pNode->nTexts);
        delete pNode;
    }
}
