// StoreChangeCallback, linked directly: which change notifications post the live form's refresh.
#include <gtest/gtest.h>

#include <windows.h>

#include <QXCompM.h>
#include <QXViewForm.h>

#include <IfHandler.h>
#include <ModuleGlobals.h>
#include <StoreChangeCallback.h>

namespace {

// Feeds StoreChangeCallback paths and flag words and counts the refresh messages that arrive at a
// window. The callback finds its target through g_pLiveForm, which a configured form fills with
// its own address and clears when it is destroyed. The window has to belong to the testing thread,
// because the messages are counted from that thread's queue.
constexpr UINT kRefresh = WM_USER + 101;

// The smallest page a form needs: it only receives refreshes.
class CProbeForm : public CQXViewForm {
public:
    void Apply() override {}
    BOOL UpdateData(BOOL) override { return TRUE; }
    void ScreenToClient(LPRECT) override {}
    CWnd* GetWnd() override { return nullptr; }
};

// Removes what it counts, so each case starts from an empty queue, and returns at once when
// nothing is waiting.
int PostedRefreshes(HWND hWnd) {
    int nCount = 0;
    MSG msg;
    while (::PeekMessageA(&msg, hWnd, kRefresh, kRefresh, PM_REMOVE))
        ++nCount;
    return nCount;
}

struct ChangeCase {
    const char* pszName;
    const char* pszPath;
    uint32_t dwP3;
    uint32_t dwP4;
    int nPosted;
};

TEST(StoreChangeCallback, PostsOneRefreshOnlyForAValueChangeOfTheSection) {
    // A post needs the item bit in dwP3, the value bit in dwP4, and exactly "MailNotifier" after
    // the last backslash; "Local:\MailNotifier\Sub" yields "Sub" and is ignored.
    const ChangeCase cases[] = {
        {"a value change", "Local:\\MailNotifier", QXNF_ITEM, QXNF_VALUE, 1},
        {"a creation on a remote root", "Windows:\\HOST\\DOM\\MailNotifier", QXNF_ITEM,
         QXNF_VALUE | QXNF_CREATED, 1},
        {"other bits beside", "Local:\\MailNotifier", QXNF_ITEM | 1, QXNF_VALUE | QXNF_DELETED, 1},
        {"the case differs", "Local:\\mailnotifier", QXNF_ITEM, QXNF_VALUE, 0},
        {"no backslash", "MailNotifier", QXNF_ITEM, QXNF_VALUE, 0},
        {"a component below", "Local:\\MailNotifier\\Sub", QXNF_ITEM, QXNF_VALUE, 0},
        {"nothing after the last backslash", "Local:\\MailNotifier\\", QXNF_ITEM, QXNF_VALUE, 0},
        {"a longer name", "Local:\\MailNotifierX", QXNF_ITEM, QXNF_VALUE, 0},
        {"without the item bit", "Local:\\MailNotifier", 0, QXNF_VALUE, 0},
        {"without the value bit", "Local:\\MailNotifier", QXNF_ITEM, QXNF_CREATED, 0},
        {"no path", nullptr, QXNF_ITEM, QXNF_VALUE, 0},
    };
    HWND hWnd = ::CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    {
        CProbeForm form;
        form.Configure(COMPID_CENTRAL_ALERT, 0, kRefresh, 6, 21, 4, nullptr, nullptr, nullptr,
                       &g_pLiveForm);
        // The window the refresh is posted to.
        form.m_hRefreshWnd = hWnd;
        ASSERT_EQ(g_pLiveForm.load(), &form);
        for (const ChangeCase& c : cases) {
            // The callback answers 0 whether it posts or ignores the change.
            EXPECT_EQ(StoreChangeCallback(c.pszPath, "Enabled", c.dwP3, c.dwP4, 1, nullptr), 0)
                << c.pszName;
            EXPECT_EQ(PostedRefreshes(hWnd), c.nPosted) << c.pszName;
        }
    }
    EXPECT_EQ(g_pLiveForm.load(), nullptr);
    // Repeats the arguments of the first case, so only the missing form can explain the silence.
    EXPECT_EQ(
        StoreChangeCallback("Local:\\MailNotifier", "Enabled", QXNF_ITEM, QXNF_VALUE, 1, nullptr),
        0);
    EXPECT_EQ(PostedRefreshes(hWnd), 0) << "no live form, nothing posted";
    ::DestroyWindow(hWnd);
}

} // namespace
