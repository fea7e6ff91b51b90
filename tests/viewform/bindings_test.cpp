// Registration: deep copies of sections, the label table, the tree section's items.
#include "ViewFormTest.h"

#include <cstring>

namespace qx::test::viewform {
namespace {

// Checks how a page takes in what its caller registers: section tables, labels and tree items.
// Each test takes a page from the fixture, calls a registering method and then looks into the
// page's members and controls. The section test also runs a load, so that the copied pointers are
// used and not just compared.
TEST_F(ViewFormTest, AddSectionCopiesTheCallersTables) {
    CTestPage& page = MakePage();
    {
        // The name sits in a writable array that is overwritten and then goes out of scope, so a
        // section that kept the caller's pointers would show "Bad" or read dead memory.
        char szName[] = "One";
        DWORDBINDING items[1] = {{szName, TRUE, &page.m_dwStored[0], &page.m_dwValue[0], nullptr,
                                  nullptr, nullptr, nullptr, nullptr}};
        SECTIONBINDING section{};
        section.strName = Section().c_str();
        section.pItems = items;
        section.nItems = 1;
        page.AddSection(section);
        // The caller reuses its table at once.
        std::strcpy(szName, "Bad");
        items[0].pdwValue = nullptr;
    }
    // Counts without tables must come out as zero, or a later walk over 3 items would go through a
    // null pointer.
    SECTIONBINDING nullItems{};
    nullItems.strName = "Other";
    nullItems.nItems = 3;
    nullItems.nTexts = 2;
    page.AddSection(nullItems);

    const SECTIONBINDING* pFirst = page.m_pSections;
    ASSERT_NE(pFirst, nullptr);
    EXPECT_STREQ(pFirst->pItems[0].pszName, "One");
    EXPECT_EQ(pFirst->pItems[0].pdwValue, &page.m_dwValue[0]);
    const SECTIONBINDING* pSecond = pFirst->pNext;
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->pItems, nullptr);
    EXPECT_EQ(pSecond->nItems, 0u);
    EXPECT_EQ(pSecond->pTexts, nullptr);
    EXPECT_EQ(pSecond->nTexts, 0u);
    EXPECT_EQ(pSecond->pNext, nullptr);

    SetNumber("One", 41);
    page.LoadData();
    EXPECT_EQ(page.m_dwValue[0], 41u);
}

TEST_F(ViewFormTest, FillLabelsSetsCaptionsAndFillsComboBoxes) {
    CTestPage& page = MakePage();
    const LABELITEM labels[] = {{TRUE, &page.m_editText, 6}, {FALSE, &page.m_cmbRights, 9}};
    page.FillLabels(labels, 2, &page.m_cmbRights, nullptr, 0);
    EXPECT_EQ(page.m_pRightsCombo, nullptr) << "no rights ids: the rights combo stays unset";
    CString strText;
    page.m_editText.GetWindowText(strText);
    EXPECT_STREQ(strText, "Central alert");
    ASSERT_EQ(page.m_cmbRights.GetCount(), 1);

    const UINT ids[] = {16, 17, 18};
    // A null label table is skipped even with a count of 5. The three ids are added to the entry
    // the first call left, so 1 + 3 = 4.
    page.FillLabels(nullptr, 5, &page.m_cmbRights, ids, 3);
    EXPECT_EQ(page.m_pRightsCombo, &page.m_cmbRights);
    ASSERT_EQ(page.m_cmbRights.GetCount(), 4);
    page.m_cmbRights.GetLBText(2, strText);
    EXPECT_STREQ(strText, "Only readable");
}

TEST_F(ViewFormTest, FillLabelsWithoutTheUtilityLibraryUsesEmptyTexts) {
    CTestPage& page = MakePage();
    g_utils.Unload();
    // Text set beforehand shows that the label is written as an empty text and not just left out.
    page.m_editText.SetWindowText("before");
    const LABELITEM labels[] = {{TRUE, &page.m_editText, 6}};
    page.FillLabels(labels, 1, nullptr, nullptr, 0);
    CString strText;
    page.m_editText.GetWindowText(strText);
    EXPECT_STREQ(strText, "");
}

TEST_F(ViewFormTest, SetTreeItemByNameUpdatesTheFirstOfTheNameOrAppends) {
    CTestPage& page = MakePage();
    page.m_pTreeCtrl = &page.m_tree;
    EXPECT_FALSE(page.SetTreeItemByName("beta", 1));
    HTREEITEM hBeta = page.m_tree.GetChildItem(TVI_ROOT);
    ASSERT_NE(hBeta, nullptr);
    // A value of 1 gives state image 2, and a value of 0 gives image 1.
    EXPECT_EQ(page.m_tree.GetItemState(hBeta, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    HTREEITEM hAlpha1 = page.m_tree.InsertItem("alpha");
    HTREEITEM hAlpha2 = page.m_tree.InsertItem("alpha");
    // Both start at image 2, so the call with 0 shows which one it changed.
    for (HTREEITEM h : {hAlpha1, hAlpha2})
        page.m_tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    EXPECT_FALSE(page.SetTreeItemByName("Alpha", 0)) << "names are compared with case";
    EXPECT_TRUE(page.SetTreeItemByName("alpha", 0));
    EXPECT_EQ(page.m_tree.GetItemState(hAlpha1, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(page.m_tree.GetItemState(hAlpha2, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    // One "beta", two "alpha" and the "Alpha" that found no match and was appended.
    EXPECT_EQ(page.m_tree.GetCount(), 4u);
}

} // namespace
} // namespace qx::test::viewform
