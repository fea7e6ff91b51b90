// CQXColumnHeader: the header of a sortable report list, with a bold or normal message font,
// flat edges painted over the standard drawing and the sort column drawn with its direction.
#pragma once

#include <afxwin.h>

class CQXColumnHeader : public CWnd {
public:
    CQXColumnHeader() = default;

    // Gives the header the system's message font, bold (weight 700) or normal (400), and turns
    // the flat painting on.
    void SetHeaderFont(BOOL bBold);
    // Records the sort column and its direction and makes that item owner-drawn (an item that
    // shows a bitmap stays as it is). Returns the sort column recorded before (-1 at first).
    int MarkSortColumn(int nColumn, BOOL bAscending);
    // Paints the flat frame, the right edge and the separators beside each item through the
    // header's device context.
    void PaintFlatEdges();

protected:
    // WM_PAINT: the standard drawing, then the flat edges while flat painting is on.
    afx_msg void OnPaint();
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    // WM_DRAWITEM reflected from the list: an owner-drawn item's text, and for the sort column
    // a triangle pointing up (ascending) or down (descending).
    afx_msg void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    BOOL m_bFlatPainting = FALSE;
    BOOL m_bBold = FALSE;
    CFont m_font;
    int m_nSortColumn = -1;
    BOOL m_bAscending = TRUE;

    DECLARE_MESSAGE_MAP()
};
