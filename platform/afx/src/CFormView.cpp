// CFormView: a view made from a dialog template found in the resource chain.
#include <afxwin.h>
#include <qx/diagnostics.h>

namespace {

// The form being created on this thread: the dialog's first message to AfxFormDlgProc
// attaches it and subclasses the dialog window.
thread_local CFormView* t_pFormInit = nullptr;

INT_PTR CALLBACK AfxFormDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    if (t_pFormInit != nullptr && CWnd::FromHandlePermanent(hWnd) == nullptr) {
        CFormView* pForm = t_pFormInit;
        t_pFormInit = nullptr;
        pForm->SubclassWindow(hWnd);
    }
    // Everything else reaches the object through the subclassed procedure; WM_INITDIALOG
    // answers TRUE so that the dialog manager focuses the first control.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

} // namespace

IMPLEMENT_DYNAMIC(CFormView, CView)

BEGIN_MESSAGE_MAP(CFormView, CView)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)) {}

CFormView::CFormView(LPCSTR lpszTemplateName) {
    if (lpszTemplateName != nullptr && !IS_INTRESOURCE(lpszTemplateName)) {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    } else {
        m_lpszTemplateName = lpszTemplateName;
    }
}

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext*) {
    HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC hResource = ::FindResourceA(hInst, m_lpszTemplateName, RT_DIALOG);
    auto* pTemplate =
        hResource ? static_cast<LPCDLGTEMPLATEA>(::LockResource(::LoadResource(hInst, hResource)))
                  : nullptr;
    if (pTemplate == nullptr) {
        if (IS_INTRESOURCE(m_lpszTemplateName))
            qxLog(QXLOG_ERROR, "afx", "form view: no dialog template %u in the resource chain",
                  static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName)));
        else
            qxLog(QXLOG_ERROR, "afx", "form view: no dialog template \"%s\" in the resource chain",
                  m_lpszTemplateName);
        PostNcDestroy();
        return FALSE;
    }
    CFormView* pOuter = t_pFormInit;
    t_pFormInit = this;
    HWND hWnd = ::CreateDialogIndirectParamA(
        hInst, pTemplate, pParentWnd ? pParentWnd->m_hWnd : nullptr, AfxFormDlgProc, 0);
    bool attached = t_pFormInit != this;
    t_pFormInit = pOuter;
    if (hWnd == nullptr) {
        // A dialog that never reached this object leaves it unreleased.
        if (!attached)
            PostNcDestroy();
        return FALSE;
    }
    if (m_hWnd == nullptr && !SubclassWindow(hWnd)) {
        ::DestroyWindow(hWnd);
        PostNcDestroy();
        return FALSE;
    }
    SetDlgCtrlID(static_cast<int>(nID));
    CRect rc(rect);
    if (!rc.IsRectEmpty())
        SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

void CFormView::OnInitialUpdate() {
    if (!UpdateData(FALSE))
        qxLog(QXLOG_WARNING, "afx", "form view: data exchange towards the controls failed");
    CView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
    // Keys of the form's controls get the dialog keys: Tab, arrows in groups, Enter, Escape.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd != nullptr &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

BOOL CFormView::SaveFocusControl() {
    HWND hWndFocus = ::GetFocus();
    if (hWndFocus != nullptr && ::IsChild(m_hWnd, hWndFocus)) {
        m_hWndFocus = hWndFocus;
        return TRUE;
    }
    return FALSE;
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    // The focus already within the form stays where it is.
    if (SaveFocusControl())
        return;
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CFormView::OnSetFocus(CWnd* pOldWnd) {
    if (m_hWndFocus != nullptr && ::IsWindow(m_hWndFocus) && ::IsChild(m_hWnd, m_hWndFocus)) {
        ::SetFocus(m_hWndFocus);
        return;
    }
    m_hWndFocus = nullptr;
    if (HWND hFirst = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE)) {
        ::SetFocus(hFirst);
        return;
    }
    CView::OnSetFocus(pOldWnd);
}
