// The right and middle mouse buttons: their messages, key flags, double clicks and the
// activation they cause.
#include "recorder.h"

namespace {

// Injects presses and releases of the three mouse buttons at screen positions and checks what a
// recording child window receives. Each table row pairs the events to inject with the messages and
// key flag they must produce, so the same loop body serves every button. The fixture puts the
// child inside one popup and keeps a second popup clear of it, to take the activation away. Input
// is injected first, then pumped, and only then is the log read through Range.
struct ButtonCase {
    const char* name;
    UINT downEvent, upEvent;
    UINT down, up, dblclk;
    // The MK_ flag that wParam carries while this button is down.
    WPARAM held;
};

const ButtonCase kButtons[] = {
    {"left", QX_MOUSE_LEFTDOWN, QX_MOUSE_LEFTUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
     MK_LBUTTON},
    {"right", QX_MOUSE_RIGHTDOWN, QX_MOUSE_RIGHTUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK,
     MK_RBUTTON},
    {"middle", QX_MOUSE_MIDDLEDOWN, QX_MOUSE_MIDDLEUP, WM_MBUTTONDOWN, WM_MBUTTONUP,
     WM_MBUTTONDBLCLK, MK_MBUTTON},
};

} // namespace

class MouseButtonsTest : public RecorderTest {
protected:
    void SetUp() override {
        // The base class registers the window class and empties the log, so it has to run before
        // the first Make.
        RecorderTest::SetUp();
        m_top = Make(nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
        // The popup has no border, so the child's client origin is at (110,110) on the screen and
        // the injected point (115,118) is (5,8) in its coordinates.
        m_child = Make(m_top, WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, 1);
        m_other = Make(nullptr, WS_POPUP | WS_VISIBLE, 500, 100, 50, 50);
        qxPumpMessages();
    }

    HWND m_top = nullptr, m_child = nullptr, m_other = nullptr;
};

TEST_F(MouseButtonsTest, EachButtonPressesReleasesAndDoubleClicksInClientCoordinates) {
    for (const ButtonCase& c : kButtons) {
        qxInjectMouse(QX_MOUSE_MOVE, 115, 118, 0);
        qxPumpMessages();
        Log().clear();
        // Two clicks at one spot without a pause. The window class has CS_DBLCLKS, so the second
        // press arrives as a double-click message.
        for (int i = 0; i < 2; ++i) {
            qxInjectMouse(c.downEvent, 115, 118, 0);
            qxInjectMouse(c.upEvent, 115, 118, 0);
        }
        qxPumpMessages();
        // WM_MOUSEFIRST is WM_MOUSEMOVE; starting one above it leaves the moves out of the count.
        std::vector<Received> got = Range(m_child, WM_MOUSEFIRST + 1, WM_MOUSELAST);
        ASSERT_EQ(got.size(), 4u) << c.name;
        // The double-click message replaces the second press rather than following it, which makes
        // four messages and not five.
        const UINT expected[] = {c.down, c.up, c.dblclk, c.up};
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, expected[i]) << c.name << " #" << i;
            EXPECT_EQ(GET_X_LPARAM(got[i].lParam), 5) << c.name;
            EXPECT_EQ(GET_Y_LPARAM(got[i].lParam), 8) << c.name;
        }
        // A press reports its own button as down, while the release below no longer does; the mask
        // drops the other key flags.
        EXPECT_EQ(got[0].wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), c.held) << c.name;
        EXPECT_EQ(got[1].wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), 0u) << c.name;
        // Let the next button's first press start a fresh click.
        qxInjectMouse(QX_MOUSE_MOVE, 300, 250, 0);
        // This point lies in the popup (100..400 by 100..300) but outside the child, so the extra
        // click never shows up in the child's messages.
        qxInjectMouse(c.downEvent, 300, 250, 0);
        qxInjectMouse(c.upEvent, 300, 250, 0);
        qxPumpMessages();
    }
}

TEST_F(MouseButtonsTest, AButtonHeldShowsInTheFlagsOfAnotherButtonsPress) {
    qxInjectMouse(QX_MOUSE_MOVE, 115, 118, 0);
    // The right button stays down around the whole middle click, so the middle press has to carry
    // both flags.
    qxInjectMouse(QX_MOUSE_RIGHTDOWN, 115, 118, 0);
    qxInjectMouse(QX_MOUSE_MIDDLEDOWN, 115, 118, 0);
    qxInjectMouse(QX_MOUSE_MIDDLEUP, 115, 118, 0);
    qxInjectMouse(QX_MOUSE_RIGHTUP, 115, 118, 0);
    qxPumpMessages();
    std::vector<Received> got = Range(m_child, WM_MBUTTONDOWN, WM_MBUTTONDOWN);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, WPARAM(MK_MBUTTON | MK_RBUTTON));
}

TEST_F(MouseButtonsTest, PressingAnInactiveWindowNamesThePressInMouseActivate) {
    for (const ButtonCase& c : kButtons) {
        // The press of the previous round activated m_top, so the activation has to be moved away
        // again before each button.
        SetActiveWindow(m_other);
        ASSERT_EQ(GetActiveWindow(), m_other);
        Log().clear();
        qxInjectMouse(QX_MOUSE_MOVE, 115, 118, 0);
        qxInjectMouse(c.downEvent, 115, 118, 0);
        qxInjectMouse(c.upEvent, 115, 118, 0);
        qxPumpMessages();
        // The child under the mouse gets the message, but wParam names the top-level window to
        // activate; lParam holds the hit-test code in its low word and the press message in its
        // high word.
        std::vector<Received> got = Range(m_child, WM_MOUSEACTIVATE, WM_MOUSEACTIVATE);
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(reinterpret_cast<HWND>(got[0].wParam), m_top) << c.name;
        EXPECT_EQ(LOWORD(got[0].lParam), HTCLIENT) << c.name;
        EXPECT_EQ(HIWORD(got[0].lParam), c.down) << c.name;
        EXPECT_EQ(GetActiveWindow(), m_top) << c.name;
        EXPECT_EQ(Range(m_child, c.down, c.down).size(), 1u) << "the press itself follows";
    }
}
