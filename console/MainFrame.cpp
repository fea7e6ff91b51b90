// The frame: layout, the target tree, the page pane, the menu messages and closing.
#include "MainFrame.h"

#include "Console.h"
#include "ConsoleTexts.h"
#include "TestAlert.h"

namespace qxconsole {

namespace {

constexpr UINT kTreeId = 0xE800;
constexpr UINT kStatusId = 0xE801;
constexpr UINT kMarkId = 0xE802;
constexpr int kTreeWidth = 240;
constexpr int kStatusHeight = 22;
constexpr int kMarkWidth = 120;

} // namespace

MainFrame::MainFrame(Console& console) : m_console(console) {}

BOOL MainFrame::CreateFrame() {
    bool hu = m_console.Hungarian();
    if (!CreateEx(0, nullptr, Say(Text::TitleApp, hu), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                  m_console.Menus().Bar(), nullptr))
        return FALSE;
    m_console.Menus().Attached();
    CRect none(0, 0, 0, 0);
    if (!m_tree.CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                             TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                         none, this, kTreeId) ||
        !m_status.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, none, this,
                         kStatusId) ||
        !m_mark.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, none, this, kMarkId))
        return FALSE;
    m_status.ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED);
    m_mark.ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (CWnd* pWnd :
         {static_cast<CWnd*>(&m_tree), static_cast<CWnd*>(&m_status), static_cast<CWnd*>(&m_mark)})
        pWnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    FillTree();
    RecalcLayout();
    UpdateState();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    m_tree.SetFocus();
    return TRUE;
}

void MainFrame::FillTree() {
    m_quiet = true;
    m_tree.DeleteAllItems();
    const auto& all = m_console.TargetList().All();
    for (size_t i = 0; i < all.size(); ++i) {
        HTREEITEM machine = m_tree.InsertItem(m_console.TargetLabel(i).c_str());
        m_tree.SetItemData(machine, Targets::NodeHandle(TreeNode{i, false}));
        HTREEITEM component = m_tree.InsertItem(m_console.DisplayName().c_str(), machine);
        m_tree.SetItemData(component, Targets::NodeHandle(TreeNode{i, true}));
        m_tree.Expand(machine, TVE_EXPAND);
    }
    m_quiet = false;
    ShowTarget(m_console.TargetList().CurrentIndex());
}

void MainFrame::ShowTarget(size_t index) {
    m_quiet = true;
    DWORD wanted = Targets::NodeHandle(TreeNode{index, true});
    for (HTREEITEM machine = m_tree.GetRootItem(); machine;
         machine = m_tree.GetNextSiblingItem(machine))
        for (HTREEITEM item = m_tree.GetChildItem(machine); item;
             item = m_tree.GetNextSiblingItem(item))
            if (m_tree.GetItemData(item) == wanted)
                m_tree.SelectItem(item);
    m_quiet = false;
}

CView* MainFrame::HostPage(CRuntimeClass* pClass) {
    CCreateContext context;
    context.m_pNewViewClass = pClass;
    CWnd* pWnd = CreateView(&context, AFX_IDW_PANE_FIRST);
    if (!pWnd)
        return nullptr;
    if (!pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
        pWnd->DestroyWindow();
        return nullptr;
    }
    auto* pView = static_cast<CView*>(pWnd);
    pView->SendMessage(WM_INITIALUPDATE);
    if (!::IsWindow(pView->GetSafeHwnd()))
        return nullptr;
    SetActiveView(pView);
    RecalcLayout();
    pView->SetFocus();
    return pView;
}

void MainFrame::RemovePage(CView* pPage) {
    if (GetActiveView() == pPage)
        SetActiveView(nullptr, FALSE);
    pPage->DestroyWindow();
    m_tree.SetFocus();
}

void MainFrame::UpdateState() {
    bool hu = m_console.Hungarian();
    std::string target = m_console.TargetLabel(m_console.TargetList().CurrentIndex());
    std::string title = std::string(Say(Text::TitleApp, hu)) + " - " + m_console.DisplayName() +
                        " - " + target + (m_console.Modified() ? " *" : "");
    SetWindowText(title.c_str());
    m_status.SetWindowText(target.c_str());
    m_mark.SetWindowText(m_console.Modified() ? Say(Text::StatusModified, hu)
                                              : Say(Text::StatusReady, hu));
}

void MainFrame::RecalcLayout(BOOL) {
    CRect rc;
    GetClientRect(&rc);
    int bottom = std::max<int>(rc.top, rc.bottom - kStatusHeight);
    if (m_tree.GetSafeHwnd())
        m_tree.MoveWindow(0, 0, kTreeWidth, bottom);
    if (m_status.GetSafeHwnd())
        m_status.MoveWindow(0, bottom, std::max(0, rc.Width() - kMarkWidth), rc.bottom - bottom);
    if (m_mark.GetSafeHwnd())
        m_mark.MoveWindow(std::max(0, rc.Width() - kMarkWidth), bottom, kMarkWidth,
                          rc.bottom - bottom);
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(pane, kTreeWidth, 0, std::max(0, rc.Width() - kTreeWidth), bottom, TRUE);
}

void MainFrame::OnTreeSelection() {
    if (m_quiet)
        return;
    HTREEITEM item = m_tree.GetSelectedItem();
    TreeNode node;
    if (item && m_console.TargetList().Node(static_cast<DWORD>(m_tree.GetItemData(item)), node))
        m_console.SelectTarget(node.target);
}

void MainFrame::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
    std::string text;
    if (!(flags == 0xFFFF && !menu) && !(flags & MF_POPUP))
        text = m_console.Menus().Description(id);
    if (text.empty())
        UpdateState();
    else
        m_status.SetWindowText(text.c_str());
}

LRESULT MainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        m_console.Exit();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ERASEBKGND: {
        // Without a page the pane shows the face colour the page would have.
        CRect rc;
        GetClientRect(&rc);
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_INITMENUPOPUP:
        m_console.Menus().UpdatePopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    case WM_COMMAND:
        if (lParam == 0 && HIWORD(wParam) == 0) {
            UINT id = LOWORD(wParam);
            if (id == kCmdExit) {
                m_console.Exit();
                return 0;
            }
            if (id == kCmdRefresh) {
                m_console.Refresh();
                return 0;
            }
            if (id == kCmdAbout) {
                bool hu = m_console.Hungarian();
                ::MessageBoxA(m_hWnd, Say(Text::AboutText, hu), Say(Text::TitleApp, hu),
                              MB_OK | MB_ICONINFORMATION);
                return 0;
            }
            if (id == kCmdTestAlert) {
                SendTestAlert(m_hWnd, m_console.Hungarian());
                return 0;
            }
            if (m_console.Menus().RunCommand(id))
                return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->idFrom == kTreeId && hdr->code == TVN_SELCHANGEDA) {
            OnTreeSelection();
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

void MainFrame::PostNcDestroy() {
    m_console.FrameDestroyed();
    CFrameWnd::PostNcDestroy();
}

} // namespace qxconsole
