// Pixel rules of lines, fills, frames, 3-D edges and focus rectangles.
#include "surfacefixture.h"

#include <cstdint>

using RasterTest = SurfaceTest;

// The DC's default black pen draws each line, so a painted start pixel reads 0 against the
// 0x123456 background.
TEST_F(RasterTest, LineToStopsBeforeItsEndPoint) {
    struct Case {
        POINT from, to;
        int pixels;
    } cases[] = {
        {{2, 5}, {12, 5}, 10}, // horizontal
        {{5, 2}, {5, 9}, 7},   // vertical
        {{2, 2}, {8, 8}, 6},   // diagonal
        {{12, 5}, {2, 5}, 10}, // right to left
        {{3, 3}, {3, 3}, 0},   // a point draws nothing
    };
    for (const Case& c : cases) {
        // Each case needs clean pixels, because painted() counts over the whole surface.
        reset();
        MoveToEx(m_hdc, c.from.x, c.from.y, nullptr);
        ASSERT_TRUE(LineTo(m_hdc, c.to.x, c.to.y));
        EXPECT_EQ(painted(), c.pixels);
        EXPECT_EQ(at(c.to.x, c.to.y), kBackground);
        // In the last case the start is also the end, which stays unpainted, so the start is
        // checked just for lines that draw something.
        if (c.pixels) {
            EXPECT_EQ(at(c.from.x, c.from.y), 0u);
        }
        POINT pos{};
        // The current position moves to the end point even though that pixel was not drawn.
        GetCurrentPositionEx(m_hdc, &pos);
        EXPECT_EQ(pos.x, c.to.x);
    }
}

TEST_F(RasterTest, PenStylesAndWidths) {
    HPEN dot = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    SelectObject(m_hdc, dot);
    // In OPAQUE mode the gaps between dots would be filled with the background colour. TRANSPARENT
    // leaves them alone, so pixel 1 still shows the surface.
    SetBkMode(m_hdc, TRANSPARENT);
    MoveToEx(m_hdc, 0, 1, nullptr);
    LineTo(m_hdc, 10, 1);
    EXPECT_EQ(at(0, 1), 0xFF0000u);
    EXPECT_EQ(at(1, 1), kBackground);
    EXPECT_EQ(at(2, 1), 0xFF0000u);

    HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
    // SelectObject hands back the dotted pen, which is then out of the DC and can be deleted in
    // the same statement.
    DeleteObject(SelectObject(m_hdc, wide));
    MoveToEx(m_hdc, 5, 10, nullptr);
    LineTo(m_hdc, 15, 10);
    // A width of 3 is centred on the line: y = 10 covers rows 9 to 11, and row 12 stays clear.
    EXPECT_EQ(at(8, 9), 0x0000FFu);
    EXPECT_EQ(at(8, 11), 0x0000FFu);
    EXPECT_EQ(at(8, 12), kBackground);

    // Selecting the null pen takes the wide pen out of the DC before it is deleted.
    SelectObject(m_hdc, GetStockObject(NULL_PEN));
    DeleteObject(wide);
    // Earlier lines are still on the surface, so the null pen is judged by an unchanged count
    // rather than by zero.
    int before = painted();
    MoveToEx(m_hdc, 0, 20, nullptr);
    LineTo(m_hdc, 20, 20);
    EXPECT_EQ(painted(), before);

    POINT pts[] = {{0, 30}, {5, 30}, {5, 35}};
    SelectObject(m_hdc, GetStockObject(WHITE_PEN));
    // Each segment leaves out its end point, but the next one starts there and paints it. Just the
    // last point of the whole polyline, (5, 35), stays clear.
    Polyline(m_hdc, pts, 3);
    EXPECT_EQ(at(4, 30), 0xFFFFFFu);
    EXPECT_EQ(at(5, 34), 0xFFFFFFu);
    EXPECT_EQ(at(5, 35), kBackground);
}

TEST_F(RasterTest, FillRectCoversLeftTopButNotRightBottom) {
    RECT r{2, 3, 6, 8};
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    // Columns 2 to 5 and rows 3 to 7 are filled, 20 pixels in all.
    ASSERT_TRUE(FillRect(m_hdc, &r, brush));
    EXPECT_EQ(painted(), 4 * 5);
    EXPECT_EQ(at(2, 3), 0x008000u);
    EXPECT_EQ(at(5, 7), 0x008000u);
    EXPECT_EQ(at(6, 7), kBackground);
    EXPECT_EQ(at(5, 8), kBackground);
    DeleteObject(brush);

    // A system colour index + 1 stands for that colour's brush.
    RECT s{10, 10, 12, 12};
    // The added 1 keeps colour index 0 distinct from a null brush handle.
    FillRect(m_hdc, &s, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(at(10, 10), 0xC0C0C0u);
}

TEST_F(RasterTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    SelectObject(m_hdc, GetStockObject(BLACK_PEN));
    SelectObject(m_hdc, GetStockObject(WHITE_BRUSH));
    // The outline lies inside the right and bottom limits: it runs along columns 2 and 7 and rows
    // 2 and 5.
    Rectangle(m_hdc, 2, 2, 8, 6);
    EXPECT_EQ(at(2, 2), 0u);
    EXPECT_EQ(at(7, 5), 0u);
    EXPECT_EQ(at(3, 3), 0xFFFFFFu);
    EXPECT_EQ(at(8, 5), kBackground);
    EXPECT_EQ(at(7, 6), kBackground);

    // Without a pen the fill ends one pixel short on the right and bottom.
    SelectObject(m_hdc, GetStockObject(NULL_PEN));
    // With a pen the figure would reach column 23 and row 5. Here the fill stops at column 22 and
    // row 4.
    Rectangle(m_hdc, 20, 2, 24, 6);
    EXPECT_EQ(at(22, 4), 0xFFFFFFu);
    EXPECT_EQ(at(23, 4), kBackground);
    EXPECT_EQ(at(22, 5), kBackground);
}

TEST_F(RasterTest, FrameRectAndInvertRect) {
    RECT r{1, 1, 5, 5};
    FrameRect(m_hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A one-pixel frame of a 4 by 4 square is 16 pixels less the 4 inside.
    EXPECT_EQ(painted(), 12);
    EXPECT_EQ(at(2, 2), kBackground);
    // The inversion covers frame and inside alike: black turns white, and 0x123456 turns into
    // 0xEDCBA9. The mask drops the top byte that ~ sets.
    InvertRect(m_hdc, &r);
    EXPECT_EQ(at(1, 1), 0xFFFFFFu);
    EXPECT_EQ(at(2, 2), ~kBackground & 0xFFFFFFu);
}

TEST_F(RasterTest, DrawEdgeColoursOfEachRing) {
    const uint32_t light = px(GetSysColor(COLOR_3DLIGHT)), hi = px(GetSysColor(COLOR_BTNHIGHLIGHT));
    const uint32_t shadow = px(GetSysColor(COLOR_BTNSHADOW)),
                   dark = px(GetSysColor(COLOR_3DDKSHADOW));
    struct Case {
        UINT edge;
        UINT extra;
        // TL stands for the top and left lines, BR for the bottom and right ones. The outer ring
        // lies on the rectangle's border pixels and the inner ring one pixel further in.
        uint32_t outerTL, outerBR, innerTL, innerBR;
    } cases[] = {
        {EDGE_RAISED, 0, light, dark, hi, shadow},
        {EDGE_SUNKEN, 0, shadow, hi, dark, light},
        {EDGE_ETCHED, 0, shadow, hi, hi, shadow},
        {EDGE_RAISED, BF_SOFT, hi, dark, light, shadow},
    };
    for (const Case& c : cases) {
        reset();
        RECT r{10, 10, 30, 20};
        // BF_MIDDLE fills the inside with the button face colour. BF_ADJUST shrinks r past both
        // rings, two pixels a side, from {10, 10, 30, 20} to {12, 12, 28, 18}. BF_SOFT swaps the
        // two light colours of a raised edge.
        ASSERT_TRUE(DrawEdge(m_hdc, &r, c.edge, BF_RECT | BF_ADJUST | BF_MIDDLE | c.extra));
        EXPECT_EQ(at(15, 10), c.outerTL) << c.edge;
        EXPECT_EQ(at(10, 15), c.outerTL);
        EXPECT_EQ(at(15, 19), c.outerBR);
        EXPECT_EQ(at(29, 15), c.outerBR);
        EXPECT_EQ(at(15, 11), c.innerTL);
        EXPECT_EQ(at(15, 18), c.innerBR);
        // The bottom/right lines own the top-right and bottom-left corners.
        EXPECT_EQ(at(29, 10), c.outerBR);
        EXPECT_EQ(at(10, 19), c.outerBR);
        EXPECT_EQ(at(20, 15), px(GetSysColor(COLOR_BTNFACE)));
        EXPECT_EQ(r.left, 12);
        EXPECT_EQ(r.top, 12);
        EXPECT_EQ(r.right, 28);
        EXPECT_EQ(r.bottom, 18);
        EXPECT_EQ(at(30, 15), kBackground);
    }
}

TEST_F(RasterTest, DrawEdgeDrawsOnlyTheSidesAsked) {
    RECT r{0, 0, 10, 10};
    // One ring on one side is a single row of 10 pixels, at y = 9 because bottom is exclusive.
    DrawEdge(m_hdc, &r, BDR_SUNKENOUTER, BF_BOTTOM);
    EXPECT_EQ(painted(), 10);
    EXPECT_EQ(at(0, 9), px(GetSysColor(COLOR_BTNHIGHLIGHT)));
}

TEST_F(RasterTest, FocusRectInvertsEveryOtherFramePixelAndUndoesItself) {
    RECT r{4, 4, 14, 10};
    // The dots start at the top-left corner and skip every second pixel. Each dot inverts what
    // lies under it, so the second call on the same rectangle restores the surface.
    ASSERT_TRUE(DrawFocusRect(m_hdc, &r));
    const uint32_t inverted = ~kBackground & 0xFFFFFFu;
    EXPECT_EQ(at(4, 4), inverted);
    EXPECT_EQ(at(5, 4), kBackground);
    EXPECT_EQ(at(6, 4), inverted);
    EXPECT_EQ(at(4, 5), kBackground);
    EXPECT_EQ(at(4, 6), inverted);
    EXPECT_EQ(at(8, 7), kBackground); // inside stays
    // Ten by six has a perimeter of 28 pixels, half of them dotted.
    EXPECT_EQ(painted(), 14);
    DrawFocusRect(m_hdc, &r);
    EXPECT_EQ(painted(), 0);
}

TEST_F(RasterTest, PixelsAndPolygons) {
    EXPECT_EQ(SetPixel(m_hdc, 3, 3, RGB(9, 8, 7)), RGB(9, 8, 7));
    EXPECT_EQ(GetPixel(m_hdc, 3, 3), RGB(9, 8, 7));
    EXPECT_EQ(GetPixel(m_hdc, -1, 3), CLR_INVALID);
    // Valid columns run from 0 to kWidth - 1, so kWidth is the first one outside.
    EXPECT_EQ(SetPixel(m_hdc, kWidth, 0, 0), CLR_INVALID);

    SelectObject(m_hdc, GetStockObject(NULL_PEN));
    SelectObject(m_hdc, GetStockObject(BLACK_BRUSH));
    POINT tri[] = {{20, 20}, {30, 20}, {20, 30}};
    // The slanted side runs along x + y = 50, so (21, 21) is inside and (29, 29) is beyond it.
    // With no pen selected, the black must come from the fill.
    Polygon(m_hdc, tri, 3);
    EXPECT_EQ(at(21, 21), 0u);
    EXPECT_EQ(at(29, 29), kBackground);
}

TEST_F(RasterTest, ExtremeCoordinatesNeitherOverflowNorStall) {
    // The distance from lo to hi is 4294967295, which does not fit in an int. Drawing code must
    // widen or clip before it subtracts, and must not step through every pixel outside the
    // surface.
    const int lo = INT32_MIN, hi = INT32_MAX;
    // A line between far points still crosses the surface on its diagonal.
    MoveToEx(m_hdc, lo, lo, nullptr);
    LineTo(m_hdc, hi, hi);
    EXPECT_EQ(at(5, 5), 0u);
    EXPECT_EQ(at(6, 5), kBackground);

    reset();
    RECT huge{lo, lo, hi, hi};
    FillRect(m_hdc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The fill is clipped to the surface, 64 * 40 = 2560 pixels.
    EXPECT_EQ(painted(), kWidth * kHeight);
    reset();
    FrameRect(m_hdc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawFocusRect(m_hdc, &huge);
    DrawEdge(m_hdc, &huge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The null brush leaves Rectangle nothing but its outline. A filled one would cover the
    // surface and spoil the count below.
    SelectObject(m_hdc, GetStockObject(NULL_BRUSH));
    Rectangle(m_hdc, lo, lo, hi, hi);
    EXPECT_EQ(painted(), 0); // every outline lies far outside
    // The text and blit calls from here on have no pixel checks. They need only return, without
    // overflow or an endless loop.
    TextOutA(m_hdc, hi, hi, "x", 1);
    TextOutA(m_hdc, lo, lo, "x", 1);
    DrawTextA(m_hdc, "text", -1, &huge, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    BitBlt(m_hdc, hi, hi, hi, hi, m_hdc, lo, lo, SRCCOPY);
    PatBlt(m_hdc, hi, hi, lo, lo, BLACKNESS);
    EXPECT_EQ(SetPixel(m_hdc, hi, lo, 0), CLR_INVALID);
    SetViewportOrgEx(m_hdc, hi, hi, nullptr);
    // Added to the origin already set, this offset goes past INT32_MAX, and the fill that follows
    // has to cope with the resulting origin.
    OffsetViewportOrgEx(m_hdc, hi, hi, nullptr);
    FillRect(m_hdc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HRGN rgn = CreateRectRgn(lo, lo, hi, hi);
    // Moving the right edge from hi by another hi also passes the int range, yet the call must
    // still report a region rather than ERROR.
    EXPECT_NE(OffsetRgn(rgn, hi, hi), ERROR);
    DeleteObject(rgn);
}
