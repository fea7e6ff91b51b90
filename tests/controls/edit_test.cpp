// The single-line edit: notifications, the text limit, editing keys, selection and scrolling.
#include "control_fixture.h"

#include <string>

namespace {

constexpr int kEditId = 26005;

// Works on one empty edit of 200 by 20 pixels whose notifications appear as "C26005:<code>;": 1024
// is EN_UPDATE, 768 is EN_CHANGE and 1281 is EN_MAXTEXT.
class EditTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        m_edit = Create("Edit", "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 20, kEditId);
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(m_edit, message, wParam, lParam);
    }

    void Type(const std::string& bytes) {
        // Unsigned, so that a byte such as 0xC3 is sent as 195 and not sign-extended. Multi-byte
        // characters reach the edit one byte per message.
        for (unsigned char c : bytes) {
            Send(WM_CHAR, c);
        }
    }

    std::pair<DWORD, DWORD> Selection() {
        // Starts at 99, a position the tests do not expect, so a message that fills in nothing
        // shows up as a mismatch.
        DWORD start = 99, end = 99;
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // The cast restores the sign: a character scrolled out to the left has a negative x, and
    // 0xFFF6 has to read as -10, not 65526.
    int CaretX(int index) { return static_cast<SHORT>(LOWORD(Send(EM_POSFROMCHAR, index))); }

    HWND m_edit = nullptr;
};

// Counts occurrences of one log entry, stepping one character past each hit. The number is
// returned as text, so callers compare it with strings like "254".
std::string Count(const std::string& log, const std::string& entry) {
    size_t n = 0;
    for (size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1)) {
        ++n;
    }
    return std::to_string(n);
}

} // namespace

TEST_F(EditTest, AnswersAsThePlatformDoes) {
    SetWindowTextA(m_edit, "alpha");
    EXPECT_EQ(TakeLog(), "C26005:1024;C26005:768;") << "settext: EN_UPDATE, then EN_CHANGE";
    SetWindowTextA(m_edit, "alpha");
    EXPECT_EQ(TakeLog(), "C26005:1024;C26005:768;") << "the same text again";
    // The limit equals the length of "alpha", so the very next character is refused.
    Send(EM_LIMITTEXT, 5);
    Send(WM_CHAR, 'x');
    // The platform sends EN_MAXTEXT alone when it refuses a typed character.
    EXPECT_EQ(TakeLog(), "C26005:1281;");
    EXPECT_EQ(Text(m_edit), "alpha");
    SetWindowTextA(m_edit, "abcdefgh");
    EXPECT_EQ(Text(m_edit), "abcdefgh") << "WM_SETTEXT is not limited";
    SetWindowTextA(m_edit, "");
    Send(EM_SETSEL, 0, 0);
    // Drops the notifications from emptying the text, leaving those of the typed character.
    TakeLog();
    Send(WM_CHAR, 'q');
    EXPECT_EQ(TakeLog(), "C26005:1024;C26005:768;");
    EXPECT_EQ(Text(m_edit), "q");
}

TEST_F(EditTest, TypingStopsAtTheLimitCountedInCharacters) {
    Send(EM_LIMITTEXT, 254);
    EXPECT_EQ(Send(EM_GETLIMITTEXT), 254);
    TakeLog();
    // 254 of the 300 characters fit, each with one EN_CHANGE, and the other 46 are refused with
    // one EN_MAXTEXT each.
    Type(std::string(300, 'a'));
    EXPECT_EQ(Send(WM_GETTEXTLENGTH), 254);
    const std::string log = TakeLog();
    EXPECT_EQ(Count(log, "C26005:768;"), "254");
    EXPECT_EQ(Count(log, "C26005:1281;"), "46");

    // Two-byte characters arrive a byte at a time; 254 of them fit.
    SetWindowTextA(m_edit, "");
    std::string accented;
    for (int i = 0; i < 260; ++i) {
        accented += "\xc3\xa9";
    }
    Type(accented);
    // The limit counts characters but WM_GETTEXTLENGTH counts bytes: 254 characters of two bytes
    // make 508.
    EXPECT_EQ(Send(WM_GETTEXTLENGTH), 508);
    EXPECT_EQ(Text(m_edit), accented.substr(0, 508));

    // Replacing a selection is room enough; pasting text is cut to what fits.
    Send(EM_SETSEL, 0, 1);
    // The text is at its limit, but the selected é goes first, so there is room for the new
    // character.
    Send(WM_CHAR, 'z');
    EXPECT_EQ(Text(m_edit).substr(0, 3), "z\xc3\xa9");
    // Leaves 254 - 250 = 4 free characters, so of "123456" the first four go in. EN_MAXTEXT is
    // sent before the EN_UPDATE and EN_CHANGE for the part that fitted.
    SetWindowTextA(m_edit, std::string(250, 'b').c_str());
    Send(EM_SETSEL, 250, 250);
    TakeLog();
    Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("123456"));
    EXPECT_EQ(Text(m_edit), std::string(250, 'b') + "1234");
    EXPECT_EQ(TakeLog(), "C26005:1281;C26005:1024;C26005:768;");
}

TEST_F(EditTest, EditingKeysWorkOnWholeCharacters) {
    struct Case {
        const char* text;
        // Positions count characters, not bytes: in the mixed text the é is one position although
        // it takes two bytes.
        int selStart, selEnd;
        UINT message;
        WPARAM key;
        const char* expected;
        DWORD caret;
    };
    // The literal is split because a hex escape takes in every hex digit that follows, and the b
    // would have become part of it.
    const char* mixed = "a\xc3\xa9"
                        "b"; // a é b
    // Backspace at 2 in the mixed text removes both bytes of é and leaves "ab" with the caret at
    // 1. At either end of the text, deleting outwards does nothing. With 1 to 3 selected, Left and
    // Right go to the near edge, 1 or 3, without a further step. Enter and Tab insert nothing in a
    // single line.
    for (const Case& c :
         {Case{"abc", 3, 3, WM_CHAR, VK_BACK, "ab", 2},
          Case{"abc", 0, 0, WM_CHAR, VK_BACK, "abc", 0},
          Case{"abc", 0, 0, WM_KEYDOWN, VK_DELETE, "bc", 0},
          Case{"abc", 3, 3, WM_KEYDOWN, VK_DELETE, "abc", 3},
          Case{mixed, 2, 2, WM_CHAR, VK_BACK, "ab", 1},
          Case{mixed, 1, 1, WM_KEYDOWN, VK_DELETE, "ab", 1},
          Case{mixed, 1, 1, WM_KEYDOWN, VK_RIGHT, mixed, 2},
          Case{mixed, 2, 2, WM_KEYDOWN, VK_LEFT, mixed, 1},
          Case{mixed, 1, 1, WM_KEYDOWN, VK_END, mixed, 3},
          Case{mixed, 3, 3, WM_KEYDOWN, VK_HOME, mixed, 0},
          Case{"abcd", 1, 3, WM_CHAR, 'x', "axd", 2}, Case{"abcd", 1, 3, WM_CHAR, VK_BACK, "ad", 1},
          Case{"abcd", 1, 3, WM_KEYDOWN, VK_LEFT, "abcd", 1},
          Case{"abcd", 1, 3, WM_KEYDOWN, VK_RIGHT, "abcd", 3},
          Case{"abcd", 0, 0, WM_CHAR, VK_RETURN, "abcd", 0},
          Case{"abcd", 0, 0, WM_CHAR, VK_TAB, "abcd", 0}}) {
        SetWindowTextA(m_edit, c.text);
        Send(EM_SETSEL, c.selStart, c.selEnd);
        Send(c.message, c.key);
        EXPECT_EQ(Text(m_edit), c.expected) << c.text << " key " << c.key;
        // Both ends must be equal: after any of these keys no selection is left, just a caret.
        EXPECT_EQ(Selection(), std::make_pair(c.caret, c.caret)) << c.text << " key " << c.key;
    }
}

TEST_F(EditTest, SelectionMessagesClampAndOrder) {
    SetWindowTextA(m_edit, "hello");
    struct Case {
        WPARAM start;
        LPARAM end;
        DWORD expectedStart, expectedEnd;
    };
    // Reversed ends are swapped, an end of -1 or 99 becomes the length, 5, and a start of -1
    // removes the selection. That last case follows a selection from 2 to 5 and leaves the caret
    // at 5.
    for (const Case& c : {Case{1, 3, 1, 3}, Case{3, 1, 1, 3}, Case{0, -1, 0, 5}, Case{2, 99, 2, 5},
                          Case{static_cast<WPARAM>(-1), 0, 5, 5}}) {
        Send(EM_SETSEL, c.start, c.end);
        EXPECT_EQ(Selection(), std::make_pair(c.expectedStart, c.expectedEnd))
            << c.start << "," << c.end;
    }
    Send(EM_SETSEL, 1, 3);
    // The return value packs start and end into its low and high words, besides the two pointers
    // that Selection uses.
    EXPECT_EQ(Send(EM_GETSEL), MAKELRESULT(1, 3));
    // TRUE makes the replacement undoable, which the EM_UNDO below relies on.
    Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("EL"));
    EXPECT_EQ(Text(m_edit), "hELlo");
    EXPECT_EQ(Send(EM_UNDO), TRUE);
    EXPECT_EQ(Text(m_edit), "hello");

    char small[4];
    // Four bytes hold three characters and the terminator; the result counts the characters alone.
    EXPECT_EQ(Send(WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_STREQ(small, "hel");
}

TEST_F(EditTest, ReadOnlyRefusesTypingButNotTheProgram) {
    SetWindowTextA(m_edit, "fixed");
    Send(EM_SETREADONLY, TRUE);
    TakeLog();
    // Selects everything, so that Backspace, Delete and Cut would each have something to remove if
    // they were let through.
    Send(EM_SETSEL, 0, -1);
    Send(WM_CHAR, 'x');
    Send(WM_CHAR, VK_BACK);
    Send(WM_KEYDOWN, VK_DELETE);
    Send(WM_CUT);
    EXPECT_EQ(Text(m_edit), "fixed");
    EXPECT_EQ(TakeLog(), "");
    // Read-only holds back the user's edits, while a replacement sent by the program still goes
    // through.
    Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("set"));
    EXPECT_EQ(Text(m_edit), "set");
}

TEST_F(EditTest, ClipboardCopiesCutsAndPastesOneLine) {
    SetWindowTextA(m_edit, "one two");
    Send(EM_SETSEL, 0, 3);
    Send(WM_CUT);
    EXPECT_EQ(Text(m_edit), " two");
    Send(EM_SETSEL, 4, 4);
    Send(WM_PASTE);
    EXPECT_EQ(Text(m_edit), " twoone");

    // Holds "pw", which would appear in the first edit if copying from it worked.
    HWND secret = Create("Edit", "pw", ES_PASSWORD, 10, 40, 100, 20, 2);
    SendMessageA(secret, EM_SETSEL, 0, -1);
    SendMessageA(secret, WM_COPY, 0, 0);
    // Selecting all makes the paste replace the whole text, so the result is exactly what the
    // clipboard holds: still "one" from the cut above.
    Send(EM_SETSEL, 0, -1);
    Send(WM_PASTE);
    EXPECT_EQ(Text(m_edit), "one") << "a password is never copied";
    EXPECT_EQ(SendMessageA(secret, EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(EditTest, ScrollsToKeepTheCaretVisibleAndTheMouseSelects) {
    RECT client;
    GetClientRect(m_edit, &client);
    // Far wider than the 200-pixel edit, so both ends cannot be in view together.
    const std::string longText(200, 'w');
    SetWindowTextA(m_edit, longText.c_str());
    Send(WM_KEYDOWN, VK_END);
    const int endX = CaretX(200);
    EXPECT_GE(endX, client.left);
    EXPECT_LT(endX, client.right);
    EXPECT_LT(CaretX(0), client.left) << "the start scrolled out";
    Send(WM_KEYDOWN, VK_HOME);
    EXPECT_GE(CaretX(0), client.left);
    // After Home the text begins again within two pixels of the left edge, so no scrolling is left
    // over.
    EXPECT_LE(CaretX(0), client.left + 2);

    SetWindowTextA(m_edit, "abcdef");
    const int y = client.bottom / 2;
    // The points are taken from CaretX, so the test does not depend on the width of the font's
    // characters.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(CaretX(1), y));
    EXPECT_EQ(GetFocus(), m_edit);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(CaretX(4), y));
    Send(WM_LBUTTONUP, 0, Point(CaretX(4), y));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{1}, DWORD{4}));
    // The release has to give the capture back, or later mouse input would keep going to the edit.
    EXPECT_EQ(GetCapture(), nullptr);
    // The way back from a point to a character must agree with EM_POSFROMCHAR; the index is in the
    // low word.
    EXPECT_EQ(LOWORD(Send(EM_CHARFROMPOS, 0, Point(CaretX(5), y))), 5);
}
