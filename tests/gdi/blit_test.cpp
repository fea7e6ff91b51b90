// Block transfers: raster operations, memory DCs, monochrome conversion, overlap, stretching.
#include "surfacefixture.h"

// Adds to the surface DC m_hdc a memory DC, m_mem, with an 8 by 8 colour bitmap selected into it,
// which most tests here use as the source of a transfer.
class BlitTest : public SurfaceTest {
protected:
    void SetUp() override {
        // The base goes first, as the lines below need its m_hdc.
        SurfaceTest::SetUp();
        m_mem = CreateCompatibleDC(m_hdc);
        m_bitmap = CreateCompatibleBitmap(m_hdc, 8, 8);
        SelectObject(m_mem, m_bitmap);
    }
    void TearDown() override {
        // The DC is deleted before the bitmap, which cannot be deleted while selected.
        DeleteDC(m_mem);
        DeleteObject(m_bitmap);
        SurfaceTest::TearDown();
    }
    HDC m_mem = nullptr;
    HBITMAP m_bitmap = nullptr;
};

TEST_F(BlitTest, RasterOperationsCombineSourcePatternAndDestination) {
    const COLORREF src = RGB(0xF0, 0x0F, 0x33), dst = RGB(0x3C, 0x55, 0xFF);
    const COLORREF brush = RGB(0x81, 0x42, 0x24);
    // The expected colours apply the operation to the whole COLORREF at once. SRCAND, for example,
    // gives 0xF0 & 0x3C = 0x30 for red. Inverting also sets the unused top byte, hence the mask.
    struct Case {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, src},
        {SRCAND, src & dst},
        {SRCPAINT, src | dst},
        {SRCINVERT, src ^ dst},
        {NOTSRCCOPY, ~src & 0xFFFFFF},
        {SRCERASE, src & ~dst & 0xFFFFFF},
        {PATCOPY, brush},
        {PATINVERT, brush ^ dst},
        {DSTINVERT, ~dst & 0xFFFFFF},
        {MERGECOPY, src & brush},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    HBRUSH hbr = CreateSolidBrush(brush);
    for (const Case& c : cases) {
        RECT r{0, 0, 8, 8};
        // Both sides are filled again for each case, as the previous transfer changed the
        // destination.
        HBRUSH s = CreateSolidBrush(src), d = CreateSolidBrush(dst);
        FillRect(m_mem, &r, s);
        FillRect(m_hdc, &r, d);
        // The pattern comes from the brush selected into the destination DC. Selecting the old one
        // back afterwards lets hbr be deleted at the end.
        HGDIOBJ old = SelectObject(m_hdc, hbr);
        ASSERT_TRUE(BitBlt(m_hdc, 1, 1, 4, 4, m_mem, 0, 0, c.rop)) << std::hex << c.rop;
        SelectObject(m_hdc, old);
        EXPECT_EQ(GetPixel(m_hdc, 2, 2), c.expected) << std::hex << c.rop;
        // The target covers 1 to 4 both ways, so (5, 5) is the first pixel past its corner.
        EXPECT_EQ(GetPixel(m_hdc, 5, 5), dst) << std::hex << c.rop; // outside the target
        DeleteObject(s);
        DeleteObject(d);
    }
    DeleteObject(hbr);
}

TEST_F(BlitTest, SourceOutsideItsBitmapIsNotRead) {
    RECT r{0, 0, 8, 8};
    FillRect(m_mem, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // From (4, 4) the 8 by 8 source has 4 by 4 pixels left, so 16 of the 400 requested are drawn
    // and the others keep the background.
    ASSERT_TRUE(BitBlt(m_hdc, 0, 0, 20, 20, m_mem, 4, 4, SRCCOPY));
    EXPECT_EQ(painted(), 16);
    EXPECT_EQ(at(3, 3), 0xFFFFFFu);
    EXPECT_EQ(at(4, 4), kBackground);
    EXPECT_FALSE(BitBlt(m_hdc, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    // BLACKNESS takes nothing from a source, so a null one is accepted, unlike for SRCCOPY.
    EXPECT_TRUE(BitBlt(m_hdc, 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
}

TEST_F(BlitTest, OverlappingCopyWithinOneSurface) {
    for (int x = 0; x < 8; ++x)
        SetPixel(m_hdc, x, 0, RGB(x * 10, 0, 0));
    // Source and target overlap by six pixels. A plain left-to-right copy would overwrite x = 2
    // before reading it and repeat 0, 10, 0, 10 along the row.
    BitBlt(m_hdc, 2, 0, 8, 1, m_hdc, 0, 0, SRCCOPY);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetPixel(m_hdc, x + 2, 0), RGB(x * 10, 0, 0)) << x;
}

TEST_F(BlitTest, MonochromeConversionUsesTextAndBackgroundColours) {
    HDC monoDc = CreateCompatibleDC(nullptr);
    // A fresh memory DC holds a monochrome bitmap, so its compatible bitmaps are monochrome.
    HBITMAP mono = CreateCompatibleBitmap(monoDc, 4, 1);
    BITMAP bm{};
    GetObjectA(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    SelectObject(monoDc, mono);
    // Colour to monochrome: the source's background colour becomes white, the rest black.
    SetPixel(m_mem, 0, 0, RGB(255, 0, 0));
    SetPixel(m_mem, 1, 0, RGB(0, 255, 0));
    // The colour compared against is that of the source DC, so it is set on m_mem.
    SetBkColor(m_mem, RGB(255, 0, 0));
    BitBlt(monoDc, 0, 0, 2, 1, m_mem, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(monoDc, 1, 0), RGB(0, 0, 0));
    // Monochrome to colour: black takes the text colour, white the background colour.
    SetTextColor(m_hdc, RGB(0, 0, 200));
    // In this direction both colours come from the destination DC. The white pixel 0 becomes
    // RGB(200, 0, 0) and the black pixel 1 RGB(0, 0, 200).
    SetBkColor(m_hdc, RGB(200, 0, 0));
    BitBlt(m_hdc, 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(m_hdc, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(m_hdc, 1, 0), RGB(0, 0, 200));
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST_F(BlitTest, StretchBltScalesAndMirrors) {
    SetPixel(m_mem, 0, 0, RGB(255, 0, 0));
    SetPixel(m_mem, 1, 0, RGB(0, 0, 255));
    // Each source pixel becomes 4 wide and 2 high, so the colour changes between x = 3 and x = 4.
    ASSERT_TRUE(StretchBlt(m_hdc, 0, 0, 8, 2, m_mem, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(m_hdc, 3, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m_hdc, 4, 0), RGB(0, 0, 255));
    // A width of -2 from x = 9 covers 8 and then 7, leaving 9 itself untouched; source pixel 0
    // lands on the right.
    ASSERT_TRUE(StretchBlt(m_hdc, 9, 0, -2, 1, m_mem, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(m_hdc, 8, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m_hdc, 7, 0), RGB(0, 0, 255));
    EXPECT_EQ(at(9, 0), kBackground);
}
