// CWnd: the handle map, creation and subclassing, and the routing of every window message.
#include <afxwin.h>

#include "HandleMaps.h"
#include "MessageDispatch.h"
#include "WindowClasses.h"

#include <vector>

namespace {

// The object whose window CreateEx is creating on this thread; the window's first message
// attaches it.
thread_local CWnd* t_pWndInit = nullptr;
// The messages being handled on this thread, innermost last (Default() answers the last).
thread_local std::vector<MSG> t_currentMessages;
// While UpdateData runs on a window, control notifications to it are ignored, so that the
// exchange itself does not look like user input.
thread_local HWND t_hLockoutNotifyWindow = nullptr;

// Returned when no message is being handled, so callers can read the result without a null check.
const MSG kNoMessage{};

} // namespace

// Lets the free function AfxWndProc set m_pfnSuper, the procedure that DefWindowProc passes
// unhandled messages to.
struct AfxWndInternals {
    static void SetSuper(CWnd* pWnd, WNDPROC proc) { pWnd->m_pfnSuper = proc; }
};

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_DRAWITEM()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// ---- The window procedure -------------------------------------------------------------------

const MSG* AfxGetCurrentMessage() {
    // The pointer goes into the vector, and a nested message may make the vector reallocate. Read
    // the fields before sending anything, and do not keep the pointer.
    return t_currentMessages.empty() ? &kNoMessage : &t_currentMessages.back();
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // Recorded so that Default() can repeat the call with the original arguments. Time and point
    // stay zero because a window procedure does not receive them.
    t_currentMessages.push_back(MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}});
    LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
    // A WindowProc that swallowed WM_NCDESTROY leaves the object attached: finish here. The
    // object may have deleted itself, so only the map is consulted.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        // Detach comes first because PostNcDestroy may delete the object.
        pWnd->Detach();
        pWnd->PostNcDestroy();
    }
    // Handling may have sent further messages, each pushing and popping its own entry, so the last
    // entry is again the one pushed above.
    t_currentMessages.pop_back();
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // Only permanent objects receive messages here; a temporary wrapper from FromHandle does not
    // count.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr && t_pWndInit != nullptr) {
        // The first message of a window CreateEx is making: attach its object.
        pWnd = t_pWndInit;
        // Cleared before the message is handled, so that a window created from within a handler is
        // not attached to this object too. CreateEx also reads the change as proof that the object
        // was attached.
        t_pWndInit = nullptr;
        pWnd->Attach(hWnd);
        AfxWndInternals::SetSuper(pWnd, qxafx::BaseProcOf(hWnd));
    }
    if (pWnd == nullptr) {
        // A window of our classes without object (made by plain CreateWindowEx).
        WNDPROC base = qxafx::BaseProcOf(hWnd);
        // BaseProcOf may have no procedure to give, and then the system default answers.
        return base ? CallWindowProcA(base, hWnd, nMsg, wParam, lParam)
                    : DefWindowProcA(hWnd, nMsg, wParam, lParam);
    }
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

// ---- Handle maps ----------------------------------------------------------------------------

CWnd::~CWnd() {
    // A temporary wrapper fails this test, so destroying it leaves the window alone. For a
    // permanent object, the derived parts are already gone at this point: overrides of
    // PostNcDestroy or of message handlers in derived classes no longer run.
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
        DestroyWindow();
        // A window destroyed behind the back of an object that only attached it leaves the
        // map entry, which must not outlive the object.
        Detach();
    }
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr)
        return nullptr;
    // A permanent object is preferred, so callers get the real derived object where one exists.
    // Otherwise the result is a temporary wrapper that lasts only until the temporary maps are
    // deleted, which CWinApp::OnIdle does.
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    return qxafx::TempWndObject<CWnd>(hWnd);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    auto& map = qxafx::Maps().permanentWnd;
    // Uses find so that asking about an unknown window does not add an entry to the map.
    auto it = map.find(hWnd);
    return it == map.end() ? nullptr : it->second;
}

BOOL CWnd::Attach(HWND hWndNew) {
    // Keeps the pairing one to one: an object holds at most one window, and a window has at most
    // one permanent object. Attaching does not change the window procedure, so the messages of a
    // foreign window reach the object only after SubclassWindow.
    if (hWndNew == nullptr || m_hWnd != nullptr || !::IsWindow(hWndNew) ||
        FromHandlePermanent(hWndNew) != nullptr)
        return FALSE;
    qxafx::Maps().permanentWnd[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h != nullptr) {
        auto& map = qxafx::Maps().permanentWnd;
        auto it = map.find(h);
        // Erases the entry only if it is this object's own; a temporary wrapper for the same
        // window must not unregister the permanent object. The window and its procedure stay as
        // they are.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // Attaching first means a refusal leaves the window's procedure untouched, and AfxWndProc
    // finds the object as soon as it is installed.
    if (!Attach(hWnd))
        return FALSE;
    // The old procedure becomes the target of DefWindowProc. If that were AfxWndProc itself, an
    // unhandled message would come straight back to this object and recurse without end, hence the
    // choice below.
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window of our own classes already runs AfxWndProc; its default is its base class's.
    m_pfnSuper = previous == &AfxWndProc ? qxafx::BaseProcOf(hWnd) : previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr)
        return FALSE;
    // The dialog must already have its window and the control must exist; otherwise the lookup
    // gives null and the result is FALSE.
    HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return hWndControl != nullptr && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr)
        return nullptr;
    // Must come before Detach, which clears m_hWnd. Afterwards the window runs the saved procedure
    // directly and the object receives none of its messages.
    if (m_pfnSuper != nullptr)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Creation -------------------------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    // An override may edit the structure, since CreateEx builds the window from it afterwards, or
    // return FALSE to call the creation off.
    return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // WS_CHILD is always added, so a top-level window needs CreateEx. The context travels as the
    // creation parameter and arrives in lpCreateParams.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // Converts edges to position and size: a rect of 10, 20, 110, 70 becomes x 10, y 20, width
    // 100, height 50. For a child window the menu argument carries the control ID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    // The object still belongs to its existing window, so unlike the failures below this one does
    // not call PostNcDestroy.
    if (m_hWnd != nullptr)
        return FALSE;
    // The initialiser follows the member order of CREATESTRUCT, in which height precedes width and
    // y precedes x.
    CREATESTRUCT cs{
        lpParam, AfxGetInstanceHandle(),     nIDorHMenu,     hWndParent,    nHeight,  nWidth, y,
        x,       static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs)) {
        // An override of PostNcDestroy that deletes the object frees it here too, so after a FALSE
        // result the caller must not touch such an object.
        PostNcDestroy();
        return FALSE;
    }
    std::string windowClass = qxafx::CreationClass(cs.lpszClass);
    if (windowClass.empty()) {
        // An atom is a small number in place of a string pointer, and printing it as text would
        // read from that address.
        fprintf(stderr, "window: no window class %s\n",
                IS_INTRESOURCE(cs.lpszClass) ? "(atom)" : cs.lpszClass);
        PostNcDestroy();
        // Set last, because the output and PostNcDestroy above may change the error code.
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    // Creations can nest, so the outer pending object is remembered and put back once this call is
    // over.
    CWnd* pOuter = t_pWndInit;
    t_pWndInit = this;
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, windowClass.c_str(), cs.lpszName,
                                  static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // AfxWndProc resets the variable when the first message arrives. If it still names this
    // object, no message came and nothing was attached. Only pointers are compared, because the
    // object may already be deleted.
    bool attached = t_pWndInit != this;
    t_pWndInit = pOuter;
    // Every failed creation ends with PostNcDestroy run once: by WM_NCDESTROY when the
    // window existed (the object may be gone now, so nothing of it is touched), else here.
    if (hWnd == nullptr && !attached)
        PostNcDestroy();
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr)
        return FALSE;
    // Both values are taken before the call, because WM_NCDESTROY may lead to PostNcDestroy
    // deleting this object while ::DestroyWindow is still running.
    HWND hWnd = m_hWnd;
    bool permanent = FromHandlePermanent(hWnd) == this;
    BOOL result = ::DestroyWindow(hWnd);
    // The window still exists after a failure, so the object keeps its handle.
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

// The last call an object gets for its window, or for a creation that failed. An override may
// delete the object here, so callers must not use the object afterwards.
void CWnd::PostNcDestroy() {}

// ---- Routing --------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The message map gets the first chance; whatever it leaves unhandled goes to the previous
    // window procedure or the system default.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        // An unhandled command is reported as FALSE, so WindowProc passes it on to default
        // processing.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        // OnNotify reads the header without checking it, so a null one is stopped here. The
        // caller's result is written only when the notification was handled.
        if (pNMHDR == nullptr || pNMHDR->hwndFrom == nullptr || !OnNotify(wParam, lParam, &result))
            return FALSE;
        *pResult = result;
        return TRUE;
    }
    const AFX_MSGMAP* pMap = GetMessageMap();
    if (const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(pMap, message, 0, 0)) {
        qxafx::DispatchWindowMessage(this, *e, message, wParam, lParam, pResult);
        return TRUE;
    }
    // Numbers from 0xC000 up are handed out by RegisterWindowMessage at run time, so a static map
    // cannot contain them and the ordinary lookup above cannot match.
    if (message >= 0xC000) {
        // Registered messages: the entry holds the address of the variable with the number.
        for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
            // Goes from the most derived map towards the base maps, so a derived class's entry for
            // the same message wins.
            for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
                // The message and code tests must come first: in other entries nSig is a small
                // signature number, not an address that can be read.
                if (e->nMessage == 0xC000 && e->nCode == AFX_REGISTERED_MESSAGE_CODE &&
                    *reinterpret_cast<const UINT*>(e->nSig) == message) {
                    // A copy is dispatched because the entry's nSig is taken up by the address;
                    // the real signature is filled in here, and the shared map stays unchanged.
                    AFX_MSGMAP_ENTRY typed = *e;
                    typed.nSig = AfxSig_lwl;
                    qxafx::DispatchWindowMessage(this, typed, message, wParam, lParam, pResult);
                    return TRUE;
                }
            }
        }
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the ID and the high word the notification code: 0x03000064 is control 100
    // reporting EN_CHANGE (0x0300).
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    auto hWndCtrl = reinterpret_cast<HWND>(lParam);
    // Menu and accelerator commands carry no control handle, so they skip both the lockout and the
    // reflection and go straight to OnCmdMsg.
    if (hWndCtrl != nullptr) {
        if (t_hLockoutNotifyWindow == m_hWnd)
            return TRUE; // a notification caused by UpdateData itself
        LRESULT ignored = 0;
        if (ReflectLastMsg(hWndCtrl, WM_COMMAND, wParam, lParam, &ignored))
            return TRUE; // the control handled its own notification
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    // During UpdateData the notification counts as handled, and the result stays at the 0 that
    // OnWndMsg prepared.
    if (t_hLockoutNotifyWindow == m_hWnd)
        return TRUE;
    // The control's own object is asked first; the parent's map sees only what the control
    // declined.
    if (ReflectLastMsg(pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, pNMHDR};
    // WM_NOTIFY in the high word sets these codes apart from WM_COMMAND codes. NM_CLICK (-2) has
    // the low word 0xFFFE and is routed as 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(pNMHDR->idFrom), MAKELONG(LOWORD(pNMHDR->code), WM_NOTIFY),
                    &notify, nullptr);
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* pResult) {
    // A control without a permanent object, or a null handle, yields FALSE, and the parent handles
    // the message itself.
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    return pWnd != nullptr && pWnd->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // A control class can override this method to take its notifications before the message map
    // does; returning TRUE keeps them from the parent.
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        // Reflected entries are stored under WM_REFLECT_BASE plus the message, so they cannot be
        // confused with a WM_COMMAND sent to the control itself. The ID is 0 because the control
        // is matching its own notifications.
        const AFX_MSGMAP_ENTRY* e =
            AfxFindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        // The dispatcher's answer is passed on, so a handler can decline and leave the
        // notification to the parent.
        return e != nullptr && qxafx::DispatchCommand(this, 0, *e, nullptr);
    }
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        // Only the low word of the code is compared, the same form that OnNotify uses for the
        // parent's lookup.
        const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(
            GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, LOWORD(pNMHDR->code), 0);
        if (e == nullptr)
            return FALSE;
        *pResult = 0;
        AFX_NOTIFY notify{pResult, pNMHDR};
        return qxafx::DispatchCommand(this, 0, *e, &notify);
    }
    // Any other reflected message (WM_DRAWITEM) goes to the map entry for it plus the base.
    const AFX_MSGMAP_ENTRY* e =
        AfxFindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + message, 0, 0);
    if (e == nullptr)
        return FALSE;
    // The handler gets the original message number and parameters, without the reflection offset
    // used for the lookup.
    qxafx::DispatchWindowMessage(this, *e, message, wParam, lParam, pResult);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A superclassed or subclassed control needs its original procedure here; without it, the
    // control would lose its built-in behaviour.
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Takes the parameters of the innermost message, not the handler's arguments, so changing an
    // argument before calling the base handler has no effect. Outside message handling this sends
    // message 0 with zero parameters.
    const MSG* msg = AfxGetCurrentMessage();
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    // Claims nothing, so CWinApp::PreTranslateMessage goes on to the parent window.
    return FALSE;
}

// ---- Messages, text, styles, relations ------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

namespace {

void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, bool bDeep) {
    // Works on raw handles, so controls without a CWnd object get the message too. Each child is
    // served before its own children.
    for (HWND hChild = ::GetWindow(hWnd, GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        ::SendMessageA(hChild, message, wParam, lParam);
        // Handling the message may have destroyed the child, so its handle is tested before
        // descending.
        if (bDeep && ::IsWindow(hChild))
            SendToDescendants(hChild, message, wParam, lParam, true);
    }
}

} // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    SendToDescendants(m_hWnd, message, wParam, lParam, bDeep != FALSE);
}

void CWnd::SetWindowText(LPCSTR lpszString) {
    ::SetWindowTextA(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
    // The reported length can exceed the real one and excludes the terminator, hence nLen + 1
    // below. ReleaseBuffer then sets the string's length from the terminator actually written.
    int nLen = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBuffer(nLen), nLen + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthA(m_hWnd);
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

namespace {

BOOL ModifyWindowLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, nIndex));
    // Removal comes first, so a bit named in both masks ends up set. Style 0x5 with remove 0x4 and
    // add 0x2 gives 0x3.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // FALSE means that nothing needed changing, and then the window is not updated either.
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongA(hWnd, nIndex, static_cast<LONG>(newStyle));
    // Position, size, order and activation are held fixed, so only the caller's flags take effect,
    // such as SWP_FRAMECHANGED to redraw the border after a style change.
    if (nFlags != 0)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyWindowLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

CWnd* CWnd::GetParent() const {
    // Like the other relation getters below, this may return a temporary wrapper, which is not to
    // be stored.
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int nID) {
    // Returns the previous ID.
    return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID));
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}
CWnd* CWnd::GetTopWindow() const {
    return FromHandle(::GetTopWindow(m_hWnd));
}
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    return pWnd != nullptr && ::IsChild(m_hWnd, pWnd->m_hWnd);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}

CFrameWnd* CWnd::GetParentFrame() const {
    // Starts at the parent, so a frame never finds itself. Windows without a permanent object are
    // passed over, not treated as the end of the search.
    for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
        CWnd* p = FromHandlePermanent(h);
        // The runtime class check has to precede the static_cast, which verifies nothing itself.
        if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
    }
    return nullptr;
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent) {
    if (pParent != nullptr && pParent->m_hWnd != nullptr)
        return pParent;
    // The active window is that of the calling thread, so a thread without one falls back to the
    // application's main window. If that is missing too, the result is null and a message box has
    // no owner.
    HWND hWnd = ::GetActiveWindow();
    if (hWnd == nullptr && AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd != nullptr)
        hWnd = AfxGetApp()->m_pMainWnd->m_hWnd;
    return FromHandle(hWnd);
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) {
    ::SetDlgItemTextA(m_hWnd, nID, lpszString);
}

int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
    return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so a missing control does not leave old text behind. A result of 0 means
    // either no control or no text.
    rString.Empty();
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    if (hItem == nullptr)
        return 0;
    int nLen = ::GetWindowTextLengthA(hItem);
    ::GetWindowTextA(hItem, rString.GetBuffer(nLen), nLen + 1);
    rString.ReleaseBuffer();
    return rString.GetLength();
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

// ---- State and geometry ---------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // A null window becomes a null handle, which means the top of the Z order; pass SWP_NOZORDER
    // to keep the current place.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy,
                          nFlags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    ::ScreenToClient(m_hWnd, lpPoint);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    ::ClientToScreen(m_hWnd, lpPoint);
}

// A RECT is laid out as two points, left-top and right-bottom, so both corners are mapped in one
// call. The null handle stands for the screen.
void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// Without a target window the points are converted to screen coordinates.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect),
                      2);
}

// ---- Focus, painting, timers, fonts ---------------------------------------------------------

CWnd* CWnd::SetFocus() {
    // Returns the window that had the focus before, or null if there was none.
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* PASCAL CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* PASCAL CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}
void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) {
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags) {
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}

void CWnd::SetRedraw(BOOL bRedraw) {
    SendMessage(WM_SETREDRAW, static_cast<WPARAM>(bRedraw));
}
CDC* CWnd::GetDC() {
    // The device context must be given back through ReleaseDC on the same window. The CDC comes
    // from FromHandle, so the pointer is for short use only.
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC() {
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* pDC) {
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    // With a null callback the timer reports through WM_TIMER, which a derived class can handle in
    // OnTimer.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    // The window uses the font without owning it, so the CFont must outlive that use. A null font
    // selects the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

// ---- Data exchange --------------------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    // TRUE moves data from the controls into the members, FALSE the other way; DoDataExchange
    // reads the direction from this object.
    CDataExchange dx(this, bSaveAndValidate);
    // The old value is kept because an exchange may run inside another one; restoring it puts the
    // outer window's lockout back in force.
    HWND hOldLockout = t_hLockoutNotifyWindow;
    t_hLockoutNotifyWindow = m_hWnd;
    DoDataExchange(&dx);
    t_hLockoutNotifyWindow = hOldLockout;
    // A failed exchange is reported through the flag in the exchange object, not through
    // DoDataExchange, which returns nothing.
    return !dx.m_bFailed;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- Default handlers -----------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    // A result of -1 makes the creation fail. As in the handlers below, the parameters are unused
    // because Default() repeats the message from its recorded form.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}

void CWnd::OnNcDestroy() {
    CWinApp* pApp = AfxGetApp();
    // Losing the main window ends the program: the pointer is cleared before it can dangle, and
    // the WM_QUIT makes Run leave its loop.
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // Must run while m_pfnSuper and m_hWnd are still set, so that the original procedure can do
    // its own cleanup.
    Default();
    HWND hWnd = m_hWnd;
    auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
    // The procedure is put back only if AfxWndProc is still the installed one; a procedure
    // installed later by someone else is left in place.
    if (m_pfnSuper != nullptr && current == &AfxWndProc)
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    // Detaching before PostNcDestroy also stops AfxCallWndProc from running PostNcDestroy a second
    // time, since it then finds no map entry.
    Detach();
    PostNcDestroy();
}

void CWnd::OnClose() {
    // Default processing destroys the window, so an override keeps it open by not calling the
    // base.
    Default();
}
void CWnd::OnPaint() {
    // An override that paints itself must validate the update region, normally with BeginPaint, or
    // WM_PAINT keeps coming.
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    // The system default sends WM_SIZE and WM_MOVE from here; an override that skips the base call
    // stops OnSize and OnMove from being reached that way.
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    // The structure is passed by pointer, so limits that an override writes into it reach the
    // system.
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    // The system default passes the request up to the parent, so a parent can show one menu for
    // all its children.
    Default();
}
UINT CWnd::OnGetDlgCode() {
    return static_cast<UINT>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    LRESULT result = 0;
    // The unsplit parameters are needed to reflect the message to the control just as it came.
    const MSG* msg = AfxGetCurrentMessage();
    // For a menu, hwndItem holds a menu handle, which is normally not in the window map, so the
    // message goes on to Default().
    if (lpDrawItemStruct != nullptr &&
        ReflectLastMsg(lpDrawItemStruct->hwndItem, WM_DRAWITEM, msg->wParam, msg->lParam, &result))
        return;
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM) {
    // Moving, sizing and closing from the system menu happen in the default processing, so an
    // override has to pass on the commands it does not handle.
    Default();
}
void CWnd::OnSysColorChange() {
    Default();
}
void CWnd::OnCancelMode() {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    // Default processing turns keys such as Alt+F4 into system commands; an override that drops
    // the call disables them.
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
