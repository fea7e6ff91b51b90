// The classic look drawn from explicit state, checked where the look defines single pixels.
#include "pixel_canvas.h"

#include "classic_painter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace classic = qx::classic;

namespace {

COLORREF Sys(int index) {
    return GetSysColor(index);
}

// Names one pixel and its expected colour by system index, so the tables follow whatever colours
// the system reports.
struct PixelCase {
    int x, y;
    int color; // a system colour index
    const char* what;
};

void ExpectPixels(const PixelCanvas& canvas, std::initializer_list<PixelCase> cases,
                  const char* context) {
    // EXPECT rather than ASSERT, so one run reports all the wrong pixels of a table.
    for (const PixelCase& c : cases) {
        EXPECT_EQ(canvas.At(c.x, c.y), Sys(c.color))
            << context << ": " << c.what << " at " << c.x << "," << c.y;
    }
}

} // namespace

TEST(ClassicPainterTest, EdgesUseTheFourShadesWithBottomRightOwningTheFarCorners) {
    // Pixels that nothing has drawn on read as RGB(1, 2, 3), the canvas's initial colour, which
    // the checks for untouched areas rely on.
    PixelCanvas raised(20, 12), sunken(20, 12);
    const RECT rc{0, 0, 20, 12};
    const RECT insideRaised = classic::DrawRaisedEdge(raised.Dc(), rc);
    const RECT insideSunken = classic::DrawSunkenEdge(sunken.Dc(), rc);
    // Both edges are two pixels thick, so the rectangle handed back for the content is the same:
    // (2, 2) to (18, 10) for this 20 by 12 canvas.
    EXPECT_TRUE(EqualRect(&insideRaised, &insideSunken));
    EXPECT_EQ(insideRaised.left, 2);
    EXPECT_EQ(insideRaised.bottom, 10);
    // The pixels (19, 0) and (0, 11) each belong to a light side and a dark side; both must show
    // the dark one. The sunken edge swaps the shades but keeps the same ownership.
    ExpectPixels(raised,
                 {{0, 0, COLOR_BTNHIGHLIGHT, "outer top-left"},
                  {5, 0, COLOR_BTNHIGHLIGHT, "outer top"},
                  {19, 0, COLOR_3DDKSHADOW, "top-right corner"},
                  {0, 11, COLOR_3DDKSHADOW, "bottom-left corner"},
                  {19, 11, COLOR_3DDKSHADOW, "outer bottom-right"},
                  {1, 1, COLOR_3DLIGHT, "inner top-left"},
                  {18, 5, COLOR_BTNSHADOW, "inner right"},
                  {5, 10, COLOR_BTNSHADOW, "inner bottom"}},
                 "raised");
    ExpectPixels(sunken,
                 {{0, 0, COLOR_BTNSHADOW, "outer top-left"},
                  {19, 0, COLOR_BTNHIGHLIGHT, "top-right corner"},
                  {19, 11, COLOR_BTNHIGHLIGHT, "outer bottom-right"},
                  {1, 1, COLOR_3DDKSHADOW, "inner top-left"},
                  {18, 10, COLOR_3DLIGHT, "inner bottom-right"}},
                 "sunken");
    // Nothing is drawn inside the edge.
    EXPECT_EQ(raised.At(5, 5), RGB(1, 2, 3));
}

TEST(ClassicPainterTest, DefaultPushButtonHasABlackFrameOutsideItsRaisedEdge) {
    PixelCanvas normal(40, 20), byDefault(40, 20), pressed(40, 20);
    const RECT rc{0, 0, 40, 20};
    // The state's first flag is pressed and its second is default, as the three calls show.
    const RECT caption = classic::DrawPushButton(normal.Dc(), rc, {false, false});
    classic::DrawPushButton(byDefault.Dc(), rc, {false, true});
    const RECT pressedCaption = classic::DrawPushButton(pressed.Dc(), rc, {true, true});
    ExpectPixels(normal,
                 {{0, 0, COLOR_BTNHIGHLIGHT, "outer ring"},
                  {39, 19, COLOR_3DDKSHADOW, "outer ring"},
                  {20, 10, COLOR_BTNFACE, "face"}},
                 "push");
    // The frame takes the outermost ring, so the highlight that was at (0, 0) moves to (1, 1) and
    // the dark shadow from (39, 19) to (38, 18).
    ExpectPixels(byDefault,
                 {{0, 0, COLOR_WINDOWFRAME, "frame top-left"},
                  {39, 0, COLOR_WINDOWFRAME, "frame top-right"},
                  {0, 19, COLOR_WINDOWFRAME, "frame bottom-left"},
                  {39, 19, COLOR_WINDOWFRAME, "frame bottom-right"},
                  {1, 1, COLOR_BTNHIGHLIGHT, "raised edge inside the frame"},
                  {38, 18, COLOR_3DDKSHADOW, "raised edge inside the frame"},
                  {20, 10, COLOR_BTNFACE, "face"}},
                 "default");
    ExpectPixels(pressed,
                 {{0, 0, COLOR_WINDOWFRAME, "frame"},
                  {1, 1, COLOR_BTNSHADOW, "flat shadow ring"},
                  {38, 18, COLOR_BTNSHADOW, "flat shadow ring"}},
                 "pressed");
    // A pressed button's caption moves one pixel down and right.
    EXPECT_EQ(pressedCaption.left, caption.left + 2);
    EXPECT_EQ(pressedCaption.top, caption.top + 2);
}

TEST(ClassicPainterTest, CheckBoxMarkIsSevenColumnsOfThreePixels) {
    struct Case {
        bool checked, pressed, enabled;
        // System colour indices; a mark of -1 means that no mark is expected, since valid indices
        // start at 0.
        int interior, mark;
    };
    const int kSize = classic::kCheckBoxSize;
    // Column tops of the mark, relative to the box: down over three columns, up over four.
    const int kTop[7] = {5, 6, 7, 6, 5, 4, 3};
    // Pressing or disabling turns the interior to the face colour, and disabling also greys the
    // mark. The unchecked case shows that the field stays empty.
    for (const Case& c : {Case{true, false, true, COLOR_WINDOW, COLOR_WINDOWTEXT},
                          Case{true, true, true, COLOR_BTNFACE, COLOR_WINDOWTEXT},
                          Case{true, false, false, COLOR_BTNFACE, COLOR_BTNSHADOW},
                          Case{false, false, true, COLOR_WINDOW, -1}}) {
        PixelCanvas canvas(kSize, kSize);
        classic::DrawCheckBox(canvas.Dc(), RECT{0, 0, kSize, kSize}, c.checked, false, c.pressed,
                              c.enabled);
        SCOPED_TRACE(testing::Message() << "checked " << c.checked << " pressed " << c.pressed
                                        << " enabled " << c.enabled);
        EXPECT_EQ(canvas.At(0, 0), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(canvas.At(1, 1), Sys(COLOR_3DDKSHADOW));
        // The far corner of the 13-pixel box, where the bottom-right colour wins as it does for
        // the plain sunken edge.
        EXPECT_EQ(canvas.At(12, 12), Sys(COLOR_BTNHIGHLIGHT));
        for (int column = 0; column < 7; ++column) {
            const int x = 3 + column;
            // Rows 2 to 10 are the whole interior: 13 pixels less a two-pixel edge on each side.
            for (int y = 2; y <= 10; ++y) {
                // Each column is three pixels tall from its top, so column 2, at x 5, covers rows
                // 7, 8 and 9. Rows above and below must keep the interior colour, which catches a
                // mark that is too tall.
                const bool inMark = y >= kTop[column] && y < kTop[column] + 3;
                const int expected = c.mark >= 0 && inMark ? c.mark : c.interior;
                EXPECT_EQ(canvas.At(x, y), Sys(expected)) << x << "," << y;
            }
        }
        // The interior's outer columns never carry the mark.
        EXPECT_EQ(canvas.At(2, 5), Sys(c.interior));
        EXPECT_EQ(canvas.At(10, 5), Sys(c.interior));
    }
}

TEST(ClassicPainterTest, EtchedFrameLeavesTheCaptionGapOpen) {
    PixelCanvas canvas(60, 30);
    // The frame starts at y 6, and the last two arguments bound the gap: it opens at x 10 and the
    // line resumes at x 30.
    classic::DrawEtchedFrame(canvas.Dc(), RECT{0, 6, 60, 30}, 10, 30);
    // The frame is a shadow line with a highlight one pixel further down and right. On the right
    // side that puts the shadow at 58 and the highlight at 59, the last column.
    ExpectPixels(canvas,
                 {{5, 6, COLOR_BTNSHADOW, "top line before the gap"},
                  {5, 7, COLOR_BTNHIGHLIGHT, "its highlight"},
                  {40, 6, COLOR_BTNSHADOW, "top line after the gap"},
                  {0, 20, COLOR_BTNSHADOW, "left"},
                  {1, 20, COLOR_BTNHIGHLIGHT, "left highlight"},
                  {59, 20, COLOR_BTNHIGHLIGHT, "right"},
                  {58, 20, COLOR_BTNSHADOW, "right shadow"},
                  {30, 29, COLOR_BTNHIGHLIGHT, "bottom"}},
                 "frame");
    // Both rows of the top line are checked, since a gap in the shadow alone would still leave a
    // highlight running through the caption.
    for (int x = 10; x < 30; ++x) {
        EXPECT_EQ(canvas.At(x, 6), RGB(1, 2, 3)) << "gap at " << x;
        EXPECT_EQ(canvas.At(x, 7), RGB(1, 2, 3)) << "gap at " << x;
    }
    EXPECT_EQ(canvas.At(30, 20), RGB(1, 2, 3)) << "inside stays unpainted";
}

TEST(ClassicPainterTest, DisabledLabelIsEmbossedAndArrowIsCentred) {
    // Starting from the face colour means that any pixel differing from it was drawn by the label.
    PixelCanvas canvas(40, 20, GetSysColor(COLOR_BTNFACE));
    // The final false draws the label disabled, so the black passed as text colour must not
    // appear.
    classic::DrawLabel(canvas.Dc(), "IH", 2, RECT{0, 0, 40, 20}, DT_LEFT | DT_TOP | DT_SINGLELINE,
                       RGB(0, 0, 0), false);
    // Embossed: a highlight copy lighter than the face under a shadow copy, never darker than
    // the shadow (as black text would be).
    bool lighter = false, darker = false;
    int darkest = 255;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Green alone serves as the brightness, which is enough to order the greys compared
            // here.
            const int level = GetGValue(canvas.At(x, y));
            lighter |= level > GetGValue(Sys(COLOR_BTNFACE));
            darker |= level < GetGValue(Sys(COLOR_BTNFACE));
            darkest = std::min(darkest, level);
        }
    }
    EXPECT_TRUE(lighter);
    EXPECT_TRUE(darker);
    // Black text would bring the darkest level down to 0, below the shadow colour, and fail here.
    EXPECT_GE(darkest, GetGValue(Sys(COLOR_BTNSHADOW)));

    PixelCanvas arrow(17, 17, GetSysColor(COLOR_BTNFACE));
    // The glyph is 7 by 4 pixels, so centring it in 17 by 17 gives (17 - 7) / 2 = 5 across and (17
    // - 4) / 2 = 6 down, rounded down.
    classic::DrawArrowGlyph(arrow.Dc(), RECT{0, 0, 17, 17}, classic::Arrow::Down, true);
    // Rows of 7, 5, 3 and 1 pixels from (5, 6) down.
    const int kRows[4][2] = {{5, 12}, {6, 11}, {7, 10}, {8, 9}};
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 17; ++x) {
            const bool in = x >= kRows[row][0] && x < kRows[row][1];
            // The pixels beside the arrow are compared as well, so a row that is too wide fails
            // just like one that is too narrow.
            EXPECT_EQ(arrow.At(x, 6 + row), in ? Sys(COLOR_BTNTEXT) : Sys(COLOR_BTNFACE))
                << x << "," << 6 + row;
        }
    }
}

TEST(ClassicPainterTest, RadioButtonsAreRoundWithADotWhenChecked) {
    const int size = classic::kCheckBoxSize;
    PixelCanvas checked(size, size), unchecked(size, size), disabled(size, size);
    const RECT box{0, 0, size, size};
    classic::DrawRadioButton(checked.Dc(), box, true, false, true);
    classic::DrawRadioButton(unchecked.Dc(), box, false, false, true);
    classic::DrawRadioButton(disabled.Dc(), box, true, false, false);
    // Half of 13 rounds down to 6, which is the exact centre pixel, with six on each side.
    const int mid = size / 2;
    EXPECT_EQ(checked.At(0, 0), RGB(1, 2, 3)) << "the corners stay outside the circle";
    EXPECT_EQ(checked.At(size - 1, size - 1), RGB(1, 2, 3));
    // The rings are shaded as on the sunken edge, dark above and at the left and light below, but
    // follow the circle.
    ExpectPixels(checked,
                 {{mid, 0, COLOR_BTNSHADOW, "outer ring above"},
                  {0, mid - 1, COLOR_BTNSHADOW, "outer ring at the left"},
                  {mid, size - 1, COLOR_BTNHIGHLIGHT, "outer ring below"},
                  {mid, 1, COLOR_3DDKSHADOW, "inner ring above"},
                  {mid, size - 2, COLOR_3DLIGHT, "inner ring below"},
                  {mid, mid, COLOR_WINDOWTEXT, "the dot"},
                  {mid, 3, COLOR_WINDOW, "the field around the dot"}},
                 "checked");
    ExpectPixels(unchecked, {{mid, mid, COLOR_WINDOW, "no dot"}}, "unchecked");
    // Disabling changes two colours, the dot's and the field's; a checked button keeps its dot.
    ExpectPixels(disabled,
                 {{mid, mid, COLOR_BTNSHADOW, "a grey dot"}, {mid, 3, COLOR_BTNFACE, "grey field"}},
                 "disabled");
}
