// Sending and posting within and across threads, the queue's order, timers.
#include "user_fixture.h"

#include <atomic>
#include <thread>

using MessageTest = UserFixture;

namespace {

// Pumps the calling thread's queue until `done` or about two seconds pass.
void PumpUntil(const std::atomic<bool>& done) {
    for (int i = 0; i < 2000 && !done; ++i) {
        UserFixture::Pump();
        Sleep(1);
    }
}

} // namespace

TEST_F(MessageTest, SendFromAnotherThreadRunsOnTheOwnerAndAnswersNestedSends) {
    HWND mine = Top(0, 0, 10, 10);
    DWORD me = GetCurrentThreadId();
    std::atomic<DWORD> ranOn{0};
    std::atomic<HWND> workerWindow{nullptr};
    Hook() = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT& r) {
        if (m == WM_USER + 1) {
            ranOn = GetCurrentThreadId();
            // Sending back to the waiting thread must not deadlock: it answers while it waits.
            r = SendMessageA(workerWindow, WM_USER + 2, w, 0) + 1;
            return true;
        }
        if (m == WM_USER + 2) {
            EXPECT_NE(GetCurrentThreadId(), me);
            r = static_cast<LRESULT>(w) * 2;
            return true;
        }
        return false;
    };
    std::atomic<bool> done{false};
    LRESULT answer = 0;
    std::thread worker([&] {
        HWND own = CreateWindowExA(0, "UserTest", "w", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                                   nullptr, nullptr);
        workerWindow = own;
        answer = SendMessageA(mine, WM_USER + 1, 20, 0);
        DestroyWindow(own);
        done = true;
    });
    PumpUntil(done);
    worker.join();
    EXPECT_EQ(ranOn.load(), me);
    EXPECT_EQ(answer, 41);
}

// A window of this thread is called directly once its handle was resolved; what changes the
// window must still be seen by the next send.
TEST_F(MessageTest, SendsToThisThreadSeeANewProcedureAndRefuseAFreedHandle) {
    static HWND s_replacedFor = nullptr;
    s_replacedFor = nullptr;
    auto replacement = [](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER + 5)
            s_replacedFor = h;
        return 7;
    };
    HWND w = Top(0, 0, 10, 10);
    Hook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        r = m == WM_USER + 5 ? 3 : 0;
        return m == WM_USER + 5;
    };
    EXPECT_EQ(SendMessageA(w, WM_USER + 5, 0, 0), 3);
    EXPECT_EQ(SendMessageA(w, WM_USER + 5, 0, 0), 3) << "resolved before";

    const LONG_PTR original =
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+replacement));
    EXPECT_EQ(SendMessageA(w, WM_USER + 5, 0, 0), 7);
    EXPECT_EQ(s_replacedFor, w);
    SetWindowLongPtrA(w, GWLP_WNDPROC, original);
    EXPECT_EQ(SendMessageA(w, WM_USER + 5, 0, 0), 3);

    DestroyWindow(w);
    Log().clear();
    // Windows made afterwards may take the freed entry; the old handle stays refused.
    std::vector<HWND> later;
    for (int i = 0; i < 4; ++i)
        later.push_back(Top(0, 0, 10, 10));
    SetLastError(0);
    EXPECT_EQ(SendMessageA(w, WM_USER + 5, 0, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_TRUE(Messages(w, {WM_USER + 5}).empty());
    MSG msg{w, WM_USER + 5, 0, 0, 0, {0, 0}};
    SetLastError(0);
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    for (HWND h : later)
        EXPECT_EQ(SendMessageA(h, WM_USER + 5, 0, 0), 3);
    EXPECT_TRUE(Messages(w, {WM_USER + 5}).empty());
}

// The client area of a window of this thread is answered without the window lock once
// resolved; every change of it must still be seen.
TEST_F(MessageTest, TheClientAreaFollowsEveryChange) {
    HWND w = Top(0, 0, 100, 80, WS_POPUP | WS_VISIBLE);
    RECT rc{};
    ASSERT_TRUE(GetClientRect(w, &rc));
    EXPECT_EQ(rc.right, 100);
    EXPECT_EQ(rc.bottom, 80);
    MoveWindow(w, 0, 0, 60, 50, TRUE);
    ASSERT_TRUE(GetClientRect(w, &rc));
    EXPECT_EQ(rc.right, 60);
    EXPECT_EQ(rc.bottom, 50);
    // A scroll bar takes its room from the client area without a new window size.
    ShowScrollBar(w, SB_VERT, TRUE);
    ASSERT_TRUE(GetClientRect(w, &rc));
    EXPECT_EQ(rc.right, 60 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(rc.bottom, 50);
    DestroyWindow(w);
    SetLastError(0);
    EXPECT_FALSE(GetClientRect(w, &rc));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageTest, PostAnswersAsThePlatform) {
    HWND mine = Top(0, 0, 10, 10);
    HWND stale = Top(0, 0, 10, 10);
    DestroyWindow(stale);
    struct Case {
        const char* name;
        HWND hwnd;
        UINT message;
        BOOL ok;
        DWORD error;
    } cases[] = {
        {"own window", mine, WM_USER, TRUE, 0},
        {"no window", nullptr, WM_USER + 3, TRUE, 0},
        {"stale window", stale, WM_USER, FALSE, ERROR_INVALID_WINDOW_HANDLE},
        {"pointer message", mine, WM_SETTEXT, FALSE, ERROR_MESSAGE_SYNC_ONLY},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(PostMessageA(c.hwnd, c.message, 1, 2), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    }
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, mine);
    EXPECT_EQ(msg.message, UINT(WM_USER));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr) << "a post without window is a thread message";
    EXPECT_EQ(msg.message, UINT(WM_USER + 3));

    std::atomic<BOOL> fromOther{FALSE};
    std::thread([&] { fromOther = PostMessageA(mine, WM_USER + 4, 0, 0); }).join();
    EXPECT_TRUE(fromOther.load());
    Pump();
    EXPECT_EQ(Messages(mine, {WM_USER + 4}).size(), 1u);
}

TEST_F(MessageTest, PostedMessagesComeBeforePaintAndTimers) {
    HWND w = Top(0, 0, 30, 30);
    Pump();
    SetTimer(w, 5, 10, nullptr);
    Sleep(20);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageA(w, WM_USER + 9, 0, 0);
    MSG msg;
    std::vector<UINT> order;
    for (int i = 0; i < 3 && GetMessageA(&msg, nullptr, 0, 0); ++i) {
        order.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 9, WM_PAINT, WM_TIMER}));
    KillTimer(w, 5);
}

static std::atomic<int> g_timerCalls{0};
static void CALLBACK TimerProc(HWND, UINT m, UINT_PTR, DWORD) {
    if (m == WM_TIMER)
        ++g_timerCalls;
}

TEST_F(MessageTest, TimersFireUntilKilled) {
    HWND w = Top(0, 0, 10, 10);
    EXPECT_EQ(SetTimer(w, 42, 10, nullptr), UINT_PTR(42));
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 10, TimerProc);
    EXPECT_NE(threadTimer, UINT_PTR(0));
    g_timerCalls = 0;
    for (int i = 0; i < 200 && (Messages(w, {WM_TIMER}).empty() || g_timerCalls == 0); ++i) {
        Sleep(2);
        Pump();
    }
    auto it = std::find_if(Log().begin(), Log().end(),
                           [&](const Seen& s) { return s.message == WM_TIMER; });
    ASSERT_NE(it, Log().end());
    EXPECT_EQ(it->wParam, WPARAM(42));
    EXPECT_GT(g_timerCalls.load(), 0);

    EXPECT_TRUE(KillTimer(w, 42));
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_FALSE(KillTimer(w, 42)) << "already gone";
    Log().clear();
    int calls = g_timerCalls;
    Sleep(30);
    Pump();
    EXPECT_TRUE(Messages(w, {WM_TIMER}).empty());
    EXPECT_EQ(g_timerCalls.load(), calls);
}

// Another thread keeps posting while the window is destroyed: every post either reaches the
// live window or is refused, and nothing is delivered after WM_NCDESTROY.
TEST_F(MessageTest, PostingWhileTheWindowIsDestroyed) {
    for (int round = 0; round < 20; ++round) {
        HWND w = Top(0, 0, 10, 10);
        std::atomic<bool> refused{false};
        std::atomic<bool> started{false};
        std::thread poster([&] {
            // Posts until the window is gone; a full queue only slows it down.
            for (WPARAM i = 0; !refused; ++i) {
                started = true;
                if (!PostMessageA(w, WM_USER + 11, i, 0)) {
                    refused = GetLastError() == ERROR_INVALID_WINDOW_HANDLE;
                    Sleep(0);
                }
            }
        });
        while (!started)
            Sleep(0);
        // Deliver some while the poster runs; the poster may outpace any full pump.
        MSG msg;
        for (int i = 0; i < 200 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageA(&msg);
        DestroyWindow(w);
        poster.join();
        Pump();
        EXPECT_TRUE(refused.load());
        bool afterDeath = false, dead = false;
        for (const Seen& s : Log()) {
            if (s.hwnd != w)
                continue;
            if (dead)
                afterDeath = true;
            if (s.message == WM_NCDESTROY)
                dead = true;
        }
        EXPECT_FALSE(afterDeath) << "round " << round;
        Log().clear();
    }
}

TEST_F(MessageTest, QuitEndsGetMessage) {
    PostQuitMessage(3);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(3));
    EXPECT_EQ(RegisterWindowMessageA("qx-test"), RegisterWindowMessageA("QX-TEST"));
    EXPECT_GE(RegisterWindowMessageA("qx-test"), 0xC000u);
}
