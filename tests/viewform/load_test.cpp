// Loading: roots, items into variables and controls, read errors, rights, lists, sub-entries,
// sections locked by others, store failures, the tree section.
#include "ViewFormTest.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Loads pages from a store and checks what arrives where: variables, stored copies, controls, the
// list, the tree and the account boxes. A test typically fills the store, binds items or sections
// to the page, calls LoadData and then reads the page, the console's requests, the message boxes
// and the store's call counts. Failures are scripted through the store or caused by a second
// process that holds a lock and is started with this environment. Callbacks capture nothing, so
// what they count or collect is static and is reset before use.
extern char** environ;

namespace qx::test::viewform {
namespace {

using qx::test::HostCall;

std::string WindowText(CWnd& wnd) {
    CString str;
    wnd.GetWindowText(str);
    return std::string(str);
}

const char* const kReadError = "There was an error while reading the data!";

struct RootCase {
    const char* pszName;
    DWORD dwMode;
    const char* pszName1;
    const char* pszName2;
    const char* pszRoot;
    bool bRightsShown;
};
void PrintTo(const RootCase& c, std::ostream* os) {
    *os << c.pszName;
}

class RootTest : public ViewFormTest, public testing::WithParamInterface<RootCase> {};

TEST_P(RootTest, TheConnectionGivesTheRootAndShowsTheRightsRemotely) {
    const RootCase& c = GetParam();
    console.ScriptConnection(c.dwMode, c.pszName1, c.pszName2);
    CTestPage& page = MakePage();
    // A section without items is enough: it is still locked, and the locked path shows the root in
    // use.
    page.AddSection(BoundSection(nullptr, 0, true, false, "MailNotifier"));
    page.LoadData();
    EXPECT_STREQ(page.m_szRoot, c.pszRoot);
    ASSERT_EQ(m_pStore->m_lockedPaths.size(), 1u);
    EXPECT_EQ(m_pStore->m_lockedPaths[0], std::string(c.pszRoot) + "\\MailNotifier");
    EXPECT_EQ(page.m_cmbRights.IsWindowVisible() != FALSE, c.bRightsShown);
}

// RemoteWithoutNames has one name missing and falls back to the local root, yet shows the rights:
// the display follows the connection mode and not the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootTest,
    testing::Values(RootCase{"Local", QXCONN_LOCAL, "", "", "Local:", false},
                    RootCase{"Remote", QXCONN_REMOTE, "SRV1", "DOM", "Windows:\\SRV1\\DOM", true},
                    RootCase{"RemoteWithoutNames", QXCONN_REMOTE, "SRV1", "", "Local:", true}),
    [](const testing::TestParamInfo<RootCase>& info) { return info.param.pszName; });

TEST_F(ViewFormTest, LoadBringsItemsIntoTheirVariablesAndControlsAndEndsUnmodified) {
    CTestPage& page = MakePage();
    SetNumber("Value", 11);
    SetNumber("Check", 1);
    SetNumber("Alt", 3);
    SetNumber("Shown", 42);
    SetNumber("Skipped", 9);
    SetText("Name", "a name");
    SetText("Text", "in the edit box");
    SetText("Path", "D:\\Data\\Reports\\2002\\summary.txt");
    // The callbacks add different amounts, so one number tells them apart: 1 for a load, 100 for a
    // save, 1000 for the filtered item. The expected 1 means a single load exchange and nothing
    // else.
    static int s_nExchanges;
    s_nExchanges = 0;
    DWORDBINDING items[] = {
        {"Value", TRUE, &page.m_dwStored[0], &page.m_dwValue[0], &page.m_nCheck, nullptr, nullptr,
         nullptr, nullptr},
        {"Check", TRUE, &page.m_dwStored[1], nullptr, &page.m_nCheck, &page.m_nAlt, nullptr,
         nullptr, [](BOOL bSave) { s_nExchanges += bSave ? 100 : 1; }},
        {"Alt", TRUE, &page.m_dwStored[2], nullptr, nullptr, &page.m_nAlt, nullptr, nullptr,
         nullptr},
        {"Shown", FALSE, &page.m_dwStored[3], nullptr, nullptr, nullptr, &page.m_editNumber,
         nullptr, nullptr},
        {"Skipped", TRUE, &page.m_dwValue[3], &page.m_dwValue[3], nullptr, nullptr, nullptr,
         [](BOOL) { return false; }, [](BOOL) { s_nExchanges += 1000; }},
    };
    STRINGBINDING texts[] = {
        {"Name", TRUE, &page.m_strStored[0], 0, &page.m_strValue[0], nullptr, nullptr, nullptr},
        {"Text", TRUE, &page.m_strStored[1], 0, nullptr, &page.m_editText, nullptr, nullptr},
        {"Path", TRUE, &page.m_strStored[2], QX_SB_FITPATH, nullptr, &page.m_editPath, nullptr,
         nullptr},
    };
    SECTIONBINDING section = BoundSection(items, 5, false, false);
    section.pTexts = texts;
    section.nTexts = 3;
    page.AddSection(section);
    page.m_bModified = TRUE;
    // The store holds 9 for this item, so 77 stays only if the filter keeps the load from both its
    // stored copy and its variable, which are the same place here.
    page.m_dwValue[3] = 77;
    // Narrow enough that the path cannot be shown whole; the box gets a shortened text with dots,
    // while the stored copy keeps the full path.
    page.m_editPath.MoveWindow(10, 100, 120, 20, FALSE);
    console.ClearCalls();

    page.LoadData();
    EXPECT_EQ(page.m_dwValue[0], 11u);
    EXPECT_EQ(page.m_nCheck, 1) << "only the first variable that is set";
    EXPECT_EQ(page.m_nAlt, 3);
    EXPECT_EQ(WindowText(page.m_editNumber), "42");
    EXPECT_EQ((std::vector<DWORD>{page.m_dwStored[0], page.m_dwStored[1], page.m_dwStored[2],
                                  page.m_dwStored[3]}),
              (std::vector<DWORD>{11, 1, 3, 42}));
    EXPECT_EQ(page.m_dwValue[3], 77u) << "filtered out";
    EXPECT_EQ(s_nExchanges, 1);
    EXPECT_STREQ(page.m_strValue[0], "a name");
    EXPECT_EQ(WindowText(page.m_editText), "in the edit box");
    EXPECT_STREQ(page.m_strStored[2], "D:\\Data\\Reports\\2002\\summary.txt");
    const std::string strShown = WindowText(page.m_editPath);
    EXPECT_NE(strShown.find("..."), std::string::npos) << strShown;
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_FALSE(page.m_bReadError);
    EXPECT_FALSE(page.m_bModified);
    EXPECT_TRUE(page.m_bLoaded);
    // The load must fill the variables before update(FALSE) hands them to the controls, and the
    // after-load steps come once both are done.
    EXPECT_EQ(page.m_log, (std::vector<std::string>{"load", "update(FALSE)", "afterload",
                                                    "afterload callback"}));
    const std::vector<WORD> codes = console.CallCodes();
    ASSERT_GE(codes.size(), 3u);
    // The connection mode comes first because the root depends on it, and the modified state is
    // sent last, when the page is unmodified again.
    EXPECT_EQ(codes.front(), HOSTREQ_GET_CONNECTION_MODE);
    EXPECT_EQ(codes[1], HOSTREQ_GET_CONTEXT);
    EXPECT_EQ(codes.back(), HOSTREQ_SET_MODIFIED);
    EXPECT_EQ(m_pStore->Calls(StoreOp::Unlock), 1);
}

TEST_F(ViewFormTest, ReadErrorsOfOneLoadShowOneMessage) {
    CTestPage& page = MakePage();
    // One text that reads well comes before one that fails: a value carried over between them
    // would show "read" in the second box.
    SetText("First", "read");
    DWORDBINDING items[] = {
        {"Missing", TRUE, &page.m_dwStored[0], &page.m_dwValue[0], nullptr, nullptr, nullptr,
         nullptr, nullptr},
        {"AlsoMissing", TRUE, &page.m_dwStored[1], nullptr, nullptr, nullptr, &page.m_editNumber,
         nullptr, nullptr},
    };
    STRINGBINDING texts[] = {
        {"First", TRUE, &page.m_strStored[0], 0, nullptr, &page.m_editPath, nullptr, nullptr},
        {"Second", TRUE, &page.m_strStored[1], 0, nullptr, &page.m_editText, nullptr, nullptr},
    };
    SECTIONBINDING section = BoundSection(items, 2, false, false);
    section.pTexts = texts;
    section.nTexts = 2;
    page.AddSection(section);
    // The starting values differ from 0, so that the outcomes can be told apart: the variable
    // keeps 5, the stored copy falls to 0 and the box goes from 99 to 0.
    page.m_dwValue[0] = 5;
    page.m_dwStored[0] = 5;
    page.m_editNumber.SetWindowText("99");
    page.m_editText.SetWindowText("old");
    // One answer serves three failed reads: two numbers and one text share a single box.
    boxes.Answer(IDOK);
    page.LoadData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kReadError});
    EXPECT_EQ(boxes.Seen()[0].buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(page.m_bReadError);
    EXPECT_EQ(page.m_dwValue[0], 5u) << "the page variable keeps its value";
    EXPECT_EQ(page.m_dwStored[0], 0u);
    EXPECT_EQ(WindowText(page.m_editNumber), "0");
    EXPECT_EQ(WindowText(page.m_editPath), "read");
    EXPECT_EQ(WindowText(page.m_editText), "") << "a failed text shows empty after a good one";

    // The next load that reads everything clears the flag.
    SetNumber("Missing", 1);
    SetNumber("AlsoMissing", 2);
    SetText("Second", "two");
    boxes.Clear();
    page.LoadData();
    EXPECT_FALSE(page.m_bReadError);
    EXPECT_TRUE(boxes.Seen().empty());
}

// A stored rights value, the entry it selects and whether the local console may then edit.
struct RightsCase {
    DWORD dwStored;
    int nSelection;
    BOOL bCanEditLocally;
};

TEST_F(ViewFormTest, RightsValueSelectsItsEntryAndDecidesEditing) {
    // The bit of value 2 selects entry 2 and wins over the bit of value 4: 6 is 4 + 2 and gives 2.
    // The bits 0x100 and 1 do not count, so 0x101 gives entry 0 like 0, and 0x104 gives entry 1
    // like 4. Only entry 0 leaves local editing open.
    const RightsCase cases[] = {{0, 0, TRUE},  {4, 1, FALSE},    {2, 2, FALSE},
                                {6, 2, FALSE}, {0x101, 0, TRUE}, {0x104, 1, FALSE}};
    for (const RightsCase& c : cases) {
        CTestPage& page = MakePage();
        SetNumber("#rights", c.dwStored);
        page.AddSection(BoundSection(nullptr, 0, true, false));
        page.LoadData();
        EXPECT_EQ(page.m_dwRights, c.dwStored);
        EXPECT_EQ(page.m_cmbRights.GetCurSel(), c.nSelection) << c.dwStored;
        EXPECT_EQ(page.CanEdit(), c.bCanEditLocally) << c.dwStored;
        EXPECT_EQ(page.m_cmbRights.IsWindowEnabled(), c.bCanEditLocally) << c.dwStored;
        page.m_nConnectMode = 1;
        EXPECT_TRUE(page.CanEdit()) << "a remote console may always edit";
    }
}

TEST_F(ViewFormTest, ListBindingShowsTheItemsAndKeepsTheirNamesNewestFirst) {
    CTestPage& page = MakePage();
    // Written out of order, yet the list shows a, b, c. The name chain puts a new name at its
    // head, so it reads c, b, a.
    for (const char* psz : {"b", "a", "c"})
        SetNumber(psz, 0);
    // Sub-entries: components below the section.
    SetNumber("x", 0, SectionPath() + "\\Sub1");
    SetNumber("x", 0, SectionPath() + "\\Sub2");
    static std::vector<std::string> s_entries;
    s_entries.clear();
    SECTIONBINDING section = BoundSection(nullptr, 0, false, true);
    // Called once for each component below the section, with the section's path and the bare name;
    // items such as "b" are not passed.
    section.pfnEnum = [](CString strPath, LPCSTR pszEntry) {
        s_entries.push_back(std::string(strPath) + "|" + pszEntry);
    };
    page.AddSection(section);
    // A row from an earlier state; the load must empty the list before filling it.
    page.m_list.InsertItem(0, "stale");
    page.LoadData();
    std::vector<std::string> shown;
    for (int i = 0; i < page.m_list.GetItemCount(); ++i)
        shown.push_back(std::string(page.m_list.GetItemText(i, 0)));
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c"}));
    std::vector<std::string> names;
    for (NAMENODE* p = page.m_names.pHead; p; p = p->pNext)
        names.push_back(std::string(p->strText));
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(s_entries,
              (std::vector<std::string>{SectionPath() + "|Sub1", SectionPath() + "|Sub2"}));
}

// A failure of the store on some path of a load, and what the page then shows.
struct LoadFailureCase {
    const char* pszName;
    StoreOp op;
    int32_t nCode;
    bool bMessage;   // string 3 shown
    bool bValueRead; // the number reached its variable
    int nListItems;  // items the list shows
    int nUnlocks;    // unlock calls made
};
void PrintTo(const LoadFailureCase& c, std::ostream* os) {
    *os << c.pszName;
}

class LoadFailureTest : public ViewFormTest, public testing::WithParamInterface<LoadFailureCase> {};

TEST_P(LoadFailureTest, IsReportedOrSkippedAsTheFailureDeserves) {
    const LoadFailureCase& c = GetParam();
    CTestPage& page = MakePage();
    SetNumber("a", 12);
    SetNumber("b", 13);
    SetNumber("x", 0, SectionPath() + "\\Sub");
    static int s_nEntries;
    s_nEntries = 0;
    DWORDBINDING item = NumberItem("a", 0);
    SECTIONBINDING section = BoundSection(&item, 1, false, true);
    section.pfnEnum = [](CString, LPCSTR) { ++s_nEntries; };
    page.AddSection(section);
    m_pStore->FailNext(c.op, c.nCode);
    boxes.Answer(IDOK);
    page.LoadData();
    EXPECT_EQ(!boxes.Seen().empty(), c.bMessage);
    EXPECT_EQ(page.m_bReadError != FALSE, c.bMessage);
    EXPECT_EQ(page.m_dwValue[0] == 12, c.bValueRead);
    EXPECT_EQ(page.m_list.GetItemCount(), c.nListItems);
    EXPECT_EQ(m_pStore->Calls(StoreOp::Unlock), c.nUnlocks);
    // Only a lock held by another party makes the page read-only; an I/O error leaves the flag
    // alone.
    EXPECT_EQ(page.m_bReadOnly != FALSE, c.nCode == COMP_E_LOCKED);
    EXPECT_TRUE(page.m_bLoaded);
}

// LockFails reads nothing and has nothing to unlock. LockedByOther reads all the same, the value
// and both rows, and unlocks once. FindNextFails stops the list after the first of two items. A
// failure of the sub-entries or of the unlock costs neither the value nor a row, and no case leads
// to a message.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    testing::Values(
        LoadFailureCase{"LockFails", StoreOp::Lock, COMP_E_IO, false, false, 0, 0},
        LoadFailureCase{"LockedByOther", StoreOp::Lock, COMP_E_LOCKED, false, true, 2, 1},
        LoadFailureCase{"FindNextFails", StoreOp::FindNext, COMP_E_IO, false, true, 1, 1},
        LoadFailureCase{"SubEntriesFail", StoreOp::SubFirst, COMP_E_IO, false, true, 2, 1},
        LoadFailureCase{"UnlockFails", StoreOp::Unlock, COMP_E_NOTLOCKED, false, true, 2, 1}),
    [](const testing::TestParamInfo<LoadFailureCase>& info) { return info.param.pszName; });

TEST_F(ViewFormTest, ARightsItemOfTheWrongTypeIsAReadError) {
    CTestPage& page = MakePage();
    SetText("#rights", "not a number");
    page.AddSection(BoundSection(nullptr, 0, true, false));
    page.m_cmbRights.SetCurSel(1);
    boxes.Answer(IDOK);
    page.LoadData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kReadError});
    EXPECT_EQ(page.m_cmbRights.GetCurSel(), 1) << "the selection is not changed";
}

// Holds a write lock on a path in another process, with the administrator's command.
class OtherProcessLock {
public:
    // Starts the store tool as a child process and then waits until its lock can be felt. The wait
    // is a poll: the probe asks for a read lock, which a held write lock refuses with
    // COMP_E_LOCKED. 500 rounds of 10 ms give the child about 5 seconds; after that Held() stays
    // false and the test must stop.
    OtherProcessLock(const std::string& strStore, const std::string& strPath, CQxCompMan& probe) {
        std::vector<std::string> args = {QXTEST_QXSTORE, "--store", strStore, "lock",
                                         strPath,        "--write", "--hold", "60"};
        // posix_spawn wants writable char pointers with a null at the end. They point into args,
        // which must stay unchanged until the call.
        std::vector<char*> argv;
        for (std::string& s : args)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        m_bStarted = posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
        // Held once another party's lock meets it.
        for (int i = 0; m_bStarted && i < 500; ++i) {
            const int32_t n = probe.LockComponent(strPath.c_str(), COMP_LOCK_READ, 0xFFFFFFFF);
            if (n == COMP_E_LOCKED) {
                m_bHeld = true;
                break;
            }
            // The child has no lock yet and the probe got its own; it must be given back, or it
            // would keep the child from its write lock.
            if (n == 0)
                probe.UnlockComponent(strPath.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~OtherProcessLock() {
        // Without a child m_pid names no process; a 0 there would make kill signal the test's own
        // process group.
        if (!m_bStarted)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    bool Held() const { return m_bHeld; }

private:
    pid_t m_pid = 0;
    bool m_bStarted = false;
    bool m_bHeld = false;
};

TEST_F(ViewFormTest, ASectionLockedByAnotherProcessIsReadAndMakesThePageReadOnly) {
    CTestPage& page = MakePage();
    SetNumber("a", 21);
    DWORDBINDING item = NumberItem("a", 0);
    page.AddSection(BoundSection(&item, 1, false, false));
    OtherProcessLock lock(StoreFile(), SectionPath(), Other());
    ASSERT_TRUE(lock.Held());
    page.LoadData();
    EXPECT_TRUE(page.m_bReadOnly);
    EXPECT_EQ(page.m_dwValue[0], 21u);
    // With unsaved changes the Apply button could be enabled, so its staying disabled comes from
    // the read-only state.
    page.m_bModified = TRUE;
    CWnd* controls[] = {&page.m_editNumber, &page.m_cmbRights, &page.m_btnApply};
    page.EnableControls(controls, 3, TRUE);
    for (CWnd* p : controls)
        EXPECT_FALSE(p->IsWindowEnabled());
}

TEST_F(ViewFormTest, TreeSectionShowsDisplayNamesOrTheRawNames) {
    CTestPage& page = MakePage();
    const std::string strTree = Section() + "Tree";
    const std::string strPath = "Local:\\" + strTree;
    SetNumber("Named", 1, strPath);
    SetNumber("Raw", 0, strPath);
    ASSERT_EQ(Other().SetDisplayName((strPath + "\\Named").c_str(), "Shown name"), 0);
    page.m_strTreeSection = strTree.c_str();
    page.m_pTreeCtrl = &page.m_tree;
    page.LoadData();
    std::vector<std::string> shown;
    // The state image number sits from bit 12 upwards, so the shift turns it back into an index:
    // the stored 1 gives "=2" and the stored 0 gives "=1".
    for (HTREEITEM h = page.m_tree.GetChildItem(TVI_ROOT); h; h = page.m_tree.GetNextSiblingItem(h))
        shown.push_back(std::string(page.m_tree.GetItemText(h)) + "=" +
                        std::to_string(page.m_tree.GetItemState(h, TVIS_STATEIMAGEMASK) >> 12));
    EXPECT_EQ(shown, (std::vector<std::string>{"Shown name=2", "Raw=1"}));
    EXPECT_TRUE(boxes.Seen().empty());

    // An enumeration that fails on the way is a read error.
    m_pStore->FailNext(StoreOp::FindNext, COMP_E_IO);
    boxes.Answer(IDOK);
    page.LoadData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kReadError});
    EXPECT_TRUE(page.m_bReadError);
}

// What the account name box shows after a load: the empty text when the account cannot be
// read, the domain only while domain accounts are shown.
struct AccountShownCase {
    const char* pszName;
    bool bStored;
    BOOL bDomainAccounts;
    const char* pszShown;
};

TEST_F(ViewFormTest, AccountNameShowsTheDomainOnlyWithDomainAccountsAndEmptyWhenUnread) {
    const AccountShownCase cases[] = {
        {"NotStored", false, TRUE, ""},
        {"Domain", true, TRUE, "DOM\\jdoe"},
        {"UserOnly", true, FALSE, "jdoe"},
    };
    for (const AccountShownCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTestPage& page = MakePage(QX_OPT_ACCOUNTS);
        page.m_ppAccountCtrls = new CWnd* [2] { &page.m_editAccount, &page.m_editPassword };
        page.m_nAccountCtrls = 2;
        page.m_dwAccountId = c.bStored ? 41 : 42;
        page.m_bDomainAccounts = c.bDomainAccounts;
        page.m_editAccount.SetWindowText("left from before");
        // Opens the account store, which the record below needs; that is why a stored account
        // takes a second load to be seen.
        page.InitialUpdate();
        ASSERT_NE(page.m_pAccounts, nullptr);
        if (c.bStored) {
            ACCOUNTRECORD record{};
            std::strcpy(record.szUser, "jdoe");
            std::strcpy(record.szDomain, "DOM");
            std::strcpy(record.szPassword, "pw");
            ASSERT_EQ(page.m_pAccounts->WriteAccount(41, &record), 0);
            page.LoadData();
        }
        EXPECT_EQ(WindowText(page.m_editAccount), c.pszShown);
        EXPECT_EQ(WindowText(page.m_editPassword), "********");
    }
}

// The refresh timer's procedure: counts its calls and keeps what it was called with.
struct TimerCalls {
    // A timer procedure gets no pointer of the caller's, so what it saw goes into static members.
    static void CALLBACK Proc(HWND hWnd, UINT, UINT_PTR nId, DWORD) {
        ++s_nCalls;
        s_hWnd = hWnd;
        s_nId = nId;
    }
    static int s_nCalls;
    static HWND s_hWnd;
    static UINT_PTR s_nId;
};
int TimerCalls::s_nCalls = 0;
HWND TimerCalls::s_hWnd = nullptr;
UINT_PTR TimerCalls::s_nId = 0;

// Runs the thread's messages until done() holds or the time is up; done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG msg;
        // Dispatching on this thread is what lets a timer procedure run; sleeping alone would not.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the loop, so a success in the last round still counts.
    return done();
}

TEST_F(ViewFormTest, ARefreshTimerRunsAfterEachLoadStopsForASaveAndKeepsReadErrorsSilent) {
    CTestPage& page = MakePage();
    DWORDBINDING item = NumberItem("Missing", 0);
    page.AddSection(BoundSection(&item, 1, false, false));
    // The page now refreshes by timer: the load starts it even after a read error, and marks the
    // error in m_bReadError without a box, which could otherwise come back with each refresh.
    page.m_pfnTimerProc = &TimerCalls::Proc;
    page.m_nTimerId = 23;
    page.m_nTimerElapse = 1;
    TimerCalls::s_nCalls = 0;
    page.LoadData();
    EXPECT_TRUE(page.m_bReadError);
    EXPECT_TRUE(boxes.Seen().empty()) << "a page with a refresh timer shows no read error";
    ASSERT_TRUE(PumpUntil([] { return TimerCalls::s_nCalls > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(TimerCalls::s_hWnd, page.GetSafeHwnd());
    EXPECT_EQ(TimerCalls::s_nId, 23u);

    // A save stops it; in hook mode no reload starts it again.
    page.m_dwOptions = QX_OPT_HOOKMODE;
    // Hook mode is switched on only after the load, so that this save is not followed by a reload
    // that would start the timer again.
    page.SaveData();
    // Runs off timer messages that were already waiting, so that the count reset below is not
    // spoiled by an old one.
    PumpUntil([] { return false; }, std::chrono::milliseconds(5));
    TimerCalls::s_nCalls = 0;
    EXPECT_FALSE(PumpUntil([] { return TimerCalls::s_nCalls > 0; }, std::chrono::milliseconds(30)));
    // With a refresh window the form is refreshed through it, and no timer starts.
    page.m_hRefreshWnd = page.GetSafeHwnd();
    page.LoadData();
    EXPECT_FALSE(PumpUntil([] { return TimerCalls::s_nCalls > 0; }, std::chrono::milliseconds(30)));
}

TEST_F(ViewFormTest, HookModeLoadEndsInOnLoadSaveDoneBeforeTheDataExchange) {
    CTestPage& page = MakePage(QX_OPT_HOOKMODE);
    page.LoadData();
    // The entry "done(FALSE)" is the extra step of hook mode; a plain load goes from "load"
    // straight to "update(FALSE)".
    EXPECT_EQ(page.m_log, (std::vector<std::string>{"load", "done(FALSE)", "update(FALSE)",
                                                    "afterload", "afterload callback"}));
}

TEST_F(ViewFormTest, WithoutAStoreOnlyTheHostPartOfALoadRuns) {
    // With no store the section cannot be read and the notification has nowhere to register, so
    // its handle stays null. The load still finishes and sends the console the modified state.
    CTestPage page(nullptr, 0, false);
    SECTIONBINDING section{};
    section.strName = Section().c_str();
    page.AddSection(section);
    page.AddNotification("x", nullptr);
    page.LoadData();
    EXPECT_TRUE(page.m_bLoaded);
    EXPECT_EQ(page.m_pNotifications->hNotify, nullptr);
    EXPECT_EQ(console.CallCodes().back(), HOSTREQ_SET_MODIFIED);
}

} // namespace
} // namespace qx::test::viewform
