// CQXReportList: set-up, the header click, and the messages that repaint the list.
#include "CQXReportList.h"

#include <algorithm>

// Runs a report list with a subclassed header: creation attaches the header and sets the widths
// key, a header click sorts the rows and then marks the column, and destruction saves the widths.
// Focus changes repaint the focused and selected rows, and highlight mode 2 can widen a paint past
// the last column. The sort column and direction are held here and handed to the header at each
// sorting click.
BEGIN_MESSAGE_MAP(CQXReportList, CListCtrl)
ON_NOTIFY(HDN_ITEMCLICKA, 0, OnHeaderItemClick)
ON_NOTIFY(HDN_ITEMCLICKW, 0, OnHeaderItemClick)
ON_WM_GETDLGCODE()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGING()
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(LVM_INSERTCOLUMNA, OnInsertColumn)
END_MESSAGE_MAP()

namespace {

bool InReportView(const CWnd& wnd) {
    return (wnd.GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
}

} // namespace

CQXReportList::~CQXReportList() {
    // Only a window that the permanent handle map still ties to this object is destroyed.
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

int CQXReportList::HeaderItemCount() const {
    auto hHeader = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return hHeader != nullptr ? static_cast<int>(::SendMessageA(hHeader, HDM_GETITEMCOUNT, 0, 0))
                              : 0;
}

BOOL CQXReportList::SetUpReportList() {
    // A list view's header is its child with control ID 0, the same ID the click notifications are
    // mapped for.
    HWND hHeader = ::GetDlgItem(m_hWnd, 0);
    if (hHeader == nullptr || !m_header.SubclassWindow(hHeader))
        return FALSE;
    m_header.SetHeaderFont(TRUE);
    SetWidthsKey("Settings", "Control");
    return TRUE;
}

int CQXReportList::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    return SetUpReportList() ? 0 : -1;
}

void CQXReportList::OnDestroy() {
    if (m_bSaveWidths)
        SaveColumnWidths();
    CListCtrl::OnDestroy();
}

void CQXReportList::OnHeaderItemClick(NMHDR* pNMHDR, LRESULT* pResult) {
    // Both the A and W notifications arrive here; the two structures differ only in the item
    // pointer's type, and only iButton and iItem are read.
    const auto* pHeader = reinterpret_cast<const NMHEADERA*>(pNMHDR);
    *pResult = 0;
    if (pHeader->iButton != 0)
        return;
    // With no sort yet, clicks on columns 2, 2, 2 and 0 give ascending, descending, ascending and
    // ascending. The comparison needs the old column, so it comes before the assignment.
    m_bAscending = pHeader->iItem == m_nSortColumn ? !m_bAscending : TRUE;
    m_nSortColumn = pHeader->iItem;
    SortRows(m_nSortColumn, m_bAscending, 0, -1);
    m_header.MarkSortColumn(m_nSortColumn, m_bAscending);
}

UINT CQXReportList::OnGetDlgCode() {
    return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void CQXReportList::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
    CListCtrl::OnWindowPosChanging(lpwndpos);
    Invalidate(TRUE);
}

void CQXReportList::OnLButtonDblClk(UINT nFlags, CPoint point) {
    CListCtrl::OnLButtonDblClk(nFlags, point);
}

int CQXReportList::SetHighlightMode(int nMode) {
    const int nPrevious = m_nHighlightMode;
    m_nHighlightMode = nMode;
    if (nMode != nPrevious)
        Invalidate(TRUE);
    return nPrevious;
}

void CQXReportList::OnPaint() {
    if (m_nHighlightMode == 2 && InReportView(*this)) {
        CRect rcRow;
        CRect rcClient;
        GetItemRect(0, &rcRow, LVIR_BOUNDS);
        GetClientRect(&rcClient);
        if (GetItemCount() > 0 && rcRow.right < rcClient.right) {
            // Widen what is to be painted to the client's right edge, so that the area right
            // of the columns is painted together with the rows.
            PAINTSTRUCT ps;
            // BeginPaint clears the pending update region, so the area invalidated after it stays
            // pending and Default paints it.
            HDC hDC = ::BeginPaint(m_hWnd, &ps);
            CRect rcClip;
            ::GetClipBox(hDC, &rcClip);
            // With columns ending at 300 in a client area 400 wide, a clip from 350 to 380 becomes
            // 299 to 400.
            rcClip.left = std::min<int>(rcRow.right - 1, rcClip.left);
            rcClip.right = rcClient.right;
            InvalidateRect(&rcClip, FALSE);
            ::EndPaint(m_hWnd, &ps);
        }
    }
    Default();
}

void CQXReportList::OnSetFocus(CWnd* pOldWnd) {
    CListCtrl::OnSetFocus(pOldWnd);
    RepaintForFocus(pOldWnd);
}

void CQXReportList::OnKillFocus(CWnd* pNewWnd) {
    CListCtrl::OnKillFocus(pNewWnd);
    RepaintForFocus(pNewWnd);
}

void CQXReportList::RepaintForFocus(CWnd* pOtherWnd) {
    // The focus moving to or from a child (an in-place editor) changes nothing in the rows.
    if (pOtherWnd != nullptr && ::IsChild(m_hWnd, pOtherWnd->m_hWnd))
        return;
    if (InReportView(*this))
        InvalidateSelection();
}

void CQXReportList::InvalidateRow(int nItem) {
    CRect rcBounds;
    CRect rcLabel;
    GetItemRect(nItem, &rcBounds, LVIR_BOUNDS);
    GetItemRect(nItem, &rcLabel, LVIR_LABEL);
    // Starting at the label leaves the area left of it, such as the icon, out of the repaint.
    rcBounds.left = rcLabel.left;
    InvalidateRect(&rcBounds, FALSE);
}

void CQXReportList::InvalidateSelection() {
    const int nFocused = GetNextItem(-1, LVNI_FOCUSED);
    if (nFocused >= 0)
        InvalidateRow(nFocused);
    if (!(GetStyle() & LVS_SHOWSELALWAYS)) {
        for (int nItem = GetNextItem(-1, LVNI_SELECTED); nItem >= 0;
             nItem = GetNextItem(nItem, LVNI_SELECTED))
            InvalidateRow(nItem);
    }
    UpdateWindow();
}
