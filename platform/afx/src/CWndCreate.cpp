// CWnd: creating, subclassing and destroying the window of an object.
#include <afxwin.h>
#include <qx/diagnostics.h>

#include "CWndThreadState.h"
#include "WindowClasses.h"

constinit thread_local CWnd* qx::afx::t_pWndInit = nullptr;

CWnd::~CWnd() {
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
        DestroyWindow();
        // A window destroyed behind the back of an object that only attached it leaves the
        // map entry, which must not outlive the object.
        Detach();
    }
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window of our own classes already runs AfxWndProc; its default is its base class's.
    m_pfnSuper = previous == &AfxWndProc ? qx::afx::BaseProcOf(hWnd) : previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr)
        return FALSE;
    HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return hWndControl != nullptr && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr)
        return nullptr;
    if (m_pfnSuper != nullptr)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    if (m_hWnd != nullptr)
        return FALSE;
    CREATESTRUCT cs{
        lpParam, AfxGetInstanceHandle(),     nIDorHMenu,     hWndParent,    nHeight,  nWidth, y,
        x,       static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    std::string windowClass = qx::afx::CreationClass(cs.lpszClass);
    if (windowClass.empty()) {
        qxLog(QXLOG_ERROR, "afx", "window: no window class %s",
              IS_INTRESOURCE(cs.lpszClass) ? "(atom)" : cs.lpszClass);
        PostNcDestroy();
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    CWnd* pOuter = qx::afx::t_pWndInit;
    qx::afx::t_pWndInit = this;
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, windowClass.c_str(), cs.lpszName,
                                  static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    bool attached = qx::afx::t_pWndInit != this;
    qx::afx::t_pWndInit = pOuter;
    // Every failed creation ends with PostNcDestroy run once: by WM_NCDESTROY when the
    // window existed (the object may be gone now, so nothing of it is touched), else here.
    if (hWnd == nullptr && !attached)
        PostNcDestroy();
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr)
        return FALSE;
    HWND hWnd = m_hWnd;
    bool permanent = FromHandlePermanent(hWnd) == this;
    BOOL result = ::DestroyWindow(hWnd);
    if (!result)
        return FALSE;
    // A subclassed object was detached by WM_NCDESTROY and may be gone already, so only the
    // map is asked; an object that only attached the window never saw the message.
    if (!permanent)
        m_hWnd = nullptr;
    else if (FromHandlePermanent(hWnd) == this)
        Detach();
    return TRUE;
}

void CWnd::PostNcDestroy() {}
