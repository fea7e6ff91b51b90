// View > History in the console: the window lists the section's changes, sorts by a clicked
// column, reverts to a chosen entry after asking, and the open page refreshes through the
// store's change notification; unsaved changes on the page are asked about first.
#include "console_fixture.h"

#include <HistoryWindow.h>
#include <resource.h>

#include <commctrl.h>

#include <chrono>
#include <thread>

using namespace qx::console;

namespace {

class ConsoleHistory : public ConsoleFixture {
protected:
    void OpenPage() {
        AltLetter('S');
        Key(VK_DOWN);
        Key(VK_RETURN);
        Pump();
    }
    // Alt+V opens View at Refresh; Down, Enter: History.
    HWND OpenHistory() {
        AltLetter('V');
        Key(VK_DOWN);
        Key(VK_RETURN);
        Pump();
        HWND list = FindList();
        return list ? GetParent(list) : nullptr;
    }
    static HWND FindList() {
        HWND active = GetActiveWindow();
        return active ? GetDlgItem(active, kHistoryListId) : nullptr;
    }
    static std::string Cell(HWND list, int row, int col) {
        char text[256] = "";
        LVITEMA item{};
        item.iSubItem = col;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return text;
    }
    static int Rows(HWND list) {
        return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    }
    bool Checked(int id) {
        return SendMessageA(GetDlgItem(Con().Page()->GetSafeHwnd(), id), BM_GETCHECK, 0, 0) ==
               BST_CHECKED;
    }
    // Pumps until the page shows `checked`, as the store's notification makes it reload.
    bool PageShows(int id, bool checked) {
        for (int i = 0; i < 500; ++i) {
            Pump();
            if (Checked(id) == checked)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(ConsoleHistory, TheWindowListsSortsAndRevertsAndThePageRefreshes) {
    ASSERT_TRUE(StartConsole());
    OpenPage();
    ASSERT_NE(Con().Page(), nullptr);
    ASSERT_TRUE(WriteNumber(kLocal, "Enabled", 1));
    ASSERT_TRUE(WriteText(kLocal, "Address", "ops@example.com"));
    ASSERT_TRUE(PageShows(IDC_ENABLED, true));

    const HWND window = OpenHistory();
    ASSERT_NE(window, nullptr);
    const HWND list = GetDlgItem(window, kHistoryListId);
    // The seed's five creations (one commit), then the two changes; the newest first.
    ASSERT_EQ(Rows(list), 7);
    EXPECT_EQ(Cell(list, 0, 4), "Address");
    EXPECT_EQ(Cell(list, 0, 5), "");
    EXPECT_EQ(Cell(list, 0, 6), "ops@example.com");
    EXPECT_EQ(Cell(list, 1, 4), "Enabled");
    EXPECT_EQ(Cell(list, 1, 5), "0");
    EXPECT_EQ(Cell(list, 1, 6), "1");
    EXPECT_EQ(Cell(list, 1, 2), "TESTHOST");
    EXPECT_EQ(Cell(list, 1, 3), "console_tests");

    // A click on the Item column's header sorts by it.
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT cell{};
    SendMessageA(header, HDM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&cell));
    POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    ClientToScreen(header, &p);
    Click(p);
    Pump();
    std::vector<std::string> items;
    for (int i = 0; i < Rows(list); ++i)
        items.push_back(Cell(list, i, 4));
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end())) << items.front();
    qxRenderScreenPng(nullptr, QXTEST_BUILD_DIR "/console_history.png");

    // Back to the seed: the row of the seed's "Enabled", chosen with the keyboard.
    int seedRow = -1;
    for (int i = 0; i < Rows(list); ++i)
        if (Cell(list, i, 4) == "Enabled" && Cell(list, i, 5).empty())
            seedRow = i;
    ASSERT_GE(seedRow, 0);
    SetFocus(list);
    Key(VK_HOME);
    for (int i = 0; i < seedRow; ++i)
        Key(VK_DOWN);
    Pump();
    ASSERT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), seedRow);
    Key(VK_RETURN); // Yes to the question
    SendMessageA(GetDlgItem(window, kHistoryRevertId), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(ReadNumber(kLocal, "Enabled"), 0u);
    EXPECT_EQ(ReadText(kLocal, "Address"), "");
    EXPECT_TRUE(PageShows(IDC_ENABLED, false)) << "the page heard the revert";
    EXPECT_EQ(Rows(list), 9) << "the revert's two changes are listed";
    SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    Pump();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(ConsoleHistory, ARevertMeetingAChangeMadeSinceTheWindowReadRevertsNothing) {
    ASSERT_TRUE(StartConsole());
    ASSERT_TRUE(WriteNumber(kLocal, "Enabled", 1));
    const HWND window = OpenHistory();
    ASSERT_NE(window, nullptr);
    const HWND list = GetDlgItem(window, kHistoryListId);
    ASSERT_TRUE(WriteNumber(kLocal, "Enabled", 2)); // after the window read the history
    SetFocus(list);
    Key(VK_END); // the seed's oldest row
    Pump();
    ASSERT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 5);
    Key(VK_RETURN); // Yes to the question
    Key(VK_RETURN); // OK to the conflict's message
    SendMessageA(GetDlgItem(window, kHistoryRevertId), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(ReadNumber(kLocal, "Enabled"), 2u);
    EXPECT_EQ(Rows(list), 7) << "the list is read again";
    SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    Pump();
}

TEST_F(ConsoleHistory, UnsavedChangesAreAskedAboutFirstAndCancelOpensNothing) {
    ASSERT_TRUE(StartConsole());
    OpenPage();
    ASSERT_NE(Con().Page(), nullptr);
    SendMessageA(GetDlgItem(Con().Page()->GetSafeHwnd(), IDC_ENABLED), BM_CLICK, 0, 0);
    Pump();
    ASSERT_TRUE(Con().Modified());
    Key(VK_ESCAPE); // Cancel to the page's question
    EXPECT_EQ(Con().ShowHistory(), nullptr);
    EXPECT_TRUE(Con().Modified());
    Key(VK_RETURN); // Yes: save first
    const HWND window = Con().ShowHistory();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ReadNumber(kLocal, "Enabled"), 1u);
    EXPECT_FALSE(Con().Modified());
    SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    Pump();
}

} // namespace
