// The form object: initial state, configuration, the live-form pointer, destruction, the
// modified state and the initialising flag, outside changes.
#include "ViewFormTest.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <resource.h>

namespace qx::test::viewform {
namespace {

using qx::test::HostCall;

// Follows a form through its life: the state it starts in, its entry in the global live-form
// pointer, its destruction, and the flags that steer it in between. The modified flag is passed on
// to the console, the initialising flag is guarded by a named mutex, and the loaded flag decides
// whether an outside change may reload. The fixture's recorded console calls and message boxes
// show what the form did.
TEST_F(ViewFormTest, ConfiguredFormStartsInItsInitialStateAndIsTheLiveForm) {
    CTestPage& page = MakePage();
    EXPECT_EQ(g_pLiveForm.load(), static_cast<CQXViewForm*>(&page));
    EXPECT_FALSE(page.m_bModified);
    EXPECT_TRUE(page.m_bLoaded);
    EXPECT_TRUE(page.m_bIniting);
    EXPECT_TRUE(page.m_bDomainAccounts);
    EXPECT_FALSE(page.m_bReadOnly);
    EXPECT_EQ(page.m_dwComponentId, COMPID_CENTRAL_ALERT);
    EXPECT_EQ(page.m_nRefreshMsg.load(), kRefreshMsg);
    EXPECT_EQ(page.m_nCaptionId, static_cast<UINT>(IDS_CAPTION));
    EXPECT_EQ(page.m_nSaveQuestionId, static_cast<UINT>(IDS_SAVE_CHANGES));
    EXPECT_EQ(page.m_nExitQuestionId, static_cast<UINT>(IDS_SAVE_ON_EXIT));
    EXPECT_EQ(page.m_osvi.dwOSVersionInfoSize, 148u);
    EXPECT_EQ(page.m_osvi.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(page.m_pStore, m_pStore.get());
    EXPECT_TRUE(page.m_strTreeSection.IsEmpty());
}

TEST_F(ViewFormTest, DestroyingAnUnloadedFormClearsTheLiveFormAndCallsNothing) {
    MakePage();
    m_pPage.reset();
    EXPECT_EQ(g_pLiveForm.load(), nullptr);
    EXPECT_TRUE(console.Calls().empty());
    EXPECT_EQ(m_pStore->TotalCalls(), 0);
}

TEST_F(ViewFormTest, AFormWithoutLiveFormLocationLeavesThePointerAlone) {
    // The address is only compared, not followed. It stands for another form's entry, which this
    // page must neither replace nor clear.
    CQXViewForm* pOther = reinterpret_cast<CQXViewForm*>(0x1234);
    g_pLiveForm = pOther;
    {
        CTestPage page(m_pStore.get(), 0, false);
        EXPECT_EQ(g_pLiveForm.load(), pOther);
    }
    EXPECT_EQ(g_pLiveForm.load(), pOther);
    // The pointer outlives this test, so the made-up address must not stay in it.
    g_pLiveForm = nullptr;
}

TEST_F(ViewFormTest, DestroyingALoadedFormReleasesItsContextAndItsNotifications) {
    CTestPage& page = MakePage();
    page.AddNotification(Section().c_str(), [](const char*, const char*, uint32_t, uint32_t,
                                               uint32_t, void*) { return 0; });
    page.LoadData();
    ASSERT_EQ(page.m_hHostContext, 7u);
    // From here on the record holds just what the destructor sends.
    console.ClearCalls();
    m_pPage.reset();
    ASSERT_EQ(console.CallCodes(), std::vector<WORD>{HOSTREQ_RELEASE_CONTEXT});
    EXPECT_EQ(console.Calls()[0].dwCompId, COMPID_CENTRAL_ALERT);
}

TEST_F(ViewFormTest, SetModifiedAndActivationTellTheConsole) {
    CTestPage& page = MakePage();
    // The distinct answer 5 shows that both calls hand back the console's result.
    console.Script(HOSTREQ_SET_MODIFIED, [](const HostCall&) { return 5; });
    EXPECT_EQ(page.SetModified(TRUE), 5);
    EXPECT_TRUE(page.m_bModified);
    EXPECT_EQ(page.OnActivate(FALSE), 0);
    EXPECT_EQ(page.OnActivate(TRUE), 5);
    // One request comes from SetModified and one from OnActivate(TRUE); OnActivate(FALSE) sends
    // none.
    ASSERT_EQ(console.Calls().size(), 2u);
    for (const HostCall& call : console.Calls()) {
        EXPECT_EQ(call.wCode, HOSTREQ_SET_MODIFIED);
        EXPECT_EQ(call.dwCompId, COMPID_CENTRAL_ALERT);
        EXPECT_EQ(call.p1, 1u);
        EXPECT_EQ(call.p2, 0u);
    }
    EXPECT_TRUE(page.m_bModified);
}

TEST_F(ViewFormTest, SetInitingWritesTheFlagUnderTheSystemWideMutex) {
    CTestPage& page = MakePage();
    page.SetIniting(FALSE);
    EXPECT_FALSE(page.m_bIniting);

    // While another thread holds the mutex, the flag is not written.
    std::promise<void> held, release;
    std::thread holder([&] {
        // Opening the mutex by the same name gives the same kernel object that SetIniting waits
        // on.
        HANDLE hMutex = CreateMutexA(nullptr, FALSE, "QXViewFormInitingMutex");
        WaitForSingleObject(hMutex, INFINITE);
        held.set_value();
        release.get_future().wait();
        ReleaseMutex(hMutex);
        CloseHandle(hMutex);
    });
    // Without this wait the writer could get the mutex before the holder does.
    held.get_future().wait();
    std::atomic<bool> bDone{false};
    std::thread writer([&] {
        page.SetIniting(TRUE);
        bDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bDone.load());
    // The release must come before the joins: the writer cannot end while the holder keeps the
    // mutex.
    release.set_value();
    writer.join();
    holder.join();
    EXPECT_TRUE(page.m_bIniting);
}

TEST_F(ViewFormTest, OutsideChangeReloadsAndTellsOfDroppedChangesOnce) {
    CTestPage& page = MakePage();
    // Still loaded from construction: reloads at once, silently.
    page.OnExternalChange();
    EXPECT_EQ(page.m_nLoads, 1);
    EXPECT_TRUE(boxes.Seen().empty());

    // A reload throws the change away, so a box tells the user; the list with a single text also
    // shows that it appears once.
    page.m_bModified = TRUE;
    boxes.Answer(IDOK);
    page.OnExternalChange();
    EXPECT_EQ(page.m_nLoads, 2);
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{
                                 "The data were modified from outside. I will refresh them!"});
    EXPECT_FALSE(page.m_bModified);

    // During a load or a save nothing happens.
    page.m_bLoaded = FALSE;
    page.OnExternalChange();
    EXPECT_EQ(page.m_nLoads, 2);
}

TEST_F(ViewFormTest, AfterTheUserChoseToSaveOnClosingOutsideChangesAreIgnored) {
    CTestPage& page = MakePage();
    page.LoadData();
    page.SetModified(TRUE);
    // QueryClose asks only while the Apply button is enabled.
    page.m_btnApply.EnableWindow(TRUE);
    boxes.Answer(IDYES);
    EXPECT_TRUE(page.QueryClose());
    EXPECT_TRUE(page.m_bClosing);
    EXPECT_FALSE(page.m_bLoaded);
    // Taken after the close, so that a load made by saving is not counted against the outside
    // change.
    const int nLoads = page.m_nLoads;
    page.OnExternalChange();
    EXPECT_EQ(page.m_nLoads, nLoads);
}

} // namespace
} // namespace qx::test::viewform
