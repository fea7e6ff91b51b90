// CFrameWnd: a self-deleting frame that hosts one view in its client area.
#include <afxwin.h>
#include <qx/diagnostics.h>

#include "WindowClasses.h"

// Runs a frame window whose client area is filled by the child with the id AFX_IDW_PANE_FIRST.
// Create passes the context on to OnCreate, which builds the view from its runtime class;
// InitialUpdateFrame then adopts that pane as the active view if none is set and sends
// WM_INITIALUPDATE to the descendants. m_pViewActive is the shared state: commands and the focus
// go to it first. The object deletes itself in PostNcDestroy, so it must be created with new.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr)
        cs.lpszClass = qx::afx::kFrameOrViewClass;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR, DWORD dwExStyle, CCreateContext* pContext) {
    // The default rectangle leaves position and size to the window system.
    int width = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    // The height tests rect.left as well: rectDefault has CW_USEDEFAULT in left and top but 0 in
    // right and bottom, and 0 - CW_USEDEFAULT would overflow an int.
    int height = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, width,
                    height, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, pContext);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // No context, or one without a view class, gives a frame without a view. A requested view that
    // cannot be made returns -1, which makes the window creation fail.
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr &&
        CreateView(pContext) == nullptr)
        return -1;
    return 0;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return nullptr;
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    if (pObject == nullptr) {
        qxLog(QXLOG_ERROR, "afx", "frame: cannot create a view of class %s",
              pContext->m_pNewViewClass->m_lpszClassName);
        return nullptr;
    }
    if (!pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
        qxLog(QXLOG_ERROR, "afx", "frame: class %s is not a window class",
              pContext->m_pNewViewClass->m_lpszClassName);
        // The object has no window yet, so no PostNcDestroy will come to free it.
        delete pObject;
        return nullptr;
    }
    auto* pView = static_cast<CWnd*>(pObject);
    pContext->m_pCurrentFrame = this;
    // A failed Create has handed the view to its PostNcDestroy already.
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID,
                       pContext))
        return nullptr;
    RecalcLayout();
    return pView;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // The new view is stored before the notifications, so a handler that looks at the frame
    // already finds it. The old view is told first.
    m_pViewActive = pViewNew;
    if (!bNotify)
        return;
    if (pViewOld != nullptr)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    if (pViewNew != nullptr)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    if (m_pViewActive == nullptr) {
        CWnd* pPane = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
        // FALSE holds back the activation call; it follows at the end, once the views are updated
        // and the window is shown.
        if (pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CView)))
            SetActiveView(static_cast<CView*>(pPane), FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (bMakeVisible) {
        ShowWindow(SW_SHOW);
        UpdateWindow();
        if (m_pViewActive != nullptr)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
}

void CFrameWnd::RecalcLayout(BOOL) {
    // WM_SIZE can arrive before a pane exists, in which case there is nothing to lay out.
    HWND hPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (hPane == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    ::MoveWindow(hPane, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::PostNcDestroy() {
    delete this;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has no useful client area, so the pane keeps its last size.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnDestroy() {
    // The view goes with its window; the frame must not call it afterwards.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}
