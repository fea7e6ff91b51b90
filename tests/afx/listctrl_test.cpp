// A list control object created by the class library: it sees WM_CREATE with the platform's
// list (and its header child) already made, and its wrappers reach the list's data.
#include <afxcmn.h>

#include <gtest/gtest.h>

namespace {

// Takes over its header in WM_CREATE, as a sortable list does.
class CHeaderOwningList : public CListCtrl {
public:
    // Declared as a plain CWnd rather than a CHeaderCtrl, so the list holds a permanent object of
    // another class for the header window. It gets its handle in OnCreate.
    CWnd m_header;
    int m_nCreates = 0;

protected:
    // The base handler runs first. Returning -1 refuses the window, so a header that is absent or
    // can't be subclassed makes Create fail and stops the fixture in SetUp.
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        ++m_nCreates;
        if (CListCtrl::OnCreate(cs) == -1)
            return -1;
        // The header is looked up as the list's child with control id 0.
        HWND hHeader = ::GetDlgItem(m_hWnd, 0);
        return hHeader != nullptr && m_header.SubclassWindow(hHeader) ? 0 : -1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHeaderOwningList, CListCtrl)
ON_WM_CREATE()
END_MESSAGE_MAP()

class ListCtrlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "list host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                      0, 400, 300, nullptr, nullptr));
        // Report view is what shows columns and their header, and OnCreate refuses the list
        // without a header.
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(5, 5, 385, 250),
                                  &m_parent, 1000));
    }
    void TearDown() override {
        // Destroying the parent destroys the list and its header too. Temporary objects are
        // dropped after that, so a pointer from GetHeaderCtrl must not outlive a test.
        m_parent.DestroyWindow();
        AfxDeleteTempMaps();
    }
    CWnd m_parent;
    CHeaderOwningList m_list;
};

TEST_F(ListCtrlTest, CreateHandlerFindsTheHeader) {
    EXPECT_EQ(m_list.m_nCreates, 1);
    ASSERT_NE(m_list.m_header.m_hWnd, nullptr);
    // The header belongs to a plain CWnd object; GetHeaderCtrl still answers a header object.
    CHeaderCtrl* pHeader = m_list.GetHeaderCtrl();
    ASSERT_NE(pHeader, nullptr);
    // Two objects stand for one window here, so the handles are compared and not the object
    // addresses.
    EXPECT_EQ(pHeader->m_hWnd, m_list.m_header.m_hWnd);
    EXPECT_TRUE(pHeader->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)));
}

TEST_F(ListCtrlTest, ColumnsItemsAndStates) {
    EXPECT_EQ(m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(m_list.InsertColumn(1, "Size", LVCFMT_RIGHT, 80), 1);
    EXPECT_EQ(m_list.GetColumnWidth(0), 120);
    EXPECT_TRUE(m_list.SetColumnWidth(1, 90));
    EXPECT_EQ(m_list.GetColumnWidth(1), 90);
    EXPECT_EQ(m_list.GetHeaderCtrl()->GetItemCount(), 2);

    // The list has no sort style, so rows stay where they were inserted: "zebra" at 0 and "apple"
    // at 1.
    EXPECT_EQ(m_list.InsertItem(0, "zebra"), 0);
    EXPECT_EQ(m_list.InsertItem(1, "apple"), 1);
    EXPECT_TRUE(m_list.SetItemText(1, 1, "10"));
    EXPECT_TRUE(m_list.SetItemData(1, 42));
    EXPECT_EQ(m_list.GetItemCount(), 2);
    EXPECT_STREQ(m_list.GetItemText(0, 0), "zebra");
    EXPECT_STREQ(m_list.GetItemText(1, 1), "10");
    // With two rows, index 5 names no item, and the wrapper answers an empty text.
    EXPECT_STREQ(m_list.GetItemText(5, 0), "");
    EXPECT_EQ(m_list.GetItemData(1), 42u);

    EXPECT_TRUE(m_list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(m_list.GetItemState(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    // Searching from -1 starts before the first row, so row 0 is a candidate too; the answer 1
    // shows that it was passed over.
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 1);

    // Without LVFI_PARTIAL the whole text has to match.
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = "apple";
    EXPECT_EQ(m_list.FindItem(&find), 1);

    CRect bounds, label;
    ASSERT_TRUE(m_list.GetItemRect(0, &bounds, LVIR_BOUNDS));
    ASSERT_TRUE(m_list.GetItemRect(0, &label, LVIR_LABEL));
    EXPECT_FALSE(bounds.IsRectEmpty());
    EXPECT_LE(bounds.left, label.left);

    // The mask limits the call to lParam, so the row's text stays as it is. This is the same value
    // that SetItemData sets.
    LVITEMA set{};
    set.mask = LVIF_PARAM;
    set.iItem = 0;
    set.lParam = 77;
    EXPECT_TRUE(m_list.SetItem(&set));
    LVITEMA got{};
    got.mask = LVIF_PARAM;
    got.iItem = 0;
    ASSERT_TRUE(m_list.GetItem(&got));
    EXPECT_EQ(got.lParam, 77);

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
    EXPECT_EQ(m_list.SetImageList(&images, LVSIL_SMALL), nullptr);
    ASSERT_NE(m_list.GetImageList(LVSIL_SMALL), nullptr);
    EXPECT_EQ(m_list.GetImageList(LVSIL_SMALL)->GetSafeHandle(), images.GetSafeHandle());
    // The list lets go of the images before the local object releases them. A list view without
    // LVS_SHAREIMAGELISTS destroys the image list it still holds when it is destroyed itself.
    m_list.SetImageList(nullptr, LVSIL_SMALL);

    EXPECT_TRUE(m_list.DeleteAllItems());
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST(HeaderCtrl, ItemsAreInsertedReadAndChanged) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "header host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100,
                                nullptr, nullptr));
    CHeaderCtrl header;
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 24), &parent, 1));
    const char* names[] = {"Name", "Size"};
    for (int i = 0; i < 2; ++i) {
        HDITEMA item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.cxy = 60;
        item.pszText = const_cast<LPSTR>(names[i]);
        EXPECT_EQ(header.InsertItem(i, &item), i);
    }
    EXPECT_EQ(header.GetItemCount(), 2);
    HDITEMA width{};
    // The text is left out of the mask, so the later read must still find "Size" beside the new
    // width 95.
    width.mask = HDI_WIDTH;
    width.cxy = 95;
    EXPECT_TRUE(header.SetItem(1, &width));
    char text[16] = "";
    HDITEMA got{};
    got.mask = HDI_WIDTH | HDI_TEXT;
    got.pszText = text;
    // The size of the buffer, terminator included, bounds what the header may copy into it.
    got.cchTextMax = sizeof text;
    ASSERT_TRUE(header.GetItem(1, &got));
    EXPECT_EQ(got.cxy, 95);
    EXPECT_STREQ(text, "Size");
    parent.DestroyWindow();
    AfxDeleteTempMaps();
}

} // namespace
