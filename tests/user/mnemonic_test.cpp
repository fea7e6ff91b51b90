// Mnemonics in the dialog manager: Alt+letter and, where the focus takes no characters, the
// plain letter choose the control whose caption marks that letter with "&".
#include "user_fixture.h"

#include <string>

namespace {

// Feeds letter keys, Alt chords and UTF-8 text to one modeless dialog, then checks which control
// was clicked and which has the focus. The fixture builds a new dialog for each test, and its
// dialog procedure appends the id of each clicked button to a shared log. Type turns a row into
// injected input and pumps the dialog, so the log and the focus are read only after the messages
// are handled. The log accumulates, so it has to be cleared before the input under test.
std::string g_clicks;

INT_PTR CALLBACK ClickLogProc(HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        // The separator keeps ids apart: clicks on kSend and then kCheck read "1;2;", while one
        // click on kSwim reads "10;".
        g_clicks += std::to_string(LOWORD(w)) + ";";
        return TRUE;
    }
    // TRUE for WM_INITDIALOG leaves the first focus to the dialog manager; FALSE for the rest lets
    // it do its default handling.
    return m == WM_INITDIALOG;
}

enum Id : WORD {
    kSend = 1,
    kCheck = 2,
    kLabel = 3,
    kEdit = 4,
    kDupOne = 5,
    kDupTwo = 6,
    kOff = 7,
    kVinegar = 8,
    kQuit = 9,
    kSwim = 10,
    kGroup = 11,
    kRadio = 12,
};

enum class Input { Alt, Plain, Text };

struct KeyCase {
    const char* name;
    WORD focus; // the control with the focus before the key
    Input input;
    const char* key; // a letter key for Alt and Plain, UTF-8 text for Text
    // The whole expected log, in the format ClickLogProc writes; empty where the key may move the
    // focus but must click nothing.
    const char* clicks;
    WORD focusAfter;
};

} // namespace

class MnemonicTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        // The log is a global and outlives the fixture object, so clicks from an earlier test
        // would still be in it.
        g_clicks.clear();
        m_parent = Top(0, 0, 700, 500);
        const DWORD child = WS_CHILD | WS_VISIBLE, tab = WS_TABSTOP;
        TemplateBuilder t(WS_CHILD | WS_VISIBLE | DS_SETFONT, 300, 200);
        // The order of the items matters: a label or group box passes the focus on to a control
        // after it, so kEdit has to follow kLabel and kRadio has to follow kGroup.
        t.Item(child | tab, 0, 0, 60, 14, kSend, 0x80, "&Send")
            .Item(child | tab | BS_AUTOCHECKBOX, 0, 20, 60, 10, kCheck, 0x80, "&Check")
            .Item(child, 0, 40, 40, 8, kLabel, 0x82, "&Label:")
            .Item(child | tab | WS_BORDER | ES_AUTOHSCROLL, 45, 40, 60, 12, kEdit, 0x81, "")
            .Item(child | tab, 0, 60, 60, 14, kDupOne, 0x80, "&Dup one")
            .Item(child | tab, 70, 60, 60, 14, kDupTwo, 0x80, "&Dup two")
            .Item(child | tab | WS_DISABLED, 0, 80, 60, 14, kOff, 0x80, "&Zap")
            .Item(child | tab, 70, 80, 60, 14, kVinegar, 0x80, "Salt && &Vinegar")
            .Item(child | tab, 0, 100, 60, 14, kQuit, 0x80, "&&Quit")
            .Item(child | tab, 70, 100, 60, 14, kSwim, 0x80, "")
            .Item(child | BS_GROUPBOX, 0, 120, 120, 40, kGroup, 0x80, "&Group")
            .Item(child | tab | WS_GROUP | BS_AUTORADIOBUTTON, 8, 132, 60, 10, kRadio, 0x80,
                  "radio");
        m_dlg = CreateDialogIndirectParamA(nullptr, t.Get(), m_parent, ClickLogProc, 0);
        ASSERT_NE(m_dlg, nullptr);
        // The template builder writes bytes as UTF-16 units: UTF-8 captions are set here.
        SetDlgItemTextA(m_dlg, kSwim, "&\xc3\x9assz");
    }

    // Reads only the input and key fields. Setting the focus beforehand and comparing the results
    // afterwards is left to the caller.
    void Type(const KeyCase& c) {
        switch (c.input) {
        case Input::Alt:
            // Alt has to be down before the letter and up again after it; left down, it would turn
            // the plain letters of later rows into Alt letters.
            qxInjectKey(VK_MENU, TRUE);
            // For the letters A to Z the virtual-key code equals the upper-case ASCII code, so the
            // table's "S" can be passed on as it is.
            Key(static_cast<UINT>(c.key[0]));
            qxInjectKey(VK_MENU, FALSE);
            break;
        case Input::Plain:
            Key(static_cast<UINT>(c.key[0]));
            break;
        case Input::Text:
            // The whole string is handed over because the letter takes two bytes in UTF-8, so
            // key[0] alone would be half a character.
            qxInjectText(c.key);
            break;
        }
        PumpDialog(m_dlg);
    }

    HWND m_parent = nullptr, m_dlg = nullptr;
};

TEST_F(MnemonicTest, LettersChooseControlsByTheirCaptions) {
    const KeyCase cases[] = {
        {"Alt+letter clicks a push button from an edit", kEdit, Input::Alt, "S", "1;", kSend},
        {"a plain letter clicks it from a button", kCheck, Input::Plain, "S", "1;", kSend},
        {"Alt+letter clicks a check box", kEdit, Input::Alt, "C", "2;", kCheck},
        {"a label hands the focus to the edit after it", kSend, Input::Alt, "L", "", kEdit},
        {"a group box hands it to the next tab stop", kSend, Input::Plain, "G", "", kRadio},
        {"a shared letter moves the focus only", kSend, Input::Plain, "D", "", kDupOne},
        {"and on to the other control", kDupOne, Input::Alt, "D", "", kDupTwo},
        {"and round again", kDupTwo, Input::Plain, "D", "", kDupOne},
        {"a disabled control is skipped", kSend, Input::Alt, "Z", "", kSend},
        {"\"&&\" is an ampersand, not a mnemonic", kSend, Input::Plain, "Q", "", kSend},
        {"the letter after \"&&\" text", kSend, Input::Plain, "V", "8;", kVinegar},
        {"a UTF-8 letter, in the other case", kSend, Input::Text, "\xc3\xba", "10;", kSwim},
        {"a letter not on any caption does nothing", kSend, Input::Plain, "X", "", kSend},
    };
    for (const KeyCase& c : cases) {
        // Each row sets its own starting focus, so it does not depend on where the row before it
        // ended.
        SetFocus(GetDlgItem(m_dlg, c.focus));
        PumpDialog(m_dlg);
        // Cleared after the focus change has been pumped, so that only clicks caused by the key
        // are compared.
        g_clicks.clear();
        Type(c);
        EXPECT_EQ(g_clicks, c.clicks) << c.name;
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter) << c.name;
    }
    // Exactly one row clicks the check box. A second click would have toggled it back to
    // unchecked.
    EXPECT_EQ(IsDlgButtonChecked(m_dlg, kCheck), UINT(BST_CHECKED));
}

TEST_F(MnemonicTest, AnEditWithTheFocusTakesPlainLettersButNotAltLetters) {
    HWND edit = GetDlgItem(m_dlg, kEdit);
    SetFocus(edit);
    // Only the input kind and the key count here, since Type ignores the other fields.
    Type({"", kEdit, Input::Plain, "S", "", kEdit});
    Type({"", kEdit, Input::Text, "\xc3\xba", "", kEdit});
    char text[16] = {};
    GetWindowTextA(edit, text, sizeof text);
    // The S key is pressed without Shift, so the edit receives a small "s", followed by the two
    // bytes of the injected letter.
    EXPECT_STREQ(text, "s\xc3\xba");
    EXPECT_EQ(g_clicks, "");
    Type({"", kEdit, Input::Alt, "S", "", kSend});
    EXPECT_EQ(g_clicks, "1;");
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "s\xc3\xba") << "Alt+S types nothing";
}
