// Buttons: clicks by mouse, Space and BM_CLICK, check state, style and repainting.
#include "control_fixture.h"

#include <functional>

namespace {

constexpr int kCheckId = 26000;
constexpr int kPushId = 4000;

// Gives each test a fresh check box and push button side by side on the recording parent. Tests
// act through Send and then compare TakeLog, where a click reads as "C26000:0;" or "C4000:0;", 0
// being BN_CLICKED.
class ButtonTest : public ControlFixture {
protected:
    void SetUp() override {
        // Runs first because Create makes children of the parent window that the base sets up.
        ControlFixture::SetUp();
        m_check = Create("Button", "Mail", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 40, 100, 16, kCheckId);
        m_push = Create("Button", "Apply", WS_TABSTOP | BS_PUSHBUTTON, 120, 40, 80, 24, kPushId);
    }

    // Static, so the lambdas in the case tables can call it without capturing the test object.
    static LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(hwnd, message, wParam, lParam);
    }

    HWND m_check = nullptr;
    HWND m_push = nullptr;
};

} // namespace

TEST_F(ButtonTest, AnswersAsThePlatformDoes) {
    struct Step {
        const char* key;
        // Runs when the loop reaches the step, not while the table is built, so a step may act
        // first and then report.
        std::function<std::string()> observe;
        std::string expected;
    };
    auto number = [](LRESULT v) { return std::to_string(v); };
    // The steps share the two buttons and depend on their order: the click turns the check from 0
    // to 1, BM_SETCHECK brings it back to 0, and disabling the push button comes last because
    // nothing enables it again.
    const Step steps[] = {
        {"check.initial", [&] { return number(Send(m_check, BM_GETCHECK)); }, "0"},
        {"check.click.notify",
         [&] {
             Send(m_check, BM_CLICK);
             return TakeLog();
         },
         "C26000:0;"},
        {"check.after_click", [&] { return number(Send(m_check, BM_GETCHECK)); }, "1"},
        {"check.setcheck.notify",
         [&] {
             // Setting the check from the program must stay silent; the parent hears about clicks
             // alone.
             Send(m_check, BM_SETCHECK, BST_UNCHECKED);
             return TakeLog();
         },
         ""},
        {"check.after_setcheck", [&] { return number(Send(m_check, BM_GETCHECK)); }, "0"},
        {"push.style_low", [&] { return number(GetWindowLongA(m_push, GWL_STYLE) & 0xF); }, "0"},
        {"push.after_setstyle_low",
         [&] {
             // The type sits in the low bits: BS_PUSHBUTTON is 0, so or-ing in BS_DEFPUSHBUTTON
             // gives 1.
             Send(m_push, BM_SETSTYLE,
                  (GetWindowLongA(m_push, GWL_STYLE) & 0xFF) | BS_DEFPUSHBUTTON, TRUE);
             // The log is left untouched here, so the next step can show that the style change
             // sent nothing.
             return number(GetWindowLongA(m_push, GWL_STYLE) & 0xF);
         },
         "1"},
        {"push.setstyle.notify", [&] { return TakeLog(); }, ""},
        {"push.click.notify",
         [&] {
             Send(m_push, BM_CLICK);
             return TakeLog();
         },
         "C4000:0;"},
        // The platform sends nothing for BM_CLICK on a disabled button.
        {"push.disabled_click.notify",
         [&] {
             EnableWindow(m_push, FALSE);
             Send(m_push, BM_CLICK);
             return TakeLog();
         },
         ""},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.observe(), step.expected) << step.key;
    }
}

// Runs every gesture on both buttons and checks three results: the notifications, the pressed
// state afterwards and, for the check box, the parity of the clicks.
TEST_F(ButtonTest, ClickNeedsPressAndReleaseInsideOrASpaceKeyUp) {
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside",
         [](HWND h) {
             Send(h, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
             Send(h, WM_LBUTTONUP, 0, Point(6, 6));
         },
         1},
        {"release outside",
         [](HWND h) {
             Send(h, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
             // x = 300 lies beyond both buttons, which are 80 and 100 wide, so one table serves
             // the two of them.
             Send(h, WM_MOUSEMOVE, MK_LBUTTON, Point(300, 5));
             Send(h, WM_LBUTTONUP, 0, Point(300, 5));
         },
         0},
        {"out and back in",
         [](HWND h) {
             Send(h, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
             // Leaving with the button held does not cancel the press; coming back before the
             // release still makes it a click.
             Send(h, WM_MOUSEMOVE, MK_LBUTTON, Point(-20, 5));
             Send(h, WM_MOUSEMOVE, MK_LBUTTON, Point(5, 5));
             Send(h, WM_LBUTTONUP, 0, Point(5, 5));
         },
         1},
        {"release without press", [](HWND h) { Send(h, WM_LBUTTONUP, 0, Point(5, 5)); }, 0},
        {"space down and up",
         [](HWND h) {
             Send(h, WM_KEYDOWN, VK_SPACE);
             Send(h, WM_KEYUP, VK_SPACE);
         },
         1},
        {"space down, focus lost, up",
         [](HWND h) {
             // The focus must really be on the button first, or taking it away would send no
             // WM_KILLFOCUS and the Space press would stay armed.
             SetFocus(h);
             Send(h, WM_KEYDOWN, VK_SPACE);
             SetFocus(nullptr);
             Send(h, WM_KEYUP, VK_SPACE);
         },
         0},
        {"space up alone", [](HWND h) { Send(h, WM_KEYUP, VK_SPACE); }, 0},
        {"BM_CLICK", [](HWND h) { Send(h, BM_CLICK); }, 1},
    };
    for (const Case& c : cases) {
        for (HWND button : {m_push, m_check}) {
            const int id = GetDlgCtrlID(button);
            // The check box keeps its state from case to case, so the expectation is relative to
            // the value just before the gesture.
            const LRESULT checkBefore = Send(button, BM_GETCHECK);
            // Empties the log of anything queued earlier, so the next TakeLog holds this gesture's
            // notifications alone.
            TakeLog();
            c.act(button);
            std::string expected;
            // One entry per expected click: a single click on the push button gives "C4000:0;" and
            // none gives an empty string.
            for (int i = 0; i < c.clicks; ++i) {
                expected += "C" + std::to_string(id) + ":0;";
            }
            EXPECT_EQ(TakeLog(), expected) << c.name << " on " << id;
            // However the gesture ends, the button must not be left looking pressed.
            EXPECT_EQ(Send(button, BM_GETSTATE) & BST_PUSHED, 0) << c.name;
            if (button == m_check) {
                // An odd number of clicks flips the automatic check box, 0 to 1 or 1 to 0; no
                // click leaves it alone.
                EXPECT_EQ(Send(button, BM_GETCHECK), c.clicks % 2 ? !checkBefore : checkBefore)
                    << c.name;
            }
        }
    }
}

TEST_F(ButtonTest, PressedStateShowsWhileTheMouseIsHeldInside) {
    Send(m_push, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    // The capture is what lets the button see the move and release outside its own rectangle.
    EXPECT_EQ(GetCapture(), m_push);
    EXPECT_EQ(GetFocus(), m_push);
    EXPECT_EQ(Send(m_push, BM_GETSTATE) & (BST_PUSHED | BST_FOCUS), BST_PUSHED | BST_FOCUS);
    // x = 200 is past the 80-pixel width: the pressed look goes while the capture stays until the
    // release.
    Send(m_push, WM_MOUSEMOVE, MK_LBUTTON, Point(200, 5));
    EXPECT_EQ(Send(m_push, BM_GETSTATE) & BST_PUSHED, 0);
    Send(m_push, WM_LBUTTONUP, 0, Point(200, 5));
    EXPECT_EQ(GetCapture(), nullptr);
    // BM_SETSTATE changes the look without a press, so it neither captures the mouse nor counts as
    // a click.
    Send(m_push, BM_SETSTATE, TRUE);
    EXPECT_EQ(Send(m_push, BM_GETSTATE) & BST_PUSHED, BST_PUSHED);
    // Covers the whole test: neither the release outside nor the forced state may notify the
    // parent.
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(ButtonTest, StyleAndCheckChangesRepaintOnlyTheirButton) {
    // Paints whatever is pending in all three windows, so that a later update region can come from
    // nothing but the message under test.
    auto settle = [&] {
        UpdateWindow(m_parent);
        UpdateWindow(m_check);
        UpdateWindow(m_push);
        Pump();
    };
    // With a null rectangle GetUpdateRect just tells whether an update region exists, and FALSE
    // keeps it from erasing the background.
    auto dirty = [](HWND h) { return GetUpdateRect(h, nullptr, FALSE) != FALSE; };
    settle();
    ASSERT_FALSE(dirty(m_check));

    // The last argument asks for a redraw. With FALSE the type changes but the window stays valid.
    Send(m_push, BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
    EXPECT_EQ(GetWindowLongA(m_push, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_FALSE(dirty(m_push)) << "no redraw asked";
    Send(m_push, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_TRUE(dirty(m_push));
    // The message carried a button type and nothing else, so the window styles must survive:
    // losing WS_VISIBLE or WS_TABSTOP here would hide the button or drop it from tabbing.
    EXPECT_EQ(GetWindowLongA(m_push, GWL_STYLE) & (WS_VISIBLE | WS_TABSTOP | WS_CHILD),
              WS_VISIBLE | WS_TABSTOP | WS_CHILD);
    settle();

    Send(m_check, BM_SETCHECK, BST_CHECKED);
    EXPECT_TRUE(dirty(m_check));
    EXPECT_FALSE(dirty(m_push));
    EXPECT_FALSE(dirty(m_parent));
    settle();
    // The same value a second time must cause no repaint, or a program refreshing its controls
    // would make them flicker.
    Send(m_check, BM_SETCHECK, BST_CHECKED);
    EXPECT_FALSE(dirty(m_check)) << "an unchanged check repaints nothing";
}

TEST_F(ButtonTest, DialogCodesTellTheDialogManagerWhatEachControlIs) {
    struct Case {
        const char* cls;
        DWORD style;
        LRESULT code;
    };
    for (const Case& c :
         {Case{"Button", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
          Case{"Button", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
          Case{"Button", BS_AUTOCHECKBOX, DLGC_BUTTON}, Case{"Button", BS_GROUPBOX, DLGC_STATIC},
          Case{"Static", SS_LEFT, DLGC_STATIC},
          Case{"Edit", ES_AUTOHSCROLL, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
          Case{"ComboBox", CBS_DROPDOWNLIST, DLGC_WANTCHARS | DLGC_WANTARROWS}}) {
        // One control at a time, destroyed at the end of its turn; the code depends on class and
        // style, not on the text or the ID.
        HWND control = Create(c.cls, "", c.style, 0, 0, 50, 20, 1);
        EXPECT_EQ(Send(control, WM_GETDLGCODE), c.code) << c.cls << " " << c.style;
        DestroyWindow(control);
    }
}

TEST_F(ButtonTest, AnAutomaticRadioButtonUnchecksTheRestOfItsGroup) {
    const DWORD radio = WS_TABSTOP | BS_AUTORADIOBUTTON;
    // WS_GROUP opens a group that runs up to the next control with that style, so a, b and plain
    // belong together and the last button starts another group.
    HWND a = Create("Button", "a", radio | WS_GROUP, 10, 70, 80, 16, 11);
    HWND b = Create("Button", "b", radio, 10, 90, 80, 16, 12);
    HWND plain = Create("Button", "c", WS_TABSTOP | BS_RADIOBUTTON, 10, 110, 80, 16, 13);
    HWND other = Create("Button", "next group", radio | WS_GROUP, 10, 130, 80, 16, 14);
    // Checks one automatic button, one plain button and one in the next group, so that the click
    // on b has something to clear and something to spare.
    Send(a, BM_SETCHECK, BST_CHECKED);
    Send(plain, BM_SETCHECK, BST_CHECKED);
    Send(other, BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(Send(b, WM_GETDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
    // Drops whatever the setup sent, so the log compared below starts with the click.
    TakeLog();

    Send(b, BM_CLICK);
    EXPECT_EQ(Send(b, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(Send(a, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(Send(plain, BM_GETCHECK), BST_UNCHECKED) << "every radio button of the group";
    EXPECT_EQ(Send(other, BM_GETCHECK), BST_CHECKED) << "another group keeps its choice";
    EXPECT_EQ(TakeLog(), "C12:0;");

    // A plain radio button leaves its check to the parent, which hears the click.
    Send(plain, BM_CLICK);
    // b therefore stays the checked one: the click on a BS_RADIOBUTTON is reported as "C13:0;" and
    // changes no check by itself.
    EXPECT_EQ(Send(plain, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(Send(b, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(TakeLog(), "C13:0;");
}
