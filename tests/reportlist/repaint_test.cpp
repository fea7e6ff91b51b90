// What the list repaints: the focused and selected rows when the focus moves, and in highlight
// mode 2 the area right of the columns together with the rows.
#include "reportlist_fixture.h"

namespace {

// Records the update rectangle of every WM_PAINT the list gets.
class CPaintRecordingList : public CQXReportList {
public:
    std::vector<CRect> m_paints;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            CRect rc;
            ::GetUpdateRect(m_hWnd, &rc, FALSE);
            m_paints.push_back(rc);
        }
        return CQXReportList::WindowProc(message, wParam, lParam);
    }
};

class RepaintTest : public ReportListFixture {
protected:
    void SetUp() override {
        ReportListFixture::SetUp();
        MakeList(m_list, {{"Name", 100}, {"Size", 60}});
        for (int i = 0; i < 5; ++i)
            AddRow(m_list, {"row" + std::to_string(i), std::to_string(i)}, i);
        m_list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
        Settle();
    }

    // Paints what is pending and forgets the paints seen so far.
    void Settle() {
        m_list.UpdateWindow();
        Pump();
        m_list.m_paints.clear();
    }

    // Row `row` from its label's left edge to its right end.
    CRect RowFromLabel(int row) const {
        CRect bounds;
        CRect label;
        m_list.GetItemRect(row, &bounds, LVIR_BOUNDS);
        m_list.GetItemRect(row, &label, LVIR_LABEL);
        bounds.left = label.left;
        return bounds;
    }

    CPaintRecordingList m_list;
};

TEST_F(RepaintTest, InvalidateSelectionRepaintsFocusedAndSelectedRowsAtOnce) {
    m_list.InvalidateSelection();
    ASSERT_EQ(m_list.m_paints.size(), 1u) << "painted before InvalidateSelection returned";
    const CRect row1 = RowFromLabel(1);
    const CRect row3 = RowFromLabel(3);
    CRect expected;
    expected.UnionRect(&row1, &row3);
    EXPECT_EQ(m_list.m_paints[0], expected);

    // With the selection always shown, only the focused row.
    m_list.ModifyStyle(0, LVS_SHOWSELALWAYS);
    Settle();
    m_list.InvalidateSelection();
    ASSERT_EQ(m_list.m_paints.size(), 1u);
    EXPECT_EQ(m_list.m_paints[0], RowFromLabel(1));
}

TEST_F(RepaintTest, FocusMovingToAnotherWindowRepaintsButIntoAnEditorDoesNot) {
    CWnd editor;
    ASSERT_TRUE(editor.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 20, 100, 16, m_list.m_hWnd,
                                nullptr));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 302, 100, 16,
                               m_parent.m_hWnd, nullptr));
    m_list.SetFocus();
    Settle();

    editor.SetFocus();
    EXPECT_TRUE(m_list.m_paints.empty()) << "focus into the list's own editor";
    Settle();
    m_list.SetFocus();
    EXPECT_TRUE(m_list.m_paints.empty()) << "focus back from the editor";
    Settle();

    other.SetFocus();
    EXPECT_FALSE(m_list.m_paints.empty()) << "focus to another window";
    Settle();
    m_list.SetFocus();
    EXPECT_FALSE(m_list.m_paints.empty()) << "focus from another window";
    editor.DestroyWindow();
    other.DestroyWindow();
}

TEST_F(RepaintTest, HighlightModeTwoRepaintsRightOfTheColumns) {
    const CRect row = RowFromLabel(0);
    const int y = row.CenterPoint().y;
    const int x = 300; // right of the columns, 160 pixels wide
    const COLORREF background = ::GetSysColor(COLOR_WINDOW);
    for (int mode : {0, 2}) {
        m_list.SetHighlightMode(mode);
        Settle();
        CDC* pDC = m_list.GetDC();
        pDC->SetPixel(x, y, RGB(255, 0, 0));
        m_list.ReleaseDC(pDC);
        // A repaint of part of row 0's label only.
        CRect part(row.left + 2, row.top, row.left + 10, row.bottom);
        m_list.InvalidateRect(&part, FALSE);
        m_list.UpdateWindow();
        EXPECT_EQ(ScreenPixel(m_list.m_hWnd, x, y), mode == 2 ? background : RGB(255, 0, 0))
            << "mode " << mode;
    }
}

} // namespace
