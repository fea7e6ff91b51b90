// The drop-down list combo box: items, selection, and choosing by keyboard and mouse.
#include "control_fixture.h"

#include <functional>
#include <vector>

namespace {

constexpr int kComboId = 26010;

// Tests start with an empty list and reach the box through Send. The drop-down part is a separate
// window, which the tests find through the capture, and notifications are compared as text built
// by Notes.
class ComboBoxTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        // The height of 120 is that of the dropped list; the box itself shrinks to its selection
        // field.
        m_combo = Create("ComboBox", "", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 80, 160,
                         120, kComboId);
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(m_combo, message, wParam, lParam);
    }

    LRESULT Add(const char* text) { return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

    // Gives indices 0, 1 and 2 in this order, which the selection numbers in the tests refer to.
    // The first letters R, O and N differ, so a typed letter picks out one item.
    void AddRights() {
        Add("Readable/editable");
        Add("Only readable");
        Add("Not readable");
    }

    std::string ItemText(int index) {
        char buffer[256] = {};
        // A bad index gives a marker instead of an empty string, which could also be the text of a
        // real item.
        if (Send(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer)) == CB_ERR) {
            return "<err>";
        }
        return buffer;
    }

    // The open list holds the capture while it is shown.
    HWND List() { return Send(CB_GETDROPPEDSTATE) ? GetCapture() : nullptr; }

    // A combo box too short for its `count` items "item 0", "item 1", ... with its list opened
    // from the keyboard. Returns the list, null when it did not open.
    HWND OpenLongList(int count, HWND& combo) {
        // The 80-pixel height is the room for the dropped list, so the callers' 10 or 30 items do
        // not fit and must scroll.
        combo = Create("ComboBox", "", WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 120, 80, 7);
        for (int i = 0; i < count; ++i) {
            const std::string text = "item " + std::to_string(i);
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        // Focus comes before the key, as a list losing the focus closes and the opened one has to
        // stay up for the caller.
        SetFocus(combo);
        SendMessageA(combo, WM_KEYDOWN, VK_F4, 0);
        // The open list holds the capture, so this is the list window; it is null if F4 opened
        // nothing.
        return GetCapture();
    }

    HWND m_combo = nullptr;
};

// Builds the log text expected for these codes in this order: CBN_SETFOCUS (3) and CBN_DROPDOWN
// (7) give "C26010:3;C26010:7;". The ID is fixed, so it fits just boxes created with kComboId.
std::string Notes(std::initializer_list<int> codes) {
    std::string out;
    for (int code : codes) {
        out += "C" + std::to_string(kComboId) + ":" + std::to_string(code) + ";";
    }
    return out;
}

} // namespace

TEST_F(ComboBoxTest, AnswersAsThePlatformDoes) {
    // Created without WS_VISIBLE, since the answers to item messages must not depend on the box
    // being shown.
    HWND hidden = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, 10,
                                  80, 160, 120, m_parent, nullptr, nullptr, nullptr);
    auto send = [&](UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(hidden, m, w, l); };
    // A new box has nothing selected, and adding items must not select one either, as the second
    // query shows.
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Readable/editable")), 0);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Only readable")), 1);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Not readable")), 2);
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
    TakeLog();
    EXPECT_EQ(send(CB_SETCURSEL, 2), 2);
    EXPECT_EQ(TakeLog(), "") << "CB_SETCURSEL notifies nobody";
    EXPECT_EQ(send(CB_GETCURSEL), 2);
    // Valid indices are 0 to 2. The call reports CB_ERR and, as checked next, also discards the
    // earlier selection of 2.
    EXPECT_EQ(send(CB_SETCURSEL, 7), CB_ERR);
    // The platform clears the selection after an out-of-range CB_SETCURSEL.
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
    EXPECT_FALSE(IsWindowVisible(hidden));
}

// Follows one item through insertions and deletions: its index moves as items before it come and
// go, and the selection is lost when the item itself is deleted. None of these messages may notify
// the parent.
TEST_F(ComboBoxTest, ItemMessagesKeepTheSelectionOnItsItem) {
    AddRights();
    struct Step {
        const char* what;
        std::function<LRESULT()> act;
        LRESULT result;
        int cursel;
    };
    // Traced: "Only readable" starts at 1, "new" in front moves it to 2, deleting "new" returns it
    // to 1, and deleting index 1 removes it. An insertion answers with the new index, where -1
    // means the end, and a deletion with the number of items left: 4, then 3.
    const Step steps[] = {
        {"select 1", [&] { return Send(CB_SETCURSEL, 1); }, 1, 1},
        {"insert before it",
         [&] { return Send(CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("new")); }, 0, 2},
        {"insert at the end",
         [&] { return Send(CB_INSERTSTRING, -1, reinterpret_cast<LPARAM>("end")); }, 4, 2},
        {"insert past the end",
         [&] { return Send(CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")); }, CB_ERR, 2},
        {"delete before it", [&] { return Send(CB_DELETESTRING, 0); }, 4, 1},
        {"delete out of range", [&] { return Send(CB_DELETESTRING, 4); }, CB_ERR, 1},
        {"delete it", [&] { return Send(CB_DELETESTRING, 1); }, 3, CB_ERR},
        {"count", [&] { return Send(CB_GETCOUNT); }, 3, CB_ERR},
    };
    for (const Step& step : steps) {
        // The action comes first and the selection is read afterwards; each step builds on the
        // list that the previous one left.
        EXPECT_EQ(step.act(), step.result) << step.what;
        EXPECT_EQ(Send(CB_GETCURSEL), step.cursel) << step.what;
    }
    EXPECT_EQ(ItemText(0), "Readable/editable");
    EXPECT_EQ(ItemText(1), "Not readable");
    EXPECT_EQ(ItemText(2), "end");
    EXPECT_EQ(ItemText(3), "<err>");
    // The length excludes the terminator, so a caller needs one byte more for the buffer.
    EXPECT_EQ(Send(CB_GETLBTEXTLEN, 2), 3);
    EXPECT_EQ(Send(CB_GETLBTEXTLEN, 5), CB_ERR);
    EXPECT_EQ(Send(CB_SETITEMDATA, 2, 0x1234), CB_OKAY);
    EXPECT_EQ(Send(CB_GETITEMDATA, 2), 0x1234);
    EXPECT_EQ(Send(CB_SETITEMDATA, 7, 1), CB_ERR);
    // -1 starts the search at the first item. The comparison ignores case but needs the whole
    // text, so "END" finds "end" while "en" finds nothing.
    EXPECT_EQ(Send(CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("END")), 2);
    EXPECT_EQ(Send(CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("en")), CB_ERR);
    // The search begins after the given index, so starting from 2, the last item, it goes round to
    // the top and comes back to 2.
    EXPECT_EQ(Send(CB_FINDSTRINGEXACT, 2, reinterpret_cast<LPARAM>("end")), 2) << "wraps";
    // A prefix is enough for this message: "read" matches "Readable/editable" at 0.
    EXPECT_EQ(Send(CB_FINDSTRING, -1, reinterpret_cast<LPARAM>("read")), 0);
    Send(CB_SETCURSEL, 2);
    EXPECT_EQ(Text(m_combo), "end") << "the window text is the selected item";
    EXPECT_EQ(Send(CB_RESETCONTENT), CB_OKAY);
    EXPECT_EQ(Send(CB_GETCOUNT), 0);
    EXPECT_EQ(Send(CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(ComboBoxTest, KeepsTheFieldHeightAndDropsTheListBelowIt) {
    AddRights();
    RECT field;
    GetWindowRect(m_combo, &field);
    EXPECT_LT(field.bottom - field.top, 40) << "the window is the selection field";
    RECT dropped{};
    Send(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // The full height given at creation, though the list shown below is shorter because it shrinks
    // to its items.
    EXPECT_EQ(dropped.bottom - dropped.top, 120);

    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 5));
    HWND list = List();
    ASSERT_NE(list, nullptr);
    // The press first brings the focus and then opens the list, and the parent hears the two in
    // that order.
    EXPECT_EQ(TakeLog(), Notes({CBN_SETFOCUS, CBN_DROPDOWN}));
    RECT rc;
    GetWindowRect(list, &rc);
    EXPECT_EQ(rc.top, field.bottom);
    EXPECT_EQ(rc.left, field.left);
    EXPECT_EQ(rc.right, field.right);
    const LRESULT row = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    // The 2 is the border, one pixel above and one below the rows: with rows of 16 the list is 3 *
    // 16 + 2 = 50 high.
    EXPECT_EQ(rc.bottom - rc.top, 3 * row + 2) << "three items fit: the list is as tall as them";
    EXPECT_TRUE(IsWindowVisible(list));
}

TEST_F(ComboBoxTest, MouseChoosesInTheOpenListAndAPressOutsideCancels) {
    AddRights();
    Send(CB_SETCURSEL, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 5));
    HWND list = List();
    ASSERT_NE(list, nullptr);
    const int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // The press that opened the list is released over the field: the list stays open.
    SendMessageA(list, WM_LBUTTONUP, 0, Point(20, -10));
    EXPECT_TRUE(Send(CB_GETDROPPEDSTATE));
    // Two pixels into the third row: with rows of 16, y = 34 and 34 / 16 = 2, the index expected
    // below.
    SendMessageA(list, WM_MOUSEMOVE, 0, Point(20, row * 2 + 2));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "the item under the mouse is lit";
    EXPECT_EQ(Send(CB_GETCURSEL), 0) << "but not yet chosen";
    // Forgets the notifications from opening, so the choice is compared by itself.
    TakeLog();
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, row * 2 + 2));
    SendMessageA(list, WM_LBUTTONUP, 0, Point(20, row * 2 + 2));
    EXPECT_EQ(Send(CB_GETCURSEL), 2);
    EXPECT_FALSE(Send(CB_GETDROPPEDSTATE));
    // Closing destroys the list window, so the old handle is dead and has to be fetched again
    // after the next opening.
    EXPECT_FALSE(IsWindow(list));
    // CBN_SELCHANGE comes last: a parent handling it finds the list closed and the new selection
    // in place.
    EXPECT_EQ(TakeLog(), Notes({CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 5));
    list = List();
    ASSERT_NE(list, nullptr);
    TakeLog();
    // The press lands left of the list. It cancels, so the selection stays at 2 and
    // CBN_SELENDCANCEL stands where CBN_SELENDOK would.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, Point(-50, 300));
    EXPECT_FALSE(Send(CB_GETDROPPEDSTATE));
    EXPECT_EQ(Send(CB_GETCURSEL), 2);
    EXPECT_EQ(TakeLog(), Notes({CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

// On the closed box a key changes the selection at once. With the list open it moves the
// highlight, and the selection follows when Enter or F4 accepts it; Escape drops the highlight.
TEST_F(ComboBoxTest, KeyboardChangesTheSelectionOpenOrClosed) {
    AddRights();
    SetFocus(m_combo);
    // Drops the CBN_SETFOCUS caused by the line above, which would otherwise appear in the first
    // step.
    TakeLog();
    struct Step {
        UINT message;
        WPARAM key;
        int cursel;
        bool dropped;
        std::string notes;
    };
    // With nothing selected, Down picks 0. Keys that hit an end change nothing and send nothing.
    // In the open list Up moves the highlight from 2 to 1: Escape leaves 2 selected, Enter after
    // the second opening takes 1. The last F4 accepts the item already selected, so CBN_SELENDOK
    // and CBN_CLOSEUP come without CBN_SELCHANGE.
    const Step steps[] = {
        {WM_KEYDOWN, VK_DOWN, 0, false, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {WM_KEYDOWN, VK_DOWN, 1, false, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {WM_KEYDOWN, VK_END, 2, false, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {WM_KEYDOWN, VK_DOWN, 2, false, ""},
        {WM_KEYDOWN, VK_HOME, 0, false, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {WM_KEYDOWN, VK_UP, 0, false, ""},
        {WM_CHAR, 'n', 2, false, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {WM_KEYDOWN, VK_F4, 2, true, Notes({CBN_DROPDOWN})},
        {WM_KEYDOWN, VK_UP, 2, true, ""},
        {WM_KEYDOWN, VK_ESCAPE, 2, false, Notes({CBN_SELENDCANCEL, CBN_CLOSEUP})},
        {WM_SYSKEYDOWN, VK_DOWN, 2, true, Notes({CBN_DROPDOWN})},
        {WM_KEYDOWN, VK_UP, 2, true, ""},
        {WM_KEYDOWN, VK_RETURN, 1, false, Notes({CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE})},
        {WM_KEYDOWN, VK_F4, 1, true, Notes({CBN_DROPDOWN})},
        {WM_KEYDOWN, VK_F4, 1, false, Notes({CBN_SELENDOK, CBN_CLOSEUP})},
    };
    for (const Step& step : steps) {
        Send(step.message, step.key);
        EXPECT_EQ(Send(CB_GETCURSEL), step.cursel) << "key " << step.key;
        EXPECT_EQ(Send(CB_GETDROPPEDSTATE) != 0, step.dropped) << "key " << step.key;
        EXPECT_EQ(TakeLog(), step.notes) << "key " << step.key;
    }
    // The table ends with the list closed, so it is opened once more to look at the open state.
    Send(CB_SHOWDROPDOWN, TRUE);
    ASSERT_TRUE(Send(CB_GETDROPPEDSTATE));
    // Without this answer a dialog would take Enter and Escape for its own default and cancel
    // buttons.
    EXPECT_EQ(Send(WM_GETDLGCODE) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS)
        << "Enter and Escape belong to the open list";
    SetFocus(nullptr);
    EXPECT_FALSE(Send(CB_GETDROPPEDSTATE)) << "losing the focus closes the list";
}

TEST_F(ComboBoxTest, PageKeysOnTheClosedBoxMoveByTheDroppedListsPage) {
    // Has the ID kComboId like the fixture's box, so that Notes produces the right text for it.
    HWND combo = Create("ComboBox", "", WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 120, 80, kComboId);
    for (int i = 0; i < 20; ++i) {
        const std::string text = "item " + std::to_string(i);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SetFocus(combo);
    // The page is what the list shows when it drops, less one row.
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT client;
    // The open list has the capture, so this measures the list and not the field.
    GetClientRect(GetCapture(), &client);
    // Whole rows that fit, less the one that stays in view as a page turns: a client height of 78
    // with rows of 16 gives 78 / 16 - 1 = 3.
    const int page =
        client.bottom / static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0)) - 1;
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // A page of one row would act just like an arrow key and prove nothing.
    ASSERT_GT(page, 1);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    // The trial opening and closing sent notifications of their own; they are dropped here.
    TakeLog();
    struct Step {
        WPARAM key;
        int cursel;
        std::string notes;
    };
    // Paging from 0 reaches page and then 2 * page, and steps back by the same amount. At 19, the
    // last of 20 items, and at 0 the page keys stay put and send nothing.
    const Step steps[] = {
        {VK_NEXT, page, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {VK_NEXT, 2 * page, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {VK_PRIOR, page, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {VK_END, 19, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {VK_NEXT, 19, ""},
        {VK_HOME, 0, Notes({CBN_SELENDOK, CBN_SELCHANGE})},
        {VK_PRIOR, 0, ""},
    };
    for (const Step& step : steps) {
        SendMessageA(combo, WM_KEYDOWN, step.key, 0);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), step.cursel) << "key " << step.key;
        EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) << "key " << step.key;
        EXPECT_EQ(TakeLog(), step.notes) << "key " << step.key;
    }
}

TEST_F(ComboBoxTest, ATypedLetterMovesToTheNextItemStartingWithItInEitherCase) {
    // UTF-8 bytes for alma, Élet, élmény and ősz, written as escapes so that the test does not
    // depend on the encoding of the source file.
    for (const char* item : {"alma", "\xc3\x89let", "\xc3\xa9lm\xc3\xa9ny", "\xc5\x91sz"}) {
        Add(item);
    }
    SetFocus(m_combo);
    struct Step {
        const char* typed;
        int cursel;
    };
    // The search starts after the selected item and wraps: é goes to 1, É to 2, é round to 1
    // again. A letter that starts no item leaves the selection at 0.
    const Step steps[] = {
        {"\xc3\xa9", 1}, // é finds Élet
        {"\xc3\x89", 2}, // É goes on to élmény
        {"\xc3\xa9", 1}, // and round again
        {"\xc5\x90", 3}, // Ő finds ősz
        {"A", 0},        // ASCII folds too
        {"\xc3\xbc", 0}, // ü starts nothing
    };
    for (const Step& step : steps) {
        // A two-byte letter arrives as two WM_CHAR messages, so the box has to hold the first byte
        // until the second completes it. The selection is therefore compared after the whole
        // letter.
        for (const char* b = step.typed; *b; ++b) {
            // Goes through unsigned char because a plain char may be signed, and 0xC3 would then
            // be widened to a huge WPARAM instead of 195.
            Send(WM_CHAR, static_cast<unsigned char>(*b));
        }
        EXPECT_EQ(Send(CB_GETCURSEL), step.cursel) << step.typed;
    }
}

TEST_F(ComboBoxTest, ALongListScrollsToTheHighlightAndByItsScrollBar) {
    HWND combo = nullptr;
    HWND list = OpenLongList(10, combo);
    ASSERT_NE(list, nullptr);
    RECT window, client;
    GetWindowRect(list, &window);
    GetClientRect(list, &client);
    const int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // Whole rows in view, which the scrolling numbers below are derived from.
    const int rows = client.bottom / row;
    EXPECT_LT(rows, 10);
    // The border alone takes 2 pixels of width; anything beyond that is the scroll bar.
    EXPECT_GT(window.right - window.left - client.right, 2) << "a scroll bar beside the rows";

    // One press more than there are rows in view. The first lights item 0, so with 4 rows the 5
    // presses end on item 4, and the list scrolls by one to show items 1 to 4.
    for (int i = 0; i <= rows; ++i) {
        SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
    }
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), rows);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1) << "the highlight stays in view";

    // A press on the scroll bar's lower arrow scrolls a row and keeps the list open.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, Point(client.right + 2, client.bottom - 2));
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 2);
    // One full notch upwards is worth three rows, but the top is at 2, so it stops at 0 instead of
    // going below.
    SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), Point(5, 5));
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
    // Closes the list, which gives up the capture before the windows are torn down.
    SendMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(ComboBoxTest, TheOpenListAddsUpSmallWheelMovements) {
    struct Case {
        std::vector<int> deltas;
        int top;
    } cases[] = {
        {{-40, -40, -40}, 3},    {{-60, -60}, 3},     {{-200}, 5},
        {{-120, 40, 40, 40}, 0}, {{-30, 30, -30}, 0},
    };
    for (const Case& c : cases) {
        HWND combo = nullptr;
        // Thirty items leave room below the largest expected top of 5, so the end of the list does
        // not limit the result.
        HWND list = OpenLongList(30, combo);
        ASSERT_NE(list, nullptr);
        std::string sent;
        for (int delta : c.deltas) {
            // The delta travels as a signed 16-bit value in the high word: -40 is packed as
            // 0xFFD8.
            SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), Point(5, 5));
            sent += std::to_string(delta) + " ";
        }
        EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), c.top) << sent;
        SendMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 0);
        // A new box per case, so that wheel movement left over from one case cannot reach the
        // next.
        DestroyWindow(combo);
    }
}
