// The console by keyboard alone: from the tree to a saved setting and back, F6 between the
// panes, Tab after Apply disabled itself, the tree's Enter and the status bar's "Saved".
#include "console_fixture.h"

#include <resource.h>

using namespace qx::console;

namespace {

class ConsoleKeyboard : public ConsoleFixture {
protected:
    HWND Control(int id) { return GetDlgItem(Con().Page()->GetSafeHwnd(), id); }
    std::string Mark() {
        char t[64] = "";
        GetWindowTextA(Frame().MarkWindow(), t, sizeof t);
        return t;
    }
    void Press(UINT vk) {
        Key(vk);
        Pump();
    }
};

TEST_F(ConsoleKeyboard, FromTheTreeToASavedSettingAndBack) {
    ASSERT_TRUE(StartConsole());
    HWND tree = Frame().Tree().GetSafeHwnd();
    ASSERT_EQ(GetFocus(), tree);
    Press(VK_UP); // the machine: nothing opens
    EXPECT_EQ(Con().Page(), nullptr);
    Press(VK_DOWN); // its component: the page opens beside the tree
    ASSERT_NE(Con().Page(), nullptr);
    EXPECT_EQ(GetFocus(), tree) << "the user is still in the tree";
    Press(VK_RETURN); // into the page
    ASSERT_EQ(GetFocus(), Control(IDC_ENABLED));
    Press(VK_SPACE);
    EXPECT_TRUE(Con().Modified());
    for (int i = 0; i < 16 && GetFocus() != Control(IDC_APPLY); ++i)
        Press(VK_TAB);
    ASSERT_EQ(GetFocus(), Control(IDC_APPLY));
    Press(VK_SPACE);
    EXPECT_EQ(ReadNumber(kLocal, "Enabled"), 1u);
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_APPLY)));
    EXPECT_EQ(Mark().rfind("Saved ", 0), 0u) << Mark();
    Press(VK_TAB); // on from Apply's place: past the hidden controls, round to the first
    EXPECT_EQ(GetFocus(), Control(IDC_ENABLED));
    Press(VK_F6);
    EXPECT_EQ(GetFocus(), tree);
    Press(VK_F6);
    EXPECT_EQ(GetFocus(), Control(IDC_ENABLED)) << "the page's control that had the focus";
}

TEST_F(ConsoleKeyboard, ShiftTabAfterApplyGoesBackFromItsPlace) {
    ASSERT_TRUE(StartConsole());
    Press(VK_RETURN);
    ASSERT_NE(Con().Page(), nullptr);
    Press(VK_SPACE); // mail notifying on: the address controls are enabled
    SetFocus(Control(IDC_APPLY));
    Press(VK_SPACE);
    ASSERT_EQ(GetFocus(), nullptr);
    qxInjectKey(VK_SHIFT, TRUE);
    Key(VK_TAB);
    qxInjectKey(VK_SHIFT, FALSE);
    Pump();
    EXPECT_EQ(GetFocus(), Control(IDC_BROWSE)) << "Add and Remove are disabled; Browse is next";
}

TEST_F(ConsoleKeyboard, AClickOnThePagesBackgroundFocusesThePage) {
    ASSERT_TRUE(StartConsole());
    Press(VK_RETURN);
    ASSERT_NE(Con().Page(), nullptr);
    Press(VK_F6);
    ASSERT_EQ(GetFocus(), Frame().Tree().GetSafeHwnd());
    RECT r;
    GetWindowRect(Con().Page()->GetSafeHwnd(), &r);
    Click(POINT{r.right - 4, r.bottom - 4});
    Pump();
    EXPECT_EQ(GetFocus(), Control(IDC_ENABLED));
}

// At start the component's item is selected and no page is open: a click on it opens the page
// beside the tree, and F6 then reaches a control that takes the keyboard, not a disabled one.
TEST_F(ConsoleKeyboard, AClickOnTheSelectedItemOpensThePageAndF6ReachesAnEnabledControl) {
    ASSERT_TRUE(StartConsole());
    ASSERT_EQ(Con().Page(), nullptr);
    HTREEITEM item = Frame().Tree().GetSelectedItem();
    ASSERT_NE(item, nullptr);
    RECT r{};
    ASSERT_TRUE(Frame().Tree().GetItemRect(item, &r, TRUE));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Frame().Tree().ClientToScreen(&p);
    Click(p);
    Pump();
    ASSERT_NE(Con().Page(), nullptr) << "the click opened the page";
    EXPECT_EQ(GetFocus(), Frame().Tree().GetSafeHwnd());
    Press(VK_F6);
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(IsWindowEnabled(focus));
    EXPECT_EQ(focus, Control(IDC_ENABLED));
    Press(VK_SPACE);
    EXPECT_EQ(SendMessageA(Control(IDC_ENABLED), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ConsoleKeyboard, TheTreesContextMenuHoldsTheComponentsCommandsAndRefresh) {
    ASSERT_TRUE(StartConsole());
    ASSERT_EQ(GetFocus(), Frame().Tree().GetSafeHwnd());
    // Shift+F10 opens it below the selected item; Down passes "Send test alert" and reaches
    // "General settings", Enter runs it.
    qxInjectKey(VK_SHIFT, TRUE);
    Key(VK_F10);
    qxInjectKey(VK_SHIFT, FALSE);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    Pump();
    EXPECT_NE(Con().Page(), nullptr) << "the component's command opened the page";
}

TEST_F(ConsoleKeyboard, F1WithoutABrowserShowsTheAboutBoxNamingVersionStoreAndConfiguration) {
    // The headless display writes its picture into the runtime folder: this test's own.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    setenv("XDG_RUNTIME_DIR", m_env.Folder().c_str(), 1);
    ConsoleOptions options;
    options.display.headless = true;
    ASSERT_TRUE(StartConsole(WithRemote(), options));
    OnNextBox([] { Key(VK_RETURN); });
    Press(VK_F1);
    StopConsole();
    if (runtime)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    EXPECT_NE(g_boxText.find(std::string("Management console ") + ConsoleVersion()),
              std::string::npos)
        << g_boxText;
    EXPECT_NE(g_boxText.find("Store: " + m_env.Store()), std::string::npos) << g_boxText;
    EXPECT_NE(g_boxText.find("Configuration file: " + (m_env.Folder() / "console.ini").string()),
              std::string::npos)
        << g_boxText;
}

} // namespace
