// Column widths kept in the application's profile, and the set-up a list gets when created.
#include "reportlist_fixture.h"

#include <fstream>
#include <sstream>

namespace {

// Follows column widths from a list into the application's profile and back. Destroying a list
// writes its widths under the section and key it holds, as decimal numbers with a comma after
// each, and a list created later applies them to its columns by position. The tests therefore
// destroy the window before reading the stored text, and they also cover bad entries, another key
// and lists created in unusual ways.
class WidthsTest : public ReportListFixture {
protected:
    std::string StoredWidths() {
        // The default "none" tells an entry that was not written from one written as the empty
        // text.
        return static_cast<LPCSTR>(TestApp().GetProfileStringA("Settings", "Control", "none"));
    }
    static std::vector<int> Widths(const CQXReportList& list) {
        std::vector<int> out;
        for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c)
            out.push_back(list.GetColumnWidth(c));
        return out;
    }
};

TEST_F(WidthsTest, DestroyingWritesTheWidthsAndANewListTakesThemBack) {
    {
        CQXReportList list;
        MakeList(list, {{"Address", 120}, {"Name", 80}, {"Type", 200}});
        list.DestroyWindow();
    }
    EXPECT_EQ(StoredWidths(), "120,80,200,");

    CQXReportList again;
    // The columns ask for 50, but the first three stored entries win; the fourth has no entry and
    // keeps its 70.
    MakeList(again, {{"Address", 50}, {"Name", 50}, {"Type", 50}, {"Extra", 70}});
    EXPECT_EQ(Widths(again), (std::vector<int>{120, 80, 200, 70}));
    // A column inserted before the others keeps the width it was given.
    EXPECT_EQ(again.InsertColumn(0, "First", LVCFMT_LEFT, 33), 0);
    EXPECT_EQ(again.GetColumnWidth(0), 33);
    // Column 1 is Address now, as the insertion moved it up by one, so 95 comes second in the
    // stored text.
    again.SetColumnWidth(1, 95);
    again.DestroyWindow();
    EXPECT_EQ(StoredWidths(), "33,95,80,200,70,");
}

TEST_F(WidthsTest, AListObjectGoneBeforeItsWindowWritesTheWidths) {
    {
        CQXReportList list;
        MakeList(list, {{"Address", 90}, {"Name", 45}});
        // The answer shows that the list's own window is alive; the end of the scope then destroys
        // the object with no call to DestroyWindow.
        EXPECT_EQ(list.SendMessage(WM_GETDLGCODE),
                  DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS);
    }
    EXPECT_EQ(StoredWidths(), "90,45,");
    EXPECT_EQ(::GetDlgItem(m_parent.m_hWnd, kListId), nullptr);
}

TEST_F(WidthsTest, AColumnWidenedByTheUserIsKept) {
    CQXReportList list;
    MakeList(list, {{"Address", 120}, {"Name", 80}});
    // Drag the divider after the first column 30 pixels to the right.
    HWND header = HeaderOf(list);
    // The first column is 120 wide, so its divider lies at x 120 of the header.
    POINT pt{120, 5};
    ::ClientToScreen(header, &pt);
    qxInjectMouse(QX_MOUSE_MOVE, pt.x, pt.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, pt.x, pt.y, 0);
    qxInjectMouse(QX_MOUSE_MOVE, pt.x + 30, pt.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, pt.x + 30, pt.y, 0);
    // The injected input has to be processed before the width is read: 120 plus the 30 dragged
    // gives 150.
    Pump();
    EXPECT_EQ(list.GetColumnWidth(0), 150);
    EXPECT_EQ(list.GetSortColumn(), -1) << "a drag is no click";
    list.DestroyWindow();
    EXPECT_EQ(StoredWidths(), "150,80,");
}

TEST_F(WidthsTest, AListWithoutColumnsWritesTheEmptyText) {
    CQXReportList list;
    MakeList(list, {});
    list.DestroyWindow();
    EXPECT_EQ(StoredWidths(), "");
}

TEST_F(WidthsTest, StoredEntriesThatAreNoWidthsLeaveTheirColumnsAlone) {
    // An entry that is refused still uses up its column: x, -5, 99999 and the empty entry leave b
    // to e as created, and 60 goes to f, not to b.
    ASSERT_TRUE(TestApp().WriteProfileStringA("Settings", "Control", "140,x,-5,99999,,60"));
    CQXReportList list;
    MakeList(list, {{"a", 10}, {"b", 20}, {"c", 30}, {"d", 40}, {"e", 50}, {"f", 61}});
    EXPECT_EQ(Widths(list), (std::vector<int>{140, 20, 30, 40, 50, 60}));
    list.SetColumnWidth(0, 10);
    // Changing a width does not touch the profile at once, so the stored 140 can be brought back.
    EXPECT_TRUE(list.RestoreColumnWidths());
    EXPECT_EQ(list.GetColumnWidth(0), 140);
}

TEST_F(WidthsTest, AnotherKeyIsWrittenUnderItsOwnName) {
    CQXReportList list;
    MakeList(list, {{"a", 64}});
    // The key is changed after creation, so it governs the write made when the window is
    // destroyed.
    list.SetWidthsKey("Addresses", "Columns");
    list.DestroyWindow();
    EXPECT_STREQ(TestApp().GetProfileStringA("Addresses", "Columns", "none"), "64,");
    EXPECT_EQ(StoredWidths(), "none");
}

// A list class whose windows lose their header as they are created.
LRESULT CALLBACK HeaderlessListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDCLASSA list{};
    GetClassInfoA(nullptr, WC_LISTVIEWA, &list);
    const LRESULT result = CallWindowProcA(list.lpfnWndProc, hwnd, message, wParam, lParam);
    // The stock procedure creates the header, the child with id 0, while it handles WM_CREATE, so
    // the header can be removed only after that call.
    if (message == WM_CREATE)
        DestroyWindow(GetDlgItem(hwnd, 0));
    return result;
}

TEST_F(WidthsTest, AListWithoutAHeaderIsNotCreated) {
    // The static runs the registration once per process; registering the same class name again
    // would fail.
    static const bool registered = [] {
        WNDCLASSA wc{};
        GetClassInfoA(nullptr, WC_LISTVIEWA, &wc);
        wc.lpfnWndProc = HeaderlessListProc;
        wc.lpszClassName = "HeaderlessList";
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    CQXReportList list;
    // The call names CWnd::Create so that the window class can be chosen here.
    EXPECT_FALSE(list.CWnd::Create("HeaderlessList", nullptr, WS_VISIBLE | LVS_REPORT,
                                   CRect(0, 0, 200, 100), &m_parent, kListId));
    EXPECT_EQ(list.m_hWnd, nullptr);
    EXPECT_EQ(::GetDlgItem(m_parent.m_hWnd, kListId), nullptr);
    EXPECT_EQ(StoredWidths(), "none");
}

TEST_F(WidthsTest, AnAttachedListIsSetUpOnRequest) {
    HWND hList = ::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0,
                                   300, 100, m_parent.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(hList, nullptr);
    CQXReportList list;
    // The window was created before the object was attached, so its creation message has already
    // passed and SetUpReportList must be called by hand.
    ASSERT_TRUE(list.SubclassWindow(hList));
    EXPECT_TRUE(list.SetUpReportList());
    list.InsertColumn(0, "a", LVCFMT_LEFT, 77);
    list.DestroyWindow();
    EXPECT_EQ(StoredWidths(), "77,");
}

} // namespace
