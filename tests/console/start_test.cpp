// The console as it starts: the menu bar from its own menus and event 2's records, the
// target tree, the first-run seeding of the store, and the menu update before a pop-up opens.
#include "console_fixture.h"

#include <commctrl.h>

using namespace qx::console;

namespace {

// Starts the console and reads the outcome back from outside: menus and tree through Win32 and MFC
// calls, the store through ReadNumber and ReadText, failures through captured stderr. Tests that
// expect a start call StartConsole first, because Frame() and Con() are used only after it has
// succeeded. Tests that expect a refusal set an environment variable, then build m_app themselves
// and check InitInstance and ExitInstance directly. ItemText reads a label by position into a
// buffer that starts empty, so a separator comes back as "". The last test shares g_picture with a
// timer callback that runs while the menu is open.
std::string ItemText(HMENU menu, UINT pos) {
    char text[256] = "";
    GetMenuStringA(menu, pos, text, sizeof text, MF_BYPOSITION);
    return text;
}

class ConsoleStart : public ConsoleFixture {};

TEST_F(ConsoleStart, TheMenuBarHoldsTheComponentsGroupWithItsCommandAndNoTrailingSeparator) {
    ASSERT_TRUE(StartConsole());
    HMENU bar = GetMenu(Frame().GetSafeHwnd());
    ASSERT_EQ(GetMenuItemCount(bar), 4);
    EXPECT_EQ(ItemText(bar, 0), "&File");
    EXPECT_EQ(ItemText(bar, 1), "&Settings");
    EXPECT_EQ(ItemText(bar, 2), "&View");
    EXPECT_EQ(ItemText(bar, 3), "&Help");
    HMENU settings = GetSubMenu(bar, 1);
    // The console's own "Send test alert" stands above the component's entries, and the
    // component's closing separator ends nothing.
    ASSERT_EQ(GetMenuItemCount(settings), 2);
    EXPECT_EQ(ItemText(settings, 0), "Send &test alert");
    EXPECT_EQ(ItemText(settings, 1), "General settings");
    // 1059 is the command's identifier, not its position; the description below and the
    // menu-update test look the entry up by the same number.
    EXPECT_EQ(GetMenuItemID(settings, 1), 1059u);
    HMENU file = GetSubMenu(bar, 0);
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(file); ++i)
        items.push_back(ItemText(file, static_cast<UINT>(i)));
    // A separator counts as an item, so it holds position 2 here as an empty string.
    EXPECT_EQ(items, (std::vector<std::string>{"&Add machine...", "&Remove machine", "", "E&xit"}));
    // The shortcut is part of the item's text, after the tab.
    EXPECT_EQ(ItemText(GetSubMenu(bar, 2), 0), "&Refresh\tF5");
    EXPECT_EQ(Con().Menus().Description(1059), "Central alert - General settings");
}

TEST_F(ConsoleStart, HungarianMenusAndTreeFollowTheLanguage) {
    ConsoleOptions options;
    options.language = Language::Hungarian;
    // The options are the second argument, so the default configuration has to be spelled out to
    // reach them.
    ASSERT_TRUE(StartConsole(ConsoleConfig::Defaults(), options));
    HMENU bar = GetMenu(Frame().GetSafeHwnd());
    EXPECT_EQ(ItemText(bar, 1), "&Beállítások");
    EXPECT_EQ(ItemText(GetSubMenu(bar, 1), 0), "&Próbaértesítés küldése");
    EXPECT_EQ(ItemText(GetSubMenu(bar, 1), 1), "Általános beállítások");
    CTreeCtrl& tree = Frame().Tree();
    EXPECT_EQ(std::string(tree.GetItemText(tree.GetRootItem())), "Ez a gép (TESTHOST)");
    // Message boxes take their button labels ("Igen", "Nem") from the thread's UI language.
    EXPECT_EQ(GetThreadUILanguage(), 1038);
}

TEST_F(ConsoleStart, TheTreeShowsThisMachineAndTheRemotesEachWithTheComponent) {
    ConsoleConfig config = WithRemote();
    config.remotes.push_back({"LAB7", "SCIENCE"});
    ASSERT_TRUE(StartConsole(config));
    CTreeCtrl& tree = Frame().Tree();
    std::vector<std::string> machines, components;
    // Machines are the top-level items and the component is each one's first child, so both
    // vectors get one entry per pass and stay the same length.
    for (HTREEITEM m = tree.GetRootItem(); m; m = tree.GetNextSiblingItem(m)) {
        machines.push_back(std::string(tree.GetItemText(m)));
        components.push_back(std::string(tree.GetItemText(tree.GetChildItem(m))));
    }
    // On a store file only this machine reads, a remote machine's settings are kept here.
    EXPECT_EQ(machines, (std::vector<std::string>{"This machine (TESTHOST)",
                                                  "BRANCH01 (WORKGROUP) (settings stored here)",
                                                  "LAB7 (SCIENCE) (settings stored here)"}));
    for (const std::string& c : components)
        EXPECT_EQ(c, "Halcyra Central Alert");
    // The selection is the component under the first machine, not the machine itself, hence the
    // check on its parent.
    HTREEITEM selected = tree.GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(tree.GetParentItem(selected), tree.GetRootItem()) << "this machine is the target";
}

TEST_F(ConsoleStart, AFirstRunSeedsThisMachinesSectionOnceAndNeverOverwrites) {
    ConsoleConfig config = ConsoleConfig::Defaults();
    EXPECT_TRUE(config.remotes.empty()) << "a new configuration invents no machine";
    // The remote is in the configuration before the start, so its missing "#rights" below shows
    // that the start itself left it alone.
    config.remotes.push_back({"BRANCH01", "WORKGROUP"});
    ASSERT_TRUE(StartConsole(config));
    // A missing item reads as nullopt, so comparing with 0 proves that the item was written, not
    // merely that it has no value.
    for (const char* item : {"#rights", "Enabled", "Message Type", "Detailed"})
        EXPECT_EQ(ReadNumber(kLocal, item), 0u) << item;
    EXPECT_EQ(ReadText(kLocal, "Address"), "");
    EXPECT_EQ(ReadNumber(kRemote, "#rights"), std::nullopt)
        << "a remote machine is seeded when it is added, not at every start";
    StopConsole();

    // These values differ from the seeded 0 and empty text, so a second seeding that overwrote
    // them would show.
    ASSERT_TRUE(WriteNumber(kLocal, "Enabled", 1));
    ASSERT_TRUE(WriteNumber(kLocal, "#rights", 4));
    ASSERT_TRUE(WriteText(kLocal, "Address", "a@example.com"));
    {
        // The inner block destroys this store object before the console starts again. Deleting
        // "Detailed" leaves one gap among items that are present.
        CQxCompMan store;
        ASSERT_EQ(store.DeleteItem(kLocal, "Detailed", 1, nullptr, 0), 0);
    }
    ASSERT_TRUE(StartConsole());
    EXPECT_EQ(ReadNumber(kLocal, "Enabled"), 1u);
    EXPECT_EQ(ReadNumber(kLocal, "#rights"), 4u);
    EXPECT_EQ(ReadText(kLocal, "Address"), "a@example.com");
    EXPECT_EQ(ReadNumber(kLocal, "Detailed"), 0u) << "only the missing item is written";
}

TEST_F(ConsoleStart, OpeningTheSettingsMenuRunsTheComponentsUpdateFunction) {
    ASSERT_TRUE(StartConsole());
    HMENU settings = GetSubMenu(GetMenu(Frame().GetSafeHwnd()), 1);
    // Greying the command first gives the update function something to undo; on an enabled command
    // the final check would prove nothing.
    EnableMenuItem(settings, 1059, MF_BYCOMMAND | MF_GRAYED);
    AltLetter('S');
    // Both Escapes are sent before Pump, so the menu loop finds them waiting: the first closes the
    // pop-up, the second leaves the menu bar.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    Pump();
    // For an item that does not exist GetMenuState returns all bits set, so a vanished command
    // fails this check too.
    EXPECT_EQ(GetMenuState(settings, 1059, MF_BYCOMMAND) & MF_GRAYED, 0u)
        << "the update function enabled the command before the pop-up opened";
}

TEST_F(ConsoleStart, AStoreThatCannotBeOpenedIsNamedWithTheReason) {
    // A folder where the store's file should be.
    const std::string folder = (m_env.Folder() / "not-a-file").string();
    // The path exists but is a directory, so it cannot be opened as the store's file.
    std::filesystem::create_directories(folder);
    setenv("QX_STORE", folder.c_str(), 1);
    ConsoleOptions options;
    options.language = Language::English;
    m_app = std::make_unique<ConsoleApp>(options, ConsoleConfig::Defaults());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_app->InitInstance());
    std::string err = testing::internal::GetCapturedStderr();
    // The match stops at the last colon, because the reason after it is the system's own text.
    EXPECT_NE(err.find("qxconsole: the store " + folder + ": cannot lock Local:\\MailNotifier: "),
              std::string::npos)
        << err;
    // ExitInstance is called even after a failed InitInstance, as MFC does, and its result is the
    // exit code.
    EXPECT_EQ(m_app->ExitInstance(), 1);
}

TEST_F(ConsoleStart, WithoutTheComponentTheConsoleSaysWhyAndDoesNotStart) {
    setenv("QX_COMPONENT", (m_env.Folder() / "missing.so").c_str(), 1);
    ConsoleOptions options;
    options.language = Language::English;
    m_app = std::make_unique<ConsoleApp>(options, ConsoleConfig::Defaults());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_app->InitInstance());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot load the component"), std::string::npos) << err;
    EXPECT_EQ(m_app->ExitInstance(), 1);
}

} // namespace

namespace {

// What the timer saw while the menu loop ran.
struct OpenMenuPicture {
    uint32_t rowPixel = 0;
    // Separates a callback that never ran from a pixel that really is 0, which is black.
    bool taken = false;
    POINT row{};
};
// A global, because a lambda passed as a timer procedure cannot capture the test's locals.
OpenMenuPicture g_picture;

TEST_F(ConsoleStart, TheOpenSettingsMenuShowsItsFirstItemHighlightedBelowTheBar) {
    ASSERT_TRUE(StartConsole());
    HWND frame = Frame().GetSafeHwnd();
    RECT item;
    // For a menu bar the rectangle is in screen coordinates, which is what indexing the screen
    // surface needs.
    ASSERT_TRUE(GetMenuItemRect(frame, GetMenu(frame), 1, &item));
    // The first row of the pop-up, just below the top of its row (above the text).
    g_picture = OpenMenuPicture{};
    g_picture.row = POINT{item.left + 8, item.bottom + 4};
    // The menu loop dispatches timers: the picture is taken while the menu is open.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        // Stops the timer on its first tick, so the picture is taken and the Escapes are sent
        // once.
        KillTimer(nullptr, id);
        const QXSURFACE* s = qxGetScreenSurface();
        g_picture.rowPixel = s->pixels[g_picture.row.y * s->stride + g_picture.row.x];
        g_picture.taken = true;
        qxRenderScreenPng(nullptr, QXTEST_BUILD_DIR "/console_menu.png");
        // Sent only after the pixel is read, since they close the pop-up; they also end the menu
        // loop so that Pump can return.
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
    });
    ASSERT_NE(timer, 0u);
    AltLetter('S');
    Pump();
    ASSERT_TRUE(g_picture.taken);
    // A COLORREF keeps red in the low byte while the surface keeps it in the high one: RGB(10, 36,
    // 106) is 0x6A240A here and 0x0A246A on the surface.
    COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(g_picture.rowPixel,
              (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c));
}

} // namespace
