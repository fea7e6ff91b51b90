// CQXColumnHeader: its font, the sort mark and the messages it handles.
#include "CQXColumnHeader.h"

#include <commctrl.h>

// Sets the header's font, records which column is sorted and adds flat edges to the standard
// painting. SetHeaderFont also switches the flat painting on, which OnPaint then checks.
// MarkSortColumn stores the column and direction and turns the item owner-drawn, so that DrawItem
// can draw the mark from them.
BEGIN_MESSAGE_MAP(CQXColumnHeader, CWnd)
ON_WM_PAINT()
ON_WM_WINDOWPOSCHANGING()
ON_WM_WINDOWPOSCHANGED()
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

void CQXColumnHeader::SetHeaderFont(BOOL bBold) {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    static_assert(sizeof ncm == 340);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    LOGFONTA lf = ncm.lfMessageFont;
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    // The font the header used so far stays alive until the header has taken the new one.
    CFont previous;
    previous.Attach(m_font.Detach());
    m_font.CreateFontIndirect(&lf);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), 1);
    m_bBold = bBold;
    m_bFlatPainting = TRUE;
}

int CQXColumnHeader::MarkSortColumn(int nColumn, BOOL bAscending) {
    const int nPrevious = m_nSortColumn;
    m_nSortColumn = nColumn;
    m_bAscending = bAscending;
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    SendMessage(HDM_GETITEMA, static_cast<WPARAM>(nColumn), reinterpret_cast<LPARAM>(&item));
    if (item.hbm != nullptr)
        return nPrevious;
    // The other format bits are kept, since DrawItem reads the text's justification from them.
    item.fmt |= HDF_OWNERDRAW;
    SendMessage(HDM_SETITEMA, static_cast<WPARAM>(nColumn), reinterpret_cast<LPARAM>(&item));
    // The previous sort column stays owner-drawn, so the whole header is repainted and DrawItem
    // leaves the mark out there.
    Invalidate(TRUE);
    return nPrevious;
}

void CQXColumnHeader::OnPaint() {
    Default();
    if (m_bFlatPainting)
        PaintFlatEdges();
}

void CQXColumnHeader::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
    CWnd::OnWindowPosChanging(lpwndpos);
}

void CQXColumnHeader::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CWnd::OnWindowPosChanged(lpwndpos);
}
