// Window handles, creation and destruction, window words, subclassing, geometry and text.
#include "user_fixture.h"

#include <cstring>

using WindowTest = UserFixture;

// The first window is destroyed before the second is made, so its slot is free to be given out
// again. The old value must still be refused while another live window may sit in that slot.
TEST_F(WindowTest, StaleAndForeignHandlesAreRefused) {
    HWND w = Top(0, 0, 50, 50);
    ASSERT_TRUE(IsWindow(w));
    ASSERT_TRUE(DestroyWindow(w));
    HWND reused = Top(0, 0, 50, 50);
    EXPECT_NE(reused, w) << "a new window must not get a destroyed window's handle";

    // Three kinds of bad handle: one that was valid until a moment ago, an arbitrary number and a
    // negative one. The last error is set to 0 before the calls whose error code is checked, so
    // the code read afterwards comes from that call and is no leftover of the previous round.
    for (HWND bad : {w, reinterpret_cast<HWND>(0x12345678), reinterpret_cast<HWND>(-5)}) {
        EXPECT_FALSE(IsWindow(bad));
        SetLastError(0);
        EXPECT_EQ(GetWindowLongA(bad, GWL_STYLE), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(PostMessageA(bad, WM_USER, 0, 0));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_EQ(SendMessageA(bad, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_FALSE(SetWindowTextA(bad, "x"));
        EXPECT_FALSE(DestroyWindow(bad));
    }
}

TEST_F(WindowTest, AStaleHandleNeverComesBackAfterItsSlotIsReusedManyTimes) {
    // The static makes the registration happen once per process, because registering the same
    // class name again fails when the test is repeated. The class uses DefWindowProcA directly, so
    // the thousands of windows below add nothing to the fixture's log.
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "HandleReuse";
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    auto create = [] {
        return CreateWindowExA(0, "HandleReuse", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    };
    HWND stale = create();
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(DestroyWindow(stale));
    // More creations than the handle's generation can count, each in the slot just freed.
    for (int i = 0; i < 0x8000; ++i) {
        // Each window is destroyed before the next one is created, which keeps one slot going
        // round for 32768 turns. The assertions are fatal, so a broken handle scheme stops at its
        // first bad turn and reports the turn number.
        HWND live = create();
        ASSERT_NE(live, nullptr) << i;
        ASSERT_NE(live, stale) << "after " << i << " reuses";
        ASSERT_FALSE(IsWindow(stale)) << i;
        ASSERT_TRUE(DestroyWindow(live));
    }
}

TEST_F(WindowTest, CreateAnsweringMinusOneFailsAndCleansUp) {
    // Returning false hands a message on to DefWindowProcA. Just WM_CREATE is answered here, with
    // -1, which makes CreateWindowExA destroy the half-made window and return null.
    Hook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_CREATE)
            return false;
        r = -1;
        return true;
    };
    HWND w = CreateWindowExA(0, "UserTest", "x", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_EQ(w, nullptr);
    ASSERT_FALSE(Log().empty());
    // The caller gets no handle back, so it is taken from the first log entry. SetUp emptied the
    // log, so that entry belongs to the window that failed.
    HWND made = Log().front().hwnd;
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(Messages(made, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    // Nothing may reach the window procedure after WM_NCDESTROY, the last message in a window's
    // life.
    EXPECT_EQ(Log().back().message, UINT(WM_NCDESTROY));
}

TEST_F(WindowTest, DestroyGoesParentFirstAndNcDestroyChildrenFirst) {
    // The windows form a chain, parent, a, b, so the order shows both directions. The parent stays
    // in the fixture's list after it is destroyed here; TearDown skips it because IsWindow is
    // false by then.
    HWND parent = Top(0, 0, 100, 100);
    HWND a = Child(parent, 1, 0, 0, 10, 10);
    HWND b = Child(a, 2, 0, 0, 5, 5);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : Log())
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY)
            order.push_back({s.hwnd, s.message});
    // WM_DESTROY runs down the chain from the parent to b, and WM_NCDESTROY comes back up from b
    // to the parent. A parent therefore still exists while its children finish.
    std::vector<std::pair<HWND, UINT>> expected{{parent, WM_DESTROY}, {a, WM_DESTROY},
                                                {b, WM_DESTROY},      {b, WM_NCDESTROY},
                                                {a, WM_NCDESTROY},    {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
}

// A window procedure has no parameter for private data, so the replaced procedure is kept in a
// global. It must be set before Subclass is installed, since Subclass passes each message on
// through it.
static WNDPROC g_original;
// Turns WM_USER + 7 into WM_USER + 8 for the original procedure and adds 1000 to the answer; other
// messages pass through unchanged. CallWindowProcA is used instead of a direct call because the
// value read from GWLP_WNDPROC may be a handle and not a callable address.
static LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 7)
        return 1000 + CallWindowProcA(g_original, h, WM_USER + 8, w, l);
    return CallWindowProcA(g_original, h, m, w, l);
}

TEST_F(WindowTest, SubclassingThroughWndProcChainsToTheOriginal) {
    HWND w = Top(0, 0, 10, 10);
    // The hook is reached from the fixture's own procedure, which is the original here, so its
    // answer proves that the chain works.
    Hook() = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        if (m != WM_USER + 8)
            return false;
        r = static_cast<LRESULT>(wp) * 2;
        return true;
    };
    g_original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC));
    ASSERT_NE(g_original, nullptr);
    LONG_PTR previous = SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass));
    EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(g_original));
    // Subclass sends 21 on as WM_USER + 8, the hook doubles it to 42, and Subclass adds 1000,
    // giving 1042.
    EXPECT_EQ(SendMessageA(w, WM_USER + 7, 21, 0), 1042);

    int object = 0;
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    // Zero is also a legal stored value, so the last error is what tells a refused index from an
    // empty one. It has to be cleared first.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrA(w, 64), 0) << "no extra bytes were asked for";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

TEST_F(WindowTest, ClientRectangleFollowsFrameStyles) {
    // A border takes 1 pixel from each side, so 100 x 80 becomes 98 x 78. A client edge takes 2,
    // giving 96 x 76, and both together take 3, giving 94 x 74. A vertical bar narrows the client
    // area and a horizontal one lowers it, by sizes read from the system.
    struct Case {
        DWORD style, ex;
        int cx, cy; // client size of a 100 x 80 child
    } cases[] = {
        {0, 0, 100, 80},
        {WS_BORDER, 0, 98, 78},
        {0, WS_EX_CLIENTEDGE, 96, 76},
        {WS_BORDER, WS_EX_CLIENTEDGE, 94, 74},
        {WS_VSCROLL, 0, 100 - GetSystemMetrics(SM_CXVSCROLL), 80},
        {WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, 96 - GetSystemMetrics(SM_CXVSCROLL),
         76 - GetSystemMetrics(SM_CYHSCROLL)},
    };
    HWND parent = Top(10, 20, 300, 300);
    for (const Case& c : cases) {
        HWND h = Child(parent, 1, 30, 40, 100, 80, WS_CHILD | WS_VISIBLE | c.style, c.ex);
        RECT r;
        GetClientRect(h, &r);
        EXPECT_EQ(r.right, c.cx) << std::hex << c.style << " " << c.ex;
        EXPECT_EQ(r.bottom, c.cy) << std::hex << c.style << " " << c.ex;
        // The reverse calculation must lead back to 100 x 80. The frame grows outward from (0, 0),
        // so left and top can turn negative and the differences are compared.
        RECT adjusted{0, 0, c.cx, c.cy};
        AdjustWindowRectEx(&adjusted, c.style, FALSE, c.ex);
        EXPECT_EQ(adjusted.right - adjusted.left, 100);
        EXPECT_EQ(adjusted.bottom - adjusted.top, 80);
        RECT wr;
        GetWindowRect(h, &wr);
        // The parent is a popup without a frame at (10, 20), so a child at (30, 40) lands at (40,
        // 60) whatever its own frame is.
        EXPECT_EQ(wr.left, 40);
        EXPECT_EQ(wr.top, 60);
        DestroyWindow(h);
    }
    HWND inner = Child(parent, 2, 5, 6, 50, 50, WS_CHILD | WS_VISIBLE | WS_BORDER);
    POINT p{1, 2};
    ClientToScreen(inner, &p);
    // Parent 10, child 5, border 1 and point 1 give 17 across; down it is 20 + 6 + 1 + 2 = 29.
    // ScreenToClient must undo exactly this sum.
    EXPECT_EQ(p.x, 10 + 5 + 1 + 1);
    EXPECT_EQ(p.y, 20 + 6 + 1 + 2);
    ScreenToClient(inner, &p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
}

TEST_F(WindowTest, WindowTextIsCutAtWholeCharacters) {
    HWND w = Top(0, 0, 10, 10);
    const char* text = "K\xc3\xb6zponti"; // "Központi"
    ASSERT_TRUE(SetWindowTextA(w, text));
    // Lengths count bytes, not letters: the eight letters take 9 bytes because the second one
    // needs two.
    EXPECT_EQ(GetWindowTextLengthA(w), int(strlen(text)));
    // Three bytes leave room for two and the terminator. "K" and the first half of the next letter
    // would fit, but half a letter is invalid text, so the copy stops after "K".
    char small[3];
    EXPECT_EQ(GetWindowTextA(w, small, sizeof small), 1) << "the two-byte letter does not fit";
    EXPECT_STREQ(small, "K");
    char enough[32];
    EXPECT_EQ(GetWindowTextA(w, enough, sizeof enough), int(strlen(text)));
    EXPECT_STREQ(enough, text);
    // The class name has 8 letters, so an 8-byte buffer holds 7 of them and the terminator.
    char b[8];
    EXPECT_EQ(GetClassNameA(w, b, sizeof b), 7);
    EXPECT_STREQ(b, "UserTes");
}

TEST_F(WindowTest, RelationsAndZOrder) {
    HWND parent = Top(0, 0, 100, 100);
    HWND a = Child(parent, 10, 0, 0, 10, 10);
    HWND b = Child(parent, 11, 0, 0, 10, 10);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a) << "children are kept in creation order";
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetParent(b), parent);
    EXPECT_EQ(GetDlgItem(parent, 11), b);
    EXPECT_EQ(GetDlgCtrlID(b), 11);
    EXPECT_TRUE(IsChild(parent, b));
    EXPECT_FALSE(IsChild(b, parent));
    // Moves b in front of its sibling; the two flags make the zero position and size be ignored.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), b);
    EXPECT_TRUE(SetPropA(a, "name", reinterpret_cast<HANDLE>(7)));
    // Property names are compared without regard to case.
    EXPECT_EQ(GetPropA(a, "NAME"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(RemovePropA(a, "name"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetPropA(a, "name"), nullptr);
    int count = 0;
    // The counter travels through the LPARAM. The comma expression counts and then yields TRUE, as
    // FALSE would end the enumeration after the first child.
    EnumChildWindows(
        parent, [](HWND, LPARAM l) { return ++*reinterpret_cast<int*>(l), TRUE; },
        reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 2);
}

TEST_F(WindowTest, ShowEnableAndMoveSendTheirMessages) {
    HWND w = Top(0, 0, 40, 40, WS_POPUP);
    // ShowWindow returns whether the window was visible before, so FALSE is the right answer for a
    // window created hidden.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(Messages(w, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    Log().clear();
    // EnableWindow likewise returns the earlier state: nonzero if the window had been disabled.
    EXPECT_FALSE(EnableWindow(w, FALSE));
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_EQ(Messages(w, {WM_ENABLE}), std::vector<UINT>{WM_ENABLE});
    EXPECT_TRUE(EnableWindow(w, TRUE)) << "it was disabled";
    Log().clear();
    // Both the position, from (0, 0), and the size, from 40 x 40, change, so both messages are
    // due, the move first.
    MoveWindow(w, 5, 6, 70, 80, TRUE);
    auto sizes = Messages(w, {WM_SIZE, WM_MOVE});
    EXPECT_EQ(sizes, (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 70);
}

TEST_F(WindowTest, ScrollStateStaysInsideItsRange) {
    HWND w = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    // The range is 0 to 99 with a page of 10, so the highest position is 99 - 10 + 1 = 90 and the
    // requested 500 is cut to it.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90) << "the last page starts at 90";
    // SetScrollPos returns the previous position, 90. The new one, -4, is raised to the lower end,
    // 0, as the next line reads back.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, -4, FALSE), 90);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &out));
    EXPECT_EQ(out.nMax, 99);
    EXPECT_EQ(out.nPage, 10u);
    SetLastError(0);
    EXPECT_FALSE(GetScrollInfo(w, SB_CTL, &out));
    EXPECT_EQ(GetLastError(), ERROR_NO_SCROLLBARS);
}
