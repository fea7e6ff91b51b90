// The standard scroll bars under the mouse: arrows, track pages, the thumb drag, repeats
// while held, the capture, and presses that must be ignored.
#include <windows.h>
#include <qx/display.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One WM_VSCROLL/WM_HSCROLL as the window saw it.
struct Scroll {
    UINT message;
    UINT code;
    // Only the low 16 bits of the position fit here: 199990 arrives as 3382.
    int pos16;    // HIWORD(wParam)
    int trackPos; // GetScrollInfo SIF_TRACKPOS at that moment
    int pos;      // the bar's position at that moment
    HWND capture;
};

// Filled by Proc for any window of the test class, in order of arrival. Tests clear it just before
// the action they examine, since setup and earlier cases add to it.
std::vector<Scroll> g_scrolls;

// Scrolls like a typical program: lines by 1, pages by the page, and the thumb only once it
// is dropped, so that the drag position differs from the position while dragging.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The default procedure runs the scroll bars: it turns the mouse input into the scroll
    // messages recorded below.
    if (m != WM_VSCROLL && m != WM_HSCROLL)
        return DefWindowProcA(h, m, w, l);
    int bar = m == WM_VSCROLL ? SB_VERT : SB_HORZ;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(h, bar, &si);
    // Recorded before the position is changed, so pos is what the bar showed when the message
    // arrived.
    g_scrolls.push_back(
        Scroll{m, LOWORD(w), static_cast<int>(HIWORD(w)), si.nTrackPos, si.nPos, GetCapture()});
    int pos = si.nPos;
    switch (LOWORD(w)) {
    case SB_LINEUP:
        --pos;
        break;
    case SB_LINEDOWN:
        ++pos;
        break;
    case SB_PAGEUP:
        pos -= static_cast<int>(si.nPage);
        break;
    case SB_PAGEDOWN:
        pos += static_cast<int>(si.nPage);
        break;
    // Uses the 32-bit track position, because the one in wParam is cut to 16 bits.
    case SB_THUMBPOSITION:
        pos = si.nTrackPos;
        break;
    // SB_THUMBTRACK and SB_ENDSCROLL end here: they are logged but leave the position alone.
    default:
        return 0;
    }
    SetScrollPos(h, bar, pos, TRUE);
    return 0;
}

// Keeps pumping for at least the given time so that timers can fire, with a short sleep to avoid
// spinning. The unsigned subtraction stays right when the tick count wraps.
void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    do {
        qxPumpMessages();
        Sleep(5);
    } while (GetTickCount() - start < ms);
    qxPumpMessages();
}

std::vector<UINT> Codes() {
    std::vector<UINT> out;
    for (const Scroll& s : g_scrolls)
        out.push_back(s.code);
    return out;
}

} // namespace

// A 200x200 popup at (100,100) without a border whose vertical bar runs the full height at
// the right edge: range 0..99, a page of 10.
class ScrollBarMouseTest : public testing::Test {
protected:
    void SetUp() override {
        // A static, so the class is registered once per process; registering the same name again
        // for the next test would fail.
        static const bool registered = [] {
            WNDCLASSA wc{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "ScrollBarMouse";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_hwnd = CreateWindowExA(0, "ScrollBarMouse", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 100,
                                 100, 200, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        // With a page of 10 the highest reachable position is 99 - 10 + 1 = 90.
        SetRange(0, 99, 10, 0);
        m_cx = GetSystemMetrics(SM_CXVSCROLL);
        // The window's right edge is at 100 + 200 = 300. A bar 16 wide, for example, gives column
        // 292.
        m_x = 300 - m_cx / 2;
        // Parks the mouse outside the window, so that each test starts from the same state;
        // whatever this causes is cleared from the log afterwards.
        qxInjectMouse(QX_MOUSE_MOVE, 0, 0, 0);
        qxPumpMessages();
        g_scrolls.clear();
    }

    void TearDown() override {
        // Lets go of the button even if a failed assertion left a test with it held, so that no
        // press carries over to the next test.
        qxInjectMouse(QX_MOUSE_LEFTUP, 0, 0, 0);
        qxPumpMessages();
        DestroyWindow(m_hwnd);
        qxPumpMessages();
        g_scrolls.clear();
    }

    void SetRange(int min, int max, UINT page, int pos) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, min, max, page, pos, 0};
        SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
    }

    // The move comes first so that the press happens at the wanted point. The button is still down
    // on return, which lets callers inspect the capture or wait for repeats; Release must follow.
    void Press(int x, int y) {
        qxInjectMouse(QX_MOUSE_MOVE, x, y, 0);
        qxInjectMouse(QX_MOUSE_LEFTDOWN, x, y, 0);
        qxPumpMessages();
    }

    void Release(int x, int y) {
        qxInjectMouse(QX_MOUSE_LEFTUP, x, y, 0);
        qxPumpMessages();
    }

    // Screen y of the top and bottom of the track between the arrows.
    int TrackTop() const { return 100 + m_cx; }
    // The bar's width doubles as the arrows' height. With 16 the track runs from 116 to 284.
    int TrackBottom() const { return 300 - m_cx; }

    HWND m_hwnd = nullptr;
    int m_cx = 0;
    int m_x = 0; // the bar's middle column on the screen
};

TEST_F(ScrollBarMouseTest, AClickSendsItsCodeUnderCaptureThenEndScroll) {
    struct Case {
        const char* name;
        int startPos;
        // The zeros of the two track cases are not used: their y depends on the bar's metrics and
        // is computed in the loop.
        int y; // offset from the window's top
        UINT code;
    };
    // At position 50 the thumb sits mid-track; the ends of the track lie either side of it.
    const Case cases[] = {
        {"up arrow", 50, 3, SB_LINEUP},
        {"down arrow", 50, 197, SB_LINEDOWN},
        {"track above the thumb", 50, 0, SB_PAGEUP},
        {"track below the thumb", 50, 0, SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        // Set again for each case, because Proc really scrolls and the previous click has moved
        // the thumb.
        SetRange(0, 99, 10, c.startPos);
        int y = 100 + c.y;
        // Two pixels inside the track from either arrow, clear of the thumb in the middle: 118 and
        // 282 when the arrows are 16 high.
        if (c.code == SB_PAGEUP)
            y = TrackTop() + 2;
        if (c.code == SB_PAGEDOWN)
            y = TrackBottom() - 2;
        EXPECT_EQ(SendMessageA(m_hwnd, WM_NCHITTEST, 0, MAKELPARAM(m_x, y)), HTVSCROLL) << c.name;
        g_scrolls.clear();
        Press(m_x, y);
        EXPECT_EQ(GetCapture(), m_hwnd) << c.name;
        Release(m_x, y);
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        // Exactly two messages: a short click must not produce a repeat.
        ASSERT_EQ(Codes(), (std::vector<UINT>{c.code, SB_ENDSCROLL})) << c.name;
        EXPECT_EQ(g_scrolls[0].message, UINT(WM_VSCROLL)) << c.name;
        EXPECT_EQ(g_scrolls[0].capture, m_hwnd) << c.name;
    }
}

TEST_F(ScrollBarMouseTest, AHeldArrowRepeatsAfterAFirstDelayAndStopsOnRelease) {
    // Three pixels above the window's bottom edge at 300, which is inside the down arrow.
    Press(m_x, 297);
    PumpFor(100);
    EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEDOWN})) << "no repeat before the first delay";
    PumpFor(500);
    Release(m_x, 297);
    std::vector<UINT> codes = Codes();
    // The first step, at least two repeats and the closing SB_ENDSCROLL. The exact number depends
    // on timing, so only a minimum is required.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.back(), UINT(SB_ENDSCROLL));
    for (size_t i = 0; i + 1 < codes.size(); ++i)
        EXPECT_EQ(codes[i], UINT(SB_LINEDOWN)) << i;
    size_t after = g_scrolls.size();
    PumpFor(100);
    EXPECT_EQ(g_scrolls.size(), after) << "the repeat timer is gone";
}

TEST_F(ScrollBarMouseTest, AHeldArrowDoesNotRepeatWhileTheMouseIsOffIt) {
    Press(m_x, 297);
    // Halfway up the track with the button still down. The move is handled by the pumping that
    // follows, before a repeat is due.
    qxInjectMouse(QX_MOUSE_MOVE, m_x, 200, 0);
    PumpFor(400);
    Release(m_x, 200);
    EXPECT_EQ(Codes(), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarMouseTest, AHeldArrowShowsSunkenWhileTheMouseIsOnIt) {
    auto corner = [&] {
        // The top-left pixel of the down arrow: light when raised, shadow when sunken.
        RECT one{300 - m_cx, 300 - m_cx, 301 - m_cx, 301 - m_cx};
        uint32_t pixel = 0;
        EXPECT_TRUE(qxCopyScreen(&one, &pixel, 1));
        // Screen pixels hold red in the high byte of the three and COLORREF holds it in the low
        // one, so the channels are taken apart and put together again.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    };
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    ASSERT_NE(corner(), shadow);
    Press(m_x, 297);
    EXPECT_EQ(corner(), shadow) << "held";
    qxInjectMouse(QX_MOUSE_MOVE, m_x, 200, 0);
    qxPumpMessages();
    EXPECT_NE(corner(), shadow) << "the mouse left the arrow";
    qxInjectMouse(QX_MOUSE_MOVE, m_x, 297, 0);
    qxPumpMessages();
    EXPECT_EQ(corner(), shadow) << "back on the arrow";
    Release(m_x, 297);
    EXPECT_NE(corner(), shadow) << "released";
}

TEST_F(ScrollBarMouseTest, AHeldPageRepeatsUntilTheThumbReachesTheMouse) {
    // With arrows 16 high this is (116 + 284) / 2 + 10 = 210. The thumb starts at the top, so the
    // press pages down towards it.
    int y = (TrackTop() + TrackBottom()) / 2 + 10; // a little below the middle
    Press(m_x, y);
    PumpFor(1200);
    Release(m_x, y);
    std::vector<UINT> codes = Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.back(), UINT(SB_ENDSCROLL));
    for (size_t i = 0; i + 1 < codes.size(); ++i)
        EXPECT_EQ(codes[i], UINT(SB_PAGEDOWN)) << i;
    int pos = GetScrollPos(m_hwnd, SB_VERT);
    // The limits are wide so that they hold for other bar sizes. The upper one is the last
    // reachable position, 90, which paging would hit if it ignored where the mouse is.
    EXPECT_GT(pos, 30);
    EXPECT_LT(pos, 90) << "paging stopped where the mouse is, short of the end";
}

TEST_F(ScrollBarMouseTest, DraggingTheThumbTracksThirtyTwoBitPositionsAndDropsIt) {
    // 200,000 positions: far past what the 16-bit position of the message can carry.
    SetRange(0, 199999, 10, 0);
    int top = TrackTop() + 4; // on the thumb, which has its least length at the top
    Press(m_x, top);
    // Runs on to 340, 40 pixels below the window, where the capture still brings in the moves.
    // Each move is pumped by itself so that it is tracked separately instead of merging with the
    // next.
    for (int y = top + 20; y <= 300 + 40; y += 20) {
        qxInjectMouse(QX_MOUSE_MOVE, m_x, y, 0);
        qxPumpMessages();
    }
    Release(m_x, 340);
    ASSERT_GE(g_scrolls.size(), 4u);
    EXPECT_EQ(g_scrolls.back().code, UINT(SB_ENDSCROLL));
    // The drop comes just before SB_ENDSCROLL; the size check above makes this index valid.
    const Scroll& drop = g_scrolls[g_scrolls.size() - 2];
    EXPECT_EQ(drop.code, UINT(SB_THUMBPOSITION));
    // The last page starts at 199999 - 10 + 1 = 199990.
    EXPECT_EQ(drop.trackPos, 199990) << "dragged past the end stops at the last page";
    EXPECT_EQ(drop.pos16, drop.trackPos & 0xFFFF);
    // Below any valid position, so that a first track position of 0 passes the check that
    // positions never go back.
    int last = -1;
    // Stops before the last two entries, the drop and SB_ENDSCROLL, which leaves only the tracking
    // messages.
    for (size_t i = 0; i + 2 < g_scrolls.size(); ++i) {
        const Scroll& s = g_scrolls[i];
        EXPECT_EQ(s.code, UINT(SB_THUMBTRACK)) << i;
        EXPECT_EQ(s.pos16, s.trackPos & 0xFFFF) << i;
        EXPECT_EQ(s.pos, 0) << "the program moves only on the drop";
        EXPECT_GE(s.trackPos, last) << i;
        last = s.trackPos;
    }
    // Shows that the drag really went past what 16 bits can hold; otherwise the masked comparisons
    // above would prove little.
    EXPECT_GT(last, 65535);
    EXPECT_EQ(GetScrollPos(m_hwnd, SB_VERT), 199990);
    // The track position starts as -1, so a call that leaves the field untouched cannot pass.
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, -1};
    ASSERT_TRUE(GetScrollInfo(m_hwnd, SB_VERT, &si));
    EXPECT_EQ(si.nTrackPos, 199990) << "after the drag the track position is the position";
}

TEST_F(ScrollBarMouseTest, APressIsIgnoredWhenDisabledOrWithNothingToScroll) {
    struct Case {
        const char* name;
        bool disable;
        int max;
    };
    // A range of 0 to 9 has ten positions, which a page of 10 shows all at once, so there is
    // nothing to scroll.
    const Case cases[] = {{"disabled window", true, 99}, {"page covers the range", false, 9}};
    for (const Case& c : cases) {
        SetRange(0, c.max, 10, 0);
        // Set in both directions, so the second case undoes the disabling done by the first.
        EnableWindow(m_hwnd, c.disable ? FALSE : TRUE);
        g_scrolls.clear();
        Press(m_x, 297);
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        // Waits with the button held, so that a wrongly started repeat would show up in the log as
        // well.
        PumpFor(300);
        Release(m_x, 297);
        EXPECT_TRUE(g_scrolls.empty()) << c.name;
    }
    EnableWindow(m_hwnd, TRUE);
}

TEST_F(ScrollBarMouseTest, TheHorizontalBarSendsHScroll) {
    HWND h = CreateWindowExA(0, "ScrollBarMouse", "", WS_POPUP | WS_VISIBLE | WS_HSCROLL, 400, 100,
                             200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // SIF_POS is left out, so the bar keeps its initial position of 0 and one line step ends at 1.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
    int y = 300 - GetSystemMetrics(SM_CYHSCROLL) / 2;
    Press(597, y);
    Release(597, y);
    // SB_LINERIGHT has the same value as SB_LINEDOWN, so the right arrow's code can be checked
    // under the vertical name.
    ASSERT_EQ(Codes(), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(g_scrolls[0].message, UINT(WM_HSCROLL));
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 1);
    // TearDown destroys only m_hwnd, so this second window is destroyed here.
    DestroyWindow(h);
}

namespace {

// Pixels of the button-text colour in the screen rectangle: the glyph of an enabled arrow (and
// the dark edge, of the same colour in the classic scheme).
int TextPixels(int left, int top, int right, int bottom) {
    // Reads the surface directly, with right and bottom excluded. Nothing is clipped, so the
    // rectangle must lie within the screen, and pending paints must be pumped first.
    const QXSURFACE* s = qxGetScreenSurface();
    const COLORREF c = GetSysColor(COLOR_BTNTEXT);
    // Reorders the COLORREF into the surface's layout, with red in bits 16 to 23, so that whole
    // pixels can be compared.
    const uint32_t want = (uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += s->pixels[y * s->stride + x] == want;
    return n;
}

} // namespace

// Arrows turned off by EnableScrollBar stay off through SetScrollInfo and through the window
// being disabled and enabled again; only EnableScrollBar turns them on.
TEST_F(ScrollBarMouseTest, ArrowsOffStayOffUntilEnableScrollBarTurnsThemOn) {
    SetRange(0, 99, 10, 5);
    // Returns only the codes of this one click; an empty list means that the press was ignored.
    auto pressAt = [&](int y) {
        g_scrolls.clear();
        Press(m_x, y);
        Release(m_x, y);
        return Codes();
    };
    ASSERT_TRUE(EnableScrollBar(m_hwnd, SB_VERT, ESB_DISABLE_DOWN));
    // Changes range, page and position together, a full update that must not bring the arrow back.
    SetRange(0, 199, 10, 50);
    EXPECT_EQ(pressAt(297), std::vector<UINT>{}) << "after SetScrollInfo";
    EnableWindow(m_hwnd, FALSE);
    EnableWindow(m_hwnd, TRUE);
    qxPumpMessages();
    EXPECT_EQ(pressAt(297), std::vector<UINT>{}) << "after the window was enabled again";
    // Two pixels below the window's top edge, inside the up arrow, which was never turned off.
    EXPECT_EQ(pressAt(102), (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL})) << "the other works";
    EXPECT_TRUE(EnableScrollBar(m_hwnd, SB_VERT, ESB_ENABLE_BOTH));
    EXPECT_EQ(pressAt(297), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarMouseTest, EnableScrollBarTurnsArrowsOffAndOn) {
    SetRange(0, 99, 10, 5);
    auto pressAt = [&](int y) {
        g_scrolls.clear();
        Press(m_x, y);
        Release(m_x, y);
        return Codes();
    };
    // Pumps first so that a repaint still due is on the screen, then counts over the down arrow's
    // square in the bottom right corner.
    auto downGlyph = [&] {
        qxPumpMessages();
        return TextPixels(300 - m_cx, 300 - m_cx, 300, 300);
    };
    const int enabledGlyph = downGlyph();
    ASSERT_GT(enabledGlyph, 0);

    EXPECT_TRUE(EnableScrollBar(m_hwnd, SB_VERT, ESB_DISABLE_DOWN));
    EXPECT_FALSE(EnableScrollBar(m_hwnd, SB_VERT, ESB_DISABLE_DOWN)) << "already so";
    // Fewer rather than none, because the arrow's dark edge can have the text colour too and is
    // counted with the glyph.
    EXPECT_LT(downGlyph(), enabledGlyph) << "the disabled arrow is grey";
    EXPECT_EQ(pressAt(297), std::vector<UINT>{}) << "and ignores presses";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(pressAt(102), (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL})) << "the other works";
    // With only one arrow off, the track still pages.
    EXPECT_EQ(pressAt(TrackBottom() - 2), (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL}));

    // SB_BOTH is accepted although this window has only a vertical bar.
    EXPECT_TRUE(EnableScrollBar(m_hwnd, SB_BOTH, ESB_DISABLE_BOTH));
    EXPECT_EQ(pressAt(TrackBottom() - 2), std::vector<UINT>{}) << "a disabled bar takes no press";

    EXPECT_TRUE(EnableScrollBar(m_hwnd, SB_VERT, ESB_ENABLE_BOTH));
    EXPECT_EQ(downGlyph(), enabledGlyph);
    EXPECT_EQ(pressAt(297), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));

    SetLastError(0);
    // SB_CTL addresses a scroll bar control, which this window is not.
    EXPECT_FALSE(EnableScrollBar(m_hwnd, SB_CTL, ESB_DISABLE_BOTH));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_SCROLLBARS));
    SetLastError(0);
    // The valid arrow flags end at ESB_DISABLE_BOTH, which is 3, so 4 is the first value out of
    // range.
    EXPECT_FALSE(EnableScrollBar(m_hwnd, SB_VERT, 4));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
