// Focus, capture, mouse routing by hit-testing, keyboard to the focus, disabled windows.
#include "user_fixture.h"

// Checks which window receives mouse and keyboard input, using a top-level window with two
// children side by side. The tests change focus, capture, activation or the enabled state, inject
// input and pump it, then look up in the fixture's shared log what each window was sent. The log
// has to be cleared before the step under test, or earlier messages would satisfy the checks.
class InputTest : public UserFixture {
protected:
    // The pump delivers what creating the windows left queued, and the clear then drops it, so a
    // test starts with an empty log.
    void SetUp() override {
        UserFixture::SetUp();
        m_top = Top(100, 100, 300, 200);
        m_a = Child(m_top, 1, 10, 10, 100, 50);
        m_b = Child(m_top, 2, 150, 10, 100, 50);
        Pump();
        Log().clear();
    }

    // Searches from the newest entry back and answers null when there is none. The pointer refers
    // into the log itself, so it must not be used after the log is cleared or grows.
    const Seen* Last(HWND hwnd, UINT message) {
        for (auto it = Log().rbegin(); it != Log().rend(); ++it)
            if (it->hwnd == hwnd && it->message == message)
                return &*it;
        return nullptr;
    }

    HWND m_top = nullptr, m_a = nullptr, m_b = nullptr;
};

TEST_F(InputTest, FocusChangesCarryTheOtherWindow) {
    SetFocus(m_a);
    EXPECT_EQ(GetFocus(), m_a);
    Log().clear();
    EXPECT_EQ(SetFocus(m_b), m_a);
    const Seen* kill = Last(m_a, WM_KILLFOCUS);
    const Seen* set = Last(m_b, WM_SETFOCUS);
    ASSERT_TRUE(kill && set);
    EXPECT_EQ(reinterpret_cast<HWND>(kill->wParam), m_b);
    EXPECT_EQ(reinterpret_cast<HWND>(set->wParam), m_a);
    // Both pointers refer into the same log, so the lower address is the earlier message.
    EXPECT_LT(kill, set) << "the loser hears first";
}

TEST_F(InputTest, ClickGoesToTheWindowUnderTheCursorInClientCoordinates) {
    POINT seenCursor{};
    // Samples the cursor while the button-up is being handled. Returning false leaves the message
    // to its usual handling.
    Hook() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h == m_b && m == WM_LBUTTONUP)
            GetCursorPos(&seenCursor);
        return false;
    };
    // Window origin plus child offset plus the point inside the child: screen (257, 119) is (7, 9)
    // in m_b.
    Click(100 + 150 + 7, 100 + 10 + 9);
    Pump();
    const Seen* down = Last(m_b, WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(GET_X_LPARAM(down->lParam), 7);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), 9);
    EXPECT_TRUE(down->wParam & MK_LBUTTON);
    EXPECT_EQ(Last(m_a, WM_LBUTTONDOWN), nullptr);
    EXPECT_EQ(seenCursor.x, 257);
    EXPECT_EQ(seenCursor.y, 119);
    EXPECT_EQ(WindowFromPoint(POINT{257, 119}), m_b);
    // Client point (120, 100) lies below both children, which end at y = 60.
    EXPECT_EQ(WindowFromPoint(POINT{100 + 120, 100 + 100}), m_top);
    // A disabled window is passed over: the point falls to its parent.
    EnableWindow(m_b, FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{257, 119}), m_top);
    // This call takes client coordinates: 257 - 100 = 157 and 119 - 100 = 19.
    EXPECT_EQ(ChildWindowFromPoint(m_top, POINT{157, 19}), m_b) << "which still finds it";
    // The cover spans x 200 to 300. The probe at (220, 120) is client point (120, 20) of m_top, in
    // the gap between the children, so m_top itself is the answer underneath.
    HWND cover = Top(200, 100, 100, 100, WS_POPUP | WS_VISIBLE | WS_DISABLED);
    EXPECT_EQ(WindowFromPoint(POINT{220, 120}), m_top) << "a disabled top-level window too";
    EnableWindow(cover, TRUE);
    EXPECT_EQ(WindowFromPoint(POINT{220, 120}), cover);
}

TEST_F(InputTest, CaptureTakesTheMouseWhereverItIs) {
    SetCapture(m_a);
    // The point is over m_b. Measured from m_a, whose left edge is at 110 on the screen, x is 255
    // - 110 = 145, beyond its width of 100.
    qxInjectMouse(QX_MOUSE_MOVE, 100 + 150 + 5, 100 + 10 + 5, 0);
    Pump();
    const Seen* move = Last(m_a, WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(GET_X_LPARAM(move->lParam), 145);
    EXPECT_EQ(Last(m_b, WM_MOUSEMOVE), nullptr);
    ReleaseCapture();
    EXPECT_NE(Last(m_a, WM_CAPTURECHANGED), nullptr);
    Log().clear();
    // One pixel further than before, so the position really changes once the capture is gone.
    qxInjectMouse(QX_MOUSE_MOVE, 100 + 150 + 6, 100 + 10 + 5, 0);
    Pump();
    EXPECT_NE(Last(m_b, WM_MOUSEMOVE), nullptr);
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
    SetFocus(m_b);
    EnableWindow(m_b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
    // Null is also what SetFocus answers when nothing had the focus, so GetFocus has to confirm
    // the refusal.
    EXPECT_EQ(SetFocus(m_b), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    Log().clear();
    Click(100 + 150 + 7, 100 + 10 + 9);
    Key('A');
    Pump();
    // Only the mouse and key ranges are barred; other messages may still reach the window.
    for (const Seen& s : Log())
        EXPECT_FALSE(s.hwnd == m_b && ((s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST) ||
                                       (s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST)))
            << std::hex << s.message;
    EnableWindow(m_top, FALSE);
    Log().clear();
    // Client point (5, 5) of m_a, which is itself still enabled; only its parent is not.
    Click(100 + 10 + 5, 100 + 10 + 5);
    Pump();
    EXPECT_EQ(Last(m_a, WM_LBUTTONDOWN), nullptr) << "a disabled parent takes its children's input";
}

TEST_F(InputTest, KeysGoToTheFocusAndTranslateToCharacters) {
    SetFocus(m_a);
    qxInjectKey(VK_SHIFT, TRUE);
    Key('Q');
    // Shift is released between the two keys, so only the first letter is a capital.
    qxInjectKey(VK_SHIFT, FALSE);
    Key('W');
    Pump();
    std::string typed;
    for (const Seen& s : Log())
        if (s.hwnd == m_a && s.message == WM_CHAR)
            typed += static_cast<char>(s.wParam);
    EXPECT_EQ(typed, "Qw");
    EXPECT_EQ(Messages(m_b, {WM_KEYDOWN, WM_CHAR}).size(), 0u);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // One accented letter of two UTF-8 bytes: with the two characters typed before, that makes
    // four WM_CHAR.
    qxInjectText("\xc3\xa9");
    Pump();
    EXPECT_EQ(Messages(m_a, {WM_CHAR}).size(), 4u) << "text arrives a byte at a time";
}

TEST_F(InputTest, DoubleClickNeedsTheClassStyle) {
    POINT p = Centre(m_a);
    Click(p.x, p.y);
    // A second press at the same point straight after the first arrives as WM_LBUTTONDBLCLK
    // instead of another WM_LBUTTONDOWN, which happens only for classes with CS_DBLCLKS.
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(Messages(m_a, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

TEST_F(InputTest, ActivationTellsBothWindowsOfTheOther) {
    // Placed clear of m_top, which ends at x = 400, so the later click can only mean this one.
    HWND other = Top(500, 100, 100, 100);
    ASSERT_EQ(GetActiveWindow(), other) << "a window shown is activated";
    Log().clear();
    EXPECT_EQ(SetActiveWindow(m_top), other);
    const Seen* off = Last(other, WM_ACTIVATE);
    const Seen* on = Last(m_top, WM_ACTIVATE);
    ASSERT_TRUE(off && on);
    // The state is in the low word only; the high word tells whether the window is minimized.
    EXPECT_EQ(LOWORD(off->wParam), WA_INACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(off->lParam), m_top);
    EXPECT_EQ(LOWORD(on->wParam), WA_ACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(on->lParam), other);
    EXPECT_EQ(GetTopWindow(nullptr), m_top) << "the active window comes to the top";
    Log().clear();
    POINT p = Centre(other);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(GetActiveWindow(), other) << "a click activates the window under it";
}
