// The page as a user sees it: the message types greyed while notifying is off, their scroll bar
// back with its thumb once it is turned on, and a ticked type that stays visibly ticked when it
// is selected. Leaves mailnotifier_selected_type.png in the build folder.
#include "PageHost.h"

#include <qx/display.h>
#include <resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace qx::test {
namespace {

uint32_t Rgb(int nColor) {
    const COLORREF c = ::GetSysColor(nColor);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The screen pixel at client point (x, y) of hWnd, as 0x00RRGGBB.
uint32_t ScreenPixel(HWND hWnd, int x, int y) {
    POINT pt{x, y};
    ::ClientToScreen(hWnd, &pt);
    const RECT area{pt.x, pt.y, pt.x + 1, pt.y + 1};
    uint32_t pixel = 0;
    EXPECT_TRUE(qxCopyScreen(&area, &pixel, 1));
    return pixel & 0xFFFFFF;
}

// The 16 x 16 pixels of a tree item's state image, from its screen point (the image's middle).
std::vector<uint32_t> StateImagePixels(PageHost& host, HTREEITEM hItem) {
    const POINT centre = host.StateIconPoint(IDC_TREE_MSGTYPES, hItem);
    const RECT area{centre.x - 8, centre.y - 8, centre.x + 8, centre.y + 8};
    std::vector<uint32_t> pixels(16 * 16);
    EXPECT_TRUE(qxCopyScreen(&area, pixels.data(), 16));
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// Pixels of the vertical scroll bar's middle column between its arrows that are not the
// track's colour: the thumb's edges, none without a thumb.
int ThumbPixels(HWND hTree) {
    RECT rc{};
    ::GetClientRect(hTree, &rc);
    const int x = rc.right + ::GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
    int n = 0;
    for (int y = arrow; y < rc.bottom - arrow; ++y)
        n += ScreenPixel(hTree, x, y) != Rgb(COLOR_SCROLLBAR);
    return n;
}

TEST(PageLookTest, TheTypesFollowTheSwitchAndASelectedTickedTypeStaysTicked) {
    PageHost host;
    host.Seed({0, 0x05, 0, "ops@example.com"}); // notifying off; the first and third types
    ASSERT_TRUE(host.Open());
    HWND hTree = host.Control(IDC_TREE_MSGTYPES);
    const std::vector<HTREEITEM> items = host.TreeItems(IDC_TREE_MSGTYPES);
    ASSERT_GE(items.size(), 4u);
    ASSERT_FALSE(host.Enabled(IDC_TREE_MSGTYPES));
    RECT rc{};
    ::GetClientRect(hTree, &rc);
    EXPECT_EQ(ScreenPixel(hTree, rc.right - 3, 3), Rgb(COLOR_BTNFACE)) << "greyed background";
    EXPECT_EQ(ThumbPixels(hTree), 0) << "no thumb while disabled";

    host.ClickControl(IDC_ENABLED);
    ASSERT_TRUE(host.Enabled(IDC_TREE_MSGTYPES));
    EXPECT_EQ(ScreenPixel(hTree, rc.right - 3, 3), Rgb(COLOR_WINDOW));
    EXPECT_GT(ThumbPixels(hTree), 0) << "the thumb is back without a scroll";

    const std::vector<uint32_t> unselected = StateImagePixels(host, items[2]);
    const POINT label = host.LabelPoint(IDC_TREE_MSGTYPES, items[0]);
    host.Click(label.x, label.y);
    ASSERT_EQ(host.Selected(IDC_TREE_MSGTYPES), items[0]);
    EXPECT_EQ(host.StateImage(IDC_TREE_MSGTYPES, items[0]), 2)
        << "a click on the label ticks nothing";
    EXPECT_EQ(StateImagePixels(host, items[0]), unselected) << "the tick shows when selected";

    const char* pszDir = std::getenv("QX_BUILD_DIR");
    const std::string strPath = std::string(pszDir ? pszDir : testing::TempDir().c_str()) +
                                "/mailnotifier_selected_type.png";
    EXPECT_TRUE(qxRenderWindowPng(host.Frame(), strPath.c_str()));
}

} // namespace
} // namespace qx::test
