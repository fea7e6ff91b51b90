// Image lists: splitting a strip, masks from a colour, drawing through the mask.
#include "surfacefixture.h"

#include <qx/imagelist.h>

namespace {

// A 48 by 16 strip of three images like the check-box state images: white background,
// image 1 with a black square at 2..13, image 2 with a red one.
HBITMAP makeStrip(HDC hdc) {
    HBITMAP strip = CreateCompatibleBitmap(hdc, 48, 16);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, strip);
    RECT all{0, 0, 48, 16};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT box1{16 + 2, 2, 16 + 14, 14}, box2{32 + 2, 2, 32 + 14, 14};
    FillRect(mem, &box1, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &box2, red);
    DeleteObject(red);
    SelectObject(mem, old);
    DeleteDC(mem);
    return strip;
}

} // namespace

class ImageListTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        m_list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
        ASSERT_NE(m_list, nullptr);
        HBITMAP strip = makeStrip(m_hdc);
        ASSERT_EQ(ImageList_AddMasked(m_list, strip, RGB(255, 255, 255)), 0);
        DeleteObject(strip); // the list keeps its own copy
    }
    void TearDown() override {
        ImageList_Destroy(m_list);
        SurfaceTest::TearDown();
    }
    HIMAGELIST m_list = nullptr;
};

TEST_F(ImageListTest, AStripSplitsIntoImagesOfTheListsWidth) {
    EXPECT_EQ(ImageList_GetImageCount(m_list), 3);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(m_list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(m_list, 2, &info));
    EXPECT_EQ(info.rcImage.left, 32);
    EXPECT_EQ(info.rcImage.right, 48);
    EXPECT_NE(info.hbmMask, nullptr);
    EXPECT_FALSE(ImageList_GetImageInfo(m_list, 3, &info));
    // The list grows past its initial room.
    HBITMAP one = CreateCompatibleBitmap(m_hdc, 20, 16); // the last 4 columns are dropped
    EXPECT_EQ(ImageList_Add(m_list, one, nullptr), 3);
    EXPECT_EQ(ImageList_GetImageCount(m_list), 4);
    HBITMAP narrow = CreateCompatibleBitmap(m_hdc, 8, 16);
    EXPECT_EQ(ImageList_Add(m_list, narrow, nullptr), -1);
    DeleteObject(one);
    DeleteObject(narrow);
}

TEST_F(ImageListTest, DrawingGoesThroughTheMask) {
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(m_hdc, &all, green);
    DeleteObject(green);
    ASSERT_TRUE(ImageList_Draw(m_list, 1, m_hdc, 4, 4, ILD_TRANSPARENT));
    EXPECT_EQ(at(4 + 1, 4 + 1), 0x00FF00u); // white was the mask colour
    EXPECT_EQ(at(4 + 2, 4 + 2), 0x000000u);
    EXPECT_EQ(at(4 + 13, 4 + 13), 0x000000u);
    EXPECT_EQ(at(4 + 14, 4 + 14), 0x00FF00u);

    // Image 2 (red) drawn normally with the default background CLR_NONE is transparent too;
    // with a background colour the transparent pixels take it.
    ImageList_Draw(m_list, 2, m_hdc, 30, 4, ILD_NORMAL);
    EXPECT_EQ(at(30 + 5, 4 + 5), 0xFF0000u);
    EXPECT_EQ(at(30 + 1, 4 + 1), 0x00FF00u);
    EXPECT_EQ(ImageList_SetBkColor(m_list, RGB(0, 0, 255)), CLR_NONE);
    ImageList_Draw(m_list, 2, m_hdc, 30, 20, ILD_NORMAL);
    EXPECT_EQ(at(30 + 1, 20 + 1), 0x0000FFu);
    ImageList_Draw(m_list, 0, m_hdc, 46, 20, ILD_TRANSPARENT);
    EXPECT_EQ(at(50, 25), 0x00FF00u); // image 0 is all mask

    EXPECT_FALSE(ImageList_Draw(m_list, 3, m_hdc, 0, 0, ILD_NORMAL));
}

TEST_F(ImageListTest, RemoveShiftsAndDestroyInvalidates) {
    ASSERT_TRUE(ImageList_Remove(m_list, 0));
    EXPECT_EQ(ImageList_GetImageCount(m_list), 2);
    ImageList_Draw(m_list, 1, m_hdc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(at(5, 5), 0xFF0000u); // the red image moved to index 1
    EXPECT_FALSE(ImageList_Remove(m_list, 5));

    HIMAGELIST copy = ImageList_Duplicate(m_list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(copy), 2);
    IMAGEINFO info{};
    ImageList_GetImageInfo(copy, 0, &info);
    ASSERT_TRUE(ImageList_Destroy(copy));
    EXPECT_FALSE(ImageList_Destroy(copy));
    EXPECT_EQ(ImageList_GetImageCount(copy), 0);
    EXPECT_EQ(GetObjectType(info.hbmImage), 0u); // its bitmaps went with it
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(m_list)));
    EXPECT_TRUE(ImageList_Remove(m_list, -1));
    EXPECT_EQ(ImageList_GetImageCount(m_list), 0);
}

TEST_F(ImageListTest, ListWithoutMaskDrawsEveryPixel) {
    HIMAGELIST plain = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HBITMAP strip = makeStrip(m_hdc);
    EXPECT_EQ(ImageList_AddMasked(plain, strip, RGB(255, 255, 255)), 0);
    ImageList_Draw(plain, 1, m_hdc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), nullptr);
    ImageList_Destroy(plain);
    DeleteObject(strip);
}
