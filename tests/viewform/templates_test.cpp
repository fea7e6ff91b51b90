// Path templates from the console's tree, and shortening paths to fit a control.
#include "ViewFormTest.h"

#include <cstdlib>

#include <qx/display.h>

namespace qx::test::viewform {
namespace {

using qx::test::HostCall;

// What the console's tree answers: the current item's name and task (none when empty), and its
// parent's name (none when empty).
struct TreeAnswers {
    std::string strItem;
    BYTE nTask;
    std::string strParent;
    bool bUnnamedItem = false; // a current item whose name is empty
};

void ScriptTree(qx::test::TestConsole& console, const TreeAnswers& tree) {
    console.Script(HOSTREQ_GET_CURRENT_ITEM, [tree](const HostCall& call) {
        const bool bItem = !tree.strItem.empty() || tree.bUnnamedItem;
        *reinterpret_cast<DWORD*>(call.p2) = bItem ? 100 : 0;
        return bItem ? 1 : 0;
    });
    console.Script(HOSTREQ_GET_PARENT_ITEM, [tree](const HostCall& call) {
        *reinterpret_cast<DWORD*>(call.p2) = tree.strParent.empty() ? 0 : 200;
        return tree.strParent.empty() ? 0 : 1;
    });
    console.Script(HOSTREQ_GET_ITEM_INFO, [tree](const HostCall& call) {
        auto* pInfo = reinterpret_cast<TREEITEMINFO*>(call.p2);
        pInfo->nTaskNumber = tree.nTask;
        pInfo->strName = (call.p1 == 100 ? tree.strItem : tree.strParent).c_str();
        return 1;
    });
}

// One row of the parameterised test. pszName also becomes the last part of the gtest test name, so
// it has to be unique in the table and made of letters and digits.
struct ExpandCase {
    const char* pszName;
    TreeAnswers tree;
    const char* pszPath;
    const char* pszExpected;
};
// gtest finds this overload by argument-dependent lookup and prints the case name in a failure
// instead of the bytes of the struct.
void PrintTo(const ExpandCase& c, std::ostream* os) {
    *os << c.pszName;
}

class ExpandTest : public ViewFormTest, public testing::WithParamInterface<ExpandCase> {};

TEST_P(ExpandTest, ReplacesTheKnownVariables) {
    const ExpandCase& c = GetParam();
    // ExpandTemplates asks the console for the item, so the answers have to be in place before it
    // runs.
    ScriptTree(console, c.tree);
    CTestPage& page = MakePage();
    EXPECT_EQ(std::string(page.ExpandTemplates(c.pszPath)), c.pszExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTest,
    testing::Values(
        ExpandCase{"NoVariable", {"Srv", 1, "Dom"}, "Local:\\Plain", "Local:\\Plain"},
        ExpandCase{"Twice", {"Srv", 1, ""}, "%TREEITEMNAME%\\%TREEITEMNAME%", "Srv\\Srv"},
        ExpandCase{"AllThree",
                   {"Srv", 7, "Dom"},
                   "%TREEPARENTITEMNAME%\\%TREEITEMNAME%\\%TREEITEMTASKNAME%",
                   "Dom\\Srv\\Task7"},
        ExpandCase{"NoParent",
                   {"Srv", 3, ""},
                   "%TREEITEMNAME%|%TREEPARENTITEMNAME%|%TREEITEMTASKNAME%",
                   "Srv|%TREEPARENTITEMNAME%|Task3"},
        ExpandCase{"NoItem", {"", 0, ""}, "a%TREEITEMNAME%b", "a%TREEITEMNAME%b"},
        ExpandCase{"UnknownVariable", {"Srv", 0, ""}, "%OTHER%", "%OTHER%"},
        // A value that holds its own variable's name is put in once; the expansion ends.
        ExpandCase{
            "SelfReference", {"x%TREEITEMNAME%", 0, ""}, "%TREEITEMNAME%", "x%TREEITEMNAME%"},
        // The caller's text around an empty value is searched again; a value's text is not.
        ExpandCase{"AroundAnEmptyValue",
                   {"", 0, "", true},
                   "Local:\\%TREE%TREEITEMNAME%ITEMNAME%",
                   "Local:\\"},
        ExpandCase{"AroundAValue",
                   {"%TREE", 0, ""},
                   "Local:\\%TREEITEMNAME%ITEMNAME%",
                   "Local:\\%TREEITEMNAME%"},
        ExpandCase{"MutualReference",
                   {"%TREEPARENTITEMNAME%", 0, "%TREEITEMNAME%"},
                   "%TREEITEMNAME%/%TREEPARENTITEMNAME%",
                   "%TREEPARENTITEMNAME%/%TREEITEMNAME%"}),
    [](const testing::TestParamInfo<ExpandCase>& info) { return info.param.pszName; });

// Nothing is scripted at first, so both requests for the current item fail and no item info is
// asked for. One expansion therefore makes two calls, and a second one brings the total to four.
TEST_F(ViewFormTest, FillingAsksTheConsoleInItsOrderAndAgainWhileNothingWasFound) {
    CTestPage& page = MakePage();
    page.ExpandTemplates("%TREEITEMNAME%");
    // A failed first request does not stop the second one.
    EXPECT_EQ(console.CallCodes(),
              (std::vector<WORD>{HOSTREQ_GET_CURRENT_ITEM, HOSTREQ_GET_CURRENT_ITEM}));
    page.ExpandTemplates("%TREEITEMNAME%");
    EXPECT_EQ(console.CallCodes().size(), 4u) << "the list is still empty: asked again";

    ScriptTree(console, {"Srv", 1, "Dom"});
    // Drops the four failed calls, so that the indexes used below count from the first successful
    // filling.
    console.ClearCalls();
    // Even a text without variables fills the list. The five calls expected below all come from
    // "x"; "y" adds none, because a filled list is kept.
    page.ExpandTemplates("x");
    page.ExpandTemplates("y");
    EXPECT_EQ(console.CallCodes(),
              (std::vector<WORD>{HOSTREQ_GET_CURRENT_ITEM, HOSTREQ_GET_ITEM_INFO,
                                 HOSTREQ_GET_CURRENT_ITEM, HOSTREQ_GET_PARENT_ITEM,
                                 HOSTREQ_GET_ITEM_INFO}));
    // The parent request carries the handle of the current item (100), and the info request after
    // it carries the handle which that request returned (200).
    EXPECT_EQ(console.Calls()[3].p1, 100u);
    EXPECT_EQ(console.Calls()[4].p1, 200u);
}

// Expansion alone keeps a filled list, so LoadData has to renew it. Otherwise the second load
// would still read the section of "Srv" and find 5 there.
TEST_F(ViewFormTest, LoadingAsksForTheVariablesAgain) {
    ScriptTree(console, {"Srv", 1, ""});
    CTestPage& page = MakePage();
    // The value lies in the section that the template below expands to while the current item is
    // "Srv".
    SetNumber("One", 5, SectionPath() + "\\Srv");
    DWORDBINDING item = NumberItem("One", 0);
    page.AddSection(BoundSection(&item, 1, false, false, Section() + "\\%TREEITEMNAME%"));
    page.LoadData();
    EXPECT_EQ(page.m_dwValue[0], 5u);
    ScriptTree(console, {"Other", 1, ""});
    page.LoadData();
    EXPECT_EQ(page.m_dwStored[0], 0u) << "the section of the new item has no value";
}

// nMax counts characters. A text is returned whole if it is shorter than nMax, while a shortened
// one may use all nMax characters.
struct AbbreviateCase {
    const char* pszText;
    int nMax;
    const char* pszExpected;
};

TEST(AbbreviatePath, ShortensWithTheLastPartKept) {
    const char* pszPath = "D:\\Data\\Reports\\2002\\summary.txt";
    const AbbreviateCase cases[] = {
        {pszPath, 20, "D:\\Da...\\summary.txt"},
        {pszPath, 32, "D:\\Data\\Repor...2002\\summary.txt"},
        {pszPath, 33, pszPath},
        {pszPath, 12, "summary.txt"},
        // Too little room for the whole file name: its beginning, marked as cut.
        {pszPath, 11, "summary..."},
        {pszPath, 5, "s..."},
        {pszPath, 4, "..."},
        {pszPath, 3, ""},
        {"", 10, ""},
        {"abcdefgh", 5, "efgh"},
        {"/a/b/", 5, "a/b/"},
        // Characters, not bytes: "é" is two bytes and is never cut.
        {"C:\\caf\xC3\xA9\\b\xC3\xA9\xC3\xA9\xC3\xA9", 8, "...\\b\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const AbbreviateCase& c : cases)
        EXPECT_EQ(std::string(CQXViewForm::AbbreviatePath(c.pszText, c.nMax)), c.pszExpected)
            << c.pszText << " / " << c.nMax;
}

// The text the control shows after FitPathToControl.
std::string FittedText(CTestPage& page, int nWidth, int nHeight, const char* pszText) {
    // The control gets its size first, because the fitting depends on its width and height.
    page.m_editPath.MoveWindow(10, 100, nWidth, nHeight, FALSE);
    page.FitPathToControl(&page.m_editPath, pszText);
    CString strText;
    page.m_editPath.GetWindowText(strText);
    return std::string(strText);
}

// Measures in the window's own device context without selecting a font, so sizes from this
// function compare with each other. Each GetDC is paired with a ReleaseDC.
SIZE Extent(CWnd& wnd, const std::string& strText) {
    CDC* pDC = wnd.GetDC();
    SIZE size{};
    GetTextExtentPoint32A(pDC->m_hDC, strText.c_str(), static_cast<int>(strText.size()), &size);
    wnd.ReleaseDC(pDC);
    return size;
}

TEST_F(ViewFormTest, FitPathToControlShowsTheLongestCandidateThatFits) {
    CTestPage& page = MakePage();
    const char* pszPath = "D:\\Data\\Reports\\2002\\summary.txt";
    EXPECT_EQ(FittedText(page, 800, 20, pszPath), pszPath);
    EXPECT_EQ(FittedText(page, 300, 20, ""), "");
    EXPECT_EQ(FittedText(page, 1, 20, pszPath), "") << "nothing fits but the empty text";
    EXPECT_EQ(FittedText(page, 300, 0, pszPath), pszPath) << "no height: the whole text";
    EXPECT_EQ(FittedText(page, 80, 22, pszPath), "summary...")
        << "a box too narrow for the file name shows its beginning, marked as cut";

    // A candidate fits when its width scaled by the control's height to the text's height is
    // within the control's width.
    const SIZE full = Extent(page.m_editPath, pszPath);
    for (int nWidth : {static_cast<int>(full.cx * 6 / 10), static_cast<int>(full.cx * 8 / 10)}) {
        const std::string strShown = FittedText(page, nWidth, 20, pszPath);
        RECT rc{};
        page.m_editPath.GetClientRect(&rc);
        auto fits = [&](const std::string& strText) {
            return Extent(page.m_editPath, strText).cx * rc.bottom <= full.cy * rc.right;
        };
        EXPECT_NE(strShown.find("..."), std::string::npos) << strShown;
        EXPECT_TRUE(fits(strShown)) << strShown;
        const std::string strLonger(
            CQXViewForm::AbbreviatePath(pszPath, static_cast<int>(strShown.size()) + 1));
        EXPECT_FALSE(fits(strLonger)) << strLonger;
    }
}

// Leaves a picture for a person: a path fitted into three widths of edit box.
TEST_F(ViewFormTest, FittedPathsAsTheUserSeesThem) {
    CTestPage& page = MakePage();
    const char* pszPath = "D:\\Data\\Reports\\2002\\summary.txt";
    CEdit* edits[] = {&page.m_editNumber, &page.m_editText, &page.m_editPath};
    const int widths[] = {260, 150, 90};
    for (int i = 0; i < 3; ++i) {
        edits[i]->MoveWindow(10, 40 + 30 * i, widths[i], 22, TRUE);
        page.FitPathToControl(edits[i], pszPath);
    }
    qxPumpMessages();
    const char* pszBuild = std::getenv("QX_BUILD_DIR");
    const std::string strFile = std::string(pszBuild ? pszBuild : ".") + "/viewform_fitpath.png";
    EXPECT_TRUE(qxRenderWindowPng(page.GetSafeHwnd(), strFile.c_str()));
    CString strText;
    page.m_editPath.GetWindowText(strText);
    EXPECT_STREQ(strText, "\\summary.txt") << "the narrowest box keeps the file name";
    page.m_editText.GetWindowText(strText);
    EXPECT_STREQ(strText, "D:\\Dat...\\summary.txt");
}

} // namespace
} // namespace qx::test::viewform
