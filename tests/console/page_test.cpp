// The page in the console: opened from the Settings menu, refreshed by F5, its unsaved-changes
// mark, the questions on a target switch and on closing, the address book, remote targets,
// event 5's refusal and the trace of an open, an Apply and a close.
#include "console_fixture.h"

#include <resource.h>

#include <commctrl.h>

#include <regex>

using namespace qx::console;

namespace {

// The helpers drive the console as a user does, with injected keys and clicks at screen positions,
// and read the result back from the windows. Questions are modal, so their answers must be queued
// or registered with OnNextBox before the action that asks.
class ConsolePage : public ConsoleFixture {
protected:
    // Alt+S opens Settings; Down wraps past the separator back to General settings; Enter.
    void OpenByMenu() {
        AltLetter('S');
        Key(VK_DOWN);
        Key(VK_RETURN);
        Pump();
    }
    // Needs an open page, which is why the tests assert Page() before using it. The handle is
    // looked up on each call, so none is kept from a page that has since closed.
    HWND Control(int id) { return GetDlgItem(Con().Page()->GetSafeHwnd(), id); }
    // Sends a click to a screen position, so the control must be visible there. A failed assertion
    // leaves just this helper; the calling test goes on.
    void ClickControl(int id) {
        HWND h = Control(id);
        ASSERT_NE(h, nullptr) << id;
        RECT r;
        GetWindowRect(h, &r);
        // Check boxes are clicked on their box, at the left.
        Click(POINT{r.left + 6, (r.top + r.bottom) / 2});
        Pump();
    }
    bool Checked(int id) { return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::string Title() {
        char t[512] = "";
        GetWindowTextA(Frame().GetSafeHwnd(), t, sizeof t);
        return t;
    }
    std::string Mark() {
        char t[64] = "";
        GetWindowTextA(Frame().MarkWindow(), t, sizeof t);
        return t;
    }
    // Picks the component beneath target `index` in the tree, as a click would.
    void PickTarget(size_t index) {
        CTreeCtrl& tree = Frame().Tree();
        HTREEITEM machine = tree.GetRootItem();
        for (size_t i = 0; i < index; ++i)
            machine = tree.GetNextSiblingItem(machine);
        // Selects the component, not the machine above it. SelectItem raises the tree's selection
        // notification, so the console's own switch runs, including any question about unsaved
        // changes. The index must name an existing machine.
        tree.SelectItem(tree.GetChildItem(machine));
        Pump();
    }
    // Keys that answer a message box: Enter its default (Yes), Tab then Enter the next.
    static void AnswerYes() { Key(VK_RETURN); }
    // Relies on Yes being the default button and No the next in the tab order.
    static void AnswerNo() {
        Key(VK_TAB);
        Key(VK_RETURN);
    }
    static void AnswerCancel() { Key(VK_ESCAPE); }
};

TEST_F(ConsolePage, AltSArrowsAndEnterOpenThePageInTheFrame) {
    ASSERT_TRUE(StartConsole());
    OpenByMenu();
    ASSERT_NE(Con().Page(), nullptr);
    HWND page = Con().Page()->GetSafeHwnd();
    EXPECT_EQ(GetParent(page), Frame().GetSafeHwnd());
    EXPECT_TRUE(IsWindowVisible(page));
    RECT pr, tr;
    GetWindowRect(page, &pr);
    GetWindowRect(Frame().Tree().GetSafeHwnd(), &tr);
    // Both rectangles are in screen coordinates, so they can be compared directly although the
    // windows differ.
    EXPECT_GE(pr.left, tr.right) << "the page stands right of the target tree";
    EXPECT_NE(Control(IDC_ENABLED), nullptr);
    EXPECT_FALSE(Con().Modified());
    EXPECT_EQ(Mark(), "Ready");
}

TEST_F(ConsolePage, ClicksOnSettingsAndGeneralSettingsOpenThePage) {
    ASSERT_TRUE(StartConsole());
    HWND frame = Frame().GetSafeHwnd();
    RECT item;
    ASSERT_TRUE(GetMenuItemRect(frame, GetMenu(frame), 1, &item));
    Click(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    // The second row of the pop-up that opens below the bar item ("Send test alert" is first).
    const int row = GetSystemMetrics(SM_CYMENU);
    // Skips the 3 pixels above the first row and one whole row, then goes to the middle of the
    // second. With a menu height of 20 that is 3 + 20 + 9 = 32 pixels below the bar item, inside
    // the second row's 23 to 42.
    Click(POINT{item.left + 20, item.bottom + 3 + row + (row - 1) / 2});
    Pump();
    EXPECT_NE(Con().Page(), nullptr);
}

TEST_F(ConsolePage, AltLettersReachTheMenuBarFromThePagesControls) {
    ASSERT_TRUE(StartConsole());
    OpenByMenu();
    ASSERT_NE(Con().Page(), nullptr);
    SetFocus(Control(IDC_ENABLED));
    ASSERT_EQ(GetFocus(), Control(IDC_ENABLED));
    AltLetter('F'); // File
    Key('X');       // E&xit
    Pump();
    EXPECT_EQ(Con().Frame(), nullptr) << "File > Exit closed the console";
}

// Follows one change through its three signs: Modified(), the title's trailing " *" and the status
// bar's mark. They must appear together on the click and go together once Apply has written the
// value.
TEST_F(ConsolePage, TheModifiedMarkFollowsThePageAndApplyWrites) {
    ASSERT_TRUE(StartConsole());
    OpenByMenu();
    ASSERT_NE(Con().Page(), nullptr);
    ClickControl(IDC_ENABLED);
    EXPECT_TRUE(Checked(IDC_ENABLED));
    EXPECT_TRUE(Con().Modified());
    EXPECT_EQ(Title().substr(Title().size() - 2), " *");
    EXPECT_EQ(Mark(), "Modified");
    SendMessageA(Control(IDC_APPLY), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(ReadNumber(kLocal, "Enabled"), 1u);
    EXPECT_FALSE(Con().Modified());
    EXPECT_NE(Title().substr(Title().size() - 2), " *");
    EXPECT_EQ(Mark(), "Ready");
}

TEST_F(ConsolePage, F5ReloadsThePageWhereverTheFocusIs) {
    ConsoleOptions options;
    options.trace = true;
    ASSERT_TRUE(StartConsole(WithRemote(), options));
    OpenByMenu();
    ASSERT_NE(Con().Page(), nullptr);
    EXPECT_FALSE(Checked(IDC_ENABLED));
    // Writes past the page, straight into the store, so the box can become checked only by reading
    // the section again.
    ASSERT_TRUE(WriteNumber(kLocal, "Enabled", 1));
    SetFocus(Frame().Tree().GetSafeHwnd());
    // Capturing starts after the page is open, which keeps the trace of the start and the opening
    // out of the text searched below.
    testing::internal::CaptureStderr();
    Key(VK_F5);
    Pump();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("event 9 (reload) param 0x0 -> 1"), std::string::npos) << err;
    EXPECT_TRUE(Checked(IDC_ENABLED));
}

// Each answer gets a fresh console. The checks then compare the target list, the tree, both stored
// sections and the page, which must agree on where the console ended up.
TEST_F(ConsolePage, SwitchingTargetWithUnsavedChangesAsksFirstNamingTheMachine) {
    struct Case {
        const char* name;
        void (*answer)();
        size_t target;         // selected afterwards
        uint32_t localEnabled; // stored afterwards
        bool modified;         // the page still holds the change
    };
    const Case cases[] = {{"Yes saves to the old target", &ConsolePage::AnswerYes, 1, 1, false},
                          {"No drops the change", &ConsolePage::AnswerNo, 1, 0, false},
                          {"Cancel stays", &ConsolePage::AnswerCancel, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartConsole());
        OpenByMenu();
        ASSERT_NE(Con().Page(), nullptr);
        ClickControl(IDC_ENABLED);
        ASSERT_TRUE(Con().Modified());
        // Registered first because the question comes up inside PickTarget, which returns after it
        // has been answered.
        OnNextBox(c.answer);
        PickTarget(1);
        EXPECT_NE(g_boxText.find("This machine (TESTHOST)"), std::string::npos) << g_boxText;
        EXPECT_NE(g_boxText.find("BRANCH01 (WORKGROUP)"), std::string::npos) << g_boxText;
        EXPECT_EQ(Con().TargetList().CurrentIndex(), c.target);
        TreeNode node;
        // The selected item's data is the id under which the target list knows the node. After
        // Cancel the tree must have gone back to target 0; otherwise it would show BRANCH01 while
        // the console still works on this machine.
        ASSERT_TRUE(Con().TargetList().Node(
            static_cast<DWORD>(Frame().Tree().GetItemData(Frame().Tree().GetSelectedItem())),
            node));
        EXPECT_EQ(node.target, c.target) << "the tree shows the target the console works on";
        EXPECT_EQ(ReadNumber(kLocal, "Enabled"), c.localEnabled);
        EXPECT_EQ(ReadNumber(kRemote, "Enabled"), 0u) << "the remote section is not written";
        // One flag serves both checks. After Yes or No the page shows the remote section, whose
        // value is 0, so the box is clear; after Cancel it is still checked and unsaved.
        EXPECT_EQ(Checked(IDC_ENABLED), c.modified);
        EXPECT_EQ(Con().Modified(), c.modified);
        EXPECT_EQ(IsWindowVisible(Control(IDC_RIGHTS)) != FALSE, c.target == 1)
            << "a remote target shows its rights";
        StopConsole();
        // The store outlives the console, so the 1 that the Yes case saved would otherwise be
        // there when the next case starts.
        ASSERT_TRUE(WriteNumber(kLocal, "Enabled", 0));
    }
}

// Starts with the local section unreadable and the page open on the remote machine, then switches
// back. The refusal closes the page but does not undo the switch: the current target is 0
// afterwards.
TEST_F(ConsolePage, AfterASwitchTheNewTargetIsAskedWhetherItMayBeReadAndMayCloseThePage) {
    // This machine's settings are not readable; the page opens on the remote machine.
    ASSERT_TRUE(WriteNumber(kLocal, "#rights", 2));
    ConsoleOptions options;
    options.trace = true;
    ASSERT_TRUE(StartConsole(WithRemote(), options));
    PickTarget(1);
    OpenByMenu();
    ASSERT_NE(Con().Page(), nullptr);
    testing::internal::CaptureStderr();
    OnNextBox([] { Key(VK_RETURN); });
    PickTarget(0);
    std::string err = testing::internal::GetCapturedStderr();
    // The event itself succeeds with 1; the refusal is in the out value. Code that looked at the
    // result alone would take the settings for readable.
    EXPECT_NE(err.find("event 5 (may read) param 0x0 -> 1 out 0xffffffff"), std::string::npos)
        << err;
    EXPECT_EQ(g_boxText, "The settings may not be read on This machine (TESTHOST).");
    EXPECT_EQ(Con().Page(), nullptr) << "the page closed";
    EXPECT_EQ(Con().TargetList().CurrentIndex(), 0u);
}

// The page stays open after all three answers, unlike on closing. What differs is whether the
// reload happens and what it finds in the store.
TEST_F(ConsolePage, F5WithUnsavedChangesAsksTheClosingQuestion) {
    struct Case {
        const char* name;
        void (*answer)();
        bool kept;       // the page still shows the change
        uint32_t stored; // "Enabled" afterwards
    };
    // Yes also counts as kept: the change is saved first, so the reload reads the 1 back and the
    // box stays checked.
    const Case cases[] = {{"Cancel keeps the change", &ConsolePage::AnswerCancel, true, 0},
                          {"No drops it", &ConsolePage::AnswerNo, false, 0},
                          {"Yes saves it", &ConsolePage::AnswerYes, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartConsole());
        OpenByMenu();
        ASSERT_NE(Con().Page(), nullptr);
        ClickControl(IDC_ENABLED);
        ASSERT_TRUE(Con().Modified());
        OnNextBox(c.answer);
        Key(VK_F5);
        Pump();
        EXPECT_NE(g_boxText.find("Do you want to save the changes"), std::string::npos)
            << g_boxText;
        ASSERT_NE(Con().Page(), nullptr) << "the page stays open";
        EXPECT_EQ(Checked(IDC_ENABLED), c.kept);
        // Taken from the name's first letter because kept can't tell the cases apart: it is true
        // for Cancel, where the change is unsaved, and for Yes, where it is stored.
        EXPECT_EQ(Con().Modified(), c.name[0] == 'C') << "only Cancel keeps unsaved changes";
        EXPECT_EQ(ReadNumber(kLocal, "Enabled"), c.stored);
        // The page works on: a click marks it modified again.
        ClickControl(IDC_ENABLED);
        // Holds in the Cancel case too, where this second click takes the box back to the stored
        // 0: the mark stays although the value again equals the store's.
        EXPECT_TRUE(Con().Modified());
        StopConsole();
        ASSERT_TRUE(WriteNumber(kLocal, "Enabled", 0));
    }
}

TEST_F(ConsolePage, ViewRefreshIsGreyedWithoutAPage) {
    ASSERT_TRUE(StartConsole());
    HMENU view = GetSubMenu(GetMenu(Frame().GetSafeHwnd()), 2);
    // Updates the pop-up directly, without opening it, so no menu loop has to be driven or closed.
    Con().Menus().UpdatePopup(view);
    EXPECT_TRUE(GetMenuState(view, kCmdRefresh, MF_BYCOMMAND) & MF_GRAYED);
    OpenByMenu();
    ASSERT_NE(Con().Page(), nullptr);
    Con().Menus().UpdatePopup(view);
    // GetMenuState returns 0xFFFFFFFF for a command that is missing, which has the grey bit set.
    // The check before the page opens would pass on that; this one would fail, so the pair also
    // shows that the command exists.
    EXPECT_FALSE(GetMenuState(view, kCmdRefresh, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(ConsolePage, ClosingWithUnsavedChangesCancelStaysNoDropsYesSaves) {
    struct Case {
        void (*answer)();
        bool closed;
        uint32_t stored;
    };
    const Case cases[] = {{&ConsolePage::AnswerCancel, false, 0},
                          {&ConsolePage::AnswerNo, true, 0},
                          {&ConsolePage::AnswerYes, true, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(StartConsole());
        OpenByMenu();
        ASSERT_NE(Con().Page(), nullptr);
        ClickControl(IDC_ENABLED);
        // Queues the answer's keys, which the question inside Exit then takes. A Pump between
        // these two lines would spend them on the page instead.
        c.answer();
        EXPECT_EQ(Con().Exit(), c.closed);
        Pump();
        // The console object remains after closing and just its frame is gone, so the store can
        // still be checked and StopConsole called in every case.
        EXPECT_EQ(Con().Frame() == nullptr, c.closed);
        EXPECT_EQ(ReadNumber(kLocal, "Enabled"), c.stored);
        StopConsole();
        ASSERT_TRUE(WriteNumber(kLocal, "Enabled", 0));
    }
}

TEST_F(ConsolePage, TheAddressChosenInTheBookReachesTheEditAndCancelLeavesBrowseEnabled) {
    ASSERT_TRUE(StartConsole());
    OpenByMenu();
    ASSERT_NE(Con().Page(), nullptr);
    ClickControl(IDC_ENABLED); // Browse is enabled with mail notifying
    // Queued before the click, since SendMessage returns only after the book has closed again.
    Key(VK_ESCAPE);
    SendMessageA(Control(IDC_BROWSE), BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_BROWSE))) << "Cancel is an empty choice, no failure";
    // In the book: the second row, then Enter is OK.
    Key(VK_DOWN);
    // No row is selected when the book opens: the first Down selects the first row, this one the
    // second.
    Key(VK_DOWN);
    Key(VK_RETURN);
    SendMessageA(Control(IDC_BROWSE), BM_CLICK, 0, 0);
    Pump();
    char text[256] = "";
    GetWindowTextA(Control(IDC_EDIT_ADDRESS), text, sizeof text);
    EXPECT_STREQ(text, "helpdesk@example.com");
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_BROWSE)));
}

// Calls the request directly, without a page, and expects 1 from it in every case. An empty choice
// is told by the text, not by the result.
TEST_F(ConsolePage, TheAddressBookAnswersOneAddressOrAnEmptyChoice) {
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        const char* chosen;
    };
    // VK_SHIFT in a key list is not a key press of its own: it holds Shift down for the key after
    // it. The second case is thus Down, Shift+Down, Enter, and must return the second address
    // alone.
    const std::vector<Case> cases = {
        {"the first row and Enter", {VK_DOWN, VK_RETURN}, "admin@example.com"},
        {"Shift+Down moves the one selection",
         {VK_DOWN, VK_SHIFT, VK_DOWN, VK_RETURN},
         "helpdesk@example.com"},
        {"Enter without a row", {VK_RETURN}, ""},
        {"Escape", {VK_ESCAPE}, ""},
    };
    ASSERT_TRUE(StartConsole());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with x so that an empty choice counts only if the console writes the terminating
        // zero. The zero at the end keeps the comparison inside the buffer if nothing is written.
        std::vector<char> buffer(32768, 'x');
        buffer.back() = 0;
        LPSTR texts[] = {buffer.data()};
        TEXTLIST list{1, 32768, texts};
        bool shift = false;
        for (UINT key : c.keys) {
            if (key == VK_SHIFT) {
                qxInjectKey(VK_SHIFT, TRUE);
                shift = true;
                continue;
            }
            Key(key);
            // Releases Shift right after the one key it was meant for, so that the Enter that
            // follows arrives without it.
            if (shift)
                qxInjectKey(VK_SHIFT, FALSE);
            shift = false;
        }
        EXPECT_EQ(Con().Answer(COMPID_CENTRAL_ALERT, HOSTREQ_BROWSE_ADDRESSES, 1,
                               reinterpret_cast<UINT_PTR>(&list)),
                  1);
        EXPECT_STREQ(buffer.data(), c.chosen);
    }
}

// Selects the remote target before the page is opened and goes back while it is open, so both ways
// of reaching a section are covered. Nothing is changed on the page, so the switch asks no
// question.
TEST_F(ConsolePage, ARemoteTargetReadsItsOwnSectionAndShowsTheRights) {
    ASSERT_TRUE(StartConsole());
    ASSERT_TRUE(WriteNumber(kRemote, "Enabled", 1));
    PickTarget(1);
    OpenByMenu();
    ASSERT_NE(Con().Page(), nullptr);
    EXPECT_TRUE(Checked(IDC_ENABLED));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_RIGHTS)));
    PickTarget(0);
    EXPECT_FALSE(Checked(IDC_ENABLED)) << "back on this machine, its own section";
    EXPECT_FALSE(IsWindowVisible(Control(IDC_RIGHTS)));
}

TEST_F(ConsolePage, SettingsThatMayNotBeReadOpenNothingAndSaySo) {
    ASSERT_TRUE(WriteNumber(kLocal, "#rights", 2));
    ConsoleOptions options;
    options.trace = true;
    ASSERT_TRUE(StartConsole(WithRemote(), options));
    testing::internal::CaptureStderr();
    Key(VK_RETURN); // answers the message box
    Con().OpenPage();
    Pump();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Con().Page(), nullptr);
    EXPECT_NE(err.find("event 5 (may read) param 0x0 -> 1 out 0xffffffff"), std::string::npos)
        << err;
    // Event 5 comes before event 6 and decides whether it is sent at all, so after a refusal the
    // trace must end without it.
    EXPECT_EQ(err.find("event 6"), std::string::npos) << "no page is asked for";
}

TEST_F(ConsolePage, TheTraceListsTheRequestsOfAnOpenAnApplyAndACloseInOrder) {
    ConsoleOptions options;
    options.trace = true;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartConsole(WithRemote(), options));
    Con().OpenPage();
    Pump();
    ASSERT_NE(Con().Page(), nullptr);
    ClickControl(IDC_ENABLED);
    SendMessageA(Control(IDC_APPLY), BM_CLICK, 0, 0);
    Pump();
    // Apply has left nothing unsaved, so the closing asks no question and needs no queued answer.
    Con().Exit();
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    // The first group takes the kind and number without the rest: "qxconsole: request 49 (modified
    // state)" gives "request 49".
    std::regex line(R"(qxconsole: ((request|event) \d+) )");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator();
         ++it)
        lines.push_back((*it)[1]);
    // The open: may read, the class, the message types, the connection, a context, the mark;
    // the Apply: the mark again; the close: may close.
    const std::vector<std::string> expected = {"event 5",    "event 6",    "request 61",
                                               "request 63", "request 69", "request 49",
                                               "request 49", "request 49", "event 11"};
    // Looks for the expected lines in order but lets others stand between them. The position moves
    // on a match alone, so it reaches 9 only if every entry was found after the one before it,
    // with request 49 seen three times.
    size_t at = 0;
    for (const std::string& l : lines)
        if (at < expected.size() && l == expected[at])
            ++at;
    EXPECT_EQ(at, expected.size()) << err;
    EXPECT_NE(err.find("request 49 (modified state) component 0x18000000 p1 0x1 p2 0x0 -> 1"),
              std::string::npos)
        << err;
}

} // namespace

namespace {

// At namespace level because SetTimer takes a plain function pointer, so the lambda below can't
// capture a local. The -1 tells a timer that did not run from a list without rows.
int g_bookRows = -1;

TEST_F(ConsolePage, TheAddressBookListsNameAndAddressOfEveryEntry) {
    ASSERT_TRUE(StartConsole());
    g_bookRows = -1;
    // The book is modal and Answer does not return while it is open, so the checks inside it run
    // from a timer, which the book's own message loop dispatches. The timer belongs to no window;
    // its id comes back from SetTimer and is passed to the callback.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        // Stopped first so that it fires once. Repeated runs would count again and queue further
        // Escapes.
        KillTimer(nullptr, id);
        HWND book = GetActiveWindow();
        HWND list = GetDlgItem(book, 1000);
        g_bookRows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        // Paints what is still pending before the picture is taken.
        UpdateWindow(book);
        qxRenderScreenPng(nullptr, QXTEST_BUILD_DIR "/console_addressbook.png");
        // Closes the book, which lets the waiting Answer call return to the test.
        Key(VK_ESCAPE);
    });
    ASSERT_NE(timer, 0u);
    std::vector<char> buffer(32768, 0);
    LPSTR texts[] = {buffer.data()};
    TEXTLIST list{1, 32768, texts};
    EXPECT_EQ(Con().Answer(COMPID_CENTRAL_ALERT, HOSTREQ_BROWSE_ADDRESSES, 1,
                           reinterpret_cast<UINT_PTR>(&list)),
              1);
    EXPECT_EQ(g_bookRows, 3);
}

} // namespace
