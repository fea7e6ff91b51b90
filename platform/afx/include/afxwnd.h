// CWnd: a window object attached to a window handle, with message routing through its map.
#pragma once

#include <windows.h>

#include "afxgeom.h"
#include "afxmsg.h"
#include "afxstr.h"

class CDC;
class CFont;
class CFrameWnd;
class CDataExchange;
struct CCreateContext;

// Sent by a frame to each descendant after the frame and its views exist.
#define WM_INITIALUPDATE 0x0364
// The id of a frame's first view.
#define AFX_IDW_PANE_FIRST 0xE900

class QX_EXPORT CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    HWND m_hWnd = nullptr;

    CWnd() = default;
    // Destroys a window still attached to a permanent object.
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
    BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

    // ---- The handle maps (per thread) ----
    // The permanent object of hWnd, else a temporary one that lives until the thread's next
    // idle time (CWinApp::OnIdle) or AfxDeleteTempMaps. NULL for a NULL handle.
    static CWnd* PASCAL FromHandle(HWND hWnd);
    // The object attached to hWnd by Attach, SubclassWindow or Create, or NULL.
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);

    // Attaches an existing window without subclassing it (DestroyWindow and the destructor
    // still detach it). FALSE when hWndNew is NULL, not a window, already attached to an
    // object, or this object already has a window.
    BOOL Attach(HWND hWndNew);
    // Detaches the window (NULL if none) from this object and returns it.
    HWND Detach();
    // Attaches and routes the window's messages through this object's map; messages the map
    // does not handle go to the window's previous procedure. FALSE as Attach.
    BOOL SubclassWindow(HWND hWnd);
    // SubclassWindow on the child nID of pParent; FALSE when there is no such child.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Restores the previous procedure and detaches; returns the window, or NULL.
    HWND UnsubclassWindow();

    // ---- Creation and destruction ----
    // Creates a window of class lpszClassName (NULL: the class library's plain window class)
    // attached to this object, which sees every message from the first on, WM_CREATE
    // included. Returns FALSE when creation fails or the object already has a window.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                  LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    // Destroys the window and detaches it from this object (an object that deletes itself in
    // PostNcDestroy is gone afterwards). FALSE when there is no window or it cannot be
    // destroyed.
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

    // ---- Messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Sends to every descendant (bDeep) or every child.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL bDeep = TRUE);
    // Hands the message being handled to the default procedure.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // ---- Text, styles, relations ----
    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Clears dwRemove and sets dwAdd; with nFlags also SetWindowPos(nFlags | SWP_NOSIZE |
    // SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE). FALSE when nothing changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetTopWindow() const;
    BOOL IsChild(const CWnd* pWnd) const;
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    // The frame this window lies in (NULL when none).
    CFrameWnd* GetParentFrame() const;
    // The window a message box or dialog of this window should be owned by.
    static CWnd* PASCAL GetSafeOwner(CWnd* pParent = nullptr);

    void SetDlgItemText(int nID, LPCSTR lpszString);
    int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // ---- State and geometry ----
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;

    // ---- Focus, painting, timers ----
    CWnd* SetFocus();
    static CWnd* PASCAL GetFocus();
    CWnd* SetCapture();
    static CWnd* PASCAL GetCapture();
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL bRedraw = TRUE);
    // A DC of the client area / whole window (temporary object); release with ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    // The window's font (temporary object), or NULL for the system font.
    CFont* GetFont() const;
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // ---- Data exchange ----
    // Runs DoDataExchange towards the controls (FALSE) or from them (TRUE). Returns FALSE when
    // the exchange failed (the offending control then has the focus).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // ---- Routing ----
    // The routing of every message of the window: WindowProc asks OnWndMsg and hands what it
    // leaves to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // 1. WM_COMMAND and WM_NOTIFY go to OnCommand / OnNotify: the control that sent them
    //    first (reflection), then this window's map. 2. Any other message goes to this
    //    window's map, the derived class's entries before its base's. Returns FALSE when no
    //    entry handled the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The window's previous procedure (subclassed windows), else the platform's default.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called for a notification this window sent to its parent; answers TRUE when it handled
    // it itself (its map's reflection entries), so that the parent does not.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Runs after the window is gone; objects that delete themselves do it here.
    virtual void PostNcDestroy();

    // ---- Default message handlers: each hands the message to the default procedure ----
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg UINT OnGetDlgCode();
    // Reflects WM_DRAWITEM to the control that asked for it, else the default procedure.
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnSysColorChange();
    afx_msg void OnCancelMode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);

protected:
    // Handles a notification reflected from this control's parent through the map's
    // _REFLECT entries. TRUE when an entry handled it.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Offers a notification to the permanent object of the child that sent it.
    static BOOL PASCAL ReflectLastMsg(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT* pResult);

    WNDPROC m_pfnSuper = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    // The map entry of a window message (NULL for none), remembered per message so that the
    // maps are searched once for each message an object gets, not at every delivery.
    const AFX_MSGMAP_ENTRY* WindowMessageEntry(const AFX_MSGMAP* pMap, UINT message) const;

    struct MessageEntrySlot {
        UINT nKey = 0; // the message plus one; 0 for an empty slot
        const AFX_MSGMAP_ENTRY* pEntry = nullptr;
    };
    static constexpr size_t kMessageEntrySlots = 16;
    // The slots hold entries of this map only (an object being destroyed answers with the
    // maps of its base classes).
    mutable const AFX_MSGMAP* m_pEntryMap = nullptr;
    mutable MessageEntrySlot m_entrySlots[kMessageEntrySlots];

    friend struct AfxWndInternals;
};

// The window procedure of every window with a permanent object.
QX_EXPORT LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Delivers one message to a window object, keeping it as the current message for Default().
QX_EXPORT LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// The message being handled on this thread (all zero outside a window procedure).
QX_EXPORT const MSG* AfxGetCurrentMessage();
// Registers a window class whose windows get permanent objects; returns its name (the same
// for the same arguments), or NULL when registration failed.
QX_EXPORT LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                     HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
// Deletes this thread's temporary window, DC and GDI objects.
QX_EXPORT void AfxDeleteTempMaps();
// Sets the text of hWndCtrl unless it already is lpszNew, so that a control told its own text
// again is not repainted. CWnd::SetWindowText and DDX_Text set texts through it.
QX_EXPORT void AfxSetWindowText(HWND hWndCtrl, LPCSTR lpszNew);
