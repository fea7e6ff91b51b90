// GDI objects on a memory device context: the platform's pixel conventions of the frame and
// fill helpers, and bitmaps and image lists loaded through the resource chain.
#include <afxcmn.h>

#include "testformres.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// A 20 by 20 memory DC filled with grey.
class MemoryDC : public testing::Test {
protected:
    void SetUp() override {
        CClientDC screen(nullptr);
        ASSERT_TRUE(m_dc.CreateCompatibleDC(&screen));
        // The bitmap is made to match the screen: a new memory DC holds a one-by-one monochrome
        // bitmap, and one made to match that would have no colours.
        ASSERT_TRUE(m_bitmap.CreateCompatibleBitmap(&screen, 20, 20));
        // The previous bitmap is kept because it must be selected back before ours can be deleted.
        m_pOld = m_dc.SelectObject(&m_bitmap);
        ASSERT_NE(m_pOld, nullptr);
        m_dc.FillSolidRect(0, 0, 20, 20, kGrey);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, the bitmap before the DC, so the bitmap has to
        // be deselected here. The temporary maps are cleared only afterwards, as m_pOld may be a
        // wrapper that lives in them.
        m_dc.SelectObject(m_pOld);
        AfxDeleteTempMaps();
    }
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOld = nullptr;
};

TEST_F(MemoryDC, Draw3dRectKeepsInsideItsRectangle) {
    // Right and bottom are exclusive: the rectangle covers x from 2 to 11 and y from 3 to 10. The
    // corners at (11, 3) and (2, 10) belong to the second colour.
    m_dc.Draw3dRect(CRect(2, 3, 12, 11), kRed, kBlue);
    struct Case {
        int x, y;
        COLORREF expected;
    } cases[] = {
        {2, 3, kRed},   {10, 3, kRed},   {2, 9, kRed},   // top row and left column
        {11, 3, kBlue}, {11, 10, kBlue}, {2, 10, kBlue}, // right column and bottom row
        {5, 6, kGrey},  {12, 3, kGrey},  {2, 11, kGrey}, // inside, and past right and bottom
        {1, 3, kGrey},  {2, 2, kGrey},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_dc.GetPixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    // Filling sets the background colour, as callers of the helpers rely on.
    EXPECT_EQ(m_dc.GetBkColor(), kBlue);
}

TEST_F(MemoryDC, LinesAndPensFollowThePlatformsEndPointRule) {
    CPen pen(PS_SOLID, 1, kRed);
    CPen* pOld = m_dc.SelectObject(&pen);
    ASSERT_NE(pOld, nullptr);
    // A line leaves out its end point: pixels 1 to 7 are drawn and 8 stays grey. The current
    // position still moves to (8, 5), which the last MoveTo returns.
    m_dc.MoveTo(1, 5);
    EXPECT_TRUE(m_dc.LineTo(8, 5));
    // The pen must be out of the DC before it is destroyed.
    m_dc.SelectObject(pOld);
    EXPECT_EQ(m_dc.GetPixel(1, 5), kRed);
    EXPECT_EQ(m_dc.GetPixel(7, 5), kRed);
    EXPECT_EQ(m_dc.GetPixel(8, 5), kGrey);
    EXPECT_EQ(m_dc.MoveTo(0, 0), CPoint(8, 5));
}

TEST(DC, TextIsDrawnWhereItIsMeasured) {
    CClientDC screen(nullptr);
    CDC dc;
    CBitmap target;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    ASSERT_TRUE(target.CreateCompatibleBitmap(&screen, 120, 40));
    CBitmap* pOld = dc.SelectObject(&target);
    CRect clip;
    EXPECT_NE(dc.GetClipBox(&clip), ERROR);
    EXPECT_EQ(clip, CRect(0, 0, 120, 40));

    LOGFONT lf{};
    // A negative height asks for the height of the characters, without the font's internal
    // leading; a positive one would mean the whole cell.
    lf.lfHeight = -16;
    lstrcpynA(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* pOldFont = dc.SelectObject(&font);
    ASSERT_NE(pOldFont, nullptr);

    CSize extent = dc.GetTextExtent("Hello", 5);
    EXPECT_GT(extent.cx, 0);
    EXPECT_GT(extent.cy, 0);
    CRect calc(0, 0, 0, 0);
    dc.DrawText("Hello", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // Two separate ways of measuring must agree on the same size.
    EXPECT_EQ(calc.Size(), extent);

    // Black text on white: ink inside the measured box and nowhere else.
    dc.FillSolidRect(0, 0, 120, 40, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    ASSERT_TRUE(dc.TextOut(4, 4, "Hello", 5));
    // The box starts at the point given to TextOut, so measuring and drawing share one origin.
    CRect box(4, 4, 4 + extent.cx, 4 + extent.cy);
    // Any pixel that is not white counts as ink, including blended edge pixels if the font is
    // smoothed.
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (dc.GetPixel(x, y) != RGB(255, 255, 255))
                ++(box.PtInRect(CPoint(x, y)) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);

    dc.SelectObject(pOldFont);
    dc.SelectObject(pOld);
    AfxDeleteTempMaps();
}

TEST(ImageList, LoadsTheBitmapOfAPluginAndMasksItsWhite) {
    // Loading the plug-in adds its resources to the chain, so the bitmap is found below without
    // naming a module.
    HMODULE hPlugin = LoadLibraryA(QX_AFX_TEST_PLUGIN);
    ASSERT_NE(hPlugin, nullptr);
    {
        // The inner block destroys these objects before the temporary maps are cleared and the
        // plug-in is unloaded.
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(IDB_IMAGES));
        EXPECT_FALSE(bitmap.LoadBitmap(IDB_IMAGES)) << "holds one bitmap";
        BITMAP info{};
        ASSERT_TRUE(bitmap.GetBitmap(&info));
        EXPECT_EQ(info.bmWidth, 32);
        EXPECT_EQ(info.bmHeight, 16);

        CImageList images;
        ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4));
        // The result is the index of the first image added. A bitmap 32 pixels wide holds two
        // images of 16, hence the count of 2.
        EXPECT_EQ(images.Add(&bitmap, RGB(255, 255, 255)), 0);
        EXPECT_EQ(images.GetImageCount(), 2);

        CClientDC screen(nullptr);
        CDC dc;
        CBitmap target;
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(target.CreateCompatibleBitmap(&screen, 40, 20));
        CBitmap* pOld = dc.SelectObject(&target);
        // The grey ground shows through wherever the mask makes an image transparent.
        dc.FillSolidRect(0, 0, 40, 20, kGrey);
        EXPECT_TRUE(images.Draw(&dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
        EXPECT_TRUE(images.Draw(&dc, 1, CPoint(20, 0), ILD_NORMAL));
        EXPECT_EQ(dc.GetPixel(1, 1), kGrey) << "white is transparent";
        EXPECT_EQ(dc.GetPixel(7, 7), RGB(0, 0, 0));
        // The second image was drawn at x = 20, so this is its own pixel (5, 5).
        EXPECT_EQ(dc.GetPixel(25, 5), kRed);
        dc.SelectObject(pOld);

        // After Detach the object no longer owns the list, and the handle must be attached again
        // or destroyed separately.
        HIMAGELIST hList = images.Detach();
        EXPECT_EQ(images.GetSafeHandle(), nullptr);
        EXPECT_TRUE(images.Attach(hList));
        EXPECT_TRUE(images.DeleteImageList());
        // The first deletion cleared the handle, so a second one finds nothing to delete and
        // reports failure.
        EXPECT_FALSE(images.DeleteImageList());
    }
    AfxDeleteTempMaps();
    FreeLibrary(hPlugin);
}

} // namespace
