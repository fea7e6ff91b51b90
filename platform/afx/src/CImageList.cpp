// CImageList: an owned image list handle.
#include <afxcmn.h>

#include "HandleMaps.h"

// Holds one image list handle and destroys it in the destructor. The Create methods refuse to run
// while a handle is held and pass the new one to Attach; Detach gives it up undestroyed.
// FromHandle keeps one wrapper per handle in the tempImageList map, so the same handle yields the
// same object as long as its entry stays there.
IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList() {
    DeleteImageList();
}

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) {
    if (hImageList == nullptr)
        return nullptr;
    auto& slot = qx::afx::Maps().tempImageList[hImageList];
    if (!slot) {
        slot = std::make_unique<CImageList>();
        slot->m_hImageList = hImageList;
    }
    return slot.get();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    // Without this early test a new list would be made that Attach refuses, leaving no owner for
    // it.
    if (m_hImageList != nullptr)
        return FALSE;
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    if (m_hImageList != nullptr)
        return FALSE;
    LPCSTR name = MAKEINTRESOURCEA(nBitmapID);
    HINSTANCE hInst = AfxFindResourceHandle(name, RT_BITMAP);
    return Attach(ImageList_LoadBitmapA(hInst, name, cx, nGrow, crMask));
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
    if (hImageList == nullptr || m_hImageList != nullptr)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList() {
    if (m_hImageList == nullptr)
        return FALSE;
    return ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    // A null bitmap gives -1, the same value the image list functions return on failure.
    return pbmImage ? ImageList_AddMasked(m_hImageList, *pbmImage, crMask) : -1;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return pbmImage ? ImageList_Add(m_hImageList, *pbmImage,
                                    pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr)
                    : -1;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return pDC != nullptr && ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}
