// A form view of a plug-in loaded at run time: created from its class name in a frame, its
// template and strings found through the plug-in's extension module, its controls attached
// and exchanged, and its map reached by input and messages.
#include <afxwin.h>
#include <qx/display.h>

#include "TestForm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Posted messages reach their handlers only when the queue is pumped, so this has to run before a
// test reads what the handlers logged.
void Pump() {
    qxPumpMessages();
}

// Takes client coordinates of the window and converts them, since the mouse is injected at screen
// positions. The move comes first so that the pointer is over the window before the button goes
// down and up.
void ClickAt(CWnd& wnd, int x, int y) {
    CPoint pt(x, y);
    wnd.ClientToScreen(&pt);
    qxInjectMouse(QX_MOUSE_MOVE, pt.x, pt.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, pt.x, pt.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, pt.x, pt.y, 0);
    Pump();
}

void PressKey(UINT vk) {
    qxInjectKey(vk, TRUE);
    qxInjectKey(vk, FALSE);
    Pump();
}

// Hosts the plug-in's form in a frame for each test. The order matters both ways: the library is
// loaded before its class is looked up, and the windows are gone before it is unloaded, because
// the view's code lives in it.
class FormViewTest : public testing::Test {
protected:
    void SetUp() override {
        m_hPlugin = LoadLibraryA(QX_AFX_TEST_PLUGIN);
        ASSERT_NE(m_hPlugin, nullptr);
        // The class is found by name because loading the library registered it; after unloading,
        // the same lookup returns null.
        CRuntimeClass* pClass = CRuntimeClass::FromName("CTestFormView");
        ASSERT_NE(pClass, nullptr);
        ASSERT_TRUE(pClass->IsDerivedFrom(RUNTIME_CLASS(CFormView)));

        CCreateContext context;
        // The frame creates its view from this class while its own window is being created.
        context.m_pNewViewClass = pClass;
        m_pFrame = new CFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "form host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(0, 0, 500, 320), nullptr, nullptr, 0, &context));
        // This passes the initial update to the view and activates it, so it must come before the
        // active view is asked for.
        m_pFrame->InitialUpdateFrame(nullptr, TRUE);
        m_pView = m_pFrame->GetActiveView();
        ASSERT_NE(m_pView, nullptr);
        ASSERT_EQ(m_pView->GetRuntimeClass(), pClass);
        // The form's members are reached through the plug-in, which knows their class.
        auto probe = reinterpret_cast<PFNTESTFORMPROBE>(
            reinterpret_cast<void*>(GetProcAddress(m_hPlugin, "GetTestFormProbe")));
        ASSERT_NE(probe, nullptr);
        // The probe is filled with pointers to the view's own members, not with copies, so tests
        // can both read and change them.
        ASSERT_TRUE(probe(m_pView, &m_probe));
        Pump();
    }

    // This runs even when SetUp stopped at a failed assertion, so each step checks for null. Tests
    // that destroy the frame or free the library themselves clear the member to keep it from
    // happening twice.
    void TearDown() override {
        if (m_pFrame != nullptr && m_pFrame->m_hWnd != nullptr)
            m_pFrame->DestroyWindow(); // frame and view delete themselves
        Pump();
        // The temporary wrappers are dropped while the plug-in is still loaded.
        AfxDeleteTempMaps();
        if (m_hPlugin != nullptr)
            FreeLibrary(m_hPlugin);
    }

    HMODULE m_hPlugin = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    // Not owned: the view deletes itself along with its window.
    CView* m_pView = nullptr;
    // The pointers lead into the view and must not be used once it is destroyed.
    TestFormProbe m_probe{};
};

TEST_F(FormViewTest, ControlsAreAttachedAndChecksExchangedBothWays) {
    EXPECT_EQ(m_probe.pLog->initialUpdates, 1);
    EXPECT_EQ(m_pView->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    // Pairs a control's number in the template with the member that should be attached to it.
    struct Bound {
        int id;
        CWnd* pControl;
    } bound[] = {{IDC_CHECK1, m_probe.pFirst},    {IDC_CHECK2, m_probe.pSecond},
                 {IDC_EDIT, m_probe.pEdit},       {IDC_COMBO, m_probe.pCombo},
                 {IDC_BASEBUTTON, m_probe.pBase}, {IDC_OWNBUTTON, m_probe.pOwn},
                 {IDC_TREE, m_probe.pTree}};
    for (const auto& b : bound) {
        HWND hCtl = ::GetDlgItem(m_pView->m_hWnd, b.id);
        ASSERT_NE(hCtl, nullptr) << b.id;
        EXPECT_EQ(b.pControl->m_hWnd, hCtl) << b.id;
        // The permanent lookup returns null instead of making a temporary wrapper, so a match
        // proves that the member itself is attached. Together with the line above, the link is
        // checked in both directions.
        EXPECT_EQ(CWnd::FromHandlePermanent(hCtl), b.pControl) << b.id;
    }

    // The initial update showed the variables (1, 0) in the check boxes.
    EXPECT_EQ(m_probe.pFirst->GetCheck(), BST_CHECKED);
    EXPECT_EQ(m_probe.pSecond->GetCheck(), BST_UNCHECKED);

    m_probe.pFirst->SetCheck(BST_UNCHECKED);
    m_probe.pSecond->SetCheck(BST_CHECKED);
    // TRUE copies from the controls into the variables; FALSE, further down, copies from the
    // variables into the controls.
    EXPECT_TRUE(m_pView->UpdateData(TRUE));
    EXPECT_EQ(*m_probe.pbFirst, 0);
    EXPECT_EQ(*m_probe.pbSecond, 1);

    *m_probe.pbFirst = 1;
    *m_probe.pbSecond = 7; // out of range: shown unchecked
    EXPECT_TRUE(m_pView->UpdateData(FALSE));
    EXPECT_EQ(m_probe.pFirst->GetCheck(), BST_CHECKED);
    EXPECT_EQ(m_probe.pSecond->GetCheck(), BST_UNCHECKED);
    // The exchange also corrects the variable: the 7 has become 0.
    EXPECT_EQ(*m_probe.pbSecond, 0);
}

TEST_F(FormViewTest, InputReachesTheHandlersOfTheMap) {
    CRect rc;
    m_probe.pFirst->GetClientRect(&rc);
    ClickAt(*m_probe.pFirst, 5, rc.Height() / 2);
    EXPECT_EQ(m_probe.pLog->check1Clicked, 1);
    // The box started out checked, so one click that both notifies and toggles leaves it
    // unchecked.
    EXPECT_EQ(m_probe.pFirst->GetCheck(), BST_UNCHECKED);

    m_probe.pEdit->SetFocus();
    qxInjectText("ab");
    Pump();
    // Each typed character reports one change.
    EXPECT_EQ(m_probe.pLog->editChanged, 2);

    // Selecting from code sends no change notification, so the count of 1 below comes from the key
    // alone.
    m_probe.pCombo->SetCurSel(0);
    m_probe.pCombo->SetFocus();
    PressKey(VK_DOWN);
    EXPECT_EQ(m_probe.pCombo->GetCurSel(), 1);
    EXPECT_EQ(m_probe.pLog->comboChanged, 1);

    // The base class's entry is reached through the chain.
    m_probe.pBase->GetClientRect(&rc);
    ClickAt(*m_probe.pBase, rc.Width() / 2, rc.Height() / 2);
    EXPECT_EQ(m_probe.pLog->baseClicked, 1);

    // A control that handles its own notification keeps it from its parent.
    m_probe.pOwn->GetClientRect(&rc);
    ClickAt(*m_probe.pOwn, rc.Width() / 2, rc.Height() / 2);
    EXPECT_EQ(*m_probe.pReflected, 1);
    EXPECT_EQ(m_probe.pLog->ownClicked, 0);
}

TEST_F(FormViewTest, TreeClicksAndSelectionReachTheMap) {
    CTreeCtrl& tree = *m_probe.pTree;
    HTREEITEM hAlpha = tree.InsertItem("alpha", 0, 0);
    HTREEITEM hBeta = tree.InsertItem("beta", 0, 0);
    tree.InsertItem("gamma", 0, 0);
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree.GetRootItem(), hAlpha);
    EXPECT_EQ(tree.GetNextSiblingItem(hAlpha), hBeta);
    EXPECT_EQ(tree.GetChildItem(TVI_ROOT), hAlpha);
    EXPECT_STREQ(tree.GetItemText(hBeta), "beta");

    CRect rc;
    // TRUE asks for the rectangle of the label only, so a point two pixels in from its left edge
    // hits the text.
    ASSERT_TRUE(tree.GetItemRect(hBeta, &rc, TRUE));
    // Gaining the focus selects the first item; with the focus there the click alone selects.
    tree.SetFocus();
    EXPECT_EQ(tree.GetSelectedItem(), hAlpha);
    EXPECT_EQ(m_probe.pLog->treeSelChanged, 1);
    tree.SelectItem(nullptr);
    // The counter is cleared after the selection is removed, so that only the change made by the
    // click is counted.
    m_probe.pLog->treeSelChanged = 0;
    ClickAt(tree, rc.left + 2, rc.CenterPoint().y);
    EXPECT_EQ(m_probe.pLog->treeClicked, 1);
    EXPECT_EQ(m_probe.pLog->treeSelChanged, 1);
    EXPECT_EQ(m_probe.pLog->hNewSelection, hBeta);
    EXPECT_EQ(tree.GetSelectedItem(), hBeta);

    // Check boxes are state images 1 (unchecked) and 2 (checked).
    EXPECT_TRUE(tree.SetCheck(hAlpha, TRUE));
    EXPECT_TRUE(tree.GetCheck(hAlpha));
    // The macro shifts the image index into bits 12 to 15 of the state: index 2 is 0x2000 and
    // index 1 is 0x1000.
    EXPECT_EQ(tree.GetItemState(hAlpha, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_TRUE(tree.SetCheck(hAlpha, FALSE));
    EXPECT_FALSE(tree.GetCheck(hAlpha));
    EXPECT_EQ(tree.GetItemState(hAlpha, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));

    // The wrappers' item, hit-test and image-list messages.
    EXPECT_TRUE(tree.SelectItem(hAlpha));
    EXPECT_EQ(tree.GetSelectedItem(), hAlpha);
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(rc.left + 2, rc.CenterPoint().y), &flags), hBeta);
    EXPECT_NE(flags & TVHT_ONITEMLABEL, 0u) << flags;
    TVITEMA set{};
    set.hItem = hBeta;
    // The mask names the fields that count, so only the parameter is set and the item's text stays
    // untouched.
    set.mask = TVIF_PARAM;
    set.lParam = 4242;
    EXPECT_TRUE(tree.SetItem(&set));
    TVITEMA got{};
    got.hItem = hBeta;
    got.mask = TVIF_PARAM;
    ASSERT_TRUE(tree.GetItem(&got));
    EXPECT_EQ(got.lParam, 4242);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    // Passing null takes the list off the tree and returns the one set just before. That also
    // keeps the tree from holding a list that is destroyed at the end of the test.
    CImageList* pPrevious = tree.SetImageList(nullptr, TVSIL_NORMAL);
    ASSERT_NE(pPrevious, nullptr);
    EXPECT_EQ(pPrevious->GetSafeHandle(), images.GetSafeHandle());

    // A text this long shows that reading an item's text is not limited to a short buffer.
    std::string longText(700, 'x');
    EXPECT_TRUE(tree.SetItemText(hBeta, longText.c_str()));
    EXPECT_EQ(std::string(tree.GetItemText(hBeta)), longText);
    EXPECT_TRUE(tree.DeleteItem(hAlpha));
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(FormViewTest, FocusReturnsToItsControlWhenTheViewIsActivatedAgain) {
    HWND hEdit = m_probe.pEdit->m_hWnd;
    m_probe.pEdit->SetFocus();
    // Deactivating the view is the moment at which it must remember which control had the focus.
    m_pFrame->SetActiveView(nullptr);
    ::SetFocus(m_pFrame->m_hWnd);
    // Without this check the test could pass simply because the focus had never left the edit
    // control.
    ASSERT_EQ(::GetFocus(), m_pFrame->m_hWnd);
    m_pFrame->SetActiveView(m_pView);
    EXPECT_EQ(::GetFocus(), hEdit);
    // The frame hands its focus to the view, which hands it to the same control.
    ::SetFocus(nullptr);
    m_pFrame->SetFocus();
    EXPECT_EQ(::GetFocus(), hEdit);
}

// A page is switched by destroying its view while the frame stays.
TEST_F(FormViewTest, TheFrameForgetsAViewDestroyedBeforeIt) {
    m_pView->DestroyWindow(); // the view deletes itself
    m_pView = nullptr;
    // The frame must drop its pointer when the view goes, or the SetFocus below would be passed on
    // to a deleted object.
    EXPECT_EQ(m_pFrame->GetActiveView(), nullptr);
    m_pFrame->SetFocus();
    EXPECT_EQ(::GetFocus(), m_pFrame->m_hWnd);
}

TEST_F(FormViewTest, UserAndRegisteredMessagesReachTheirHandlers) {
    // The result carries 3 in the hundreds and 4 in the units, so a lost or swapped parameter
    // would show.
    EXPECT_EQ(m_pView->SendMessage(WM_TESTFORM_USER, 3, 4), 304);
    // The number is assigned at run time, and registering the same name again yields the same
    // number, which is how test and plug-in agree on it.
    UINT registered = RegisterWindowMessageA(TESTFORM_REGISTERED_MESSAGE);
    ASSERT_NE(registered, 0u);
    EXPECT_TRUE(m_pView->PostMessage(registered));
    Pump();
    EXPECT_EQ(m_probe.pLog->registered, 1);
    // Sending returns the handler's result directly, which posting cannot do. It comes after the
    // log check because it runs the handler once more.
    EXPECT_EQ(m_pView->SendMessage(registered), 77);
}

TEST_F(FormViewTest, ThePluginsResourcesLeaveWithIt) {
    CString text;
    EXPECT_TRUE(text.LoadString(IDS_PLUGIN_TEXT));
    EXPECT_STREQ(text, "from the plug-in");
    HINSTANCE hModule = AfxFindResourceHandle(MAKEINTRESOURCEA(IDD_TESTFORM), RT_DIALOG);
    // Comparing module handles shows that the template comes from the plug-in and not from the
    // application.
    EXPECT_EQ(hModule, m_hPlugin);

    // The view must be destroyed while its code is still loaded.
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
    Pump();
    ASSERT_TRUE(FreeLibrary(m_hPlugin));
    m_hPlugin = nullptr;
    EXPECT_EQ(CRuntimeClass::FromName("CTestFormView"), nullptr);
    CString after;
    EXPECT_FALSE(after.LoadString(IDS_PLUGIN_TEXT));
}

// A form on a template that no module has.
class CMissingForm : public CFormView {
public:
    // The count is static because it is read after the object has gone.
    static int s_nDeleted;
    CMissingForm() : CFormView(12345u) {}
    ~CMissingForm() override { ++s_nDeleted; }
};
int CMissingForm::s_nDeleted = 0;

TEST(FormView, MissingTemplateFailsAndReleasesTheView) {
    auto* pForm = new CMissingForm;
    // The failed call deletes the form itself, so the test must not use or delete the pointer
    // afterwards. A count of exactly 1 also rules out a second deletion.
    EXPECT_FALSE(pForm->Create(nullptr, nullptr, WS_CHILD, CRect(),
                               CWnd::FromHandle(GetDesktopWindow()), AFX_IDW_PANE_FIRST));
    EXPECT_EQ(CMissingForm::s_nDeleted, 1);
}

} // namespace
