// CQXReportList: a report-view list that sorts its rows by a clicked column, marks the sort
// column in its flat header, repaints its selection when the focus moves and keeps its column
// widths in the application's profile.
#pragma once

#include <afxcmn.h>

#include "CQXColumnHeader.h"

#include <vector>

class CQXReportList : public CListCtrl {
public:
    CQXReportList() = default;
    // Destroys a window still attached while the whole object is there, so that its widths
    // are written as for any other destruction (the header member is gone before the base
    // class's destructor would do it).
    ~CQXReportList() override;

    // Sorts rows nLow..nHigh (inclusive; nHigh -1: the last row) by the text of nColumn,
    // compared by character code. Each moved row takes its texts, image, item data and state
    // (mask 0xff0f) along; rows with equal texts are never swapped. FALSE when nothing was
    // done: nColumn is not a column, or the range holds fewer than two rows.
    BOOL SortRows(int nColumn, BOOL bAscending, int nLow, int nHigh);
    // Writes the width of every column, each followed by a comma ("120,80,200,"), under the
    // widths section and entry of the running application's profile. Nothing without an
    // application object.
    void SaveColumnWidths();
    // Sets the profile section and entry of the widths; from now on they are written when the
    // list is destroyed and read back when a column is appended.
    void SetWidthsKey(CString strSection, CString strEntry);
    // Repaints the focused row and, unless the list shows its selection always, every
    // selected row, at once.
    void InvalidateSelection();

    // Highlight mode 2 makes each paint in report view also repaint the area to the right of
    // the columns, as full-row highlighting needs; 0 (the initial mode) leaves painting alone.
    // Returns the previous mode.
    int SetHighlightMode(int nMode);
    int GetHighlightMode() const { return m_nHighlightMode; }
    // Applies the stored widths to the columns there are (a stored width that is not a number
    // from 0 to 32767 leaves its column alone). FALSE when no width was stored.
    BOOL RestoreColumnWidths();
    // The set-up a list created through WM_CREATE gets, for a list attached to an existing
    // window: subclasses the header into the flat header, gives it its bold font and sets the
    // widths key "Settings"/"Control". FALSE when the list has no header child.
    BOOL SetUpReportList();

    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bAscending; }

protected:
    // HDN_ITEMCLICKA/W from the header (control 0): a left click sorts by the item's column,
    // ascending unless the column was already sorted ascending. The notification ends here.
    afx_msg void OnHeaderItemClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg UINT OnGetDlgCode();
    // WM_CREATE: the list's own creation, then the set-up; -1 (no window) without a header.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // WM_DESTROY: the widths are written while the columns still exist.
    afx_msg void OnDestroy();
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    // LVM_INSERTCOLUMNA: an appended column takes its stored width.
    afx_msg LRESULT OnInsertColumn(WPARAM wParam, LPARAM lParam);

    int m_nSortColumn = -1;
    BOOL m_bAscending = TRUE;
    BOOL m_bSaveWidths = FALSE;
    CString m_strWidthsSection;
    CString m_strWidthsEntry;
    int m_nHighlightMode = 0;
    CQXColumnHeader m_header;

private:
    int HeaderItemCount() const;
    // The partitioning of SortRows over rows nLow..nHigh; texts[row - nFirst] is the sort
    // column's text of each row, kept in step with the rows.
    void SortRange(BOOL bAscending, int nLow, int nHigh, std::vector<CString>& texts, int nFirst);
    void SwapRows(int a, int b);
    // The stored width of column nColumn, or -1.
    int StoredWidth(int nColumn) const;
    void RepaintForFocus(CWnd* pOtherWnd);
    void InvalidateRow(int nItem);

    DECLARE_MESSAGE_MAP()
};
