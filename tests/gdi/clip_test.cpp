// Clipping: the owner's clip list, the DC's own clip, origins and saved states.
#include "surfacefixture.h"

using ClipTest = SurfaceTest;

TEST_F(ClipTest, DrawingStaysInsideTheOwnersClipList) {
    // These rectangles are in surface coordinates, unaffected by the origin (5, 2) passed below.
    // They hold 100 and 50 pixels.
    RECT clips[] = {{0, 0, 10, 10}, {20, 0, 30, 5}};
    HDC hdc = qxCreateSurfaceDC(&m_surface, 5, 2, clips, 2);
    ASSERT_NE(hdc, nullptr);
    RECT all{-100, -100, 100, 100};
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(painted(), 100 + 50);
    EXPECT_EQ(at(9, 9), 0u);
    EXPECT_EQ(at(10, 0), kBackground);
    EXPECT_EQ(at(25, 4), 0u);
    // The clip box is the bounding box in logical coordinates.
    RECT box{};
    EXPECT_EQ(GetClipBox(hdc, &box), COMPLEXREGION);
    // The bounds 0, 0, 30, 10 on the surface, less the origin (5, 2), give -5, -2, 25, 8.
    EXPECT_EQ(box.left, -5);
    EXPECT_EQ(box.top, -2);
    EXPECT_EQ(box.right, 25);
    EXPECT_EQ(box.bottom, 8);
    // Logical (0,0) is surface (5,2).
    SetPixel(hdc, 0, 0, RGB(255, 255, 255));
    EXPECT_EQ(at(5, 2), 0xFFFFFFu);
    DeleteDC(hdc);
}

TEST_F(ClipTest, MovingTheDcDropsTheUsersClip) {
    IntersectClipRect(m_hdc, 0, 0, 2, 2);
    RECT one{30, 30, 40, 40};
    // The new clip is given in surface coordinates: 30 to 40 less the new origin 10 reads back as
    // 20 to 30. Had the 2 by 2 clip survived, the box would be empty.
    ASSERT_TRUE(qxSetSurfaceDCClip(m_hdc, 10, 10, &one, 1));
    RECT box{};
    EXPECT_EQ(GetClipBox(m_hdc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.right, 30);
    HDC memory = CreateCompatibleDC(nullptr);
    // A memory DC has no surface clip to replace, so the call is refused.
    EXPECT_FALSE(qxSetSurfaceDCClip(memory, 0, 0, nullptr, 0));
    DeleteDC(memory);
}

TEST_F(ClipTest, IntersectExcludeAndSelectClipRgn) {
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(IntersectClipRect(m_hdc, 0, 0, 10, 10), SIMPLEREGION);
    // The hole is 6 by 6, which leaves 100 - 36 pixels and a region that is no longer one
    // rectangle.
    EXPECT_EQ(ExcludeClipRect(m_hdc, 2, 2, 8, 8), COMPLEXREGION);
    FillRect(m_hdc, &all, black);
    EXPECT_EQ(painted(), 100 - 36);
    EXPECT_EQ(at(5, 5), kBackground);

    reset();
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(10, 0, 12, 2);
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(SelectClipRgn(m_hdc, both), COMPLEXREGION);
    DeleteObject(both); // the DC keeps its own copy
    FillRect(m_hdc, &all, black);
    EXPECT_EQ(painted(), 16 + 4);
    // A null region removes the DC's own clip, leaving the whole surface open.
    EXPECT_EQ(SelectClipRgn(m_hdc, nullptr), SIMPLEREGION);
    FillRect(m_hdc, &all, black);
    EXPECT_EQ(painted(), kWidth * kHeight);
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(ClipTest, RegionCombinations) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so an empty one is made first.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    // The squares of 100 share 5 by 5 = 25 pixels: the union is 200 - 25 = 175, the difference 100
    // - 25 = 75 and the exclusive or 175 - 25 = 150.
    struct Case {
        int mode, type, area;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, 25},   {RGN_OR, COMPLEXREGION, 175},  {RGN_DIFF, COMPLEXREGION, 75},
        {RGN_XOR, COMPLEXREGION, 150}, {RGN_COPY, SIMPLEREGION, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.type) << c.mode;
        // Counting points checks the shape itself, beyond the returned type; 0 to 15 covers both
        // squares, which end at 15.
        int area = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                area += PtInRegion(r, x, y);
        EXPECT_EQ(area, c.area) << c.mode;
    }
    // An unknown mode and a handle that is no region both yield ERROR.
    EXPECT_EQ(CombineRgn(r, a, b, 99), ERROR);
    EXPECT_EQ(CombineRgn(r, a, reinterpret_cast<HRGN>(m_hdc), RGN_AND), ERROR);
    RECT box{};
    CombineRgn(r, a, b, RGN_OR);
    EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 15);
    for (HRGN h : {a, b, r})
        DeleteObject(h);
}

TEST_F(ClipTest, SaveAndRestoreBringBackClipOriginAndObjects) {
    int level = SaveDC(m_hdc);
    EXPECT_EQ(level, 1);
    SetViewportOrgEx(m_hdc, 10, 10, nullptr);
    // The origin was moved first, so this logical rectangle covers surface pixels 10 and 11 both
    // ways, the four counted below.
    IntersectClipRect(m_hdc, 0, 0, 2, 2);
    SetTextColor(m_hdc, RGB(1, 1, 1));
    SelectObject(m_hdc, GetStockObject(NULL_PEN));
    RECT all{-50, -50, 100, 100};
    FillRect(m_hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(painted(), 4);
    EXPECT_EQ(at(10, 10), 0u);
    // -1 restores the most recently saved state and takes it off the stack, which is why restoring
    // level 1 fails at the end.
    ASSERT_TRUE(RestoreDC(m_hdc, -1));
    EXPECT_EQ(GetTextColor(m_hdc), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(m_hdc, OBJ_PEN), GetStockObject(BLACK_PEN));
    RECT box{};
    GetClipBox(m_hdc, &box);
    EXPECT_EQ(box.right, kWidth);
    EXPECT_FALSE(RestoreDC(m_hdc, 1)); // nothing saved any more
}
