// The frame: layout, the target tree, the page pane, the focus between them, the menu
// messages and closing.
#include "MainFrame.h"

#include "Console.h"
#include "ConsoleTexts.h"

#include <ctime>

namespace qx::console {

namespace {

// Builds the console's window and carries its messages to the Console object. CreateFrame makes
// the window and its child controls, fills the tree, lays everything out and only then shows it.
// Each tree item carries a node handle, which leads from a selection back to a target; m_quiet
// keeps selections made by the frame itself from being reported. HostPage and RemovePage put a
// page into the pane and take it out, and WindowProc sends closing, menu and tree messages to
// their handlers.
constexpr UINT kTreeId = 0xE800;
constexpr UINT kStatusId = 0xE801;
constexpr UINT kMarkId = 0xE802;
constexpr int kTreeWidth = 240;
constexpr int kStatusHeight = 22;
constexpr int kMarkWidth = 120;

bool Within(HWND outer, HWND h) {
    return outer && h && (h == outer || ::IsChild(outer, h));
}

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
    // The tree's text is not shown; it names the tree for screen readers.
    if (!m_tree.CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEWA, Say(Text::MachineTree, hu),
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
        HTREEITEM machine = m_tree.InsertItem(m_console.TreeLabel(i).c_str());
        m_tree.SetItemData(machine, Targets::NodeHandle(TreeNode{i, false}));
        HTREEITEM component = m_tree.InsertItem(m_console.DisplayName().c_str(), machine);
        m_tree.SetItemData(component, Targets::NodeHandle(TreeNode{i, true}));
        m_tree.Expand(machine, TVE_EXPAND);
    }
    m_quiet = false;
    ShowTarget(m_console.TargetList().CurrentIndex());
}

// Searches both levels of the tree for the component's handle. An index that has no item leaves
// the selection alone.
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
    m_pageFocus = nullptr;
    pView->SetFocus();
    return pView;
}

void MainFrame::RemovePage(CView* pPage) {
    if (GetActiveView() == pPage)
        SetActiveView(nullptr, FALSE);
    bool hadFocus = Within(pPage->GetSafeHwnd(), ::GetFocus()) || !::GetFocus();
    pPage->DestroyWindow();
    m_pageFocus = nullptr;
    if (hadFocus)
        m_tree.SetFocus();
}

void MainFrame::FocusPage() {
    CView* page = m_console.Page();
    if (!page)
        return;
    HWND pageWnd = page->GetSafeHwnd();
    if (Within(pageWnd, m_pageFocus) && m_pageFocus != pageWnd && ::IsWindowVisible(m_pageFocus) &&
        ::IsWindowEnabled(m_pageFocus)) {
        ::SetFocus(m_pageFocus);
        return;
    }
    // The page's own rule: its last control, else its first tab stop.
    page->SetFocus();
}

void MainFrame::FocusTree() {
    m_tree.SetFocus();
}

bool MainFrame::PageHasFocus() const {
    CView* page = m_console.Page();
    return page && Within(page->GetSafeHwnd(), ::GetFocus());
}

void MainFrame::CyclePane(bool) {
    // Two panes: either direction goes to the other one.
    if (PageHasFocus() || !m_console.Page()) {
        if (PageHasFocus())
            m_pageFocus = ::GetFocus();
        FocusTree();
    } else {
        FocusPage();
    }
}

bool MainFrame::TabWithoutFocus(MSG* pMsg) {
    CView* page = m_console.Page();
    if (!page || ::GetFocus() || pMsg->wParam != VK_TAB || pMsg->hwnd != m_hWnd)
        return false;
    // The key reached the frame because nothing has the focus; the page's dialog keys take
    // it as if it had come to the page, and go on from the control that had the focus.
    MSG asPage = *pMsg;
    asPage.hwnd = page->GetSafeHwnd();
    asPage.message = WM_KEYDOWN;
    return page->PreTranslateMessage(&asPage) != FALSE;
}

void MainFrame::BeforeInput(const MSG& msg) {
    if (CView* page = m_console.Page(); page && Within(page->GetSafeHwnd(), ::GetFocus()))
        m_pageFocus = ::GetFocus();
    (void)msg;
}

void MainFrame::AfterInput(const MSG& msg) {
    CView* page = m_console.Page();
    if (!page || (msg.message != WM_LBUTTONDOWN && msg.message != WM_RBUTTONDOWN))
        return;
    // A click on the page's background, a label or a group box focuses the page too.
    if (Within(page->GetSafeHwnd(), msg.hwnd) && !PageHasFocus() && ::IsWindow(msg.hwnd))
        FocusPage();
}

void MainFrame::UpdateState() {
    bool hu = m_console.Hungarian();
    std::string target = m_console.TargetLabel(m_console.TargetList().CurrentIndex());
    std::string title = std::string(Say(Text::TitleApp, hu)) + " - " + m_console.DisplayName() +
                        " - " + target + (m_console.Modified() ? " *" : "");
    SetWindowText(title.c_str());
    m_status.SetWindowText(target.c_str());
    std::string mark;
    if (m_console.Modified()) {
        mark = Say(Text::StatusModified, hu);
    } else if (std::time_t at = m_console.SavedAt()) {
        char clock[16] = "";
        std::tm local{};
        localtime_r(&at, &local);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
        mark = Fill(Say(Text::StatusSaved, hu), {clock});
    } else {
        mark = Say(Text::StatusReady, hu);
    }
    m_mark.SetWindowText(mark.c_str());
}

// Replaces the CFrameWnd layout altogether. It can run while the window is still being created,
// hence the handle tests. A client area of 1000 by 600 gives the tree 240 by 578, the page 760 by
// 578, and below them the status text 880 and the mark 120 wide.
void MainFrame::RecalcLayout(BOOL) {
    CRect rc;
    GetClientRect(&rc);
    // In an area lower than the status bar this is 0: the tree gets no height and the status
    // fields take what there is.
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

BOOL MainFrame::OnTreeSelectionChanging(const NMTREEVIEWA& change) {
    TreeNode node;
    if (m_quiet || !change.itemNew.hItem ||
        !m_console.TargetList().Node(static_cast<DWORD>(m_tree.GetItemData(change.itemNew.hItem)),
                                     node))
        return FALSE;
    return m_console.MayLeaveTarget(node.target) ? FALSE : TRUE;
}

void MainFrame::OnTreeSelection() {
    if (m_quiet)
        return;
    HTREEITEM item = m_tree.GetSelectedItem();
    TreeNode node;
    if (!item || !m_console.TargetList().Node(static_cast<DWORD>(m_tree.GetItemData(item)), node))
        return;
    const bool hadPage = m_console.Page() != nullptr;
    m_console.SelectTarget(node.target);
    // Selecting the component opens its page there; a machine keeps whatever is open (a page
    // the switch closed, since the target may not be read, stays closed).
    if (node.component && !hadPage && !m_console.Page()) {
        m_console.OpenPage();
        // The user is still in the tree: the page opens beside it.
        if (m_console.Page())
            FocusTree();
    }
}

void MainFrame::OpenFromTree() {
    HTREEITEM item = m_tree.GetSelectedItem();
    TreeNode node;
    if (!item || !m_console.TargetList().Node(static_cast<DWORD>(m_tree.GetItemData(item)), node))
        return;
    if (!node.component && !m_console.Page()) {
        m_tree.Expand(item, TVE_TOGGLE);
        return;
    }
    m_console.OpenPage();
    if (m_console.Page())
        FocusPage();
}

HTREEITEM MainFrame::TreeItemAt(POINT screen) {
    m_tree.ScreenToClient(&screen);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(screen, &flags);
    return (flags & TVHT_ONITEM) ? item : nullptr;
}

void MainFrame::ShowTreeMenu(std::optional<POINT> at) {
    HTREEITEM item = m_tree.GetSelectedItem();
    if (at) {
        HTREEITEM hit = TreeItemAt(*at);
        if (!hit)
            return;
        if (hit != item) {
            m_tree.SelectItem(hit);
            if (m_tree.GetSelectedItem() != hit)
                return; // the user kept the old target
        }
        item = hit;
    }
    if (!item)
        return;
    POINT where;
    if (at) {
        where = *at;
    } else {
        RECT r{};
        m_tree.GetItemRect(item, &r, TRUE);
        where = POINT{r.left, r.bottom};
        m_tree.ClientToScreen(&where);
    }
    ConsoleMenus& menus = m_console.Menus();
    HMENU popup = CreatePopupMenu();
    for (const auto& [text, id] : menus.GroupCommands())
        AppendMenuA(popup, MF_STRING, id, text.c_str());
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_STRING, kCmdRefresh, Say(Text::MenuRefresh, m_console.Hungarian()));
    menus.UpdatePopup(popup);
    UINT id = static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                               where.x, where.y, 0, m_hWnd, nullptr));
    DestroyMenu(popup);
    if (id)
        menus.RunCommand(id);
}

void MainFrame::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
    std::string text;
    // Flags of 0xFFFF with a null menu mean that the menu was closed. For an item that opens a
    // pop-up, `id` is a position and not a command, so it must not be looked up.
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
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            m_console.FrameDeactivated();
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
        if (lParam == 0 && HIWORD(wParam) == 0 && m_console.Menus().RunCommand(LOWORD(wParam)))
            return 0;
        break;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr || hdr->idFrom != kTreeId)
            break;
        switch (hdr->code) {
        case TVN_SELCHANGINGA:
            return OnTreeSelectionChanging(*reinterpret_cast<NMTREEVIEWA*>(lParam));
        case TVN_SELCHANGEDA:
            OnTreeSelection();
            return 0;
        case NM_CLICK: {
            // A click on the component's item that is selected already (as it is at start)
            // changes no selection, and opens its page all the same.
            POINT p;
            GetCursorPos(&p);
            HTREEITEM hit = TreeItemAt(p);
            if (hit && hit == m_tree.GetSelectedItem() && !m_console.Page())
                OnTreeSelection();
            return 0;
        }
        case NM_DBLCLK:
            if (TreeItemAt([] {
                    POINT p;
                    GetCursorPos(&p);
                    return p;
                }())) {
                OpenFromTree();
                return 1; // the page opens instead of the item folding
            }
            return 0;
        case NM_RCLICK: {
            POINT p;
            GetCursorPos(&p);
            ShowTreeMenu(p);
            return 1;
        }
        case TVN_KEYDOWN: {
            WORD key = reinterpret_cast<NMTVKEYDOWN*>(lParam)->wVKey;
            if (key == VK_RETURN)
                OpenFromTree();
            else if (key == VK_APPS)
                ShowTreeMenu(std::nullopt);
            return 0;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

void MainFrame::PostNcDestroy() {
    // Must come first, because the base class deletes this frame.
    m_console.FrameDestroyed();
    CFrameWnd::PostNcDestroy();
}

} // namespace qx::console
