// A top-level parent window that records the notifications its controls send, as text.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// Each WM_COMMAND reaching the parent is logged as "C<id>:<code>;".
class ControlFixture : public testing::Test {
protected:
    void SetUp() override {
        // Initialised once per process, since registering the same class name again for the next
        // test would fail. Later tests reuse the stored result.
        static const bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = "ControlsTestParent";
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // The log is static and outlives a test, so leftovers are cleared before the new parent
        // exists.
        Log().clear();
        m_parent =
            CreateWindowExA(0, "ControlsTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
    }

    void TearDown() override {
        // Destroying the parent destroys its child controls too; the pump then empties the queue
        // for the next test.
        DestroyWindow(m_parent);
        Pump();
    }

    HWND Create(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                int id) {
        // For a child window the menu argument carries the control ID. The step through INT_PTR
        // widens it to pointer size first.
        HWND hwnd =
            CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr) << cls;
        return hwnd;
    }

    static void Pump() {
        MSG msg;
        // Returns as soon as the queue is empty, so it does not wait for messages still to come.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // What the parent heard since the last call, after pumping the queue.
    static std::string TakeLog() {
        // Pumping comes first so that notifications still queued are counted with this call and
        // not the next.
        Pump();
        std::string out = Log();
        Log().clear();
        return out;
    }

    // A static function because ParentProc is a plain callback without access to the test object.
    static std::string& Log() {
        static std::string log;
        return log;
    }

    static std::string Text(HWND hwnd) {
        char buffer[2048] = {};
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        return buffer;
    }

    static LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

    HWND m_parent = nullptr;

private:
    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COMMAND) {
            // The low word is the control ID and the high word the code: 0x03006595 is logged as
            // "C26005:768;".
            Log() +=
                "C" + std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)) + ";";
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
};
