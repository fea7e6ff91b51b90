// The table of handler signatures: each code converts the stored handler back to the exact
// pointer-to-member type it was stored from, unpacks the message and calls it.
#include "MessageDispatch.h"

namespace qxafx {

namespace {

template <typename Pmf> Pmf As(AFX_PMSG pfn) {
    return AfxLoadHandler<Pmf>(pfn);
}

CPoint PointOf(LPARAM lParam) {
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

CWnd* WndOf(WPARAM w) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(w));
}

} // namespace

BOOL DispatchCommand(CCmdTarget* t, UINT nID, const AFX_MSGMAP_ENTRY& e, void* pExtra) {
    auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
    switch (e.nSig) {
    case AfxSig_vv:
        (t->*As<void (CCmdTarget::*)()>(e.pfn))();
        return TRUE;
    case AfxSig_vw:
        (t->*As<void (CCmdTarget::*)(UINT)>(e.pfn))(nID);
        return TRUE;
    case AfxSig_bw:
        return (t->*As<BOOL (CCmdTarget::*)(UINT)>(e.pfn))(nID);
    case AfxSig_vNMHDRpl:
        if (notify == nullptr)
            return FALSE;
        (t->*As<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e.pfn))(notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSig_bNMHDRpl:
        if (notify == nullptr)
            return FALSE;
        return (t->*As<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e.pfn))(notify->pNMHDR,
                                                                       notify->pResult);
    case AfxSig_vwNMHDRpl:
        if (notify == nullptr)
            return FALSE;
        (t->*As<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e.pfn))(nID, notify->pNMHDR,
                                                                      notify->pResult);
        return TRUE;
    default:
        return FALSE; // a window-message signature cannot answer a command
    }
}

void DispatchWindowMessage(CWnd* pWnd, const AFX_MSGMAP_ENTRY& e, UINT, WPARAM w, LPARAM l,
                           LRESULT* pResult) {
    CCmdTarget* t = pWnd;
    LRESULT r = 0;
    switch (e.nSig) {
    case AfxSig_vv:
        (t->*As<void (CCmdTarget::*)()>(e.pfn))();
        break;
    case AfxSig_lwl:
        r = (t->*As<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(e.pfn))(w, l);
        break;
    case AfxSig_is:
        r = (t->*As<int (CCmdTarget::*)(LPCREATESTRUCT)>(e.pfn))(
            reinterpret_cast<LPCREATESTRUCT>(l));
        break;
    case AfxSig_vW:
        (t->*As<void (CCmdTarget::*)(CWnd*)>(e.pfn))(WndOf(w));
        break;
    case AfxSig_vPOS:
        (t->*As<void (CCmdTarget::*)(WINDOWPOS*)>(e.pfn))(reinterpret_cast<WINDOWPOS*>(l));
        break;
    case AfxSig_vMMI:
        (t->*As<void (CCmdTarget::*)(MINMAXINFO*)>(e.pfn))(reinterpret_cast<MINMAXINFO*>(l));
        break;
    case AfxSig_vTIMER:
        (t->*As<void (CCmdTarget::*)(UINT_PTR)>(e.pfn))(static_cast<UINT_PTR>(w));
        break;
    case AfxSig_vwp:
        (t->*As<void (CCmdTarget::*)(UINT, CPoint)>(e.pfn))(static_cast<UINT>(w), PointOf(l));
        break;
    case AfxSig_vwii:
        (t->*As<void (CCmdTarget::*)(UINT, int, int)>(e.pfn))(
            static_cast<UINT>(w), static_cast<SHORT>(LOWORD(l)), static_cast<SHORT>(HIWORD(l)));
        break;
    case AfxSig_vii:
        (t->*As<void (CCmdTarget::*)(int, int)>(e.pfn))(static_cast<SHORT>(LOWORD(l)),
                                                        static_cast<SHORT>(HIWORD(l)));
        break;
    case AfxSig_bD:
        r = (t->*As<BOOL (CCmdTarget::*)(CDC*)>(e.pfn))(CDC::FromHandle(reinterpret_cast<HDC>(w)));
        break;
    case AfxSig_wv:
        r = (t->*As<UINT (CCmdTarget::*)()>(e.pfn))();
        break;
    case AfxSig_vwww:
        (t->*As<void (CCmdTarget::*)(UINT, UINT, UINT)>(e.pfn))(static_cast<UINT>(w), LOWORD(l),
                                                                HIWORD(l));
        break;
    case AfxSig_vbw:
        (t->*As<void (CCmdTarget::*)(BOOL, UINT)>(e.pfn))(static_cast<BOOL>(w),
                                                          static_cast<UINT>(l));
        break;
    case AfxSig_vb:
        (t->*As<void (CCmdTarget::*)(BOOL)>(e.pfn))(static_cast<BOOL>(w));
        break;
    case AfxSig_vOWNER:
        (t->*As<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>(e.pfn))(
            static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        r = TRUE;
        break;
    case AfxSig_bWww:
        r = (t->*As<BOOL (CCmdTarget::*)(CWnd*, UINT, UINT)>(e.pfn))(WndOf(w), LOWORD(l),
                                                                     HIWORD(l));
        break;
    case AfxSig_iWww:
        r = (t->*As<int (CCmdTarget::*)(CWnd*, UINT, UINT)>(e.pfn))(WndOf(w), LOWORD(l), HIWORD(l));
        break;
    case AfxSig_vwWb:
        (t->*As<void (CCmdTarget::*)(UINT, CWnd*, BOOL)>(e.pfn))(
            LOWORD(w), CWnd::FromHandle(reinterpret_cast<HWND>(l)), HIWORD(w) != 0);
        break;
    case AfxSig_vWp:
        (t->*As<void (CCmdTarget::*)(CWnd*, CPoint)>(e.pfn))(WndOf(w), PointOf(l));
        break;
    case AfxSig_vwl:
        (t->*As<void (CCmdTarget::*)(UINT, LPARAM)>(e.pfn))(static_cast<UINT>(w), l);
        break;
    default:
        break;
    }
    *pResult = r;
}

} // namespace qxafx
