// System colours, metrics and the non-client metrics record.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(SystemColours, ClassicSchemeAndItsBrushes) {
    struct Case {
        int index;
        // A COLORREF holds blue in the high byte and red in the low one, so the 0x800000 of
        // COLOR_HIGHLIGHT is a dark blue.
        COLORREF color;
    } cases[] = {
        {COLOR_BTNFACE, 0xC0C0C0},      {COLOR_BTNSHADOW, 0x808080},
        {COLOR_BTNHIGHLIGHT, 0xFFFFFF}, {COLOR_3DDKSHADOW, 0x000000},
        {COLOR_WINDOW, 0xFFFFFF},       {COLOR_WINDOWTEXT, 0x000000},
        {COLOR_HIGHLIGHT, 0x800000},    {COLOR_HIGHLIGHTTEXT, 0xFFFFFF},
        {COLOR_GRAYTEXT, 0x808080},     {COLOR_BTNTEXT, 0x000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSysColor(c.index), c.color) << c.index;
        HBRUSH brush = GetSysColorBrush(c.index);
        LOGBRUSH lb{};
        ASSERT_EQ(GetObjectA(brush, sizeof lb, &lb), int(sizeof lb));
        EXPECT_EQ(lb.lbColor, c.color);
        EXPECT_TRUE(DeleteObject(brush)); // shared: not deleted
        EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    }
    // An unknown index gives a null brush, but its colour is 0, the same as black. The brush call
    // is therefore the one that can tell a bad index from a black entry.
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
    EXPECT_EQ(GetSysColor(-1), 0u);
}

TEST(SystemMetrics, ClassicValuesAndSettableScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(12345), 0);
    // The screen size set here is seen by GetSystemMetrics and also by the DC created afterwards,
    // through HORZRES.
    qxSetScreenMetrics(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32); // the screen's, not its 1 by 1 bitmap's
    qxSetScreenMetrics(0, 0);                    // ignored
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    // The size is not tied to this test's DC, so 1024 by 768 is what tests running later in the
    // process start from.
    qxSetScreenMetrics(1024, 768);
    DeleteDC(dc);
}

TEST(SystemParameters, NonClientMetricsCarryTheMessageFont) {
    NONCLIENTMETRICSA ncm;
    // Filling the record with 0xCD first makes a field that the call fails to write stand out. The
    // size must be set after this, since the call reads it.
    std::memset(&ncm, 0xCD, sizeof ncm);
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    // The total is ten 4-byte numbers plus five 60-byte LOGFONTA records. The later layout with
    // one more int takes 344 bytes and is refused below.
    EXPECT_EQ(ncm.cbSize, 340u);
    EXPECT_EQ(ncm.iScrollWidth, 16);
    EXPECT_STREQ(ncm.lfMessageFont.lfFaceName, "MS Sans Serif");
    // Eight points at 96 dots per inch are 8 * 96 / 72 = 10.67 pixels, rounded to 11. The minus
    // sign marks an em height rather than a cell height.
    EXPECT_EQ(ncm.lfMessageFont.lfHeight, -11);
    EXPECT_EQ(ncm.lfMessageFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
    // The message font made bold, as a header control does, gives a working font.
    LOGFONTA lf = ncm.lfMessageFont;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectA(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // The DC goes first, so the font is no longer selected when it is deleted.
    DeleteDC(dc);
    DeleteObject(font);

    NONCLIENTMETRICSA wrong{};
    wrong.cbSize = 344;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 344, &wrong, 0));
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x9999, 0, &wrong, 0));
    RECT work{};
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // The work area must follow the current screen width, whatever an earlier test set.
    EXPECT_EQ(work.right, GetSystemMetrics(SM_CXSCREEN));
}
