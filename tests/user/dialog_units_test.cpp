// Dialog units convert through the dialog's own font: its average alphabet width and height.
#include "recorder.h"

#include <cstring>
#include <vector>

namespace {

// A child form template in the compiled layout with one static control at (x, y, cx, cy).
std::vector<WORD> FormWithOneStatic(const char* face, WORD points, short x, short y, short cx,
                                    short cy) {
    std::vector<WORD> w;
    // Templates are read as 16-bit words, so a 32-bit value goes in low word first.
    auto dword = [&](DWORD d) {
        w.push_back(LOWORD(d));
        w.push_back(HIWORD(d));
    };
    // Widens each character to one word and ends with a zero word. The cast to unsigned char keeps
    // bytes above 0x7F from being sign-extended.
    auto text = [&](const char* s) {
        for (; *s; ++s)
            w.push_back(static_cast<unsigned char>(*s));
        w.push_back(0);
    };
    dword(DS_SETFONT | DS_CONTROL | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (WORD v : {WORD(1), WORD(0), WORD(0), WORD(200), WORD(100), WORD(0), WORD(0), WORD(0)})
        w.push_back(v); // one item, at 0,0, 200 x 100 units, no menu, class or title
    w.push_back(points);
    text(face);
    // An item must start on a DWORD boundary. For "MS Sans Serif" there are 13 words up to the
    // point size and 14 for the name with its terminator, 27 in all, so one word of padding
    // follows.
    if (w.size() % 2)
        w.push_back(0);
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    for (short v : {x, y, cx, cy})
        w.push_back(static_cast<WORD>(v));
    w.push_back(7); // id
    // Announces that the class is given by a predefined number instead of a name string.
    w.push_back(0xFFFF);
    w.push_back(0x82); // static
    text("label");
    // The item has no creation data.
    w.push_back(0);
    return w;
}

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

} // namespace

using DialogUnitsTest = RecorderTest;

TEST_F(DialogUnitsTest, UnitsFollowTheDialogFontsAlphabetWidthAndHeight) {
    HWND parent = Make(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 700, 400);
    struct Case {
        const char* face;
        WORD points;
    } cases[] = {{"MS Sans Serif", 8}, {"MS Sans Serif", 12}};
    for (const Case& c : cases) {
        std::vector<WORD> tpl = FormWithOneStatic(c.face, c.points, 10, 20, 40, 8);
        HWND dlg = CreateDialogIndirectParamA(
            nullptr, reinterpret_cast<const DLGTEMPLATE*>(tpl.data()), parent, Quiet, 0);
        ASSERT_NE(dlg, nullptr) << c.points;
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTA lf{};
        ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), int(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, c.face);
        // A negative height asks for character height without internal leading: 8 points give -11
        // and 12 points give -16.
        EXPECT_EQ(lf.lfHeight, -MulDiv(c.points, 96, 72)) << "points at 96 pixels an inch";

        // The base units measured here, in the font the dialog holds.
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, font);
        SIZE alphabet{};
        TEXTMETRICA tm{};
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        ASSERT_TRUE(GetTextExtentPoint32A(dc, letters, 52, &alphabet));
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        DeleteDC(dc);
        // Dividing the width of 52 letters by 26 gives twice the average, and adding 1 before
        // halving rounds it. A width of 338 gives 13, then 7; truncating straight to the average
        // would give 6.
        const int baseX = (alphabet.cx / 26 + 1) / 2, baseY = tm.tmHeight;

        // Left and top are exactly one base unit each. Right and bottom are a hundred, so an error
        // in the base of a single pixel shows up as a hundred.
        RECT r{4, 8, 400, 800};
        ASSERT_TRUE(MapDialogRect(dlg, &r));
        EXPECT_EQ(r.left, baseX) << c.points;
        EXPECT_EQ(r.top, baseY) << c.points;
        EXPECT_EQ(r.right, MulDiv(400, baseX, 4)) << c.points;
        EXPECT_EQ(r.bottom, MulDiv(800, baseY, 8)) << c.points;

        RECT item;
        // Checks that creating the control used the same conversion as MapDialogRect, with
        // position and size rounded separately.
        GetWindowRect(GetDlgItem(dlg, 7), &item);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&item), 2);
        EXPECT_EQ(item.left, MulDiv(10, baseX, 4)) << c.points;
        EXPECT_EQ(item.top, MulDiv(20, baseY, 8)) << c.points;
        EXPECT_EQ(item.right - item.left, MulDiv(40, baseX, 4)) << c.points;
        EXPECT_EQ(item.bottom - item.top, MulDiv(8, baseY, 8)) << c.points;
        DestroyWindow(dlg);
    }
    RECT r{};
    EXPECT_FALSE(MapDialogRect(parent, &r)) << "a window that is no dialog has no units";
}
