// Views and frames: CView, CFormView on a dialog template, CFrameWnd hosting a view.
#pragma once

#include <windows.h>

#include "afxwnd.h"

class CDocument;
class CView;
class CFrameWnd;

// What a frame hands to the view it creates.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

// A child window that presents something inside a frame. Views are made with new (or
// CreateObject) and delete themselves when their window is destroyed.
class QX_EXPORT CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    // Called once after the frame created its views (WM_INITIALUPDATE); calls OnUpdate.
    virtual void OnInitialUpdate();
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;

protected:
    CView() = default;
    virtual void OnDraw(CDC* pDC);
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The frame's activation of a view: the view being activated takes the focus.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    void PostNcDestroy() override;

    afx_msg void OnPaint();
    // Leaves the frame's active view, so that the frame never calls a destroyed view.
    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    friend class CFrameWnd;
};

// A view whose window and controls come from a dialog template of the resource chain.
class QX_EXPORT CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    // Creates the dialog from the template (searched in the resource chain) as a child of
    // pParentWnd, with id nID, moved to rect unless rect is empty (then it keeps the
    // template's size), shown when dwStyle has WS_VISIBLE. FALSE when the template is missing
    // or the dialog cannot be made; the object has then been handed to PostNcDestroy.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
    // Data exchange towards the controls, then CView's initial update.
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LPCSTR m_lpszTemplateName;

protected:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCSTR lpszTemplateName);
    void OnDraw(CDC* pDC) override;
    // Keeps the control that had the focus when the view is deactivated and gives it back
    // when it is activated again.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    BOOL SaveFocusControl();

    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

    HWND m_hWndFocus = nullptr;
    CString m_strTemplateName; // keeps a named template's text
};

// A top-level (or child) window hosting one view that fills its client area. Frames are made
// with new and delete themselves when their window is destroyed.
class QX_EXPORT CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;
    CFrameWnd() = default;

    // Creates the frame; with pContext->m_pNewViewClass its view is created in WM_CREATE.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr,
                LPCSTR lpszMenuName = nullptr, DWORD dwExStyle = 0,
                CCreateContext* pContext = nullptr);
    // Creates an object of pContext->m_pNewViewClass and its window as child nID. Returns the
    // view, or NULL when the class is not a creatable window class or its window failed.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    CView* GetActiveView() const { return m_pViewActive; }
    // Makes pViewNew the active view, telling the old and the new view (bNotify).
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    // Activates the first view if none is, sends WM_INITIALUPDATE to every descendant and
    // shows the frame (bMakeVisible).
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Sizes the view to the client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Commands go to the active view first, then to the frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CView* m_pViewActive = nullptr;
};
