// The modal loops tell their owner when their queue runs empty (WM_ENTERIDLE), and the menu
// loop takes the keys posted to any of the thread's windows as it takes typed ones.
#include "user_fixture.h"

namespace {

constexpr UINT kCut = 20, kPaste = 21;

// A key reaches the loop typed (injected input), posted to the owner or posted to its child.
enum class Delivery { Typed, PostedToOwner, PostedToChild };

class ModalIdleTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        m_owner = Top(50, 40, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        m_child = Child(m_owner, 5, 10, 10, 50, 50);
        m_menu = CreatePopupMenu();
        AppendMenuA(m_menu, MF_STRING, kCut, "Cu&t");
        AppendMenuA(m_menu, MF_STRING, kPaste, "&Paste");
        SetActiveWindow(m_owner);
        Pump();
        Log().clear();
    }

    void TearDown() override {
        DestroyMenu(m_menu);
        UserFixture::TearDown();
    }

    void Deliver(Delivery how, UINT vk) const {
        switch (how) {
        case Delivery::Typed:
            Key(vk);
            break;
        case Delivery::PostedToOwner:
            PostMessageA(m_owner, WM_KEYDOWN, vk, 0);
            break;
        case Delivery::PostedToChild:
            PostMessageA(m_child, WM_KEYDOWN, vk, 0);
            break;
        }
    }

    // The menu-loop messages the owner heard, in order (WM_ENTERIDLE and WM_MENUSELECT, whose
    // number depends on timing, are left out).
    std::vector<UINT> MenuMessages() const {
        std::vector<UINT> out;
        for (const Seen& s : Log()) {
            if (s.hwnd != m_owner)
                continue;
            switch (s.message) {
            case WM_ENTERMENULOOP:
            case WM_INITMENU:
            case WM_INITMENUPOPUP:
            case WM_UNINITMENUPOPUP:
            case WM_EXITMENULOOP:
            case WM_COMMAND:
                out.push_back(s.message);
                break;
            default:
                break;
            }
        }
        return out;
    }

    int Heard(UINT message) const {
        int n = 0;
        for (const Seen& s : Log())
            n += s.hwnd == m_owner && s.message == message;
        return n;
    }

    HWND m_owner = nullptr, m_child = nullptr;
    HMENU m_menu = nullptr;
};

TEST_F(ModalIdleTest, ThePopupLoopReadsEveryKeyAndTellsItsOwnerUnlessToldNotTo) {
    const std::vector<UINT> notified = {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
                                        WM_UNINITMENUPOPUP, WM_EXITMENULOOP};
    struct Case {
        const char* name;
        UINT flags;
        Delivery delivery;
        bool keysWhenIdle; // the keys come from the owner's WM_ENTERIDLE, not before the loop
        std::vector<UINT> heard;
    } cases[] = {
        {"typed", TPM_RETURNCMD, Delivery::Typed, false, notified},
        {"posted to the owner", TPM_RETURNCMD, Delivery::PostedToOwner, false, notified},
        {"posted to a child", TPM_RETURNCMD, Delivery::PostedToChild, false, notified},
        {"posted when idle", TPM_RETURNCMD, Delivery::PostedToOwner, true, notified},
        {"typed when idle", TPM_RETURNCMD, Delivery::Typed, true, notified},
        {"no notifications", TPM_RETURNCMD | TPM_NONOTIFY, Delivery::PostedToChild, false, {}},
    };
    for (const Case& c : cases) {
        Log().clear();
        bool delivered = false;
        MSG idleSeen{};
        Hook() = [&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT&) {
            if (h == m_owner && m == WM_ENTERIDLE && c.keysWhenIdle && !delivered) {
                delivered = true;
                idleSeen = MSG{reinterpret_cast<HWND>(l), m, w, 0, 0, {}};
                for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN})
                    Deliver(c.delivery, vk);
            }
            return false;
        };
        if (!c.keysWhenIdle)
            for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN})
                Deliver(c.delivery, vk);
        // A loop that never sees the keys is closed, so that the case fails instead of hanging.
        const UINT_PTR guard =
            SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        EXPECT_EQ(TrackPopupMenu(m_menu, c.flags, 100, 100, 0, m_owner, nullptr),
                  static_cast<BOOL>(kPaste))
            << c.name;
        KillTimer(nullptr, guard);
        Hook() = nullptr;
        EXPECT_EQ(MenuMessages(), c.heard) << c.name;
        if (c.keysWhenIdle) {
            EXPECT_TRUE(delivered) << c.name;
            EXPECT_EQ(idleSeen.wParam, WPARAM(MSGF_MENU)) << c.name;
            EXPECT_NE(idleSeen.hwnd, nullptr) << c.name << ": the pop-up's window";
            EXPECT_NE(idleSeen.hwnd, m_owner) << c.name;
        }
        if (c.flags & TPM_NONOTIFY) {
            EXPECT_EQ(Heard(WM_ENTERIDLE), 0) << c.name;
            EXPECT_EQ(Heard(WM_MENUSELECT), 0) << c.name;
        }
    }
}

// The popup's WM_INITMENU names the menu, and a command chosen without TPM_RETURNCMD is posted
// only when notifications are wanted.
TEST_F(ModalIdleTest, TrackPopupMenuInitialisesTheMenuAndPostsItsCommand) {
    for (UINT flags : {0u, static_cast<UINT>(TPM_NONOTIFY)}) {
        Log().clear();
        Deliver(Delivery::Typed, VK_DOWN);
        Deliver(Delivery::Typed, VK_RETURN);
        EXPECT_TRUE(TrackPopupMenu(m_menu, flags, 100, 100, 0, m_owner, nullptr)) << flags;
        Pump();
        std::vector<WPARAM> inits, commands;
        for (const Seen& s : Log()) {
            if (s.hwnd == m_owner && s.message == WM_INITMENU)
                inits.push_back(s.wParam);
            if (s.hwnd == m_owner && s.message == WM_COMMAND)
                commands.push_back(LOWORD(s.wParam));
        }
        if (flags & TPM_NONOTIFY) {
            EXPECT_TRUE(inits.empty());
            EXPECT_TRUE(commands.empty());
        } else {
            EXPECT_EQ(inits, std::vector<WPARAM>{reinterpret_cast<WPARAM>(m_menu)});
            EXPECT_EQ(commands, std::vector<WPARAM>{kCut});
        }
    }
}

INT_PTR CALLBACK PlainProc(HWND, UINT m, WPARAM, LPARAM) {
    return m == WM_INITDIALOG;
}

// A dialog box and a message box send WM_ENTERIDLE (MSGF_DIALOGBOX, the box in lParam) to their
// owner while they wait; DS_NOIDLEMSG keeps a dialog quiet.
TEST_F(ModalIdleTest, DialogsAndMessageBoxesTellTheirOwnerWhenIdle) {
    struct Case {
        const char* name;
        bool messageBox;
        DWORD style;
        bool idle;
    } cases[] = {
        {"dialog", false, 0, true},
        {"message box", true, 0, true},
        {"quiet dialog", false, DS_NOIDLEMSG, false},
    };
    for (const Case& c : cases) {
        Log().clear();
        static HWND box;
        box = nullptr;
        Hook() = [&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT&) {
            if (h == m_owner && m == WM_ENTERIDLE && !box) {
                EXPECT_EQ(w, WPARAM(MSGF_DIALOGBOX)) << c.name;
                box = reinterpret_cast<HWND>(l);
                EndDialog(box, IDOK);
            }
            return false;
        };
        // Without idle messages the box is ended by a timer.
        SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            if (!box)
                EndDialog(GetActiveWindow(), IDOK);
        });
        INT_PTR result;
        if (c.messageBox) {
            result = MessageBoxA(m_owner, "Text", "Caption", MB_OK);
        } else {
            TemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | c.style, 100,
                              50);
            t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 50, 14, IDOK,
                   0x80, "OK");
            result = DialogBoxIndirectParamA(nullptr, t.Get(), m_owner, PlainProc, 0);
        }
        Hook() = nullptr;
        EXPECT_EQ(result, IDOK) << c.name;
        EXPECT_EQ(box != nullptr, c.idle) << c.name;
        if (box) {
            EXPECT_FALSE(IsWindow(box)) << c.name << ": the box it named is gone";
        }
        EXPECT_EQ(Heard(WM_ENTERIDLE) > 0, c.idle) << c.name;
    }
}

} // namespace
