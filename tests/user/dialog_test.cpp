// Dialogs from in-memory templates: layout in dialog units, tab order, the default button,
// Enter and Escape; modal dialogs and message boxes answered through injected input.
#include "user_fixture.h"

#include <string>

namespace {

// Log shared by the dialog procedure and the fixture. The procedure appends one entry for a
// WM_COMMAND; Press clears the log, pumps one key through the dialog and returns what was added,
// so a test compares the key's whole effect with one string. The modal dialogs and message boxes
// further down block their caller, so there a timer set beforehand injects the answer from inside
// the modal loop.
std::string g_commands;

INT_PTR CALLBACK LoggingDlgProc(HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND) {
        // The low word is the control's id and the high word its notification code, so a click on
        // 4001 (BN_CLICKED is 0) logs "C4001:0;". Codes other than clicks are logged as well.
        g_commands += "C" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)) + ";";
        return TRUE;
    }
    // TRUE for WM_INITDIALOG lets the dialog manager focus the first tab stop, the control from
    // which the tab and arrow tests start.
    return m == WM_INITDIALOG;
}

constexpr DWORD kChildForm = WS_CHILD | WS_VISIBLE | DS_SETFONT;

} // namespace

class DialogTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        g_commands.clear();
        m_parent = Top(0, 0, 700, 500);
    }

    // Needs m_parent, so SetUp must have run. ASSERT_NE cannot stand in a function that returns a
    // value, hence the EXPECT here and the ASSERT that callers repeat before they use the handle.
    HWND Make(const TemplateBuilder& t, DLGPROC proc = LoggingDlgProc) {
        HWND dlg = CreateDialogIndirectParamA(nullptr, t.Get(), m_parent, proc, 0);
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }

    // Presses a key inside the dialog and answers what it caused.
    std::string Press(HWND dlg, UINT vk, bool shift = false) {
        // Drops what was logged before the key, such as a notification caused by the test's own
        // SetFocus, so that the answer holds this key's commands alone.
        g_commands.clear();
        if (shift)
            qxInjectKey(VK_SHIFT, TRUE);
        Key(vk);
        if (shift)
            qxInjectKey(VK_SHIFT, FALSE);
        // One pump takes the whole sequence. Shift was pressed before the key and released after
        // it, so the key falls between the two.
        PumpDialog(dlg);
        return g_commands;
    }

    HWND m_parent = nullptr;
};

TEST_F(DialogTest, ControlsAreLaidOutInDialogUnitsWithTheDialogFont) {
    TemplateBuilder t(kChildForm, 200, 100);
    // The class numbers 0x80, 0x81 and 0x82 must come out as Button, Edit and Static in the table
    // below. The edit's 108 - 60 and 185 - 60 are the 48 and 125 expected there.
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 5, 72, 8, 26000, 0x80, "Mail")
        .Item(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 65, 108 - 60,
              185 - 60, 12, 26005, 0x81, "")
        .Item(WS_CHILD | WS_VISIBLE, 15, 70, 45, 8, 26009, 0x82, "Email:");
    HWND dlg = Make(t);
    ASSERT_NE(dlg, nullptr);
    char cls[16];
    GetClassNameA(dlg, cls, sizeof cls);
    EXPECT_STREQ(cls, "#32770");
    struct Expect {
        int id;
        RECT du; // x, y, cx, cy
        const char* cls;
        const char* text;
    } expected[] = {{26000, {10, 5, 72, 8}, "Button", "Mail"},
                    {26005, {65, 48, 125, 12}, "Edit", ""},
                    {26009, {15, 70, 45, 8}, "Static", "Email:"}};
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    // WM_GETFONT answers null for the system font. Without this check, a dialog and controls that
    // all had no font set would pass the comparison in the loop.
    ASSERT_NE(font, nullptr);
    for (const Expect& e : expected) {
        HWND c = GetDlgItem(dlg, e.id);
        ASSERT_NE(c, nullptr) << e.id;
        // Position and size convert separately, as the template holds them.
        RECT px = e.du;
        MapDialogRect(dlg, &px);
        // Until here right and bottom hold a width and a height. Converting the far edge in one go
        // could round differently: with a base unit 6 pixels wide, x 65 and width 125 give 98 +
        // 188 = 286, but 190 units give 285.
        px.right += px.left;
        px.bottom += px.top;
        RECT r;
        GetWindowRect(c, &r);
        // GetWindowRect answers in screen coordinates. A null source window stands for the screen,
        // and the RECT is passed as its two corner points.
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(EqualRect(&r, &px))
            << e.id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        GetClassNameA(c, cls, sizeof cls);
        EXPECT_STREQ(cls, e.cls);
        char text[32];
        GetWindowTextA(c, text, sizeof text);
        EXPECT_STREQ(text, e.text);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0)), font) << e.id;
    }
    // Four horizontal units make one average character width and eight vertical units one
    // character height, so right and bottom become the dialog's base units in pixels.
    RECT four{0, 0, 4, 8};
    MapDialogRect(dlg, &four);
    EXPECT_GT(four.right, 4) << "8 point text is wider than one pixel a quarter unit";
    EXPECT_GT(four.bottom, 8);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 26000))
        << "WM_INITDIALOG TRUE focuses the first tab stop";
}

TEST_F(DialogTest, TabFollowsTabStopsSkippingHiddenAndDisabledControls) {
    TemplateBuilder t(kChildForm, 200, 100);
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 14, 1, 0x80, "one")
        .Item(WS_CHILD | WS_VISIBLE, 0, 20, 50, 8, 2, 0x82, "label")
        .Item(WS_CHILD | WS_TABSTOP, 0, 30, 50, 14, 3, 0x80, "hidden")
        .Item(WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 0, 50, 50, 14, 4, 0x80, "off")
        .Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 70, 50, 12, 5, 0x81, "")
        .Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 60, 0, 50, 14, 6, 0x80, "six");
    HWND dlg = Make(t);
    ASSERT_NE(dlg, nullptr);
    std::vector<int> forward;
    // Focus starts on 1. The first Tab passes the label (no tab stop), the hidden 3 and the
    // disabled 4 to reach 5; then come 6, the wrap to 1, and 5 again.
    for (int i = 0; i < 4; ++i) {
        Press(dlg, VK_TAB);
        forward.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(forward, (std::vector<int>{5, 6, 1, 5}));
    Press(dlg, VK_TAB, true);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1);
}

TEST_F(DialogTest, TabAfterTheFocusedControlWasDisabledGoesOnFromItsPlace) {
    struct Case {
        const char* name;
        bool shift;
        int focusAfter;
    };
    // Starting over from an end would give 1 for Tab and 4 for Shift+Tab; going on from the
    // disabled control 2 gives 3 and 1.
    const Case cases[] = {{"Tab", false, 3}, {"Shift+Tab", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 200, 100);
        t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 14, 1, 0x80, "one")
            .Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 20, 50, 14, 2, 0x80, "two")
            .Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 40, 50, 14, 3, 0x80, "three")
            .Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 60, 50, 14, 4, 0x80, "four");
        HWND dlg = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, LoggingDlgProc, 0);
        ASSERT_NE(dlg, nullptr);
        SetFocus(GetDlgItem(dlg, 2));
        EnableWindow(GetDlgItem(dlg, 2), FALSE);
        EXPECT_EQ(GetFocus(), nullptr) << "a disabled window cannot keep the focus";
        Press(dlg, VK_TAB, c.shift);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter) << "not from either end";
        // The popup has no owner to take it down, so each pass destroys its own dialog before the
        // next one is created.
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, ArrowsMoveWithinAGroupAndCheckRadioButtons) {
    const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    TemplateBuilder t(kChildForm, 200, 100);
    t.Item(radio | WS_GROUP | WS_TABSTOP, 0, 0, 60, 10, 11, 0x80, "a")
        .Item(radio, 0, 12, 60, 10, 12, 0x80, "b")
        .Item(radio | WS_DISABLED, 0, 24, 60, 10, 13, 0x80, "c")
        .Item(WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, 0, 40, 50, 14, 20, 0x80, "next group");
    HWND dlg = Make(t);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), 11);
    std::vector<int> visited;
    // Down goes from 11 to 12. The next Down skips the disabled 13 and wraps to 11, because
    // WS_GROUP on 20 ends the group. Up from 11 wraps backwards over 13 to 12.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_UP}) {
        Press(dlg, key);
        visited.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(visited, (std::vector<int>{12, 11, 12})) << "the group wraps and skips disabled ones";
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), UINT(BST_CHECKED))
        << "moving onto a radio button clicks it";
}

// The page's own arrangement: an edit, two push buttons and the hidden default button 4001
// lying under Apply.
class DefaultButtonTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        TemplateBuilder t(kChildForm, 316, 156);
        t.Item(0x50810080, 65, 108, 185, 12, 26005, 0x81, "")
            .Item(0x50010000, 125, 135, 55, 15, 26008, 0x80, "Add")
            .Item(0x50010000, 255, 135, 50, 15, 4000, 0x80, "Apply")
            .Item(0x40000001, 255, 135, 50, 15, 4001, 0x80, "Hidden!!!!!!!");
        m_dlg = Make(t);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // three handles unchecked.
        ASSERT_NE(m_dlg, nullptr);
        m_edit = GetDlgItem(m_dlg, 26005);
        m_apply = GetDlgItem(m_dlg, 4000);
    }

    HWND m_dlg = nullptr, m_edit = nullptr, m_apply = nullptr;
};

TEST_F(DefaultButtonTest, EnterReachesTheHiddenDefaultButton) {
    EXPECT_EQ(LOWORD(SendMessageA(m_dlg, DM_GETDEFID, 0, 0)), 4001);
    EXPECT_EQ(HIWORD(SendMessageA(m_dlg, DM_GETDEFID, 0, 0)), DC_HASDEFID);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dlg, 4001)));
    // Giving Apply the default look changes nothing about the default id.
    SendMessageA(m_apply, BM_SETSTYLE,
                 (GetWindowLongA(m_apply, GWL_STYLE) & 0xFF) | BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(LOWORD(SendMessageA(m_dlg, DM_GETDEFID, 0, 0)), 4001);
    SetFocus(m_edit);
    // Comparing the whole log also shows that one click arrives and no other command comes with
    // it.
    EXPECT_EQ(Press(m_dlg, VK_RETURN), "C4001:0;");
    SetFocus(m_apply);
    EXPECT_EQ(Press(m_dlg, VK_RETURN), "C4000:0;") << "a focused push button is pressed itself";
    EXPECT_EQ(LOWORD(SendMessageA(m_dlg, DM_GETDEFID, 0, 0)), 4001);
    // Tabbing through the buttons and back leaves the default id in place.
    SetFocus(m_edit);
    // Tab moves from the edit to Add, a push button, and Shift+Tab comes back. Focus on a push
    // button may change which one looks default, but Enter in the edit must still reach 4001.
    Press(m_dlg, VK_TAB);
    Press(m_dlg, VK_TAB, true);
    EXPECT_EQ(GetFocus(), m_edit);
    EXPECT_EQ(Press(m_dlg, VK_RETURN), "C4001:0;");
}

TEST_F(DefaultButtonTest, SetDefIdAndEscape) {
    SendMessageA(m_dlg, DM_SETDEFID, 26008, 0);
    SetFocus(m_edit);
    EXPECT_EQ(Press(m_dlg, VK_RETURN), "C26008:0;");
    // Escape sends IDCANCEL, which is 2, although the template has no control with that id.
    EXPECT_EQ(Press(m_dlg, VK_ESCAPE), "C2:0;");
    EnableWindow(GetDlgItem(m_dlg, 26008), FALSE);
    // The sink is a lambda without captures, so it can only count in a static. It is zeroed
    // separately because a static keeps its value when the test is repeated in one process.
    static int beeps;
    beeps = 0;
    qxSetBeepSink([](void*, UINT) { ++beeps; }, nullptr);
    EXPECT_EQ(Press(m_dlg, VK_RETURN), "") << "a disabled default button is not pressed";
    // Removed before the count is checked, so that later beeps do not reach this test's counter.
    qxSetBeepSink(nullptr, nullptr);
    EXPECT_EQ(beeps, 1) << "but beeps";
}

namespace {

INT_PTR CALLBACK EndOnCommand(HWND dlg, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND) {
        // Whichever command comes first ends the dialog. The added 100 makes OK (1) return 101,
        // which cannot be mistaken for DialogBox's own failure values 0 and -1.
        EndDialog(dlg, 100 + LOWORD(w));
        return TRUE;
    }
    return m == WM_INITDIALOG;
}

} // namespace

TEST_F(DialogTest, ModalDialogDisablesItsOwnerUntilItEnds) {
    TemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 100, 50);
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 50, 14, IDOK, 0x80, "OK");
    static bool ownerWasDisabled;
    ownerWasDisabled = false;
    static HWND owner;
    owner = m_parent;
    // DialogBoxIndirectParamA returns only after the dialog has ended, so the timer is set first
    // and fires from the modal loop. Killing it by the id it is called with makes it run once.
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        // Sampled while the dialog is open, since the owner is enabled again by the time the call
        // returns.
        ownerWasDisabled = !IsWindowEnabled(owner);
        Key(VK_RETURN);
    });
    INT_PTR result = DialogBoxIndirectParamA(nullptr, t.Get(), m_parent, EndOnCommand, 0);
    EXPECT_EQ(result, 100 + IDOK);
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(m_parent));
}

namespace {

struct BoxCase {
    const char* name;
    UINT type;
    UINT key;    // answered with this key, or by a click when 0
    int clickId; // the button clicked
    int expected;
};

// A timer procedure gets no user pointer, so the running case and its owner reach Answer through
// these globals, and the owner's state comes back the same way.
BoxCase g_case;
HWND g_owner;
bool g_ownerDisabled;

void CALLBACK Answer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_ownerDisabled = !IsWindowEnabled(g_owner);
    if (g_case.key) {
        UserFixture::Key(g_case.key);
        return;
    }
    // MessageBoxA never hands its window to the caller; while its loop runs, the box is the active
    // window.
    HWND box = GetActiveWindow();
    HWND button = GetDlgItem(box, g_case.clickId);
    ASSERT_NE(button, nullptr);
    POINT p = UserFixture::Centre(button);
    UserFixture::Click(p.x, p.y);
}

} // namespace

TEST_F(DialogTest, MessageBoxesAreAnsweredThroughInjectedInput) {
    const BoxCase cases[] = {
        {"Enter picks the first button", MB_YESNO | MB_ICONQUESTION, VK_RETURN, 0, IDYES},
        {"Enter picks the chosen default", MB_YESNOCANCEL | MB_DEFBUTTON2, VK_RETURN, 0, IDNO},
        {"Escape cancels", MB_OKCANCEL, VK_ESCAPE, 0, IDCANCEL},
        {"Escape answers OK alone", MB_OK, VK_ESCAPE, 0, IDOK},
        {"a click on No", MB_YESNO, 0, IDNO, IDNO},
    };
    for (const BoxCase& c : cases) {
        g_case = c;
        g_owner = m_parent;
        // Reset for each case, so a true left by the previous one cannot hide an Answer that did
        // not run.
        g_ownerDisabled = false;
        SetTimer(nullptr, 0, 10, Answer);
        EXPECT_EQ(MessageBoxA(m_parent, "Menti a v\xc3\xa1ltoz\xc3\xa1sokat?", "Q", c.type),
                  c.expected)
            << c.name;
        EXPECT_TRUE(g_ownerDisabled) << c.name;
        EXPECT_TRUE(IsWindowEnabled(m_parent)) << c.name;
    }
    // Clears any earlier error so the code checked below comes from this call. No timer is set to
    // answer a box here: the call must refuse the style and return 0 at once.
    SetLastError(0);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 0x0F), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
}
