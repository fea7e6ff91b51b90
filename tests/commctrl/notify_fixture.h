// A top-level parent window that logs the notifications of its common controls as text.
#pragma once

#include <commctrl.h>
#include <qx/display.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Each WM_NOTIFY is logged as "<name>;" (with details for some codes, see Describe); a test
// may answer a notification itself through `Answer`.
class NotifyFixture : public testing::Test {
protected:
    // Sets up the parent for one test. The window class is registered once per process through the
    // static initializer, because registering the same name again would fail. Log and Answer are
    // static and outlive a test, so they are reset before the new window can send anything.
    void SetUp() override {
        static const bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = "CommctrlTestParent";
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        Log().clear();
        Answer() = nullptr;
        // A popup has no frame, so at 0, 0 its client coordinates equal screen coordinates.
        m_parent = CreateWindowExA(0, "CommctrlTestParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0,
                                   640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
    }

    void TearDown() override {
        // Comes before DestroyWindow: the answer may hold references to locals of the finished
        // test, and controls can still notify while they are destroyed. The pump afterwards uses
        // up messages that would otherwise reach the next test.
        Answer() = nullptr;
        DestroyWindow(m_parent);
        Pump();
    }

    // For a child window the menu argument carries the control id, which notifications return as
    // idFrom. The parent destroys its children, so a test need not do it.
    HWND Create(const char* cls, DWORD style, int x, int y, int w, int h, int id) {
        HWND hwnd =
            CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr) << cls;
        return hwnd;
    }

    // Peeks instead of waiting, so it returns as soon as the queue is empty.
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // Pumps first, so that input still queued has its effect in the returned text, then empties
    // the log. Two calls in a row therefore never return the same entries.
    static std::string TakeLog() {
        Pump();
        std::string out = Log();
        Log().clear();
        return out;
    }

    // Static because ParentProc has no fixture object to reach; the local variable inside is the
    // one log shared by every test.
    static std::string& Log() {
        static std::string log;
        return log;
    }

    // Called for every WM_NOTIFY before it is logged; its answer is the parent's.
    static std::function<LRESULT(NMHDR*)>& Answer() {
        static std::function<LRESULT(NMHDR*)> answer;
        return answer;
    }

    // Clicks with the left button at client point (x, y) of `hwnd` through the input queue.
    static void Click(HWND hwnd, int x, int y, UINT down = QX_MOUSE_LEFTDOWN,
                      UINT up = QX_MOUSE_LEFTUP) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        // The pointer is moved there first, so the button goes down at a place the control already
        // knows.
        qxInjectMouse(QX_MOUSE_MOVE, pt.x, pt.y, 0);
        qxInjectMouse(down, pt.x, pt.y, 0);
        qxInjectMouse(up, pt.x, pt.y, 0);
        Pump();
    }

    HWND m_parent = nullptr;

private:
    // Turns a notification into its log text without the closing semicolon. The code decides which
    // larger structure the header belongs to, so each cast is valid only under its own case. An
    // empty result means the notification is not logged.
    static std::string Describe(NMHDR* n) {
        switch (n->code) {
        case TVN_SELCHANGINGA:
            return "SELCHANGING";
        case TVN_SELCHANGEDA: {
            auto* t = reinterpret_cast<NMTREEVIEWA*>(n);
            return "SELCHANGED:" + std::to_string(reinterpret_cast<uintptr_t>(t->itemOld.hItem)) +
                   ">" + std::to_string(reinterpret_cast<uintptr_t>(t->itemNew.hItem)) + ":" +
                   std::to_string(t->action);
        }
        case TVN_DELETEITEMA:
            return "DELETE:" + std::to_string(reinterpret_cast<NMTREEVIEWA*>(n)->itemOld.lParam);
        case TVN_KEYDOWN:
            return "KEY:" + std::to_string(reinterpret_cast<NMTVKEYDOWN*>(n)->wVKey);
        case NM_CLICK:
            return "CLICK";
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED: {
            auto* l = reinterpret_cast<NMLISTVIEW*>(n);
            // Written as row, old state and new state: row 1 gaining focus and selection gives
            // "ITEMCHANGED:1:0>3".
            return std::string(n->code == LVN_ITEMCHANGING ? "ITEMCHANGING:" : "ITEMCHANGED:") +
                   std::to_string(l->iItem) + ":" + std::to_string(l->uOldState) + ">" +
                   std::to_string(l->uNewState);
        }
        case LVN_INSERTITEM:
            return "LINSERT:" + std::to_string(reinterpret_cast<NMLISTVIEW*>(n)->iItem);
        case LVN_DELETEITEM:
            return "LDELETE:" + std::to_string(reinterpret_cast<NMLISTVIEW*>(n)->iItem);
        case LVN_DELETEALLITEMS:
            return "LDELETEALL";
        case LVN_COLUMNCLICK:
            return "COLCLICK:" + std::to_string(reinterpret_cast<NMLISTVIEW*>(n)->iSubItem);
        case LVN_KEYDOWN:
            return "LKEY:" + std::to_string(reinterpret_cast<NMLVKEYDOWN*>(n)->wVKey);
        case HDN_ITEMCLICKA: {
            auto* h = reinterpret_cast<NMHEADERA*>(n);
            return "HCLICK:" + std::to_string(n->idFrom) + ":" + std::to_string(h->iItem) + ":" +
                   std::to_string(h->iButton);
        }
        case NM_RCLICK:
            return "RCLICK:" + std::to_string(n->idFrom);
        case NM_RELEASEDCAPTURE:
            return "RELEASED:" + std::to_string(n->idFrom);
        case NM_SETFOCUS:
        case NM_KILLFOCUS:
            // Focus changes come along with many clicks and would clutter the expected texts.
            return {};
        default:
            // The codes are negative numbers held in an unsigned field; the cast prints them as
            // the small negative values the constants stand for.
            return "code" + std::to_string(static_cast<int>(n->code));
        }
    }

    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NOTIFY) {
            auto* n = reinterpret_cast<NMHDR*>(lParam);
            const LRESULT answer = Answer() ? Answer()(n) : 0;
            const std::string text = Describe(n);
            if (!text.empty()) {
                // The semicolon ends each entry, so a test can compare a whole sequence or search
                // for "LKEY:38;" without matching a longer number.
                Log() += text + ";";
            }
            return answer;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
};
