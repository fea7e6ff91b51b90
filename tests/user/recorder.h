// A window class that records its messages, shared by the tests of this folder.
#pragma once

#include <windows.h>
#include <qx/display.h>

#include <gtest/gtest.h>

#include <vector>

// One message a recording window received.
struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Windows of class "ExtraRecorder" log their messages; each test starts with an empty log and
// destroys the windows it made.
class RecorderTest : public testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            WNDCLASSA wc{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "ExtraRecorder";
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        Log().clear();
    }

    void TearDown() override {
        for (HWND h : m_windows)
            if (IsWindow(h))
                DestroyWindow(h);
        qxPumpMessages();
        Log().clear();
    }

    HWND Make(HWND parent, DWORD style, int x, int y, int cx, int cy, int id = 0) {
        HWND h =
            CreateWindowExA(0, "ExtraRecorder", "", style, x, y, cx, cy, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        if (!parent)
            m_windows.push_back(h);
        return h;
    }

    // The messages `hwnd` received among `first`..`last`, in order.
    static std::vector<Received> Range(HWND hwnd, UINT first, UINT last) {
        std::vector<Received> out;
        for (const Received& r : Log())
            if (r.hwnd == hwnd && r.message >= first && r.message <= last)
                out.push_back(r);
        return out;
    }

    static std::vector<Received>& Log() {
        static std::vector<Received> log;
        return log;
    }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        Log().push_back(Received{h, m, w, l});
        return DefWindowProcA(h, m, w, l);
    }

    std::vector<HWND> m_windows;
};
