// The raw input queue under a flood: moves and wheel steps merge while they wait, a text is
// one event, a full queue refuses input but never a release that is owed, and painting keeps
// up with input that never stops.
#include "user_fixture.h"

#include <chrono>
#include <functional>
#include <string>

class InputQueueTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        m_top = Top(100, 100, 300, 200);
        m_a = Child(m_top, 1, 10, 10, 100, 50);
        Pump();
        SetFocus(m_a);
        Pump();
        Log().clear();
    }

    std::vector<const Seen*> SeenBy(HWND hwnd, UINT message) {
        std::vector<const Seen*> out;
        for (const Seen& s : Log())
            if (s.hwnd == hwnd && s.message == message)
                out.push_back(&s);
        return out;
    }

    static ULONGLONG Waiting() {
        ULONGLONG injected, taken;
        qxGetInputProgress(&injected, &taken);
        return injected - taken;
    }

    HWND m_top = nullptr, m_a = nullptr;
};

TEST_F(InputQueueTest, MovesAndWheelStepsMergeWhileTheyWait) {
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(qxInjectMouse(QX_MOUSE_MOVE, 100 + 10 + i % 90, 100 + 10 + 5, 0));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(qxInjectMouse(QX_MOUSE_WHEEL, 150, 120, -120));
    qxInjectMouse(QX_MOUSE_LEFTDOWN, 115, 115, 0); // not merged: it ends the run of moves
    qxInjectMouse(QX_MOUSE_MOVE, 116, 115, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, 116, 115, 0);
    EXPECT_EQ(Waiting(), 500u + 5 + 3) << "merged events still count as waiting";
    Pump();
    EXPECT_EQ(Waiting(), 0u);
    auto moves = SeenBy(m_a, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[0]->lParam), 499 % 90) << "the last position wins";
    auto wheels = SeenBy(m_a, WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(static_cast<short>(HIWORD(wheels[0]->wParam)), -600);
    EXPECT_EQ(SeenBy(m_a, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(SeenBy(m_a, WM_LBUTTONUP).size(), 1u);
}

TEST_F(InputQueueTest, AFullQueueRefusesInputButNeverAnOwedRelease) {
    ASSERT_TRUE(qxInjectKey(VK_SHIFT, TRUE));
    ASSERT_TRUE(qxInjectMouse(QX_MOUSE_LEFTDOWN, 115, 115, 0));
    // A text is one event that weighs its bytes; this one fills the queue to the brim.
    const std::string text(16384 - 2, 'x');
    ASSERT_TRUE(qxInjectText(text.c_str()));
    struct Case {
        const char* what;
        std::function<BOOL()> inject;
        bool accepted;
    } cases[] = {
        {"a key press", [] { return qxInjectKey('Q', TRUE); }, false},
        {"a text", [] { return qxInjectText("y"); }, false},
        {"a move after the text", [] { return qxInjectMouse(QX_MOUSE_MOVE, 5, 5, 0); }, false},
        {"a button press", [] { return qxInjectMouse(QX_MOUSE_RIGHTDOWN, 5, 5, 0); }, false},
        {"the release of a key that is up", [] { return qxInjectKey('Q', FALSE); }, false},
        {"the release of Shift", [] { return qxInjectKey(VK_SHIFT, FALSE); }, true},
        {"the release of the left button",
         [] { return qxInjectMouse(QX_MOUSE_LEFTUP, 115, 115, 0); }, true},
        {"Shift's release once more", [] { return qxInjectKey(VK_SHIFT, FALSE); }, false},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.inject() != FALSE, c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA)) << c.what;
        }
    }
    Pump();
    EXPECT_EQ(SeenBy(m_a, WM_CHAR).size(), text.size());
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState('Q') & 0x8000) << "a refused press does not hold its key";
    EXPECT_TRUE(SeenBy(m_a, WM_RBUTTONDOWN).empty());
    EXPECT_TRUE(qxInjectKey('Q', TRUE)) << "room again once taken";
    EXPECT_TRUE(qxInjectKey('Q', FALSE));
    Pump();
}

TEST_F(InputQueueTest, ATextIsOneEventTakenAByteAtATime) {
    ASSERT_TRUE(qxInjectText("h\xC3\xA9y"));
    EXPECT_EQ(Waiting(), 4u);
    Pump();
    std::string got;
    for (const Seen* s : SeenBy(m_a, WM_CHAR))
        got.push_back(static_cast<char>(s->wParam));
    EXPECT_EQ(got, "h\xC3\xA9y");
}

TEST_F(InputQueueTest, PaintingKeepsUpWithInputThatNeverStops) {
    // The queue is full before the window needs painting, and each turn of the loop below adds
    // input again before it takes a message, so the queue never runs dry: a paint that waited
    // for the input to end would never come.
    while (qxInjectKey('W', TRUE))
        qxInjectKey('W', FALSE);
    qxInjectKey('W', FALSE);
    InvalidateRect(m_a, nullptr, TRUE);
    bool painted = false;
    ULONGLONG waitingAtPaint = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    MSG msg;
    while (!painted && std::chrono::steady_clock::now() < until) {
        qxInjectKey('Q', TRUE);
        qxInjectKey('Q', FALSE);
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            continue;
        painted = msg.message == WM_PAINT && msg.hwnd == m_a;
        if (painted)
            waitingAtPaint = Waiting();
        DispatchMessageA(&msg);
    }
    EXPECT_TRUE(painted);
    // It did not wait for the queue to run dry: the window was painted amid the flood.
    EXPECT_GT(waitingAtPaint, 0u);
    Pump();
}
