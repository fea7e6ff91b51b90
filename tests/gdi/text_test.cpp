// Text: metrics of the default font, measuring against drawing, DrawText formatting.
#include "surfacefixture.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Draws and measures text on a white 200 by 40 framebuffer and checks one against the other.
// extent() gives the size the font code reports, and ink() gives the box of pixels that are no
// longer white. A test that draws again and needs a fresh picture must first refill m_big with
// white, or the old ink is counted too. SetUp and TearDown replace those of SurfaceTest without
// calling them, so tests here use m_dc and never m_hdc. The thread test at the end stands outside
// the fixture and gives each thread its own surface.
class TextTest : public SurfaceTest {
protected:
    static constexpr int kW = 200;
    static constexpr int kH = 40;
    void SetUp() override {
        // The buffer must have its full size before its address goes into the surface below.
        m_big.assign(size_t(kW) * kH, 0xFFFFFF);
        m_bigSurface = qx::Surface{m_big.data(), kW, kH, kW};
        m_dc = qxCreateSurfaceDC(&m_bigSurface, 0, 0, nullptr, 0);
        ASSERT_NE(m_dc, nullptr);
        // Keeps the cell's background out of the picture, so ink() finds glyph pixels only.
        SetBkMode(m_dc, TRANSPARENT);
    }
    void TearDown() override { DeleteDC(m_dc); }

    // Columns and rows of non-white pixels.
    struct Ink {
        // right and bottom are one past the last pixel: a single pixel at (10, 5) gives 10, 11, 5,
        // 6. The start values lose to the first pixel found, and right stays -1 when there is
        // none.
        int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
        bool any() const { return right >= 0; }
    };
    // Scans the rows from top up to, but not including, bottom.
    Ink ink(int top = 0, int bottom = kH) const {
        Ink k;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kW; ++x)
                if (m_big[size_t(y) * kW + x] != 0xFFFFFF) {
                    k.left = std::min(k.left, x);
                    k.right = std::max(k.right, x + 1);
                    k.top = std::min(k.top, y);
                    k.bottom = std::max(k.bottom, y + 1);
                }
        return k;
    }
    // The length is in bytes, so an accented letter in UTF-8 counts as two. A failed call is
    // reported but the test goes on with a zero size.
    SIZE extent(const char* s) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(m_dc, s, int(std::strlen(s)), &size));
        return size;
    }

    // m_bigSurface points into this vector. Refilling it at the same size keeps the storage in
    // place; growing it would leave the surface with a dangling pointer.
    std::vector<uint32_t> m_big;
    qx::Surface m_bigSurface{};
    HDC m_dc = nullptr;
};

} // namespace

// The dialog font at its bitmap sizes has the platform's cell and widths, which dialog
// templates were laid out for: at 8 points the base units 6 x 13 (the alphabet's average
// width, rounded, and the cell). Other sizes are drawn in the outline face beside it.
TEST_F(TextTest, DialogFontHasThePlatformsWidthsAtItsSizes) {
    struct Case {
        LONG height;
        // UTF-8 bytes are written as escapes. The "d" after \xb3 has to be \x64, because a plain
        // "d" is a hex digit and would be read as part of the escape.
        const char* text;
        // The 52 letters of the alphabet take 323 pixels, 6.2 each, which rounds to the base unit
        // 6.
        LONG width;
        LONG cell;
    } cases[] = {
        {-11, "E-mail address:", 71, 13},
        {-11, "Email c\xc3\xadm:", 49, 13},
        {-11, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 323, 13},
        {-11, "Megtekinthet\xc5\x91/m\xc3\xb3\x64os\xc3\xadthat\xc3\xb3", 132, 13},
        {-13, "E-mail address:", 94, 16},
    };
    for (const Case& c : cases) {
        HFONT font = CreateFontA(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 "MS Sans Serif");
        HGDIOBJ old = SelectObject(m_dc, font);
        TEXTMETRICA tm{};
        GetTextMetricsA(m_dc, &tm);
        EXPECT_EQ(tm.tmHeight, c.cell) << c.text;
        // A negative height asks for the em, the cell less its internal leading: 13 - 2 = 11 and
        // 16 - 3 = 13.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height) << c.text;
        EXPECT_EQ(extent(c.text).cx, c.width) << c.text << " at " << c.height;
        // The old font goes back first, since a font must not be deleted while a device context
        // has it selected.
        SelectObject(m_dc, old);
        DeleteObject(font);
    }
    // A size without a strike: the outlines, as wide as at the neighbouring size and as tall
    // as asked.
    HFONT font =
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(m_dc, font);
    // The same text is 71 wide at -11 and 94 at -13, so -12 must fall strictly between.
    const LONG twelve = extent("E-mail address:").cx;
    EXPECT_GT(twelve, 71);
    EXPECT_LT(twelve, 94);
    SelectObject(m_dc, old);
    DeleteObject(font);
}

TEST_F(TextTest, DefaultFontIsTheEightPointMessageFont) {
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(m_dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmInternalLeading, 2); // the cell less the 11-pixel em
    EXPECT_GE(tm.tmAveCharWidth, 4);
    EXPECT_LE(tm.tmAveCharWidth, 7);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
    char face[LF_FACESIZE];
    // The count includes the terminator: 13 characters and the null.
    EXPECT_EQ(GetTextFaceA(m_dc, sizeof face, face), 14);
    EXPECT_STREQ(face, "MS Sans Serif");
    char tiny[3];
    // A short buffer gets a cut name that is still terminated: two characters and the null.
    EXPECT_EQ(GetTextFaceA(m_dc, sizeof tiny, tiny), 3);
    EXPECT_STREQ(tiny, "MS");
}

TEST_F(TextTest, ExtentMatchesTheDrawnInkAndGrows) {
    const char* texts[] = {"Hello", "Hello, world", "Központi Értesítő", "WWW iii"};
    int previous = 0;
    for (const char* text : texts) {
        m_big.assign(m_big.size(), 0xFFFFFF);
        SIZE size = extent(text);
        ASSERT_TRUE(TextOutA(m_dc, 10, 5, text, int(std::strlen(text))));
        Ink k = ink();
        ASSERT_TRUE(k.any()) << text;
        // The ink need not fill the measured width exactly, as glyphs have side bearings. With an
        // extent of 30 the right edge may lie from 37 to 41.
        EXPECT_GE(k.left, 10) << text;
        EXPECT_LE(k.left, 12) << text;
        EXPECT_LE(k.right, 10 + size.cx + 1) << text;
        EXPECT_GE(k.right, 10 + size.cx - 3) << text;
        EXPECT_GE(k.top, 4) << text; // accents on capitals may reach a pixel above the cell
        EXPECT_LE(k.bottom, 5 + size.cy) << text;
        EXPECT_EQ(size.cy, 13);
        // Compares pointers to pick the second pass. Only "Hello, world" extends the text before
        // it, so only there must the width grow.
        if (text == texts[1]) {
            EXPECT_GT(size.cx, previous);
        }
        previous = size.cx;
    }
}

TEST_F(TextTest, PartialExtentsAndFit) {
    const char* text = "abcő"; // ő takes two bytes
    int dx[5] = {};
    int fit = -1;
    SIZE size{};
    // The limit is exactly the width of "ab", so two bytes fit. dx holds running widths, one per
    // byte, and along with size covers the whole string, not just the part that fits.
    ASSERT_TRUE(GetTextExtentExPointA(m_dc, text, 5, extent("ab").cx, &fit, dx, &size));
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(dx[1], extent("ab").cx);
    EXPECT_EQ(dx[3], dx[4]); // both bytes of ő end at the same place
    EXPECT_EQ(dx[4], size.cx);
    // Given advances replace the font's: "ab" with 20 pixels for "a".
    const INT advances[2] = {20, 5};
    // "b" starts at 20 whatever the width of "a"; its own advance of 5 only moves the position
    // after it.
    ExtTextOutA(m_dc, 0, 0, 0, nullptr, "ab", 2, advances);
    Ink b = ink();
    EXPECT_GT(b.right, 20);
    EXPECT_LE(b.right, 20 + extent("b").cx + 1);
    m_big.assign(m_big.size(), 0xFFFFFF);
    // Bytes that are not UTF-8 are measured and drawn, not refused.
    const char bad[] = "a\xff\xc3";
    // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that ends here.
    EXPECT_GT(extent(bad).cx, extent("a").cx);
    EXPECT_TRUE(TextOutA(m_dc, 0, 0, bad, 3));
}

TEST_F(TextTest, OpaqueBackgroundAndClippedOutput) {
    SetBkMode(m_dc, OPAQUE);
    SetBkColor(m_dc, RGB(0, 0, 255));
    TextOutA(m_dc, 0, 0, "x", 1);
    SIZE size = extent("x");
    EXPECT_EQ(m_big[0], 0x0000FFu);
    // The last pixel of the cell; only its blue channel is compared.
    EXPECT_EQ(m_big[size_t(size.cy - 1) * kW + size.cx - 1] & 0xFF, 0xFFu);
    // The first row below the cell must still be white.
    EXPECT_EQ(m_big[size_t(size.cy) * kW], 0xFFFFFFu);

    m_big.assign(m_big.size(), 0xFFFFFF);
    RECT clip{0, 0, 20, 40};
    // The rectangle both clips the text and is filled with the blue background colour. Blue is not
    // white, so ink() sees the filled area.
    ExtTextOutA(m_dc, 0, 0, ETO_CLIPPED | ETO_OPAQUE, &clip, "WWWWWWWW", 8, nullptr);
    Ink k = ink();
    EXPECT_EQ(k.right, 20);
    EXPECT_EQ(k.bottom, 40); // the whole rectangle was filled
}

TEST_F(TextTest, BoldAndLargerFontsMeasureLarger) {
    LOGFONTA lf{};
    // The same em as the default font, so the first comparison differs in weight alone.
    lf.lfHeight = -11;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    SIZE normal = extent("Settings");
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(m_dc, bold);
    EXPECT_GT(extent("Settings").cx, normal.cx);
    lf.lfHeight = 30; // a positive height is the cell height
    HFONT big = CreateFontIndirectA(&lf);
    SelectObject(m_dc, big);
    TEXTMETRICA tm{};
    GetTextMetricsA(m_dc, &tm);
    EXPECT_EQ(tm.tmHeight, 30);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // Selecting big already released bold, so restoring the first font frees both for deletion.
    SelectObject(m_dc, old);
    DeleteObject(bold);
    DeleteObject(big);
}

TEST_F(TextTest, DrawTextAlignsInItsRectangle) {
    struct Case {
        UINT format;
        int left, right;
    } cases[] = {
        {DT_LEFT, 10, 10 + 40},
        {DT_CENTER, 10 + 60, 10 + 140},
        {DT_RIGHT, 10 + 150, 10 + 200},
    };
    SIZE size = extent("Mail");
    for (const Case& c : cases) {
        m_big.assign(m_big.size(), 0xFFFFFF);
        RECT r{10, 0, 190, 40};
        int h = DrawTextA(m_dc, "Mail", -1, &r, c.format | DT_SINGLELINE | DT_VCENTER);
        // With DT_VCENTER the result runs from the rectangle's top to the text's bottom: 13 pixels
        // above and a 13-pixel cell, 26 in all.
        EXPECT_EQ(h, (40 - 13) / 2 + 13);
        Ink k = ink();
        ASSERT_TRUE(k.any());
        EXPECT_GE(k.left, c.left) << c.format;
        // The bound for DT_RIGHT is 210, past the rectangle, so it is cut to the rectangle's edge
        // at 190.
        EXPECT_LE(k.right, std::min(c.right, 190)) << c.format;
        // Vertically centred: the cell starts at (40 - 13) / 2.
        EXPECT_GE(k.top, 13);
        EXPECT_LE(k.bottom, 13 + size.cy);
    }
}

TEST_F(TextTest, EndEllipsisFitsTheRectangle) {
    const char* text = "There was an error while writing the data!";
    RECT r{0, 0, 80, 20};
    // DT_NOCLIP lets text that is too long show past 80; with clipping the check below would hold
    // even if nothing had been shortened.
    DrawTextA(m_dc, text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    Ink k = ink();
    EXPECT_LE(k.right, 80);
    EXPECT_GT(k.right, 60); // as much text as fits, not just the dots

    RECT calc{0, 0, 80, 20};
    DrawTextA(m_dc, text, -1, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(calc.right, 80);
    RECT full{0, 0, 80, 20};
    // Without the ellipsis flag the rectangle takes the text's full width, even beyond the 80 it
    // came with.
    DrawTextA(m_dc, text, -1, &full, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(full.right, extent(text).cx);
    EXPECT_EQ(full.bottom, 13);

    // Text that fits keeps all its characters.
    RECT fits{0, 0, 80, 20};
    DrawTextA(m_dc, "Add", -1, &fits, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(fits.right, extent("Add").cx);
}

TEST_F(TextTest, CalcRectWrapsWordsAndCountsLines) {
    RECT r{0, 0, 60, 0};
    int h = DrawTextA(m_dc, "one two three four five", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 2 * 13);
    // The height is a whole number of 13-pixel lines.
    EXPECT_EQ(h % 13, 0);
    EXPECT_EQ(r.bottom, h);
    EXPECT_LE(r.right, 60);
    EXPECT_EQ(m_big[0], 0xFFFFFFu); // measuring draws nothing
    RECT lines{0, 0, 100, 0};
    // "\r\n" counts as one break, so the two breaks make three lines.
    EXPECT_EQ(DrawTextA(m_dc, "a\r\nb\nc", -1, &lines, DT_CALCRECT), 3 * 13);
}

TEST_F(TextTest, MnemonicPrefixUnderlinesOneCharacter) {
    RECT r{0, 0, 100, 20};
    DrawTextA(m_dc, "&Add", -1, &r, DT_SINGLELINE);
    // Kept before the refill, so both drawings can be compared pixel by pixel.
    std::vector<uint32_t> withPrefix = m_big;
    m_big.assign(m_big.size(), 0xFFFFFF);
    DrawTextA(m_dc, "Add", -1, &r, DT_SINGLELINE);
    int differing = 0, differingRow = -1;
    for (size_t i = 0; i < m_big.size(); ++i)
        if (m_big[i] != withPrefix[i]) {
            ++differing;
            // Rows are 200 pixels long, so index 2410 is row 12. The start value -1 makes the row
            // check fail if nothing differs.
            differingRow = int(i / kW);
        }
    // The only difference is the underline under "A", below the baseline.
    EXPECT_GT(differing, 2);
    // At most the width of "A", so the line does not run on under "dd".
    EXPECT_LE(differing, extent("A").cx);
    TEXTMETRICA tm{};
    GetTextMetricsA(m_dc, &tm);
    EXPECT_GT(differingRow, tm.tmAscent - 1);

    // DT_NOPREFIX shows the ampersand; "&&" is one ampersand.
    RECT calc{0, 0, 100, 20};
    DrawTextA(m_dc, "A&&B", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right, extent("A&B").cx);
    RECT literal{0, 0, 100, 20};
    DrawTextA(m_dc, "A&&B", -1, &literal, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(literal.right, extent("A&&B").cx);
}

TEST(TextThreads, ThreadsShareTheFontCacheSafely) {
    // Each thread draws into its own surface with fonts it creates, some of them alike, so
    // that faces and glyphs are rendered and found concurrently.
    const char* words[] = {"Központi", "Értesítő", "Settings", "WQXCAlrt", "ÁÉÍÓÖŐÚÜŰ"};
    // Measures the word again with a new font in a new memory context, as the reference for the
    // width found in the thread. Deleting the context first releases the font.
    auto measure = [&](LONG height, const char* word) {
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32A(dc, word, int(std::strlen(word)), &size);
        DeleteDC(dc);
        DeleteObject(font);
        return size.cx;
    };
    std::vector<std::thread> threads;
    // Atomic because the four threads add to it at the same time.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // These pixels are never checked; drawing is there to make the threads render glyphs.
            std::vector<uint32_t> pixels(100 * 20);
            qx::Surface surface{pixels.data(), 100, 20, 100};
            HDC dc = qxCreateSurfaceDC(&surface, 0, 0, nullptr, 0);
            for (int i = 0; i < 50; ++i) {
                // Heights run from -9 to -14. Each thread is one step ahead of the one before, so
                // equal fonts turn up in several threads.
                LONG height = -9 - (i + t) % 6;
                HFONT font =
                    CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
                HGDIOBJ old = SelectObject(dc, font);
                // Thread 0 takes words 0, 2, 4, 1, 3 in turn. Sizes repeat every 6 passes and
                // words every 5, so 50 passes cover all 30 pairs.
                const char* word = words[(i * 7 + t) % 5];
                TextOutA(dc, 0, 0, word, int(std::strlen(word)));
                SIZE size{};
                GetTextExtentPoint32A(dc, word, int(std::strlen(word)), &size);
                if (size.cx != measure(height, word))
                    ++mismatches;
                SelectObject(dc, old);
                DeleteObject(font);
            }
            DeleteDC(dc);
        });
    // The threads hold references to locals of this test, so they must finish before it returns
    // and before the count is read.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
