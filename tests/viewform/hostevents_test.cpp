// Host events: the initial update, the close question, target changes and enabling.
#include "ViewFormTest.h"

namespace qx::test::viewform {
namespace {

using qx::test::HostCall;

// Drives the page through the events its host sends and checks what it asks the user, what it
// sends to the console and whether it saves or reloads. CloseCase feeds the parameterised test of
// the close question. The other tests set flags or console answers, call an event method, and read
// the recorded requests, boxes, log and load counts. Tests that load set the modified flag
// afterwards, since a load ends with the page unmodified.
struct CloseCase {
    const char* pszName;
    bool bApplyEnabled;
    bool bModified;
    // With Apply enabled and changes unsaved, TRUE keeps the page open without a question.
    BOOL bRefuseClose;
    // 0 stands for no exit question: the page then closes unasked and unsaved.
    UINT nExitQuestionId;
    int nAnswer; // 0: no question expected
    BOOL bExpected;
    int nExpectedApplies;
};
// The test framework finds this by argument lookup and prints the row's name in failures instead
// of raw bytes.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.pszName;
}

class QueryCloseTest : public ViewFormTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(QueryCloseTest, AsksOnlyWhenThereIsSomethingToSave) {
    const CloseCase& c = GetParam();
    CTestPage& page = MakePage();
    page.LoadData();
    page.m_bModified = c.bModified;
    page.m_bRefuseClose = c.bRefuseClose;
    page.m_nExitQuestionId = c.nExitQuestionId;
    page.m_btnApply.EnableWindow(c.bApplyEnabled);
    // An answer is queued only for rows that expect a box; for the others a box would show up in
    // Seen().
    if (c.nAnswer)
        boxes.Answer(c.nAnswer);
    EXPECT_EQ(page.QueryClose(), c.bExpected);
    EXPECT_EQ(page.m_nApplies, c.nExpectedApplies);
    if (!c.nAnswer) {
        EXPECT_TRUE(boxes.Seen().empty());
        return;
    }
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].strCaption, "Central alert");
    EXPECT_EQ(boxes.Seen()[0].strText, "You changed some of the settings. Do you want to save the "
                                       "changes before exiting?");
    EXPECT_EQ(boxes.Seen()[0].buttons, (std::vector<int>{IDCANCEL, IDYES, IDNO}));
}

// DisabledApply also sets the refusal and still closes, so a disabled Apply button outweighs the
// refusal. Of the three answers, only IDYES applies the changes, and only IDCANCEL keeps the page
// open.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryCloseTest,
    testing::Values(CloseCase{"DisabledApply", false, true, TRUE, 4, 0, TRUE, 0},
                    CloseCase{"Refused", true, true, TRUE, 4, 0, FALSE, 0},
                    CloseCase{"Unmodified", true, false, FALSE, 4, 0, TRUE, 0},
                    CloseCase{"NoExitQuestion", true, true, FALSE, 0, 0, TRUE, 0},
                    CloseCase{"Cancel", true, true, FALSE, 4, IDCANCEL, FALSE, 0},
                    CloseCase{"No", true, true, FALSE, 4, IDNO, TRUE, 0},
                    CloseCase{"Yes", true, true, FALSE, 4, IDYES, TRUE, 1}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.pszName; });

TEST_F(ViewFormTest, HookModeNeverAsksAndClearsTheModifiedState) {
    CTestPage& page = MakePage(QX_OPT_HOOKMODE);
    page.m_bModified = TRUE;
    // Cleared first, so that the TRUE below can only come from QueryModified.
    page.m_bIniting = FALSE;
    EXPECT_FALSE(page.QueryModified());
    EXPECT_TRUE(page.m_bIniting);
    // With m_bModified set the answer was FALSE; this flag turns it to TRUE, and the page can
    // still close without a box.
    page.m_bSilentModified = TRUE;
    EXPECT_TRUE(page.QueryModified());
    EXPECT_TRUE(page.QueryClose());
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(ViewFormTest, TargetChangeThatStillFitsSendsThreeRequestsAndReloadsNothing) {
    CTestPage& page = MakePage();
    page.LoadData();
    page.m_bModified = TRUE;
    // The answer 1 means that the context still fits the new target, so nothing is reloaded and no
    // question is asked in spite of the unsaved changes.
    console.Script(HOSTREQ_CHECK_CONTEXT, [](const HostCall&) { return 1; });
    console.ClearCalls();
    const int nLoads = page.m_nLoads;
    page.OnTargetChange();
    EXPECT_EQ(page.m_nLoads, nLoads);
    ASSERT_EQ(console.CallCodes(),
              (std::vector<WORD>{HOSTREQ_GET_CONNECTION_MODE, HOSTREQ_CHECK_CONTEXT,
                                 HOSTREQ_SET_MODIFIED}));
    // 7 is the context the load obtained. The last request passes the kept modified state on,
    // under the component id for target changes.
    EXPECT_EQ(console.Calls()[1].p1, 7u);
    EXPECT_EQ(console.Calls()[2].dwCompId, COMPID_TARGET_CHANGE);
    EXPECT_EQ(console.Calls()[2].p1, 1u);
}

TEST_F(ViewFormTest, TargetChangeToAnotherModeReleasesTheContextAndReloads) {
    CTestPage& page = MakePage();
    page.LoadData();
    // Scripted after the load, so the page meets a connection other than the one it loaded from.
    // The context is then released straight away, with no check whether it still fits.
    console.ScriptConnection(QXCONN_REMOTE, "SRV1", "DOM");
    console.ClearCalls();
    page.OnTargetChange();
    EXPECT_EQ(page.m_nLoads, 2);
    const std::vector<WORD> codes = console.CallCodes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], HOSTREQ_GET_CONNECTION_MODE);
    EXPECT_EQ(codes[1], HOSTREQ_RELEASE_CONTEXT);
    EXPECT_STREQ(page.m_szRoot, "Windows:\\SRV1\\DOM");
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(ViewFormTest, TargetChangeWithUnsavedChangesAsksFirst) {
    for (int nAnswer : {IDYES, IDNO}) {
        CTestPage& page = MakePage();
        page.LoadData();
        page.SetModified(TRUE);
        page.m_btnApply.EnableWindow(TRUE);
        boxes.Clear();
        boxes.Answer(nAnswer);
        page.OnTargetChange(); // the context is not accepted (request 70 unscripted)
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].strText,
                  "You changed some of the settings. Do you want to save the changes?");
        EXPECT_EQ(boxes.Seen()[0].buttons, (std::vector<int>{IDYES, IDNO}));
        EXPECT_EQ(page.m_nApplies, nAnswer == IDYES ? 1 : 0);
        EXPECT_EQ(page.m_nLoads, 2) << "saving reloads, and so does discarding";
    }
}

TEST_F(ViewFormTest, TargetChangeWithoutSavingCallsTheDiscardCallbackBeforeTheReload) {
    static CTestPage* s_pPage;
    for (int nAnswer : {IDYES, IDNO}) {
        CTestPage& page = MakePage();
        s_pPage = &page;
        // The lambda captures nothing, so it reaches the page through the static pointer.
        page.m_pfnDiscard = [] { s_pPage->m_log.push_back("discard"); };
        page.LoadData();
        page.SetModified(TRUE);
        page.m_btnApply.EnableWindow(TRUE);
        page.m_log.clear();
        boxes.Clear();
        boxes.Answer(nAnswer);
        page.OnTargetChange();
        const std::vector<std::string> expected =
            nAnswer == IDYES ? std::vector<std::string>{"apply", "update(TRUE)", "load"}
                             : std::vector<std::string>{"discard", "load"};
        // Guards the range built below, which would run past the end of a shorter log. Later
        // entries of the reload are left uncompared.
        ASSERT_GE(page.m_log.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(page.m_log.begin(),
                                           page.m_log.begin() +
                                               static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
    }
}

TEST_F(ViewFormTest, AnApplyButtonAlwaysEnabledNeedsNoUnsavedChangesButAnEditablePage) {
    CTestPage& page = MakePage();
    // This lifts the need for unsaved changes only; the enable argument and the read-only flag
    // still count.
    page.m_bApplyAlwaysEnabled = TRUE;
    page.LoadData();
    CWnd* controls[] = {&page.m_btnApply};
    page.EnableControls(controls, 1, TRUE);
    EXPECT_TRUE(page.m_btnApply.IsWindowEnabled()) << "unmodified";
    page.EnableControls(controls, 1, FALSE);
    EXPECT_FALSE(page.m_btnApply.IsWindowEnabled());
    page.m_bReadOnly = TRUE;
    page.EnableControls(controls, 1, TRUE);
    EXPECT_FALSE(page.m_btnApply.IsWindowEnabled());
}

TEST_F(ViewFormTest, EnableControlsFollowsReadOnlyRightsAndTheModifiedState) {
    CTestPage& page = MakePage();
    const UINT ids[] = {16, 17, 18};
    page.FillLabels(nullptr, 0, &page.m_cmbRights, ids, 3);
    page.LoadData();
    CWnd* controls[] = {&page.m_editNumber, nullptr, &page.m_btnApply};
    auto states = [&] {
        // Comparing with FALSE gives real bool values; a BOOL in these braces would be a narrowing
        // conversion, which does not compile.
        return std::vector<bool>{page.m_editNumber.IsWindowEnabled() != FALSE,
                                 page.m_btnApply.IsWindowEnabled() != FALSE};
    };
    page.m_cmbRights.SetCurSel(0);
    page.EnableControls(controls, 3, TRUE);
    EXPECT_EQ(states(), (std::vector<bool>{true, false})) << "Apply needs unsaved changes";
    page.m_bModified = TRUE;
    page.EnableControls(controls, 3, TRUE);
    EXPECT_EQ(states(), (std::vector<bool>{true, true}));
    page.EnableControls(controls, 3, FALSE);
    EXPECT_EQ(states(), (std::vector<bool>{false, false}));
    // Local console, rights other than the first entry: nothing is editable.
    page.m_cmbRights.SetCurSel(1);
    page.EnableControls(controls, 3, TRUE);
    EXPECT_EQ(states(), (std::vector<bool>{false, false}));
    // With this connection mode the rights selection no longer locks the page, though the
    // read-only flag below still does.
    page.m_nConnectMode = 1;
    page.EnableControls(controls, 3, TRUE);
    EXPECT_EQ(states(), (std::vector<bool>{true, true}));
    page.m_bReadOnly = TRUE;
    page.EnableControls(controls, 3, TRUE);
    EXPECT_EQ(states(), (std::vector<bool>{false, false}));
}

TEST_F(ViewFormTest, InitialUpdateShowsAccountFieldsOnNtAndEndsIniting) {
    CTestPage& page = MakePage(QX_OPT_ACCOUNTS);
    page.m_ppAccountCtrls = new CWnd* [2] { &page.m_editAccount, &page.m_editPassword };
    page.m_nAccountCtrls = 2;
    page.m_editAccount.ShowWindow(SW_HIDE);
    page.InitialUpdate();
    EXPECT_TRUE(page.m_bAccountsActive);
    EXPECT_TRUE(page.m_editAccount.IsWindowVisible());
    EXPECT_NE(page.m_pAccounts, nullptr);
    EXPECT_EQ(m_pStore->Calls(StoreOp::OpenAccounts), 1);
    EXPECT_EQ(page.m_nLoads, 1);
    EXPECT_FALSE(page.m_bIniting);
}

TEST_F(ViewFormTest, InitialUpdateOffNtCollapsesTheAccountArea) {
    CTestPage& page = MakePage(QX_OPT_ACCOUNTS);
    // Replaces the platform found at construction and must do so before InitialUpdate, which
    // chooses by it.
    page.m_osvi.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    page.m_nAccountsHeight = 30;
    page.m_ppMoveCtrls = new CWnd* [1] { &page.m_editBelow };
    page.m_nMoveCtrls = 1;
    page.m_ppShrinkCtrls = new CWnd* [1] { &page.m_staticSpan };
    page.m_nShrinkCtrls = 1;
    page.InitialUpdate();
    // Window rectangles are in screen coordinates; turned into the page's own, they do not depend
    // on where the page stands.
    auto clientRect = [&](CWnd& wnd) {
        RECT rc{};
        wnd.GetWindowRect(&rc);
        page.CWnd::ScreenToClient(&rc);
        return CRect(rc);
    };
    // With 30 taken off, the moved control keeps its height of 20, while the spanning one keeps
    // its top at 100 and gives up the 30 at its bottom.
    EXPECT_EQ(clientRect(page.m_editBelow), CRect(10, 170, 200, 190));
    EXPECT_EQ(clientRect(page.m_staticSpan), CRect(420, 100, 600, 270));
    EXPECT_FALSE(page.m_bAccountsActive);
    EXPECT_EQ(m_pStore->Calls(StoreOp::OpenAccounts), 1) << "opened all the same";
}

TEST_F(ViewFormTest, HiddenAccountsCollapseTheAreaOnNtAndAreNeitherShownNorWritten) {
    CTestPage& page = MakePage(QX_OPT_ACCOUNTS);
    // This wins over both the account option and the NT platform.
    page.m_bHideAccounts = TRUE;
    page.m_nAccountsHeight = 30;
    page.m_ppAccountCtrls = new CWnd* [2] { &page.m_editAccount, &page.m_editPassword };
    page.m_nAccountCtrls = 2;
    page.m_ppMoveCtrls = new CWnd* [1] { &page.m_editBelow };
    page.m_nMoveCtrls = 1;
    page.m_dwAccountId = 51;
    page.m_editAccount.SetWindowText("left from before");
    page.InitialUpdate();
    ASSERT_EQ(page.m_osvi.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_FALSE(page.m_bAccountsActive);
    RECT rc{};
    page.m_editBelow.GetWindowRect(&rc);
    page.CWnd::ScreenToClient(&rc);
    EXPECT_EQ(CRect(rc), CRect(10, 170, 200, 190));
    CString strShown;
    page.m_editAccount.GetWindowText(strShown);
    EXPECT_STREQ(strShown, "") << "the account is not read";
    // Typed text gives the save something it could write by mistake.
    page.m_editAccount.SetWindowText("DOM\\user");
    page.m_editPassword.SetWindowText("typed");
    page.SaveData();
    ACCOUNTRECORD record{};
    ASSERT_NE(page.m_pAccounts, nullptr);
    // A result other than 0 means that no record could be read under id 51.
    EXPECT_NE(page.m_pAccounts->ReadAccount(51, &record), 0) << "nothing was written";
}

} // namespace
} // namespace qx::test::viewform
