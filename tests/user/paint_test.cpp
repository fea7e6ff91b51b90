// Painting: update regions, WM_PAINT and erasing, clipping of children and siblings, the
// changed rectangles the display hears of.
#include "user_fixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Checks painting by comparing screen pixels, the update rectangles windows are asked to paint,
// and the rectangles the display sink receives. The fixture's hook answers WM_PAINT by filling the
// window red or blue and logs each paint in m_paints, while Sink appends to g_reported. Both logs
// grow until a test clears them, so a test that counts paints or reports first pumps away the
// creation paints, clears the logs, makes its change and pumps again. Screen pixels are only
// meaningful after a pump or UpdateWindow, because invalidating alone draws nothing.
std::vector<RECT> g_reported;

// Appends rather than replaces, because one pump may deliver its changes in several calls.
void CALLBACK Sink(void*, const RECT* rects, int count) {
    g_reported.insert(g_reported.end(), rects, rects + count);
}

// Overlapping rectangles count twice here, so an exact area together with exact bounds shows that
// nothing was reported twice or left out.
long Area(const std::vector<RECT>& rects) {
    long a = 0;
    for (const RECT& r : rects)
        a += long(r.right - r.left) * (r.bottom - r.top);
    return a;
}

// UnionRect ignores an empty source, so the zero start value does not drag the result to the
// origin, and an empty list yields {0,0,0,0}.
RECT Bounds(const std::vector<RECT>& rects) {
    RECT b{0, 0, 0, 0};
    for (const RECT& r : rects)
        UnionRect(&b, &b, &r);
    return b;
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

} // namespace

class PaintTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        // The log is a global that outlives each fixture object, so leftovers of an earlier test
        // go before the sink is attached.
        g_reported.clear();
        qxSetDisplaySink(Sink, nullptr);
        // Every window fills its update area: the parent red, children blue.
        Hook() = [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
            if (m != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            // BeginPaint clips the DC to the update region and validates it. The full-client fill
            // below therefore changes only invalid pixels, and the window is not asked to paint
            // again.
            HDC dc = BeginPaint(h, &ps);
            m_paints.push_back({h, ps.rcPaint});
            HBRUSH brush = CreateSolidBrush(GetParent(h) ? kBlue : kRed);
            RECT all;
            GetClientRect(h, &all);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            EndPaint(h, &ps);
            r = 0;
            return true;
        };
    }

    void TearDown() override {
        // Detached before the base teardown, so that nothing drawn from there on lands in
        // g_reported.
        qxSetDisplaySink(nullptr, nullptr);
        UserFixture::TearDown();
    }

    std::vector<std::pair<HWND, RECT>> m_paints;
};

TEST_F(PaintTest, OnlyTheInvalidRectangleIsRepaintedAndReported) {
    HWND w = Top(50, 60, 200, 100);
    Pump();
    EXPECT_EQ(Pixel(50 + 100, 60 + 50), Rgb(kRed));
    m_paints.clear();
    g_reported.clear();

    // Client coordinates, 20 wide and 5 high. Shifted by the window's position (50,60) they become
    // {60,80,80,85} on the screen.
    RECT bad{10, 20, 30, 25};
    InvalidateRect(w, &bad, FALSE);
    Pump();
    ASSERT_EQ(m_paints.size(), 1u);
    EXPECT_TRUE(EqualRect(&m_paints[0].second, &bad));
    RECT onScreen = bad;
    OffsetRect(&onScreen, 50, 60);
    RECT reported = Bounds(g_reported);
    EXPECT_TRUE(EqualRect(&reported, &onScreen));
    // The bounds alone would also match if parts were missing in the middle or sent twice; the
    // area of 100 rules that out.
    EXPECT_EQ(Area(g_reported), 20L * 5L);
}

TEST_F(PaintTest, ADcThatOnlyMeasuresReportsNothingAndOneThatDrawsReportsItsArea) {
    HWND w = Top(20, 30, 120, 80);
    Pump();
    g_reported.clear();
    // A drawing DC is expected to report its whole window, not the one pixel: 20+120 = 140 and
    // 30+80 = 110 give the right and bottom edges.
    const struct {
        const char* what;
        HWND window; // of the DC; null: the whole screen
        bool draw;
        RECT want; // what the display hears of
    } cases[] = {
        {"the screen's DC, text measured", nullptr, false, {0, 0, 0, 0}},
        {"a window's DC, text measured", w, false, {0, 0, 0, 0}},
        {"a window's DC, one pixel set", w, true, {20, 30, 140, 110}},
    };
    for (const auto& c : cases) {
        HDC dc = GetDC(c.window);
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, "Settings", 8, &size)) << c.what;
        RECT calc{0, 0, 0, 0};
        // DT_CALCRECT only computes the rectangle and draws no text, so it must not count as
        // drawing.
        DrawTextA(dc, "Settings", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
        if (c.draw)
            SetPixel(dc, 5, 5, kBlue);
        ReleaseDC(c.window, dc);
        // Flushed before the log is read, so that a report still waiting is counted for this case
        // and not the next.
        qxFlushDisplay();
        RECT reported = Bounds(g_reported);
        EXPECT_TRUE(EqualRect(&reported, &c.want))
            << c.what << ": " << reported.left << "," << reported.top << "," << reported.right
            << "," << reported.bottom;
        g_reported.clear();
    }
}

TEST_F(PaintTest, ASmallerScreenKeepsTheLargerOnesMemoryUntilTrimmedAndShowsTheSame) {
    const QXSURFACE* s = qxGetScreenSurface();
    // Copied out now because the screen is resized below; the last step restores this size.
    const int width = s->width, height = s->height;
    Top(10, 10, 100, 50);
    auto shown = [](int w, int h) {
        std::vector<uint32_t> px(static_cast<size_t>(w) * h);
        RECT all{0, 0, w, h};
        EXPECT_TRUE(qxCopyScreen(&all, px.data(), w));
        return px;
    };
    ASSERT_TRUE(qxSetScreenSize(1600, 1200));
    Pump();
    ASSERT_TRUE(qxSetScreenSize(800, 600));
    Pump();
    // Taken while the screen is small but after it has been large. Growing back must give the same
    // address; later the pointer is only compared, never read through.
    const uint32_t* kept = qxGetScreenSurface()->pixels;
    ASSERT_TRUE(qxSetScreenSize(1600, 1200));
    Pump();
    EXPECT_EQ(qxGetScreenSurface()->pixels, kept) << "growing back mapped new memory";
    EXPECT_EQ(Pixel(50, 30), Rgb(kRed));
    ASSERT_TRUE(qxSetScreenSize(800, 600));
    Pump();
    const std::vector<uint32_t> before = shown(800, 600);

    HDC dc = GetDC(nullptr);
    // Cleared so that the error checked below can only come from the refused trim.
    SetLastError(0);
    EXPECT_FALSE(qxTrimScreen()) << "a DC on the screen holds its pixels";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ReleaseDC(nullptr, dc);
    EXPECT_TRUE(qxTrimScreen());
    // A new address with identical contents shows that the trim moved the picture to other memory
    // without changing it.
    EXPECT_NE(qxGetScreenSurface()->pixels, kept) << "the larger screen's memory was kept";
    EXPECT_EQ(shown(800, 600), before);
    EXPECT_EQ(Pixel(50, 30), Rgb(kRed));

    ASSERT_TRUE(qxSetScreenSize(width, height));
    Pump();
}

TEST_F(PaintTest, ACopyOfTheScreenFromAnotherThreadNeverMeetsAHalfDrawnFill) {
    HWND w = Top(0, 0, 600, 400);
    Pump();
    std::atomic<bool> done{false};
    std::atomic<int> copies{0}, mixed{0};
    std::thread reader([&] {
        std::vector<uint32_t> px(600 * 400);
        const RECT area{0, 0, 600, 400};
        // The window covers exactly the copied area and each fill has one colour, so a pixel that
        // differs from the first means the copy caught a fill midway. Failed copies are not
        // counted.
        while (!done) {
            if (!qxCopyScreen(&area, px.data(), 600))
                continue;
            ++copies;
            if (std::any_of(px.begin(), px.end(), [&](uint32_t p) { return p != px[0]; }))
                ++mixed;
        }
    });
    HBRUSH brushes[2] = {CreateSolidBrush(kRed), CreateSolidBrush(kBlue)};
    const RECT all{0, 0, 600, 400};
    // Runs at least 400 fills, and longer if needed until the reader has made 50 copies, so that a
    // slow reader thread cannot make the test pass without evidence.
    for (int i = 0; i < 400 || copies < 50; ++i) {
        HDC dc = GetDC(w);
        FillRect(dc, &all, brushes[i % 2]);
        ReleaseDC(w, dc);
    }
    done = true;
    // The thread uses this function's locals by reference, so it must end before they are read for
    // the verdict or go out of scope.
    reader.join();
    for (HBRUSH b : brushes)
        DeleteObject(b);
    EXPECT_EQ(mixed, 0) << "of " << copies << " copies";
}

TEST_F(PaintTest, NothingPaintsWhenNothingIsInvalid) {
    Top(0, 0, 50, 50);
    Pump();
    m_paints.clear();
    g_reported.clear();
    Pump();
    EXPECT_TRUE(m_paints.empty());
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(PaintTest, ChildrenAreClippedOutOfTheirParent) {
    HWND parent = Top(0, 0, 200, 200);
    HWND child = Child(parent, 1, 50, 50, 40, 40);
    Pump();
    EXPECT_EQ(Pixel(60, 60), Rgb(kBlue));
    EXPECT_EQ(Pixel(10, 10), Rgb(kRed));
    m_paints.clear();
    InvalidateRect(parent, nullptr, TRUE);
    Pump();
    ASSERT_EQ(m_paints.size(), 1u) << "the child keeps its pixels and is not repainted";
    EXPECT_EQ(m_paints[0].first, parent);
    EXPECT_EQ(Pixel(60, 60), Rgb(kBlue)) << "the parent's fill must not cover its child";
    // Moving the child uncovers parent pixels, which the parent repaints.
    MoveWindow(child, 120, 120, 40, 40, TRUE);
    Pump();
    // (60,60) lay in the child's old place, 50 to 90, and is outside the new one, 120 to 160.
    EXPECT_EQ(Pixel(60, 60), Rgb(kRed));
    EXPECT_EQ(Pixel(130, 130), Rgb(kBlue));
}

TEST_F(PaintTest, ATopLevelWindowAboveIsNotPaintedOver) {
    HWND below = Top(0, 0, 100, 100);
    Pump();
    HWND above = CreateWindowExA(0, "UserTest", "a", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    m_windows.push_back(above);
    // Fills the upper window entirely, so the overlap from 50 to 100 shows blue. Without it both
    // top-level windows would be red and overpainting would go unnoticed.
    HWND inner = Child(above, 1, 0, 0, 100, 100);
    Pump();
    EXPECT_EQ(Pixel(60, 60), Rgb(kBlue));
    InvalidateRect(below, nullptr, TRUE);
    // Paints directly without pumping, so only the lower window gets its turn before the pixels
    // are checked.
    UpdateWindow(below);
    EXPECT_EQ(Pixel(60, 60), Rgb(kBlue)) << "the upper window's pixels stay";
    EXPECT_EQ(Pixel(10, 10), Rgb(kRed));
    DestroyWindow(above);
    Pump();
    EXPECT_EQ(Pixel(60, 60), Rgb(kRed)) << "what it covered is repainted";
    EXPECT_FALSE(IsWindow(inner));
}

TEST_F(PaintTest, EraseUsesTheClassBrushAndUpdateWindowPaintsAtOnce) {
    Hook() = nullptr; // the default procedure paints: erase with the class brush only
    HWND w = Top(300, 300, 40, 40);
    EXPECT_NE(Pixel(310, 310), Rgb(GetSysColor(COLOR_WINDOW))) << "not painted before the loop";
    UpdateWindow(w);
    EXPECT_EQ(Pixel(310, 310), Rgb(GetSysColor(COLOR_WINDOW)));
    // GetUpdateRect returns FALSE for an empty update region, so the erase must also have
    // validated the window.
    RECT r;
    EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
}

TEST_F(PaintTest, RenderedPngHasTheWindow) {
    HWND w = Top(10, 10, 30, 20);
    Pump();
    std::string path = testing::TempDir() + "/user_window.png";
    ASSERT_TRUE(qxRenderWindowPng(w, path.c_str()));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The 8-byte signature, the 4-byte length and the 4-byte type of the first chunk put the width
    // at offset 16 and the height at 20.
    unsigned char head[24];
    ASSERT_EQ(fread(head, 1, sizeof head, f), sizeof head);
    fclose(f);
    EXPECT_EQ(head[1], 'P');
    // Width and height are the big-endian words of the header chunk.
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 30);
    EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 20);
    remove(path.c_str());
}
