// The table of handler signatures: each code converts the stored handler back to the thunk
// of exactly that signature, unpacks the message and calls it.
#include "MessageDispatch.h"

namespace qx::afx {

namespace {

// Turns the signature code of a message-map entry into a typed call of its handler.
// DispatchCommand serves commands and notifications and reports whether they were handled;
// DispatchWindowMessage unpacks the two message parameters and stores the message's answer. The
// type named in a case must match the one under which the handler was stored, or the call would
// pass the wrong arguments, so a new signature needs its code and its case to agree.
template <typename Signature> auto As(AFX_PMSG pfn) {
    return AfxLoadHandler<Signature>(pfn);
}

// The halves are read as signed, since points left of or above the origin are negative: 0x0010FFFF
// gives (-1, 16).
CPoint PointOf(LPARAM lParam) {
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// The result may be a temporary object, so a handler must not keep it; a null handle gives
// nullptr.
CWnd* WndOf(WPARAM w) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(w));
}

} // namespace

// Reflected messages arrive with nID 0, as the control answers for itself.
BOOL DispatchCommand(CCmdTarget* t, UINT nID, const AFX_MSGMAP_ENTRY& e, void* pExtra) {
    auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
    switch (e.nSig) {
    case AfxSig_vv:
        // A void handler has no way to decline, so the command counts as handled.
        As<void (CCmdTarget::*)()>(e.pfn)(t);
        return TRUE;
    case AfxSig_vw:
        As<void (CCmdTarget::*)(UINT)>(e.pfn)(t, nID);
        return TRUE;
    case AfxSig_bw:
        // After FALSE from a reflected handler, OnCommand or OnNotify goes on to offer the message
        // to the parent's own map.
        return As<BOOL (CCmdTarget::*)(UINT)>(e.pfn)(t, nID);
    case AfxSig_vNMHDRpl:
        // Without notification data the handler would have nothing to read, so the entry declines.
        if (notify == nullptr)
            return FALSE;
        As<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e.pfn)(t, notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSig_bNMHDRpl:
        if (notify == nullptr)
            return FALSE;
        return As<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e.pfn)(t, notify->pNMHDR,
                                                                 notify->pResult);
    case AfxSig_vwNMHDRpl:
        if (notify == nullptr)
            return FALSE;
        As<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e.pfn)(t, nID, notify->pNMHDR,
                                                                notify->pResult);
        return TRUE;
    default:
        return FALSE; // a window-message signature cannot answer a command
    }
}

void DispatchWindowMessage(CWnd* pWnd, const AFX_MSGMAP_ENTRY& e, UINT, WPARAM w, LPARAM l,
                           LRESULT* pResult) {
    CCmdTarget* t = pWnd;
    // Stays 0 for void handlers, the usual answer to a handled message.
    LRESULT r = 0;
    switch (e.nSig) {
    case AfxSig_vv:
        As<void (CCmdTarget::*)()>(e.pfn)(t);
        break;
    case AfxSig_lwl:
        // Registered messages come here too, since OnWndMsg gives their entries this code before
        // the call.
        r = As<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(e.pfn)(t, w, l);
        break;
    case AfxSig_is:
        // A handler that returns -1 for WM_CREATE makes the creation of the window fail.
        r = As<int (CCmdTarget::*)(LPCREATESTRUCT)>(e.pfn)(t, reinterpret_cast<LPCREATESTRUCT>(l));
        break;
    case AfxSig_vW:
        As<void (CCmdTarget::*)(CWnd*)>(e.pfn)(t, WndOf(w));
        break;
    case AfxSig_vPOS:
        As<void (CCmdTarget::*)(WINDOWPOS*)>(e.pfn)(t, reinterpret_cast<WINDOWPOS*>(l));
        break;
    case AfxSig_vMMI:
        As<void (CCmdTarget::*)(MINMAXINFO*)>(e.pfn)(t, reinterpret_cast<MINMAXINFO*>(l));
        break;
    case AfxSig_vTIMER:
        As<void (CCmdTarget::*)(UINT_PTR)>(e.pfn)(t, static_cast<UINT_PTR>(w));
        break;
    case AfxSig_vwp:
        As<void (CCmdTarget::*)(UINT, CPoint)>(e.pfn)(t, static_cast<UINT>(w), PointOf(l));
        break;
    case AfxSig_vwii:
        As<void (CCmdTarget::*)(UINT, int, int)>(e.pfn)(
            t, static_cast<UINT>(w), static_cast<SHORT>(LOWORD(l)), static_cast<SHORT>(HIWORD(l)));
        break;
    case AfxSig_vii:
        // Sign extension matters for windows placed left of or above the origin: a half of 0xFFF6
        // becomes -10, not 65526.
        As<void (CCmdTarget::*)(int, int)>(e.pfn)(t, static_cast<SHORT>(LOWORD(l)),
                                                  static_cast<SHORT>(HIWORD(l)));
        break;
    case AfxSig_bD:
        r = As<BOOL (CCmdTarget::*)(CDC*)>(e.pfn)(t, CDC::FromHandle(reinterpret_cast<HDC>(w)));
        break;
    case AfxSig_wv:
        r = As<UINT (CCmdTarget::*)()>(e.pfn)(t);
        break;
    case AfxSig_vwww:
        // For key messages these are the key or character, the repeat count and the flag bits.
        As<void (CCmdTarget::*)(UINT, UINT, UINT)>(e.pfn)(t, static_cast<UINT>(w), LOWORD(l),
                                                          HIWORD(l));
        break;
    case AfxSig_vbw:
        As<void (CCmdTarget::*)(BOOL, UINT)>(e.pfn)(t, static_cast<BOOL>(w), static_cast<UINT>(l));
        break;
    case AfxSig_vb:
        As<void (CCmdTarget::*)(BOOL)>(e.pfn)(t, static_cast<BOOL>(w));
        break;
    case AfxSig_vOWNER:
        As<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>(e.pfn)(
            t, static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        // The handler returns void, so TRUE is filled in to tell the sender that the item was
        // drawn.
        r = TRUE;
        break;
    case AfxSig_vDRAW:
        As<void (CCmdTarget::*)(LPDRAWITEMSTRUCT)>(e.pfn)(t, reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        r = TRUE;
        break;
    case AfxSig_bWww:
        // For WM_SETCURSOR the halves are the hit-test code and the mouse message; TRUE from the
        // handler ends the search for a cursor.
        r = As<BOOL (CCmdTarget::*)(CWnd*, UINT, UINT)>(e.pfn)(t, WndOf(w), LOWORD(l), HIWORD(l));
        break;
    case AfxSig_iWww:
        r = As<int (CCmdTarget::*)(CWnd*, UINT, UINT)>(e.pfn)(t, WndOf(w), LOWORD(l), HIWORD(l));
        break;
    case AfxSig_vwWb:
        // WM_ACTIVATE has its window in lParam, while wParam holds the state in the low half and
        // the minimized flag in the high half.
        As<void (CCmdTarget::*)(UINT, CWnd*, BOOL)>(e.pfn)(
            t, LOWORD(w), CWnd::FromHandle(reinterpret_cast<HWND>(l)), HIWORD(w) != 0);
        break;
    case AfxSig_vWp:
        // A context menu asked for by keyboard has an lParam of -1 and so arrives as the point
        // (-1, -1).
        As<void (CCmdTarget::*)(CWnd*, CPoint)>(e.pfn)(t, WndOf(w), PointOf(l));
        break;
    case AfxSig_vwl:
        // The command is passed unmasked; the system uses its low four bits, so a handler must
        // mask with 0xFFF0 before comparing it with an SC_ value.
        As<void (CCmdTarget::*)(UINT, LPARAM)>(e.pfn)(t, static_cast<UINT>(w), l);
        break;
    default:
        break;
    }
    *pResult = r;
}

} // namespace qx::afx
