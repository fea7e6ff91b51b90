// A dialog destroyed by its own procedure from inside a command one of its controls or the
// dialog manager sent it, driven by the keyboard and the mouse; and message boxes whose owner
// goes away while they are open.
#include "user_fixture.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr DWORD kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kEdit = 26005, kCheck = 26000, kCombo = 26010, kRadioA = 11, kRadioB = 12;

// The command whose handler destroys the dialog; `endFirst` ends it with kEnded first.
struct Trigger {
    int id = -1;
    int code = -1;
    bool endFirst = false;
    bool armed = false;
    bool fired = false;
};

constexpr INT_PTR kEnded = 7;
Trigger g_trigger;

INT_PTR CALLBACK DestroyingProc(HWND dlg, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) {
        for (const char* text : {"Readable/editable", "Only readable", "Not readable"})
            SendDlgItemMessageA(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        return TRUE;
    }
    if (m == WM_COMMAND && g_trigger.armed && !g_trigger.fired && LOWORD(w) == g_trigger.id &&
        HIWORD(w) == g_trigger.code) {
        g_trigger.fired = true;
        if (g_trigger.endFirst)
            EndDialog(dlg, kEnded);
        DestroyWindow(dlg);
        return TRUE;
    }
    return FALSE;
}

// An edit, OK (the default) and Cancel, a radio group, a check box and a drop-down list.
TemplateBuilder Form(DWORD style) {
    TemplateBuilder t(style | DS_SETFONT, 220, 120);
    t.Item(kTab | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 100, 12, kEdit, 0x81, "abc")
        .Item(kTab | BS_DEFPUSHBUTTON, 120, 10, 50, 14, IDOK, 0x80, "OK")
        .Item(kTab | BS_PUSHBUTTON, 120, 30, 50, 14, IDCANCEL, 0x80, "Cancel")
        .Item(kTab | WS_GROUP | BS_AUTORADIOBUTTON, 10, 30, 60, 10, kRadioA, 0x80, "a")
        .Item(WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 42, 60, 10, kRadioB, 0x80, "b")
        .Item(kTab | WS_GROUP | BS_AUTOCHECKBOX, 10, 56, 60, 10, kCheck, 0x80, "Mail")
        .Item(kTab | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 70, 100, 60, kCombo, 0x85, "");
    return t;
}

// Brings the dialog to where the command comes, arming the trigger just before the input
// that sends it; `pump` takes the input through the dialog manager.
using Pump = void (*)(HWND dlg);

void KeyIn(HWND dlg, UINT vk, Pump pump) {
    UserFixture::Key(vk);
    pump(dlg);
}

void ClickOn(HWND control, Pump pump, HWND dlg) {
    const POINT p = UserFixture::Centre(control);
    UserFixture::Click(p.x, p.y);
    pump(dlg);
}

void Prepare(HWND dlg, int focusId, Pump pump) {
    SetFocus(GetDlgItem(dlg, focusId));
    pump(dlg);
}

void Arm() {
    g_trigger.armed = true;
}

struct Case {
    const char* name;
    int id;
    int code;
    void (*drive)(HWND dlg, Pump pump);
};

const Case kCases[] = {
    {"EnterReachesTheDefaultButton", IDOK, BN_CLICKED,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kEdit, pump);
         Arm();
         KeyIn(dlg, VK_RETURN, pump);
     }},
    {"EnterOnAFocusedButton", IDCANCEL, BN_CLICKED,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, IDCANCEL, pump);
         Arm();
         KeyIn(dlg, VK_RETURN, pump);
     }},
    {"Escape", IDCANCEL, BN_CLICKED,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kEdit, pump);
         Arm();
         KeyIn(dlg, VK_ESCAPE, pump);
     }},
    {"ClickOnOk", IDOK, BN_CLICKED,
     [](HWND dlg, Pump pump) {
         pump(dlg);
         Arm();
         ClickOn(GetDlgItem(dlg, IDOK), pump, dlg);
     }},
    {"SpaceOnTheCheckBox", kCheck, BN_CLICKED,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kCheck, pump);
         Arm();
         KeyIn(dlg, VK_SPACE, pump);
     }},
    {"ArrowOntoARadioButton", kRadioB, BN_CLICKED,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kRadioA, pump);
         Arm();
         KeyIn(dlg, VK_DOWN, pump);
     }},
    {"TabIntoTheEdit", kEdit, EN_SETFOCUS,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, IDOK, pump);
         Arm();
         qxInjectKey(VK_SHIFT, TRUE);
         KeyIn(dlg, VK_TAB, pump);
         qxInjectKey(VK_SHIFT, FALSE);
         pump(dlg);
     }},
    {"TabOutOfTheEdit", kEdit, EN_KILLFOCUS,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kEdit, pump);
         Arm();
         KeyIn(dlg, VK_TAB, pump);
     }},
    {"TypingInTheEdit", kEdit, EN_CHANGE,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kEdit, pump);
         Arm();
         qxInjectText("x");
         pump(dlg);
     }},
    {"ArrowInTheClosedList", kCombo, CBN_SELCHANGE,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kCombo, pump);
         Arm();
         KeyIn(dlg, VK_DOWN, pump);
     }},
    {"EnterInTheOpenList", kCombo, CBN_SELENDOK,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kCombo, pump);
         KeyIn(dlg, VK_F4, pump);
         KeyIn(dlg, VK_DOWN, pump);
         Arm();
         KeyIn(dlg, VK_RETURN, pump);
     }},
    {"EscapeInTheOpenList", kCombo, CBN_CLOSEUP,
     [](HWND dlg, Pump pump) {
         Prepare(dlg, kCombo, pump);
         KeyIn(dlg, VK_F4, pump);
         Arm();
         KeyIn(dlg, VK_ESCAPE, pump);
     }},
    {"ClickOnAListItem", kCombo, CBN_SELCHANGE,
     [](HWND dlg, Pump pump) {
         pump(dlg);
         HWND combo = GetDlgItem(dlg, kCombo);
         ClickOn(combo, pump, dlg);
         HWND list = GetCapture();
         ASSERT_NE(list, nullptr);
         RECT r;
         GetWindowRect(list, &r);
         const int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
         Arm();
         UserFixture::Click(r.left + 10, r.top + 1 + row + row / 2);
         pump(dlg);
     }},
};

class DialogDestroyTest : public UserFixture, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        g_trigger = Trigger{};
        m_owner = Top(0, 0, 700, 500);
    }
    void TearDown() override {
        g_trigger = Trigger{};
        UserFixture::TearDown();
    }

    HWND m_owner = nullptr;
};

void PumpThrough(HWND dlg) {
    UserFixture::PumpDialog(dlg);
}

// The modal loop does the pumping; the case's steps only queue their input.
void QueueOnly(HWND) {}

} // namespace

TEST_P(DialogDestroyTest, ModelessDialogDestroyedFromItsCommand) {
    const Case& c = GetParam();
    TemplateBuilder t = Form(WS_POPUP | WS_VISIBLE | WS_CAPTION);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.Get(), m_owner, DestroyingProc, 0);
    ASSERT_NE(dlg, nullptr);
    g_trigger.id = c.id;
    g_trigger.code = c.code;
    c.drive(dlg, PumpThrough);
    PumpDialog(dlg);
    EXPECT_TRUE(g_trigger.fired) << "the input did not reach the command";
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(GetFocus() == nullptr || IsWindow(GetFocus()));
}

INSTANTIATE_TEST_SUITE_P(Input, DialogDestroyTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The input of a modal case, queued by a timer once the modal loop runs.
const Case* g_modalCase;

void CALLBACK DriveModal(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_modalCase->drive(GetActiveWindow(), QueueOnly);
}

} // namespace

// A modal dialog destroyed rather than ended leaves its loop, and its owner usable again; one
// ended first still answers what it was ended with.
TEST_F(DialogDestroyTest, ModalDialogDestroyedFromItsCommand) {
    TemplateBuilder t = Form(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    for (const bool endFirst : {false, true}) {
        for (const std::string name : {"EnterReachesTheDefaultButton", "ClickOnOk"}) {
            const Case& c = *std::find_if(std::begin(kCases), std::end(kCases),
                                          [&](const Case& k) { return name == k.name; });
            const std::string label = name + (endFirst ? " after EndDialog" : "");
            g_trigger = Trigger{c.id, c.code, endFirst};
            g_modalCase = &c;
            SetTimer(nullptr, 0, 10, DriveModal);
            const INT_PTR result =
                DialogBoxIndirectParamA(nullptr, t.Get(), m_owner, DestroyingProc, 0);
            EXPECT_TRUE(g_trigger.fired) << label;
            EXPECT_EQ(result, endFirst ? kEnded : -1) << label;
            EXPECT_TRUE(IsWindowEnabled(m_owner)) << label;
            EXPECT_EQ(GetActiveWindow(), m_owner) << label;
        }
    }
}

namespace {

HWND g_doomed;

void CALLBACK DestroyDoomed(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    DestroyWindow(g_doomed);
}

INT_PTR CALLBACK AskOnCommand(HWND dlg, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && LOWORD(w) == IDOK) {
        g_doomed = dlg;
        SetTimer(nullptr, 0, 10, DestroyDoomed);
        MessageBoxA(dlg, "Save the changes?", "Q", MB_YESNO);
        return TRUE;
    }
    return m == WM_INITDIALOG;
}

} // namespace

// The owner of an open message box is destroyed: the box goes with it and MessageBoxA returns
// 0, as for a box that could not be shown.
TEST_F(DialogDestroyTest, MessageBoxOwnerDestroyedWhileOpen) {
    g_doomed = Top(10, 10, 300, 200);
    SetTimer(nullptr, 0, 10, DestroyDoomed);
    EXPECT_EQ(MessageBoxA(g_doomed, "Save the changes?", "Q", MB_YESNO), 0);
    EXPECT_FALSE(IsWindow(g_doomed));
    EXPECT_TRUE(GetActiveWindow() == nullptr || IsWindow(GetActiveWindow()));
}

// The box was opened from a button's click inside a dialog, and that dialog is the owner that
// goes: the button's click returns into a window that no longer exists.
TEST_F(DialogDestroyTest, MessageBoxFromAClickOutlivesTheDialogThatAsked) {
    TemplateBuilder t = Form(WS_POPUP | WS_VISIBLE | WS_CAPTION);
    for (const UINT key : {0u, UINT(VK_SPACE), UINT(VK_RETURN)}) {
        HWND dlg = CreateDialogIndirectParamA(nullptr, t.Get(), m_owner, AskOnCommand, 0);
        ASSERT_NE(dlg, nullptr);
        PumpDialog(dlg);
        HWND ok = GetDlgItem(dlg, IDOK);
        if (key == 0) {
            ClickOn(ok, PumpThrough, dlg);
        } else {
            SetFocus(ok);
            KeyIn(dlg, key, PumpThrough);
        }
        PumpDialog(dlg);
        EXPECT_FALSE(IsWindow(dlg)) << key;
        EXPECT_FALSE(IsWindow(ok)) << key;
        EXPECT_EQ(GetCapture(), nullptr) << key;
        EXPECT_TRUE(IsWindowEnabled(m_owner)) << key;
    }
}
