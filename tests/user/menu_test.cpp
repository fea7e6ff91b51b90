// Menus: items and their flags, the menu bar in the non-client area, and the menu loop driven
// by the keyboard (Alt, mnemonics, arrows, Enter, Escape) and the mouse.
#include "user_fixture.h"

namespace {

constexpr UINT kOpen = 10, kSave = 11, kQuit = 12, kGrey = 13, kCut = 20, kPaste = 21;

class MenuTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        m_bar = CreateMenu();
        m_file = CreatePopupMenu();
        AppendMenuA(m_file, MF_STRING, kOpen, "&Open\tCtrl+O");
        AppendMenuA(m_file, MF_STRING, kSave, "&Save");
        AppendMenuA(m_file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(m_file, MF_STRING | MF_GRAYED, kGrey, "&Greyed");
        AppendMenuA(m_file, MF_STRING, kQuit, "E&xit");
        m_edit = CreatePopupMenu();
        AppendMenuA(m_edit, MF_STRING, kCut, "Cu&t");
        AppendMenuA(m_edit, MF_STRING, kPaste, "&Paste");
        AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_file), "&File");
        AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_edit), "&Edit");
        m_top = Top(50, 40, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        ASSERT_TRUE(SetMenu(m_top, m_bar));
        SetActiveWindow(m_top);
        SetFocus(m_top);
        Pump();
        Log().clear();
    }

    // The ids of the WM_COMMAND messages the frame received, in order.
    std::vector<UINT> Commands() {
        std::vector<UINT> ids;
        for (const Seen& s : Log())
            if (s.hwnd == m_top && s.message == WM_COMMAND)
                ids.push_back(LOWORD(s.wParam));
        return ids;
    }

    std::vector<HMENU> PopupsInited() {
        std::vector<HMENU> menus;
        for (const Seen& s : Log())
            if (s.hwnd == m_top && s.message == WM_INITMENUPOPUP)
                menus.push_back(reinterpret_cast<HMENU>(s.wParam));
        return menus;
    }

    static void AltLetter(UINT letter) {
        qxInjectKey(VK_MENU, TRUE);
        Key(letter);
        qxInjectKey(VK_MENU, FALSE);
    }

    // The centre of bar item `i` on the screen.
    POINT BarItem(UINT i) {
        RECT r;
        EXPECT_TRUE(GetMenuItemRect(m_top, m_bar, i, &r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    HMENU m_bar = nullptr, m_file = nullptr, m_edit = nullptr;
    HWND m_top = nullptr;
};

TEST_F(MenuTest, ItemsKeepTheirPlaceFlagsAndText) {
    EXPECT_EQ(GetMenuItemCount(m_file), 5);
    EXPECT_EQ(GetMenuItemID(m_file, 1), kSave);
    EXPECT_EQ(GetMenuItemID(m_bar, 0), static_cast<UINT>(-1)) << "a pop-up has no id";
    EXPECT_EQ(GetSubMenu(m_bar, 1), m_edit);
    EXPECT_TRUE(GetMenuState(m_file, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(m_bar, 0, MF_BYPOSITION) >> 8, 5u) << "a pop-up's count";
    char text[8];
    EXPECT_EQ(GetMenuStringA(m_file, kOpen, text, sizeof text, MF_BYCOMMAND), 7);
    EXPECT_STREQ(text, "&Open\tC");

    // By position: past the end appends; 1024 and 3072 place an entry and a separator.
    HMENU m = CreatePopupMenu();
    ASSERT_TRUE(InsertMenuA(m, 4, 1024, 1059, "General settings"));
    ASSERT_TRUE(InsertMenuA(m, 5, 3072, 0, ""));
    ASSERT_TRUE(InsertMenuA(m, 0, MF_BYPOSITION, 7, "First"));
    EXPECT_EQ(GetMenuItemCount(m), 3);
    EXPECT_EQ(GetMenuItemID(m, 0), 7u);
    EXPECT_EQ(GetMenuItemID(m, 1), 1059u);
    EXPECT_TRUE(GetMenuState(m, 2, MF_BYPOSITION) & MF_SEPARATOR);
    // By command: before the item with that id, found in a pop-up too.
    ASSERT_TRUE(InsertMenuA(m_bar, kPaste, MF_BYCOMMAND, 30, "Cop&y"));
    EXPECT_EQ(GetMenuItemID(m_edit, 1), 30u);
    EXPECT_FALSE(InsertMenuA(m, 999, MF_BYCOMMAND, 31, "none"));

    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
    mii.wID = 40;
    mii.fState = MFS_CHECKED;
    mii.dwTypeData = const_cast<LPSTR>("Checked");
    ASSERT_TRUE(InsertMenuItemA(m, 1, TRUE, &mii));
    EXPECT_EQ(GetMenuState(m, 40, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));

    EXPECT_EQ(EnableMenuItem(m, 40, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m, 40, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m, 999, MF_BYCOMMAND), -1);

    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    EXPECT_EQ(GetMenuItemCount(m), -1) << "a destroyed menu's handle is stale";
}

TEST_F(MenuTest, TheBarTakesItsRowFromTheClientAreaAndPaintsTheMenuColour) {
    RECT withBar, without;
    GetClientRect(m_top, &withBar);
    EXPECT_EQ(GetMenu(m_top), m_bar);
    SetMenu(m_top, nullptr);
    GetClientRect(m_top, &without);
    EXPECT_EQ(without.bottom - withBar.bottom, GetSystemMetrics(SM_CYMENU));
    SetMenu(m_top, m_bar);
    Pump();
    POINT file = BarItem(0);
    EXPECT_EQ(SendMessageA(m_top, WM_NCHITTEST, 0, MAKELPARAM(file.x, file.y)), HTMENU);
    RECT bar;
    GetMenuItemRect(m_top, m_bar, 1, &bar);
    // Right of the last item the bar shows the menu colour.
    EXPECT_EQ(Pixel(bar.right + 20, bar.top + 2), Rgb(GetSysColor(COLOR_MENU)));

    RECT adjusted{0, 0, 100, 100};
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0);
    RECT plain{0, 0, 100, 100};
    AdjustWindowRectEx(&plain, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(plain.top - adjusted.top, GetSystemMetrics(SM_CYMENU));
}

TEST_F(MenuTest, AltAndAMnemonicOpenThePopupArrowsMoveAndEnterChooses) {
    AltLetter('F');
    Key(VK_DOWN); // Open -> Save
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(PopupsInited(), std::vector<HMENU>{m_file})
        << "WM_INITMENUPOPUP comes before the pop-up opens";
    Pump();
    EXPECT_EQ(Commands(), std::vector<UINT>{kSave});
}

TEST_F(MenuTest, ArrowsSkipSeparatorsWrapAndMoveAcrossTheBar) {
    struct Case {
        std::vector<UINT> keys;
        UINT command;
    };
    const Case cases[] = {
        {{VK_DOWN, VK_DOWN}, kGrey},   // Open, Save, (separator), Greyed
        {{VK_UP}, kQuit},              // from Open up to the last item
        {{VK_RIGHT}, kCut},            // the next menu of the bar
        {{VK_RIGHT, VK_DOWN}, kPaste}, //
        {{VK_LEFT, VK_UP}, kPaste},    // the bar wraps too
    };
    for (const Case& c : cases) {
        Log().clear();
        AltLetter('F');
        for (UINT vk : c.keys)
            Key(vk);
        Key(VK_RETURN);
        // A greyed item cannot be chosen: Escape twice leaves the menu.
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
        Pump();
        Pump();
        std::vector<UINT> expected;
        if (c.command != kGrey)
            expected.push_back(c.command);
        EXPECT_EQ(Commands(), expected) << "after " << c.keys.size() << " keys to " << c.command;
    }
}

TEST_F(MenuTest, AltOrF10AloneSelectsTheBarAndAMnemonicInsideChooses) {
    for (UINT vk : {UINT(VK_MENU), UINT(VK_F10)}) {
        Log().clear();
        Key(vk);
        Key(VK_RETURN); // opens File
        Key('X');       // E&xit
        Pump();
        Pump();
        EXPECT_EQ(Commands(), std::vector<UINT>{kQuit}) << vk;
    }
}

TEST_F(MenuTest, EscapeClosesThePopupThenTheBar) {
    AltLetter('E');
    Key(VK_ESCAPE); // back to the bar, Edit highlighted
    Key(VK_LEFT);   // File, still closed
    Key(VK_DOWN);   // opens File
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    Pump();
    Pump();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(PopupsInited(), (std::vector<HMENU>{m_edit, m_file}));
    EXPECT_EQ(Messages(m_top, {WM_ENTERMENULOOP, WM_EXITMENULOOP}),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP}));
}

TEST_F(MenuTest, AClickOnTheBarOpensAndAClickOnAnItemChooses) {
    POINT edit = BarItem(1);
    // The pop-up opens below its bar item; its second row is Paste.
    int rowHeight = GetSystemMetrics(SM_CYMENU) - 1;
    RECT er;
    GetMenuItemRect(m_top, m_bar, 1, &er);
    POINT paste{er.left + 20, er.bottom + 3 + rowHeight + rowHeight / 2};
    Click(edit.x, edit.y);
    qxInjectMouse(QX_MOUSE_MOVE, paste.x, paste.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, paste.x, paste.y, 0);
    // While the menu is open the highlighted row shows the highlight colour.
    bool highlighted = false;
    Hook() = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (h == m_top && m == WM_MENUSELECT && LOWORD(w) == kPaste) {
            HWND popup = WindowFromPoint(paste);
            UpdateWindow(popup);
            // The row's top line, above its text.
            highlighted =
                Pixel(paste.x, paste.y - rowHeight / 2 + 1) == Rgb(GetSysColor(COLOR_HIGHLIGHT));
        }
        return false;
    };
    qxInjectMouse(QX_MOUSE_LEFTUP, paste.x, paste.y, 0);
    Pump();
    Pump();
    EXPECT_EQ(Commands(), std::vector<UINT>{kPaste});
    EXPECT_TRUE(highlighted);
}

TEST_F(MenuTest, AClickElsewhereDismissesWithoutACommand) {
    POINT file = BarItem(0);
    Click(file.x, file.y);
    Click(380, 280);
    Pump();
    Pump();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(PopupsInited(), std::vector<HMENU>{m_file});
}

TEST_F(MenuTest, TrackPopupMenuAnswersTheChosenCommand) {
    Key(VK_DOWN); // the first item: Cut
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(m_edit, TPM_RETURNCMD, 100, 100, 0, m_top, nullptr),
              static_cast<BOOL>(kPaste));
    Key(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(m_edit, TPM_RETURNCMD, 100, 100, 0, m_top, nullptr), 0);
    Pump();
    EXPECT_TRUE(Commands().empty()) << "with TPM_RETURNCMD nothing is posted";
}

TEST_F(MenuTest, DestroyingTheWindowDestroysItsMenu) {
    DestroyWindow(m_top);
    EXPECT_FALSE(IsMenu(m_bar));
    EXPECT_FALSE(IsMenu(m_file));
}

} // namespace
