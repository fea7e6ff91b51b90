// CCmdTarget and the message maps: entries, handler signatures and the ON_ macros.
#pragma once

#include <windows.h>

#include "afxobj.h"

#include <type_traits>

class CCmdTarget;
class CWnd;
class CDC;
class CPoint;

typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

#define afx_msg

// The generic type a map entry stores its handler in: a thunk, one per handler, that takes
// the target as CCmdTarget*, converts it to the map's own class (static_cast down the class's
// own base chain) and calls the handler through the class's own member pointer. Dispatch
// converts the stored pointer back to exactly the thunk's type of the entry's signature before
// calling it, so every call is made through the right types, whatever the offset of the
// CCmdTarget part inside the object.
typedef void (*AFX_PMSG)();

// Handler signatures. Dispatch converts an entry's handler back by this code.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_vv,        // void ()
    AfxSig_vw,        // void (UINT nID): command and control ranges
    AfxSig_bw,        // BOOL (UINT nID): ON_COMMAND_EX
    AfxSig_vNMHDRpl,  // void (NMHDR*, LRESULT*)
    AfxSig_bNMHDRpl,  // BOOL (NMHDR*, LRESULT*): ON_NOTIFY_REFLECT_EX
    AfxSig_vwNMHDRpl, // void (UINT nID, NMHDR*, LRESULT*)
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)
    AfxSig_is,        // int (LPCREATESTRUCT)
    AfxSig_vW,        // void (CWnd*)
    AfxSig_vPOS,      // void (WINDOWPOS*)
    AfxSig_vTIMER,    // void (UINT_PTR)
    AfxSig_vwp,       // void (UINT, CPoint)
    AfxSig_vwii,      // void (UINT, int, int)
    AfxSig_vii,       // void (int, int)
    AfxSig_bD,        // BOOL (CDC*)
    AfxSig_wv,        // UINT ()
    AfxSig_vwww,      // void (UINT, UINT, UINT)
    AfxSig_vbw,       // void (BOOL, UINT)
    AfxSig_vb,        // void (BOOL)
    AfxSig_vOWNER,    // void (int, LPDRAWITEMSTRUCT)
    AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)
    AfxSig_iWww,      // int (CWnd*, UINT, UINT)
    AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)
    AfxSig_vWp,       // void (CWnd*, CPoint)
    AfxSig_vwl,       // void (UINT, LPARAM)
    AfxSig_vMMI,      // void (MINMAXINFO*)
    AfxSig_vDRAW,     // void (LPDRAWITEMSTRUCT): WM_DRAWITEM reflected to the control
};

// One entry: a window message (nCode and nID 0), or WM_COMMAND / WM_NOTIFY with the
// notification code and the range of control ids [nID, nLastID]. Registered messages have
// nMessage 0xC000, nCode AFX_REGISTERED_MESSAGE_CODE (so that no lookup of message 0xC000
// itself matches them) and nSig the address of the variable that holds the message number.
#define AFX_REGISTERED_MESSAGE_CODE 0xFFFFFFFFu
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_PMSG pfn;
};

// A class's map: its entries and the way to its base class's map (NULL for the root).
struct AFX_MSGMAP {
    const AFX_MSGMAP*(PASCAL* pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg receives as pExtra for a WM_NOTIFY.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by OnCmdMsg, when given, instead of calling the handler.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// Notifications reflected back to the control that sent them arrive as this base plus the
// message (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM).
#define WM_REFLECT_BASE 0xBC00
// Commands of menus and accelerators carry notification code 0.
#define CN_COMMAND 0

// The root of every class that receives commands through a message map.
class QX_EXPORT CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Routes WM_COMMAND (nCode: the notification code) and WM_NOTIFY (nCode:
    // MAKELONG(code, WM_NOTIFY), pExtra: AFX_NOTIFY*) to the entry of this object's map chain
    // for nID. Returns TRUE when an entry handled it (or, with pHandlerInfo, was found).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    friend class CWnd;
};

// The first entry of the map chain (derived class first) for message nMsg, code nCode and id
// nID, or NULL.
QX_EXPORT const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode,
                                                      UINT nID);

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                           \
    virtual const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                                       \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, AfxSig_end, nullptr }                                                            \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// The thunks of one handler signature, written as a pointer to a CCmdTarget member.
template <typename Signature> struct AfxHandlerThunk;
template <typename R, typename... Args> struct AfxHandlerThunk<R (CCmdTarget::*)(Args...)> {
    using Function = R (*)(CCmdTarget*, Args...);
    template <class T, auto pmf> static R Call(CCmdTarget* pTarget, Args... args) {
        static_assert(std::is_convertible_v<decltype(pmf), R (T::*)(Args...)>,
                      "the handler does not have the signature its map entry requires");
        return (static_cast<T*>(pTarget)->*pmf)(args...);
    }
};

// The stored form of handler pmf of class T, and the callable form of a stored handler.
template <typename Signature, class T, auto pmf> inline AFX_PMSG AfxStoreHandler() {
    return reinterpret_cast<AFX_PMSG>(&AfxHandlerThunk<Signature>::template Call<T, pmf>);
}
template <typename Signature>
inline typename AfxHandlerThunk<Signature>::Function AfxLoadHandler(AFX_PMSG pfn) {
    return reinterpret_cast<typename AfxHandlerThunk<Signature>::Function>(pfn);
}

#define AFX_MSG_HANDLER(signature, fn) AfxStoreHandler<signature, ThisClass, &ThisClass::fn>()

// ---- Commands and control notifications ------------------------------------------------------

#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, CN_COMMAND, (WORD)(id),                                                           \
     (WORD)(id), AfxSig_vv,  AFX_MSG_HANDLER(void(CCmdTarget::*)(), memberFxn)},
#define ON_COMMAND_EX(id, memberFxn)                                                               \
    {WM_COMMAND, CN_COMMAND, (WORD)(id),                                                           \
     (WORD)(id), AfxSig_bw,  AFX_MSG_HANDLER(BOOL(CCmdTarget::*)(UINT), memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND,     CN_COMMAND, (WORD)(id),                                                       \
     (WORD)(idLast), AfxSig_vw,  AFX_MSG_HANDLER(void(CCmdTarget::*)(UINT), memberFxn)},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                     \
    {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id),                                                  \
     (WORD)(id), AfxSig_vv,           AFX_MSG_HANDLER(void(CCmdTarget::*)(), memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                       \
    {WM_COMMAND,     (WORD)(wNotifyCode), (WORD)(id),                                              \
     (WORD)(idLast), AfxSig_vw,           AFX_MSG_HANDLER(void(CCmdTarget::*)(UINT), memberFxn)},
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
    {WM_NOTIFY,       (WORD)(int)(wNotifyCode),                                                    \
     (WORD)(id),      (WORD)(id),                                                                  \
     AfxSig_vNMHDRpl, AFX_MSG_HANDLER(void(CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                        \
    {WM_NOTIFY,        (WORD)(int)(wNotifyCode),                                                   \
     (WORD)(id),       (WORD)(idLast),                                                             \
     AfxSig_vwNMHDRpl, AFX_MSG_HANDLER(void(CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn)},

// Reflected to the control that sent them, before its parent sees them.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                 \
    {WM_COMMAND + WM_REFLECT_BASE,                                                                 \
     (WORD)(wNotifyCode),                                                                          \
     0,                                                                                            \
     0,                                                                                            \
     AfxSig_vv,                                                                                    \
     AFX_MSG_HANDLER(void(CCmdTarget::*)(), memberFxn)},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                  \
    {WM_NOTIFY + WM_REFLECT_BASE,                                                                  \
     (WORD)(int)(wNotifyCode),                                                                     \
     0,                                                                                            \
     0,                                                                                            \
     AfxSig_vNMHDRpl,                                                                              \
     AFX_MSG_HANDLER(void(CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
// As ON_NOTIFY_REFLECT; the handler answers FALSE to let the parent handle it too.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                               \
    {WM_NOTIFY + WM_REFLECT_BASE,                                                                  \
     (WORD)(int)(wNotifyCode),                                                                     \
     0,                                                                                            \
     0,                                                                                            \
     AfxSig_bNMHDRpl,                                                                              \
     AFX_MSG_HANDLER(BOOL(CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)

// ---- Window messages -------------------------------------------------------------------------

#define ON_MESSAGE(message, memberFxn)                                                             \
    {(UINT)(message),                                                                              \
     0,                                                                                            \
     0,                                                                                            \
     0,                                                                                            \
     AfxSig_lwl,                                                                                   \
     AFX_MSG_HANDLER(LRESULT(CCmdTarget::*)(WPARAM, LPARAM), memberFxn)},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                         \
    {0xC000,                                                                                       \
     AFX_REGISTERED_MESSAGE_CODE,                                                                  \
     0,                                                                                            \
     0,                                                                                            \
     (UINT_PTR)(const UINT*)(&nMessageVariable),                                                   \
     AFX_MSG_HANDLER(LRESULT(CCmdTarget::*)(WPARAM, LPARAM), memberFxn)},

#define AFX_ON_WM(msg, sig, type, fn) {msg, 0, 0, 0, sig, AFX_MSG_HANDLER(type, fn)},

#define ON_WM_CREATE()                                                                             \
    AFX_ON_WM(WM_CREATE, AfxSig_is, int (CCmdTarget::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() AFX_ON_WM(WM_DESTROY, AfxSig_vv, void (CCmdTarget::*)(), OnDestroy)
#define ON_WM_NCDESTROY() AFX_ON_WM(WM_NCDESTROY, AfxSig_vv, void (CCmdTarget::*)(), OnNcDestroy)
#define ON_WM_CLOSE() AFX_ON_WM(WM_CLOSE, AfxSig_vv, void (CCmdTarget::*)(), OnClose)
#define ON_WM_PAINT() AFX_ON_WM(WM_PAINT, AfxSig_vv, void (CCmdTarget::*)(), OnPaint)
#define ON_WM_ERASEBKGND()                                                                         \
    AFX_ON_WM(WM_ERASEBKGND, AfxSig_bD, BOOL (CCmdTarget::*)(CDC*), OnEraseBkgnd)
#define ON_WM_SETFOCUS() AFX_ON_WM(WM_SETFOCUS, AfxSig_vW, void (CCmdTarget::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS()                                                                          \
    AFX_ON_WM(WM_KILLFOCUS, AfxSig_vW, void (CCmdTarget::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED()                                                                     \
    AFX_ON_WM(WM_CAPTURECHANGED, AfxSig_vW, void (CCmdTarget::*)(CWnd*), OnCaptureChanged)
#define ON_WM_WINDOWPOSCHANGING()                                                                  \
    AFX_ON_WM(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CCmdTarget::*)(WINDOWPOS*),                 \
              OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED()                                                                   \
    AFX_ON_WM(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CCmdTarget::*)(WINDOWPOS*),                  \
              OnWindowPosChanged)
#define ON_WM_GETMINMAXINFO()                                                                      \
    AFX_ON_WM(WM_GETMINMAXINFO, AfxSig_vMMI, void (CCmdTarget::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_TIMER() AFX_ON_WM(WM_TIMER, AfxSig_vTIMER, void (CCmdTarget::*)(UINT_PTR), OnTimer)
#define ON_WM_SIZE() AFX_ON_WM(WM_SIZE, AfxSig_vwii, void (CCmdTarget::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() AFX_ON_WM(WM_MOVE, AfxSig_vii, void (CCmdTarget::*)(int, int), OnMove)
#define ON_WM_SHOWWINDOW()                                                                         \
    AFX_ON_WM(WM_SHOWWINDOW, AfxSig_vbw, void (CCmdTarget::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_ENABLE() AFX_ON_WM(WM_ENABLE, AfxSig_vb, void (CCmdTarget::*)(BOOL), OnEnable)
#define ON_WM_ACTIVATE()                                                                           \
    AFX_ON_WM(WM_ACTIVATE, AfxSig_vwWb, void (CCmdTarget::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_MOUSEACTIVATE()                                                                      \
    AFX_ON_WM(WM_MOUSEACTIVATE, AfxSig_iWww, int (CCmdTarget::*)(CWnd*, UINT, UINT),               \
              OnMouseActivate)
#define ON_WM_SETCURSOR()                                                                          \
    AFX_ON_WM(WM_SETCURSOR, AfxSig_bWww, BOOL (CCmdTarget::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_CONTEXTMENU()                                                                        \
    AFX_ON_WM(WM_CONTEXTMENU, AfxSig_vWp, void (CCmdTarget::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_GETDLGCODE() AFX_ON_WM(WM_GETDLGCODE, AfxSig_wv, UINT (CCmdTarget::*)(), OnGetDlgCode)
#define ON_WM_DRAWITEM()                                                                           \
    AFX_ON_WM(WM_DRAWITEM, AfxSig_vOWNER, void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
// The parent's WM_DRAWITEM for this control, reflected to its DrawItem.
#define ON_WM_DRAWITEM_REFLECT()                                                                   \
    AFX_ON_WM(WM_DRAWITEM + WM_REFLECT_BASE, AfxSig_vDRAW, void(CCmdTarget::*)(LPDRAWITEMSTRUCT),  \
              DrawItem)
#define ON_WM_SYSCOMMAND()                                                                         \
    AFX_ON_WM(WM_SYSCOMMAND, AfxSig_vwl, void (CCmdTarget::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_SYSCOLORCHANGE()                                                                     \
    AFX_ON_WM(WM_SYSCOLORCHANGE, AfxSig_vv, void (CCmdTarget::*)(), OnSysColorChange)
#define ON_WM_CANCELMODE() AFX_ON_WM(WM_CANCELMODE, AfxSig_vv, void (CCmdTarget::*)(), OnCancelMode)
#define ON_WM_KEYDOWN()                                                                            \
    AFX_ON_WM(WM_KEYDOWN, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP()                                                                              \
    AFX_ON_WM(WM_KEYUP, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() AFX_ON_WM(WM_CHAR, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN()                                                                         \
    AFX_ON_WM(WM_SYSKEYDOWN, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_MOUSEMOVE()                                                                          \
    AFX_ON_WM(WM_MOUSEMOVE, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN()                                                                        \
    AFX_ON_WM(WM_LBUTTONDOWN, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP()                                                                          \
    AFX_ON_WM(WM_LBUTTONUP, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK()                                                                      \
    AFX_ON_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()                                                                        \
    AFX_ON_WM(WM_RBUTTONDOWN, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP()                                                                          \
    AFX_ON_WM(WM_RBUTTONUP, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK()                                                                      \
    AFX_ON_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()                                                                        \
    AFX_ON_WM(WM_MBUTTONDOWN, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP()                                                                          \
    AFX_ON_WM(WM_MBUTTONUP, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), OnMButtonUp)
