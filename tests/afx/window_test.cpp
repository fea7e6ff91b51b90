// Window objects: creation that reaches the object from WM_CREATE on, the handle maps,
// subclassing, typed handler arguments and the routing of notifications and defaults.
#include <afxcmn.h>
#include <qx/display.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Empties the queue and returns: PeekMessage gives FALSE when nothing is waiting, where GetMessage
// would block the test.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Records what its handlers received, as text.
class CProbeWnd : public CWnd {
public:
    // One entry per recorded message, in order of arrival. Creating the window already adds
    // entries, so a test that compares the whole list clears it first.
    std::vector<std::string> m_seen;
    // Returned by OnCreate once the base class has accepted the window; -1 makes the creation
    // fail.
    int m_nCreateResult = 0;
    // A counter rather than a flag, so that a second release of the same object would show.
    int m_nPostNcDestroy = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        // A window created without a title has a null lpszName, and a std::string must not be
        // built from null.
        m_seen.push_back(std::string("create:") + (cs->lpszName ? cs->lpszName : ""));
        // A refusal by the base class comes before the result a test has asked for.
        if (CWnd::OnCreate(cs) == -1)
            return -1;
        return m_nCreateResult;
    }
    // The point arrives already unpacked from lParam, with signed coordinates. The base class is
    // not called, so the message ends here.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
        m_seen.push_back("lbutton:" + std::to_string(nFlags) + ":" + std::to_string(point.x) + "," +
                         std::to_string(point.y));
    }
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        m_seen.push_back("size:" + std::to_string(nType) + ":" + std::to_string(cx) + "x" +
                         std::to_string(cy));
        CWnd::OnSize(nType, cx, cy);
    }
    afx_msg void OnSetFocus(CWnd* pOldWnd) {
        m_seen.push_back(std::string("setfocus:") + (pOldWnd ? "window" : "none"));
        CWnd::OnSetFocus(pOldWnd);
    }
    // Repeat count and flags are the low and high word of lParam, split before the handler runs.
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
        m_seen.push_back("key:" + std::to_string(nChar) + ":" + std::to_string(nRepCnt) + ":" +
                         std::to_string(nFlags));
    }
    afx_msg void OnApply() { m_seen.push_back("apply"); }
    // The handler returns nothing; what it stores through pResult becomes the result of the
    // sender's WM_NOTIFY.
    afx_msg void OnNotifyClick(NMHDR* pNMHDR, LRESULT* pResult) {
        m_seen.push_back("click:" + std::to_string(pNMHDR->idFrom));
        *pResult = 5;
    }
    // Message entries of this kind get the raw parameters, and the return value goes straight back
    // to the sender.
    afx_msg LRESULT OnPing(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        m_seen.push_back("timer:" + std::to_string(nIDEvent));
        // A timer repeats until it is killed. Ending it on the first tick keeps the record at one
        // entry however long the test pumps.
        KillTimer(nIDEvent);
    }
    // Records the id twice, once as the map passed it and once as the notification carries it, so
    // that a mismatch between the two shows.
    afx_msg void OnNotifyRange(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
        m_seen.push_back("range:" + std::to_string(nID) + ":" + std::to_string(pNMHDR->idFrom));
        *pResult = 6;
    }
    // Keeps the window at most m_nMaxWidth wide, through the position it is about to take.
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos) {
        // With SWP_NOSIZE set the cx field carries no size and must be left alone. With a limit of
        // 150, a requested width of 300 becomes 150, while cy is not touched.
        if (m_nMaxWidth > 0 && !(lpwndpos->flags & SWP_NOSIZE) && lpwndpos->cx > m_nMaxWidth)
            lpwndpos->cx = m_nMaxWidth;
    }
    // Only counts. The probes are fixture members or locals, so the object must not delete itself
    // here.
    void PostNcDestroy() override { ++m_nPostNcDestroy; }
    DECLARE_MESSAGE_MAP()

public:
    // Zero means no limit, which leaves the other tests' windows at the size they ask for.
    int m_nMaxWidth = 0;
};

// Messages not listed here go on to CWnd's map and then to the default procedure. The command
// entry matches id 4000 with BN_CLICKED, the notification entries match id and code together, and
// the range includes both 26100 and 26109.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_KEYDOWN()
ON_BN_CLICKED(4000, OnApply)
ON_NOTIFY(NM_CLICK, 26003, OnNotifyClick)
ON_MESSAGE(WM_USER + 1, OnPing)
ON_WM_TIMER()
ON_NOTIFY_RANGE(NM_CLICK, 26100, 26109, OnNotifyRange)
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

// An edit control of the platform's class whose object sees its WM_CREATE.
class CCreatedEdit : public CEdit {
public:
    // The window class belongs to the platform, so a count of 1 shows that the object was hooked
    // in before WM_CREATE was delivered, and that it saw the message once.
    int m_nCreates = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        ++m_nCreates;
        // The base call passes the message on, so the platform's edit is still set up under the
        // object.
        return CEdit::OnCreate(cs);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCreatedEdit, CEdit)
ON_WM_CREATE()
END_MESSAGE_MAP()

class WindowTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may rely on m_wnd having
    // a window. The null class name leaves the choice of window class to the library.
    void SetUp() override {
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                   300, 200, nullptr, nullptr));
    }
    // The order matters: the window goes first, then the messages still queued are dispatched, and
    // last the temporary objects made by FromHandle are dropped. Pointers from FromHandle must not
    // be used after that.
    void TearDown() override {
        m_wnd.DestroyWindow();
        Pump();
        AfxDeleteTempMaps();
    }
    // The fixture is built anew for each test, so the record, the counters and the width limit
    // start fresh.
    CProbeWnd m_wnd;
};

TEST_F(WindowTest, TheObjectSeesItsWindowFromCreationOn) {
    ASSERT_FALSE(m_wnd.m_seen.empty());
    // Looks at the first entry only, because creating a visible window can bring size and focus
    // messages after WM_CREATE.
    EXPECT_EQ(m_wnd.m_seen.front(), "create:probe");
    // FromHandlePermanent only looks up and never makes an object, so this proves that creation
    // itself entered the object in the map.
    EXPECT_EQ(CWnd::FromHandlePermanent(m_wnd.m_hWnd), &m_wnd);

    CCreatedEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 105, 25), &m_wnd, 7));
    EXPECT_EQ(edit.m_nCreates, 1);
    // The platform's edit still does its own work underneath the object.
    edit.SetWindowText("typed");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "typed");
    EXPECT_EQ(m_wnd.GetDlgItem(7), &edit);
    // The limit applies to what a user types, not to text already present, so 3 is accepted
    // although "typed" has five characters.
    edit.LimitText(3);
    EXPECT_EQ(edit.GetLimitText(), 3u);
}

TEST_F(WindowTest, RefusedCreationReleasesTheObjectOnce) {
    CProbeWnd refused;
    // An answer of -1 to WM_CREATE makes the platform destroy the half-made window and return a
    // null handle. The object is detached during that destruction, and the failing CreateEx must
    // not release it a second time.
    refused.m_nCreateResult = -1;
    EXPECT_FALSE(refused.CreateEx(0, nullptr, "refused", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(refused.m_hWnd, nullptr);
    EXPECT_EQ(refused.m_nPostNcDestroy, 1);

    // With an unknown window class no window ever exists and no message arrives, so here the
    // object has to come out unattached without any help from WM_NCDESTROY.
    CWnd missing;
    EXPECT_FALSE(missing.CreateEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST_F(WindowTest, HandlersGetTypedArguments) {
    m_wnd.m_seen.clear();
    // The low word holds -3 as 0xFFFD. It must be widened with its sign, or the handler would see
    // 65533.
    m_wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 7));
    m_wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 45));
    // The low word 2 is the repeat count and the high word 0x50 gives flags of 80; VK_DOWN is 40.
    m_wnd.SendMessage(WM_KEYDOWN, VK_DOWN, MAKELPARAM(2, 0x50));
    // A wParam of 0 says that no window lost the focus, which must reach the handler as a null
    // pointer and not as an object around a null handle.
    m_wnd.SendMessage(WM_SETFOCUS, 0, 0);
    // The whole list is compared, so a message handled twice or one set off by a base class call
    // would fail the test too.
    std::vector<std::string> expected = {"lbutton:1:-3,7", "size:0:120x45", "key:40:2:80",
                                         "setfocus:none"};
    EXPECT_EQ(m_wnd.m_seen, expected);
    EXPECT_EQ(m_wnd.SendMessage(WM_USER + 1, 40, 2), 42);
}

TEST_F(WindowTest, NotificationsReachTheParentsMap) {
    CButton apply;
    ASSERT_TRUE(apply.Create("Apply", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 85, 29),
                             &m_wnd, 4000));
    m_wnd.m_seen.clear();
    // BM_CLICK makes the button send its parent a WM_COMMAND with its id 4000 and BN_CLICKED,
    // which is what the OnApply entry waits for.
    apply.SendMessage(BM_CLICK);
    Pump();

    // The notification is built by hand as sender, id and code. It may live on the stack because
    // SendMessage returns only after the handler is done.
    NMHDR nm{apply.m_hWnd, 26003, NM_CLICK};
    EXPECT_EQ(m_wnd.SendMessage(WM_NOTIFY, 26003, reinterpret_cast<LPARAM>(&nm)), 5);
    NMHDR other{apply.m_hWnd, 26004, NM_CLICK}; // no entry: the default procedure answers
    EXPECT_EQ(m_wnd.SendMessage(WM_NOTIFY, 26004, reinterpret_cast<LPARAM>(&other)), 0);
    // Nothing was recorded for 26004: the code matched an entry, but the id did not.
    std::vector<std::string> expected = {"apply", "click:26003"};
    EXPECT_EQ(m_wnd.m_seen, expected);

    // A range entry hands its handler the id, and stops at its last id.
    m_wnd.m_seen.clear();
    NMHDR inRange{apply.m_hWnd, 26109, NM_CLICK};
    EXPECT_EQ(m_wnd.SendMessage(WM_NOTIFY, 26109, reinterpret_cast<LPARAM>(&inRange)), 6);
    NMHDR pastRange{apply.m_hWnd, 26110, NM_CLICK};
    EXPECT_EQ(m_wnd.SendMessage(WM_NOTIFY, 26110, reinterpret_cast<LPARAM>(&pastRange)), 0);
    EXPECT_EQ(m_wnd.m_seen, std::vector<std::string>{"range:26109:26109"});

    // Messages without an entry reach the window's default procedure.
    m_wnd.SetWindowText("renamed");
    CString text;
    m_wnd.GetWindowText(text);
    EXPECT_STREQ(text, "renamed");
}

TEST_F(WindowTest, HandleMapsAndSubclassing) {
    // Made with the plain API, so no object knows this window. For a child window the menu
    // argument carries the id, here 26000, which SubclassDlgItem looks for further down.
    HWND plain = CreateWindowExA(
        0, "Button", "plain", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 5, 40, 80, 16, m_wnd.m_hWnd,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(26000)), nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    // With no permanent object in the map, FromHandle makes a temporary one. It is kept, so the
    // second call below returns the same pointer.
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, plain);
    EXPECT_EQ(CWnd::FromHandle(plain), temp);

    // Read before subclassing, to prove later that UnsubclassWindow puts back exactly this
    // procedure.
    LONG_PTR original = GetWindowLongPtrA(plain, GWLP_WNDPROC);
    CButton check;
    ASSERT_TRUE(check.SubclassWindow(plain));
    EXPECT_FALSE(CButton().SubclassWindow(plain)) << "a window has one permanent object";
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), &check);
    // The temporary object made above still exists for this handle, so the permanent one has to
    // win the lookup.
    EXPECT_EQ(CWnd::FromHandle(plain), &check);
    // The check state is set through the object but kept by the button's own procedure, to which
    // the messages must get through.
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(check.GetButtonStyle(), static_cast<UINT>(BS_AUTOCHECKBOX));

    EXPECT_EQ(check.UnsubclassWindow(), plain);
    EXPECT_EQ(GetWindowLongPtrA(plain, GWLP_WNDPROC), original);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    // The state belongs to the window and not to the object, so it outlives the subclassing.
    EXPECT_EQ(SendMessageA(plain, BM_GETCHECK, 0, 0), BST_CHECKED);

    CButton byId;
    // No child has the id 26999. The failed attempt must leave byId unattached, since the next
    // line uses the same object again.
    EXPECT_FALSE(byId.SubclassDlgItem(26999, &m_wnd));
    ASSERT_TRUE(byId.SubclassDlgItem(26000, &m_wnd));
    EXPECT_EQ(byId.m_hWnd, plain);
    // Has to be undone before the next step, because the window could not take a second permanent
    // object.
    EXPECT_EQ(byId.UnsubclassWindow(), plain);

    // A destroyed window leaves its object detached.
    CButton owned;
    ASSERT_TRUE(owned.SubclassWindow(plain));
    // Destroyed through the plain API. The subclassed object still learns of it from WM_NCDESTROY
    // and clears its handle.
    DestroyWindow(plain);
    EXPECT_EQ(owned.m_hWnd, nullptr);
    EXPECT_FALSE(CWnd().Attach(nullptr));
}

// An object that only attached its window (no subclassing) never sees WM_NCDESTROY: the map
// must still forget it when the window or the object goes.
TEST_F(WindowTest, AttachedWindowsLeaveTheMapWithTheirObject) {
    // Makes children that have no object of their own, so each test step can attach one.
    auto makeChild = [this] {
        return CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, m_wnd.m_hWnd, nullptr,
                               nullptr, nullptr);
    };
    HWND byObject = makeChild();
    HWND behindItsBack = makeChild();
    ASSERT_NE(byObject, nullptr);
    ASSERT_NE(behindItsBack, nullptr);
    {
        CWnd attached;
        ASSERT_TRUE(attached.Attach(byObject));
        // The object destroys the window itself, so it must also clear its handle and its map
        // entry without waiting for a message.
        EXPECT_TRUE(attached.DestroyWindow());
        EXPECT_EQ(attached.m_hWnd, nullptr);
        EXPECT_EQ(CWnd::FromHandlePermanent(byObject), nullptr);
    }
    {
        CWnd attached;
        ASSERT_TRUE(attached.Attach(behindItsBack));
        // Nothing tells the attached object that its window is gone. The map is therefore checked
        // after the block, when the object's destructor has run.
        DestroyWindow(behindItsBack);
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(behindItsBack), nullptr);
}

TEST_F(WindowTest, TimersAndPositionChangesReachTheirHandlers) {
    m_wnd.m_seen.clear();
    EXPECT_EQ(m_wnd.SetTimer(7, 1), 7u);
    // Gives the timer up to 500 rounds with a sleep of a millisecond in each, and stops at the
    // first recorded message. On a busy machine that costs time but does not fail the test early.
    for (int i = 0; i < 500 && m_wnd.m_seen.empty(); ++i) {
        usleep(1000);
        Pump();
    }
    EXPECT_EQ(m_wnd.m_seen, std::vector<std::string>{"timer:7"});
    EXPECT_FALSE(m_wnd.KillTimer(7)) << "the handler killed it";

    m_wnd.m_nMaxWidth = 150;
    // The new position is offered to OnWindowPosChanging before it takes effect, so the width of
    // 300 comes out as 150 and the height stays 120.
    m_wnd.MoveWindow(10, 10, 300, 120);
    CRect rc;
    m_wnd.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 150);
    EXPECT_EQ(rc.Height(), 120);
}

// A window told the text it already has is left alone (no WM_SETTEXT, so no repaint and no
// EN_CHANGE); any other text, an empty one too, is set.
TEST_F(WindowTest, SettingTheSameTextAgainSendsNothing) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 105, 25), &m_wnd, 1));
    // The replacement procedure must convert to a plain function pointer and so cannot capture
    // locals; static variables can be used without capture. They are set again below because they
    // would keep their values if the test were repeated.
    static int s_nSetTexts;
    static WNDPROC s_pfnOriginal;
    s_nSetTexts = 0;
    // This procedure sits in front of the one the object installed, so it sees each message first
    // and hands it on unchanged.
    s_pfnOriginal = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
        edit.m_hWnd, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
            // The comparison adds 1 for WM_SETTEXT and 0 for other messages.
            s_nSetTexts += nMsg == WM_SETTEXT;
            return ::CallWindowProcA(s_pfnOriginal, hWnd, nMsg, wParam, lParam);
        })));
    // The steps build on each other. "Add" twice sends once; "Ad" is a mere prefix of the present
    // text and must still be sent, as must the longer "Add" after it; the empty text is sent once
    // and then recognised as equal.
    struct Step {
        const char* pszText;
        int nSent; // WM_SETTEXT messages so far
    } steps[] = {{"Add", 1}, {"Add", 1}, {"Ad", 2}, {"Add", 3}, {"", 4}, {"", 4}};
    for (const Step& step : steps) {
        edit.SetWindowText(step.pszText);
        EXPECT_EQ(s_nSetTexts, step.nSent) << step.pszText;
        // Reading the text back makes sure that a message was left out only where the control
        // already held that text.
        CString strText;
        edit.GetWindowText(strText);
        EXPECT_STREQ(strText, step.pszText);
    }
    ::SetWindowLongPtrA(edit.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_pfnOriginal));
}

TEST_F(WindowTest, ControlWrappersReachTheirControls) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 105, 25), &m_wnd, 1));
    edit.SetWindowText("hello world");
    // An end of -1 stands for the end of the text: "hello world" has 11 characters, so 0 to -1 is
    // reported as 0 to 11.
    struct Sel {
        int start, end, expectedStart, expectedEnd;
    } sels[] = {{2, 5, 2, 5}, {0, -1, 0, 11}};
    for (const auto& c : sels) {
        edit.SetSel(c.start, c.end);
        // Starts at -1, a value no expected selection has, so a GetSel that writes nothing is
        // noticed.
        int start = -1, end = -1;
        edit.GetSel(start, end);
        EXPECT_EQ(start, c.expectedStart) << c.start << ".." << c.end;
        EXPECT_EQ(end, c.expectedEnd) << c.start << ".." << c.end;
        // The form without arguments packs the start into the low word and the end into the high
        // word.
        EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(c.expectedStart, c.expectedEnd)));
    }

    CComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 30, 105, 130), &m_wnd, 2));
    // Without CBS_SORT the items stay in the order they were added, and AddString returns the new
    // item's index.
    EXPECT_EQ(combo.AddString("first"), 0);
    EXPECT_EQ(combo.AddString("second"), 1);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // With two items the valid indices are 0 and 1, so 2 is refused.
    EXPECT_EQ(combo.SetCurSel(2), CB_ERR);
    CString text;
    combo.GetLBText(1, text);
    EXPECT_STREQ(text, "second");
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);

    CButton button;
    ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 140, 85, 164),
                              &m_wnd, 3));
    button.SetButtonStyle(BS_DEFPUSHBUTTON);
    EXPECT_EQ(button.GetButtonStyle(), static_cast<UINT>(BS_DEFPUSHBUTTON));
}

// A second base before the window base, so that the window part lies at an offset inside
// the object, as in a page that is also a settings form.
struct CSideState {
    virtual ~CSideState() = default;
    // Lies in the first base, outside the window part. A handler called with an unadjusted object
    // pointer would miss it.
    int m_nSide = 0;
};

// The map stores handlers as members of CWnd, but they run on the whole object. The call has to
// move the pointer back from the window part to the start of the object.
class CSideFirstWnd : public CSideState, public CWnd {
protected:
    afx_msg void OnApply() { m_nSide += 1; }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM) {
        m_nSide += static_cast<int>(w);
        return m_nSide;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSideFirstWnd, CWnd)
ON_BN_CLICKED(4000, OnApply)
ON_MESSAGE(WM_USER + 2, OnPing)
END_MESSAGE_MAP()

TEST_F(WindowTest, HandlersOfAClassWithAnotherFirstBaseSeeTheirObject) {
    CSideFirstWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "side", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, m_wnd.m_hWnd,
                             nullptr));
    // Makes sure the window part really lies at an offset; with equal addresses the rest of the
    // test would prove nothing.
    ASSERT_NE(static_cast<void*>(static_cast<CWnd*>(&wnd)), static_cast<void*>(&wnd));
    EXPECT_EQ(wnd.SendMessage(WM_USER + 2, 10), 10);
    // The ping left m_nSide at 10 and this click adds 1, so 11 shows that both kinds of entry
    // reached the same object.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(4000, BN_CLICKED), 0);
    EXPECT_EQ(wnd.m_nSide, 11);
    wnd.DestroyWindow();
}

// Counts the WM_DESTROY messages its own handler gets, in a counter that outlives it.
class CDestroyCounter : public CWnd {
public:
    // Keeps a reference, so the caller's counter must live longer than the window object.
    explicit CDestroyCounter(int& nDestroys) : m_nDestroys(nDestroys) {}

protected:
    afx_msg void OnDestroy() {
        ++m_nDestroys;
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()

private:
    int& m_nDestroys;
};

BEGIN_MESSAGE_MAP(CDestroyCounter, CWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

// An object destroyed with its window still attached answers the window's last messages as
// its base class: a handler found for its own class before must not be called then.
TEST_F(WindowTest, AnObjectBeingDestroyedNoLongerReachesItsOwnHandlers) {
    int nDestroys = 0;
    auto counter = std::make_unique<CDestroyCounter>(nDestroys);
    ASSERT_TRUE(counter->CreateEx(0, nullptr, "counter", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                  m_wnd.m_hWnd, nullptr));
    // Copied now, because the object is gone when the handle is checked at the end.
    HWND hWnd = counter->m_hWnd;
    // Sending WM_DESTROY by hand only runs the handler; the window stays. Two sends make sure the
    // handler has been looked up and used before the object is destroyed.
    counter->SendMessage(WM_DESTROY);
    counter->SendMessage(WM_DESTROY);
    EXPECT_EQ(nDestroys, 2);
    // The derived part is destroyed first, and CWnd's destructor then destroys the window. The
    // real WM_DESTROY comes at that point, when m_nDestroys no longer exists, so the count must
    // stay at 2.
    counter.reset();
    EXPECT_EQ(nDestroys, 2);
    EXPECT_FALSE(IsWindow(hWnd));
}

// Paints a mark over the header's standard drawing, as a flat header does.
class CMarkedHeader : public CWnd {
protected:
    afx_msg void OnPaint() {
        // Lets the header's own procedure answer this WM_PAINT first. That validates the window,
        // so the mark is drawn through a client DC; a paint DC opened beforehand would leave the
        // standard drawing nothing to paint.
        Default();
        CClientDC dc(this);
        // Covers the pixels 0 to 3 in both directions: the test finds the mark at (1, 1) and none
        // of it at (5, 5).
        dc.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMarkedHeader, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

COLORREF ScreenPixel(HWND hWnd, int x, int y) {
    qxPumpMessages();
    POINT pt{x, y};
    ClientToScreen(hWnd, &pt);
    // Right and bottom edges are exclusive, so this rectangle holds a single pixel.
    RECT one{pt.x, pt.y, pt.x + 1, pt.y + 1};
    uint32_t pixel = 0;
    EXPECT_TRUE(qxCopyScreen(&one, &pixel, 1));
    // The copied pixel has red in bits 16 to 23 and blue lowest, while a COLORREF has red lowest:
    // 0x00FF0000 becomes RGB(255, 0, 0).
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

TEST_F(WindowTest, SubclassedHeaderPaintsOverItsStandardDrawing) {
    // Two equal headers, the second subclassed: they differ only where the mark is.
    HWND headers[2];
    // The headers lie at y 30 and 70 with a height of 24, so they do not overlap.
    for (int i = 0; i < 2; ++i) {
        headers[i] = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE, 0, 30 + 40 * i, 200,
                                     24, m_wnd.m_hWnd, nullptr, nullptr, nullptr);
        ASSERT_NE(headers[i], nullptr);
        HDITEMA item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.cxy = 100;
        item.pszText = const_cast<LPSTR>("Name");
        ASSERT_EQ(SendMessageA(headers[i], HDM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    }
    CMarkedHeader marked;
    ASSERT_TRUE(marked.SubclassWindow(headers[1]));
    // Both are invalidated and painted at once, so the second is sure to be drawn through its new
    // object.
    for (HWND h : headers) {
        InvalidateRect(h, nullptr, TRUE);
        UpdateWindow(h);
    }
    EXPECT_EQ(ScreenPixel(headers[1], 1, 1), RGB(255, 0, 0));
    // Red must not occur here in the standard drawing, or the check before would say nothing about
    // the mark.
    EXPECT_NE(ScreenPixel(headers[0], 1, 1), RGB(255, 0, 0));
    // Points just outside the mark, inside the item, on both sides of its right edge at 100, and
    // in the empty part behind it.
    const POINT same[] = {{5, 5}, {12, 12}, {99, 12}, {101, 12}, {150, 20}};
    for (POINT pt : same)
        EXPECT_EQ(ScreenPixel(headers[1], pt.x, pt.y), ScreenPixel(headers[0], pt.x, pt.y))
            << pt.x << "," << pt.y;
    // The standard drawing is there under the mark: edges and text, not one flat colour.
    std::set<COLORREF> row;
    for (int x = 0; x < 200; x += 2)
        row.insert(ScreenPixel(headers[1], x, 12));
    EXPECT_GT(row.size(), 2u);
}

// Owner-drawn items of a header reach the header's object, whether it derives from CWnd with a
// reflection entry or from the class library's header class.
class CReflectingHeader : public CWnd {
public:
    std::vector<UINT> m_drawn;

protected:
    // Not an override: CWnd has no such virtual for this call, so it is the map's reflection entry
    // that leads here.
    afx_msg void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
        EXPECT_EQ(lpDrawItemStruct->hwndItem, m_hWnd);
        m_drawn.push_back(lpDrawItemStruct->itemID);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingHeader, CWnd)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

class CDrawingHeaderCtrl : public CHeaderCtrl {
public:
    std::vector<UINT> m_drawn;
    // Needs no map entry, because the header class itself turns the reflected message into this
    // virtual call.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override {
        m_drawn.push_back(lpDrawItemStruct->itemID);
    }
};

TEST_F(WindowTest, OwnerDrawnItemsAreReflectedToTheControlsObject) {
    CReflectingHeader reflecting;
    CDrawingHeaderCtrl drawing;
    CWnd* objects[] = {&reflecting, &drawing};
    for (int i = 0; i < 2; ++i) {
        HWND h = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE, 0, 30 + 40 * i, 200, 24,
                                 m_wnd.m_hWnd, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        for (int item = 0; item < 2; ++item) {
            HDITEMA hdi{};
            hdi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            hdi.cxy = 80;
            // Only item 1 is owner-drawn, so each object should be asked for that item alone while
            // the control draws item 0.
            hdi.fmt = HDF_STRING | (item == 1 ? HDF_OWNERDRAW : 0);
            hdi.pszText = const_cast<LPSTR>("Name");
            ASSERT_EQ(SendMessageA(h, HDM_INSERTITEMA, item, reinterpret_cast<LPARAM>(&hdi)), item);
        }
        // Subclassed before UpdateWindow forces the painting, so the draw request finds the object
        // already in place.
        ASSERT_TRUE(objects[i]->SubclassWindow(h));
        UpdateWindow(h);
    }
    EXPECT_EQ(reflecting.m_drawn, std::vector<UINT>{1});
    EXPECT_EQ(drawing.m_drawn, std::vector<UINT>{1});
}

} // namespace
