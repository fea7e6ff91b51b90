// CHeaderCtrl: the header control's messages.
#include <afxcmn.h>

// Turns method calls into header control messages, sent to the wrapped window synchronously, and
// casts the replies back. The object keeps no copy of the items, so the control stays the only
// source of their state.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CHeaderCtrl, CWnd)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

namespace {

// Taking const void* lets read-only structures pass through the untyped message parameter.
LPARAM Ptr(const void* p) {
    return reinterpret_cast<LPARAM>(p);
}

} // namespace

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_HEADERA, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CHeaderCtrl::GetItemCount() const {
    return static_cast<int>(SendMessage(HDM_GETITEMCOUNT));
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEMA* pHeaderItem) const {
    // The mask in the structure is set by the caller and selects the fields the control fills in.
    return static_cast<BOOL>(
        SendMessage(HDM_GETITEMA, static_cast<WPARAM>(nPos), Ptr(pHeaderItem)));
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEMA* pHeaderItem) {
    return static_cast<BOOL>(
        SendMessage(HDM_SETITEMA, static_cast<WPARAM>(nPos), Ptr(pHeaderItem)));
}

int CHeaderCtrl::InsertItem(int nPos, HDITEMA* phdi) {
    // Returns the new item's index, or -1 on failure.
    return static_cast<int>(SendMessage(HDM_INSERTITEMA, static_cast<WPARAM>(nPos), Ptr(phdi)));
}

BOOL CHeaderCtrl::DeleteItem(int nPos) {
    return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(nPos)));
}

BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const {
    return static_cast<BOOL>(
        SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), Ptr(lpRect)));
}

BOOL CHeaderCtrl::Layout(HDLAYOUT* pHeaderLayout) {
    // The control only computes its place within the given rectangle; moving the window is left to
    // the caller.
    return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, Ptr(pHeaderLayout)));
}

CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList) {
    // The reply is the previous image list, or null if there was none. A null argument removes the
    // current one.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(HDM_SETIMAGELIST, 0, Ptr(pImageList ? pImageList->m_hImageList : nullptr))));
}

// Draws nothing; owner-drawn items need an override in a derived class.
void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
