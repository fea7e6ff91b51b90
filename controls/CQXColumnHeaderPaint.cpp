// CQXColumnHeader's drawing: the flat edges over the standard header, and its owner-drawn
// items with the sort mark.
#include "CQXColumnHeader.h"

#include <commctrl.h>

namespace {

// Space between an item's edge and its text or sort mark, as the standard header keeps it.
constexpr int kItemMargin = 6;
// The sort mark: a triangle this wide at its base and half as high.
constexpr int kMarkWidth = 8;

void VerticalLine(CDC* pDC, CPen& pen, int x, int bottom) {
    pDC->SelectObject(&pen);
    pDC->MoveTo(x, 2);
    pDC->LineTo(x, bottom - 2);
}

// A filled triangle of rows of shrinking width; its base is at the bottom when pointing up.
void DrawSortMark(CDC* pDC, int left, int top, BOOL bUp, COLORREF colour) {
    const int rows = kMarkWidth / 2;
    for (int row = 0; row < rows; ++row) {
        const int inset = bUp ? rows - 1 - row : row;
        pDC->FillSolidRect(left + inset, top + row, kMarkWidth - 2 * inset, 1, colour);
    }
}

} // namespace

void CQXColumnHeader::PaintFlatEdges() {
    CRect rc;
    GetWindowRect(&rc);
    ScreenToClient(&rc);
    CDC* pDC = GetDC();
    if (pDC == nullptr)
        return;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);

    // The frame: two rings of face, then the outer ring highlight and shadow.
    pDC->Draw3dRect(&rc, face, face);
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(&rc, face, face);
    rc.InflateRect(1, 1);
    pDC->Draw3dRect(&rc, highlight, shadow);

    CPen penHighlight;
    CPen penShadow;
    CPen penFace;
    penHighlight.CreatePen(PS_SOLID, 1, highlight);
    penShadow.CreatePen(PS_SOLID, 1, shadow);
    penFace.CreatePen(PS_SOLID, 1, face);
    CPen* pOldPen = pDC->SelectObject(&penFace);
    pDC->MoveTo(rc.right - 1, 2);
    pDC->LineTo(rc.right - 1, rc.bottom - 2);

    int x = 0;
    for (int i = 0; i < static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); ++i) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        SendMessage(HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        x += item.cxy;
        VerticalLine(pDC, penShadow, x, rc.bottom);
        VerticalLine(pDC, penHighlight, x + 1, rc.bottom);
        VerticalLine(pDC, penFace, x - 1, rc.bottom);
        VerticalLine(pDC, penFace, x - 2, rc.bottom);
    }
    pDC->SelectObject(pOldPen);
    ReleaseDC(pDC);
}

void CQXColumnHeader::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
    char szText[256] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = szText;
    item.cchTextMax = sizeof szText;
    if (!SendMessage(HDM_GETITEMA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)))
        return;

    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rc(lpDrawItemStruct->rcItem);
    // The standard header has drawn the item's edge and face; a pressed item's content moves
    // by a pixel as the standard one does.
    if (lpDrawItemStruct->itemState & ODS_SELECTED)
        rc.OffsetRect(1, 1);
    rc.DeflateRect(kItemMargin, 0);

    if (nItem == m_nSortColumn && rc.Width() > kMarkWidth) {
        const int markLeft = rc.right - kMarkWidth;
        const int markTop = rc.top + (rc.Height() - kMarkWidth / 2) / 2;
        const COLORREF oldBack = pDC->GetBkColor();
        DrawSortMark(pDC, markLeft, markTop, m_bAscending, ::GetSysColor(COLOR_BTNSHADOW));
        pDC->SetBkColor(oldBack);
        rc.right = markLeft - kItemMargin;
    }
    if (rc.right <= rc.left)
        return;
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    switch (item.fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        nFormat |= DT_RIGHT;
        break;
    case HDF_CENTER:
        nFormat |= DT_CENTER;
        break;
    default:
        nFormat |= DT_LEFT;
        break;
    }
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    pDC->DrawText(szText, -1, &rc, nFormat);
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(nOldMode);
}
