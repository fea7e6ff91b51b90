// A parent destroying a control, or itself, from inside a notification the control sent it,
// driven by the mouse and keyboard: the control must come back from the notification without
// touching what was destroyed, and leave no capture or focus behind.
#include <windows.h>
#include <qx/display.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kId = 26010;
constexpr int kOtherId = 1;

enum class Victim { Control, Parent };

// The notification whose handler destroys, and what it destroys. Armed by the case's input
// once the control is in the state the notification needs.
struct Trigger {
    // HIWORD(wParam) is never negative, so -1 matches no notification until a case sets its code.
    int code = -1;
    Victim victim = Victim::Control;
    bool armed = false;
    bool fired = false;
};

// The test body and the window procedure share this one; SetUp and TearDown both reset it, so no
// case inherits another's state.
Trigger g_trigger;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Just the first matching notification from the control under test destroys anything; the rest
    // goes to the default procedure.
    if (message == WM_COMMAND && g_trigger.armed && !g_trigger.fired && LOWORD(wParam) == kId &&
        HIWORD(wParam) == g_trigger.code) {
        // Set before DestroyWindow, because destruction can send further notifications
        // synchronously and re-enter this procedure.
        g_trigger.fired = true;
        // For a control's WM_COMMAND, lParam is the control's window. Either way the control is
        // gone by the time its own send returns.
        DestroyWindow(g_trigger.victim == Victim::Control ? reinterpret_cast<HWND>(lParam) : hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Pumping comes before arming, so notifications from the preparation steps pass through while the
// trigger is still off.
void Arm() {
    qxPumpMessages();
    g_trigger.armed = true;
}

POINT OnScreen(HWND hwnd, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return pt;
}

void Click(HWND hwnd, int x, int y) {
    const POINT pt = OnScreen(hwnd, x, y);
    qxInjectMouse(QX_MOUSE_MOVE, pt.x, pt.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, pt.x, pt.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, pt.x, pt.y, 0);
    qxPumpMessages();
}

void ClickCentre(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    Click(hwnd, rc.right / 2, rc.bottom / 2);
}

void Key(UINT vk) {
    qxInjectKey(vk, TRUE);
    qxInjectKey(vk, FALSE);
    qxPumpMessages();
}

void Chord(UINT modifier, UINT vk) {
    qxInjectKey(modifier, TRUE);
    Key(vk);
    qxInjectKey(modifier, FALSE);
    qxPumpMessages();
}

void Focus(HWND hwnd) {
    SetFocus(hwnd);
    qxPumpMessages();
}

// Opens a combo box's list with a click on its field; the open list holds the capture.
HWND OpenList(HWND combo) {
    Click(combo, 10, 8);
    // Null tells the caller that the click did not open the list.
    return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) ? GetCapture() : nullptr;
}

// Aims at the middle of the row, counted from 0: row 1 at height 16 gives y 24.
void ClickListRow(HWND list, int row) {
    const int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    Click(list, 10, row * height + height / 2);
}

// One row of the table: what to create, which notification to wait for, what its handler destroys
// and which input provokes it.
struct Case {
    const char* name;
    const char* cls;
    DWORD style;
    int code;
    Victim victim;
    // Brings the control (which starts without the focus; `other` has it) to the point where
    // the notification comes, calling Arm() just before the input that sends it.
    void (*drive)(HWND control, HWND other);
};

// The control has no focus yet, so this one click can provoke a focus, drop-down or click
// notification. In the focus cases the control dies during the press, with the release still to
// come.
void ArmAndClick(HWND control, HWND) {
    Arm();
    ClickCentre(control);
}

void ArmAndSpace(HWND control, HWND) {
    Focus(control);
    Arm();
    Key(VK_SPACE);
}

// The control gets the focus before arming, so what fires is its loss when the other button is
// pressed.
void ArmAndClickOther(HWND control, HWND other) {
    Focus(control);
    Arm();
    ClickCentre(other);
}

// The first click runs unarmed; the second follows at the same point to complete the double click.
void ArmAndDoubleClick(HWND control, HWND) {
    ClickCentre(control);
    Arm();
    ClickCentre(control);
}

void ArmAndType(HWND control, HWND) {
    Focus(control);
    Arm();
    qxInjectText("x");
    qxPumpMessages();
}

// End moves the caret behind "abc"; at the start there would be nothing for Backspace to delete.
void ArmAndBackspace(HWND control, HWND) {
    Focus(control);
    Key(VK_END);
    Arm();
    Key(VK_BACK);
}

void ArmAndUndoKey(HWND control, HWND) {
    Focus(control);
    // Gives undo something to revert. The pump in Arm() delivers this character, so its own
    // EN_CHANGE is over before the trigger is set.
    qxInjectText("x");
    Arm();
    Chord(VK_CONTROL, 'Z');
}

// EM_UNDO answers whether undo is possible after making the change it reports.
void ArmAndUndoMessage(HWND control, HWND) {
    Focus(control);
    qxInjectText("x");
    Arm();
    // Sent directly rather than injected, so the control is destroyed while this call is still
    // inside its window procedure.
    SendMessageA(control, EM_UNDO, 0, 0);
}

void ArmAndTypePastLimit(HWND control, HWND) {
    // The limit equals the length of the initial "abc", so the next character is refused and
    // reported with EN_MAXTEXT.
    SendMessageA(control, EM_LIMITTEXT, 3, 0);
    Focus(control);
    Arm();
    qxInjectText("x");
    qxPumpMessages();
}

// The list stays closed, so the arrow changes the selection at once and sends both CBN_SELENDOK
// and CBN_SELCHANGE; separate cases destroy on each.
void ArmAndArrowDown(HWND control, HWND) {
    Focus(control);
    Arm();
    Key(VK_DOWN);
}

void ArmAndChooseByMouse(HWND control, HWND) {
    HWND list = OpenList(control);
    // A failed ASSERT leaves this function but not the test, which then fails on the trigger never
    // having fired.
    ASSERT_NE(list, nullptr);
    Arm();
    ClickListRow(list, 1);
}

// Opening and moving happen unarmed, so CBN_SELENDOK can come only from Enter accepting the row.
void ArmAndChooseByEnter(HWND control, HWND) {
    Focus(control);
    Key(VK_F4);
    Key(VK_DOWN);
    Arm();
    Key(VK_RETURN);
}

// The first F4 opens the list and the second closes it, which sends CBN_CLOSEUP.
void ArmAndToggleByF4(HWND control, HWND) {
    Focus(control);
    Key(VK_F4);
    Arm();
    Key(VK_F4);
}

void ArmAndEscape(HWND control, HWND) {
    Focus(control);
    Key(VK_F4);
    Arm();
    Key(VK_ESCAPE);
}

// The press lands outside the list while the list holds the capture, which cancels the choice.
void ArmAndClickAway(HWND control, HWND other) {
    ASSERT_NE(OpenList(control), nullptr);
    Arm();
    ClickCentre(other);
}

// The focus moves by SetFocus, without a click. The open list is then cancelled, so the table
// waits for CBN_SELENDCANCEL in this case.
void ArmAndFocusAwayWhileOpen(HWND control, HWND other) {
    Focus(control);
    Key(VK_F4);
    Arm();
    Focus(other);
}

const DWORD kDropList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

// Buttons report focus changes only with BS_NOTIFY, and statics report clicks only with SS_NOTIFY;
// edits and combo boxes need no such style. A new row must pair its code with a drive function
// that provokes it.
const Case kCases[] = {
    {"ButtonClickedByMouse", "Button", BS_PUSHBUTTON, BN_CLICKED, Victim::Control, ArmAndClick},
    {"ButtonClickedClosesParent", "Button", BS_PUSHBUTTON, BN_CLICKED, Victim::Parent, ArmAndClick},
    {"ButtonClickedBySpace", "Button", BS_PUSHBUTTON, BN_CLICKED, Victim::Control, ArmAndSpace},
    {"CheckBoxClicked", "Button", BS_AUTOCHECKBOX, BN_CLICKED, Victim::Control, ArmAndClick},
    {"RadioClickedClosesParent", "Button", BS_AUTORADIOBUTTON, BN_CLICKED, Victim::Parent,
     ArmAndSpace},
    {"ButtonDoubleClicked", "Button", BS_PUSHBUTTON, BN_CLICKED, Victim::Control,
     ArmAndDoubleClick},
    {"ButtonSetFocusByPress", "Button", BS_PUSHBUTTON | BS_NOTIFY, BN_SETFOCUS, Victim::Control,
     ArmAndClick},
    {"ButtonSetFocusClosesParent", "Button", BS_AUTOCHECKBOX | BS_NOTIFY, BN_SETFOCUS,
     Victim::Parent, ArmAndClick},
    {"ButtonKillFocus", "Button", BS_PUSHBUTTON | BS_NOTIFY, BN_KILLFOCUS, Victim::Control,
     ArmAndClickOther},

    {"EditChangeByTyping", "Edit", WS_BORDER, EN_CHANGE, Victim::Control, ArmAndType},
    {"EditUpdateByTyping", "Edit", WS_BORDER, EN_UPDATE, Victim::Control, ArmAndType},
    {"EditChangeClosesParent", "Edit", WS_BORDER, EN_CHANGE, Victim::Parent, ArmAndType},
    {"EditChangeByBackspace", "Edit", WS_BORDER, EN_CHANGE, Victim::Control, ArmAndBackspace},
    {"EditChangeByUndoKey", "Edit", WS_BORDER, EN_CHANGE, Victim::Control, ArmAndUndoKey},
    {"EditChangeByUndoMessage", "Edit", WS_BORDER, EN_CHANGE, Victim::Control, ArmAndUndoMessage},
    {"EditMaxText", "Edit", WS_BORDER, EN_MAXTEXT, Victim::Control, ArmAndTypePastLimit},
    {"EditSetFocusByPress", "Edit", WS_BORDER, EN_SETFOCUS, Victim::Control, ArmAndClick},
    {"EditSetFocusClosesParent", "Edit", WS_BORDER, EN_SETFOCUS, Victim::Parent, ArmAndClick},
    {"EditKillFocus", "Edit", WS_BORDER, EN_KILLFOCUS, Victim::Control, ArmAndClickOther},

    {"ComboSelChangeByArrow", "ComboBox", kDropList, CBN_SELCHANGE, Victim::Control,
     ArmAndArrowDown},
    {"ComboSelEndOkByArrow", "ComboBox", kDropList, CBN_SELENDOK, Victim::Control, ArmAndArrowDown},
    {"ComboSelChangeByMouse", "ComboBox", kDropList, CBN_SELCHANGE, Victim::Control,
     ArmAndChooseByMouse},
    {"ComboSelChangeClosesParent", "ComboBox", kDropList, CBN_SELCHANGE, Victim::Parent,
     ArmAndChooseByMouse},
    {"ComboCloseUpByMouse", "ComboBox", kDropList, CBN_CLOSEUP, Victim::Control,
     ArmAndChooseByMouse},
    {"ComboCloseUpByF4ClosesParent", "ComboBox", kDropList, CBN_CLOSEUP, Victim::Parent,
     ArmAndToggleByF4},
    {"ComboSelEndOkByEnter", "ComboBox", kDropList, CBN_SELENDOK, Victim::Control,
     ArmAndChooseByEnter},
    {"ComboSelEndCancelByEscape", "ComboBox", kDropList, CBN_SELENDCANCEL, Victim::Control,
     ArmAndEscape},
    {"ComboSelEndCancelByClickAway", "ComboBox", kDropList, CBN_SELENDCANCEL, Victim::Control,
     ArmAndClickAway},
    {"ComboDropDown", "ComboBox", kDropList, CBN_DROPDOWN, Victim::Control, ArmAndClick},
    {"ComboSetFocusByPress", "ComboBox", kDropList, CBN_SETFOCUS, Victim::Control, ArmAndClick},
    {"ComboSetFocusClosesParent", "ComboBox", kDropList, CBN_SETFOCUS, Victim::Parent, ArmAndClick},
    {"ComboKillFocus", "ComboBox", kDropList, CBN_KILLFOCUS, Victim::Control, ArmAndClickOther},
    {"ComboKillFocusWhileOpen", "ComboBox", kDropList, CBN_SELENDCANCEL, Victim::Control,
     ArmAndFocusAwayWhileOpen},

    {"StaticClicked", "Static", SS_NOTIFY, STN_CLICKED, Victim::Control, ArmAndClick},
    {"StaticClickedClosesParent", "Static", SS_NOTIFY, STN_CLICKED, Victim::Parent, ArmAndClick},
    {"StaticDoubleClicked", "Static", SS_NOTIFY, STN_DBLCLK, Victim::Control, ArmAndDoubleClick},
};

class NotifyDestroyTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // Registering the same class name twice fails, so this runs once per process and the
        // result is kept for later cases to assert.
        static const bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = "NotifyDestroyParent";
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_trigger = Trigger{};
        m_parent =
            CreateWindowExA(0, "NotifyDestroyParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        m_other = Child("Button", "Other", WS_TABSTOP | BS_PUSHBUTTON, 300, 20, 80, 24, kOtherId);
        ASSERT_NE(m_other, nullptr);
        // Puts the focus on the other button, the starting point the drive functions rely on.
        Focus(m_other);
    }

    void TearDown() override {
        // Disarms first, so notifications sent while the windows are torn down cannot trigger
        // another destroy.
        g_trigger = Trigger{};
        // In the Victim::Parent cases the parent is already gone.
        if (IsWindow(m_parent)) {
            DestroyWindow(m_parent);
        }
        qxPumpMessages();
    }

    HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
        // For a child window the menu argument carries the control id, which ParentProc compares
        // with kId.
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    HWND m_parent = nullptr;
    HWND m_other = nullptr;
};

TEST_P(NotifyDestroyTest, ControlSurvivesItsParentDestroyingIt) {
    const Case& c = GetParam();
    const bool combo = std::string(c.cls) == "ComboBox";
    // A combo box's height includes its dropped list, hence 120 instead of 24.
    HWND control = Child(c.cls, std::string(c.cls) == "Edit" ? "abc" : "Press", c.style, 10, 20,
                         160, combo ? 120 : 24, kId);
    ASSERT_NE(control, nullptr);
    if (combo) {
        for (const char* text : {"Readable/editable", "Only readable", "Not readable"}) {
            SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
    }
    // Setting the code does not arm the trigger; that waits for Arm() inside the drive function.
    g_trigger.code = c.code;
    g_trigger.victim = c.victim;
    c.drive(control, m_other);
    qxPumpMessages();

    // Without this check, a case whose input missed would say nothing about surviving the
    // notification.
    EXPECT_TRUE(g_trigger.fired) << "the input did not send the notification";
    EXPECT_FALSE(IsWindow(control));
    // The parent must outlive a case that destroys the control, and must not outlive one that
    // destroys the parent.
    EXPECT_EQ(IsWindow(m_parent) != FALSE, c.victim == Victim::Control);
    EXPECT_EQ(GetCapture(), nullptr) << "nothing destroyed holds the mouse";
    const HWND focus = GetFocus();
    // The focus may be nowhere or on a living window, but not on a destroyed one.
    EXPECT_TRUE(focus == nullptr || IsWindow(focus));
}

// The row's name becomes the test's name, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Controls, NotifyDestroyTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
