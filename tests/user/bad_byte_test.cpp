// One rule for a bad byte typed into an 8-bit window: the edit, the combo box's letter search
// and the dialog's mnemonics read the typed bytes as the text of those bytes decodes, a bad
// byte's character being U+FFFD, which is no letter.
#include "user_fixture.h"

#include <string>

namespace {

std::string g_clicks;

INT_PTR CALLBACK ClickLogProc(HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        g_clicks += std::to_string(LOWORD(w)) + ";";
        return TRUE;
    }
    return m == WM_INITDIALOG;
}

enum Id : WORD { kButton = 1, kEdit = 2, kCombo = 3 };

constexpr const char* kBad = "\xef\xbf\xbd"; // U+FFFD

} // namespace

class BadByteTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        g_clicks.clear();
        m_parent = Top(0, 0, 700, 500);
        const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        TemplateBuilder t(WS_CHILD | WS_VISIBLE | DS_SETFONT, 300, 200);
        t.Item(child, 0, 0, 60, 14, kButton, 0x80, "")
            .Item(child | WS_BORDER | ES_AUTOHSCROLL, 0, 20, 100, 12, kEdit, 0x81, "")
            .Item(child | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 40, 100, 80, kCombo, 0x85, "");
        m_dlg = CreateDialogIndirectParamA(nullptr, t.Get(), m_parent, ClickLogProc, 0);
        ASSERT_NE(m_dlg, nullptr);
        // The template builder writes bytes as UTF-16 units: UTF-8 texts are set here.
        SetDlgItemTextA(m_dlg, kButton, "&\xc3\xa0rok"); // "&àrok"
        for (const char* item : {"alma", "\xc3\xa0rok"}) {
            SendDlgItemMessageA(m_dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
    }

    // Types the bytes, one message each, to the control `focus` of the dialog.
    void Type(WORD focus, const char* bytes) {
        SetFocus(GetDlgItem(m_dlg, focus));
        PumpDialog(m_dlg);
        qxInjectText(bytes);
        PumpDialog(m_dlg);
    }

    HWND m_parent = nullptr, m_dlg = nullptr;
};

TEST_F(BadByteTest, EditComboBoxAndMnemonicsReadABadByteAlike) {
    struct Case {
        const char* name;
        const char* typed;
        std::string edit;   // what the edit shows
        int comboSel;       // the combo box's choice afterwards (-1: none)
        const char* clicks; // the mnemonic's clicks, typed with a button focused
    };
    const std::string a = "a", a_grave = "\xc3\xa0";
    const Case cases[] = {
        {"a whole letter", "\xc3\xa0", a_grave, 1, "1;"},
        {"a byte that starts nothing (Latin-1 \"\xc3\x80\")", "\xc0", kBad, -1, ""},
        {"a stray continuation byte", "\x80", kBad, -1, ""},
        {"a letter cut short by an ASCII letter",
         "\xe2\x82"
         "a",
         kBad + a, 0, ""},
        {"a letter cut short by another letter", "\xe2\xc3\xa0", kBad + a_grave, 1, "1;"},
        {"an overlong form", "\xe0\x80\x80", std::string(kBad) + kBad + kBad, -1, ""},
        {"a surrogate", "\xed\xa0\x80", std::string(kBad) + kBad + kBad, -1, ""},
    };
    for (const Case& c : cases) {
        SetDlgItemTextA(m_dlg, kEdit, "");
        Type(kEdit, c.typed);
        char text[64] = {};
        GetDlgItemTextA(m_dlg, kEdit, text, sizeof text);
        EXPECT_EQ(std::string(text), c.edit) << c.name;

        SendDlgItemMessageA(m_dlg, kCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        Type(kCombo, c.typed);
        EXPECT_EQ(SendDlgItemMessageA(m_dlg, kCombo, CB_GETCURSEL, 0, 0), c.comboSel) << c.name;

        g_clicks.clear();
        Type(kButton, c.typed);
        EXPECT_EQ(g_clicks, c.clicks) << c.name;
    }
}
