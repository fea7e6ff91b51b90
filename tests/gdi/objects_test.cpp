// Object handles: creation, selection, deletion, descriptions and misuse.
#include "surfacefixture.h"

#include <cstring>

using ObjectsTest = SurfaceTest;

// SelectObject returns the handle it displaces, so the first three calls reveal what a new DC
// starts with: BLACK_PEN, WHITE_BRUSH and DEFAULT_GUI_FONT.
TEST_F(ObjectsTest, SelectObjectAnswersThePreviousObjectOfEachKind) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    EXPECT_EQ(SelectObject(m_hdc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(m_hdc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(m_hdc, font), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(GetCurrentObject(m_hdc, OBJ_PEN), pen);
    // The pen leaves the DC here, before its deletion. The brush and font are still selected when
    // they are deleted, and DeleteObject is expected to answer TRUE for them too.
    EXPECT_EQ(SelectObject(m_hdc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(font));
}

TEST_F(ObjectsTest, StaleAndWrongKindHandlesAreRefused) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    ASSERT_TRUE(DeleteObject(pen));
    // Clears the last error, so that the code checked below must come from the second
    // DeleteObject.
    SetLastError(0);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SelectObject(m_hdc, pen), nullptr);
    EXPECT_EQ(GetObjectA(pen, 0, nullptr), 0);
    EXPECT_EQ(GetObjectType(pen), 0u);

    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(brush))); // a brush is no DC
    EXPECT_FALSE(DeleteObject(m_hdc));                    // a DC is no object
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(brush), brush), nullptr);
    RECT r{0, 0, 4, 4};
    // Neither a deleted pen nor an integer that no creation call returned may act as a brush. Both
    // fills must fail without touching a pixel, which painted() confirms for the two together.
    EXPECT_FALSE(FillRect(m_hdc, &r, reinterpret_cast<HBRUSH>(pen)));
    EXPECT_FALSE(FillRect(m_hdc, &r, reinterpret_cast<HBRUSH>(uintptr_t(0x1234))));
    EXPECT_EQ(painted(), 0);
    DeleteObject(brush);

    // A bitmap fits only a memory DC, and only one at a time.
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_EQ(SelectObject(m_hdc, bitmap), nullptr);
    HDC mem1 = CreateCompatibleDC(nullptr), mem2 = CreateCompatibleDC(nullptr);
    // The first memory DC takes the bitmap, and the second is refused for as long as that
    // selection lasts.
    EXPECT_NE(SelectObject(mem1, bitmap), nullptr);
    EXPECT_EQ(SelectObject(mem2, bitmap), nullptr);
    DeleteDC(mem1);
    EXPECT_NE(SelectObject(mem2, bitmap), nullptr); // free again once its DC is gone
    DeleteDC(mem2);
    DeleteObject(bitmap);
}

TEST_F(ObjectsTest, StockObjectsSurviveDeletion) {
    for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN,
                      DEFAULT_GUI_FONT, SYSTEM_FONT, ANSI_VAR_FONT}) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr) << index;
        // Deleting a stock object reports success yet has no effect: the handle must still have a
        // type afterwards.
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_NE(GetObjectType(stock), 0u) << index;
    }
    // Index 9 is a gap in the stock numbering, between NULL_PEN (8) and OEM_FIXED_FONT (10).
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
}

TEST_F(ObjectsTest, AnObjectDeletedWhileSelectedKeepsDrawing) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(m_hdc, brush);
    // Without a pen, Rectangle paints nothing but its fill, so the pixel at (1, 1) shows the
    // colour of the deleted brush.
    SelectObject(m_hdc, GetStockObject(NULL_PEN));
    DeleteObject(brush);
    Rectangle(m_hdc, 0, 0, 5, 5);
    EXPECT_EQ(at(1, 1), px(RGB(1, 2, 3)));
}

TEST_F(ObjectsTest, GetObjectDescribesEachKind) {
    HPEN pen = CreatePen(PS_DOT, 3, RGB(10, 20, 30));
    LOGPEN lp{};
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));

    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectA(GetStockObject(NULL_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));

    // Zeroing matters: the memcmp below covers the whole record, including the bytes after the
    // face name's terminator.
    LOGFONTA in{};
    in.lfHeight = -13;
    in.lfWeight = FW_BOLD;
    in.lfItalic = 1;
    std::strcpy(in.lfFaceName, "Tahoma");
    HFONT font = CreateFontIndirectA(&in);
    LOGFONTA out{};
    // A LOGFONTA takes 60 bytes: five 4-byte LONGs, eight single-byte fields and a 32-byte face
    // name.
    EXPECT_EQ(GetObjectA(font, sizeof out, &out), 60);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    // A null buffer asks for the size needed instead of a copy.
    EXPECT_EQ(GetObjectA(font, 0, nullptr), 60);

    // One row of 17 one-bit pixels needs 3 bytes, which WORD alignment rounds up to 4.
    HBITMAP bitmap = CreateBitmap(17, 3, 1, 1, nullptr);
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 17);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 4); // rows are WORD-aligned
    // A short buffer gets a bounded copy.
    char small[4] = {};
    EXPECT_EQ(GetObjectA(bitmap, sizeof small, small), 4);
    for (HGDIOBJ h : {HGDIOBJ(pen), HGDIOBJ(font), HGDIOBJ(bitmap)})
        DeleteObject(h);
}

TEST_F(ObjectsTest, BadCreationArgumentsAreRefused) {
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
    EXPECT_EQ(CreatePen(PS_SOLID, -1, 0), nullptr);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(0, 4, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);
    // The pixel count is 2^40, which wraps to 0 in 32 bits, so the size has to be checked in wider
    // arithmetic or by limits on each side.
    EXPECT_EQ(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr), nullptr);
    EXPECT_EQ(qxCreateSurfaceDC(nullptr, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(qxCreateSurfaceDC(&m_surface, 0, 0, nullptr, 2), nullptr);
}
