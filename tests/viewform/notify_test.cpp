// Outside changes through the store's thread: the refresh reaches the page, and no callback
// runs once the form is gone.
#include "ViewFormTest.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <qx/display.h>

namespace qx::test::viewform {
namespace {

std::atomic<int> g_nCallbacks{0};

// The shape of the component's change callback: it reaches the live form only through the
// module's pointer, and only posts.
int32_t ChangeCallback(const char*, const char*, uint32_t, uint32_t, uint32_t, void*) {
    ++g_nCallbacks;
    if (CQXViewForm* pForm = g_pLiveForm.load())
        pForm->PostRefresh();
    return 0;
}

// Pumps the thread's messages until pred holds or a few seconds pass.
template <typename PRED> bool PumpUntil(PRED pred) {
    for (int i = 0; i < 500 && !pred(); ++i) {
        qxPumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

TEST_F(ViewFormTest, AnOutsideChangeWhileUnsavedAsksFirstThenShowsTheStoredValue) {
    CTestPage& page = MakePage();
    page.m_hRefreshWnd = page.GetSafeHwnd();
    SetNumber("One", 1);
    DWORDBINDING item = NumberItem("One", 0);
    page.AddSection(BoundSection(&item, 1, false, false));
    page.AddNotification(Section().c_str(), &ChangeCallback);
    page.LoadData();
    page.m_dwValue[0] = 9;
    page.SetModified(TRUE);
    boxes.Answer(IDOK);
    SetNumber("One", 2);
    ASSERT_TRUE(PumpUntil([&] { return page.m_dwValue[0] == 2; }));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                                 "The data were modified from outside. I will refresh them!"});
    EXPECT_FALSE(page.m_bModified);

    // Unmodified, the next change refreshes silently.
    SetNumber("One", 3);
    ASSERT_TRUE(PumpUntil([&] { return page.m_dwValue[0] == 3; }));
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

TEST_F(ViewFormTest, NoCallbackReachesAFormOnceItIsGone) {
    std::atomic<bool> bStop{false};
    std::thread writer([&] {
        CQxCompMan store(StoreFile().c_str());
        const std::string strPath = SectionPath();
        for (DWORD dw = 0; !bStop; ++dw) {
            store.ChkUpdateItem(strPath.c_str(), "One", COMP_TYPE_NUMBER, &dw, 4, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    g_nCallbacks = 0;
    for (int nRound = 0; nRound < 20; ++nRound) {
        CTestPage& page = MakePage();
        page.m_hRefreshWnd = page.GetSafeHwnd();
        page.AddNotification(Section().c_str(), &ChangeCallback);
        page.LoadData();
        const int nSeen = g_nCallbacks;
        PumpUntil([&] { return g_nCallbacks > nSeen; });
        m_pPage.reset();
        EXPECT_EQ(g_pLiveForm.load(), nullptr);
    }
    bStop = true;
    writer.join();
    EXPECT_GT(g_nCallbacks.load(), 0);
}

} // namespace
} // namespace qx::test::viewform
