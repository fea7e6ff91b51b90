// CWnd: the window procedure and the routing of every window message to the object's map.
#include <afxwin.h>

#include "CWndThreadState.h"
#include "HandleMaps.h"
#include "MessageDispatch.h"
#include "WindowClasses.h"

namespace {

// Makes a message the current one of this thread (what Default() answers) while it lives, and
// the one it interrupted current again afterwards. It lives on the stack of the delivery.
class CurrentMessageScope {
public:
    CurrentMessageScope(const MSG*& rpCurrent, const MSG& msg)
        : m_rpCurrent(rpCurrent), m_msg(msg), m_pOuter(rpCurrent) {
        m_rpCurrent = &m_msg;
    }
    ~CurrentMessageScope() { m_rpCurrent = m_pOuter; }
    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

private:
    const MSG*& m_rpCurrent;
    MSG m_msg;
    const MSG* m_pOuter;
};

const MSG kNoMessage{};

} // namespace

struct AfxWndInternals {
    static void SetSuper(CWnd* pWnd, WNDPROC proc) { pWnd->m_pfnSuper = proc; }

    // AfxCallWndProc with the thread's maps at hand.
    static LRESULT Call(qx::afx::ThreadMaps& maps, CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam,
                        LPARAM lParam) {
        CurrentMessageScope current(maps.pCurrentMessage,
                                    MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}});
        LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
        // A WindowProc that swallowed WM_NCDESTROY leaves the object attached: finish here.
        // The object may have deleted itself, so only the map is consulted.
        if (nMsg == WM_NCDESTROY && maps.FindPermanent(hWnd) == pWnd) {
            pWnd->Detach();
            pWnd->PostNcDestroy();
        }
        return result;
    }
};

// ---- The window procedure -------------------------------------------------------------------

const MSG* AfxGetCurrentMessage() {
    const MSG* pMsg = qx::afx::Maps().pCurrentMessage;
    return pMsg == nullptr ? &kNoMessage : pMsg;
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return AfxWndInternals::Call(qx::afx::Maps(), pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    qx::afx::ThreadMaps& maps = qx::afx::Maps();
    CWnd* pWnd = maps.FindPermanent(hWnd);
    if (pWnd == nullptr && qx::afx::t_pWndInit != nullptr) {
        // The first message of a window CreateEx is making: attach its object.
        pWnd = qx::afx::t_pWndInit;
        qx::afx::t_pWndInit = nullptr;
        pWnd->Attach(hWnd);
        AfxWndInternals::SetSuper(pWnd, qx::afx::BaseProcOf(hWnd));
    }
    if (pWnd == nullptr) {
        // A window of our classes without object (made by plain CreateWindowEx).
        WNDPROC base = qx::afx::BaseProcOf(hWnd);
        return base ? CallWindowProcA(base, hWnd, nMsg, wParam, lParam)
                    : DefWindowProcA(hWnd, nMsg, wParam, lParam);
    }
    return AfxWndInternals::Call(maps, pWnd, hWnd, nMsg, wParam, lParam);
}

// ---- Routing --------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        if (pNMHDR == nullptr || pNMHDR->hwndFrom == nullptr || !OnNotify(wParam, lParam, &result))
            return FALSE;
        *pResult = result;
        return TRUE;
    }
    const AFX_MSGMAP* pMap = GetMessageMap();
    if (const AFX_MSGMAP_ENTRY* e = WindowMessageEntry(pMap, message)) {
        qx::afx::DispatchWindowMessage(this, *e, message, wParam, lParam, pResult);
        return TRUE;
    }
    if (message >= 0xC000) {
        // Registered messages: the entry holds the address of the variable with the number.
        for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
            for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
                if (e->nMessage == 0xC000 && e->nCode == AFX_REGISTERED_MESSAGE_CODE &&
                    *reinterpret_cast<const UINT*>(e->nSig) == message) {
                    AFX_MSGMAP_ENTRY typed = *e;
                    typed.nSig = AfxSig_lwl;
                    qx::afx::DispatchWindowMessage(this, typed, message, wParam, lParam, pResult);
                    return TRUE;
                }
            }
        }
    }
    return FALSE;
}

const AFX_MSGMAP_ENTRY* CWnd::WindowMessageEntry(const AFX_MSGMAP* pMap, UINT message) const {
    if (message >= 0xC000)
        return AfxFindMessageEntry(pMap, message, 0, 0);
    if (m_pEntryMap != pMap) {
        for (MessageEntrySlot& slot : m_entrySlots)
            slot = MessageEntrySlot{};
        m_pEntryMap = pMap;
    }
    // A control's messages are numbered in a run, which this spreads over distinct slots.
    MessageEntrySlot& slot = m_entrySlots[message % kMessageEntrySlots];
    if (slot.nKey != message + 1) {
        slot.nKey = message + 1;
        slot.pEntry = AfxFindMessageEntry(pMap, message, 0, 0);
    }
    return slot.pEntry;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    auto hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl != nullptr) {
        if (qx::afx::t_hLockoutNotifyWindow == m_hWnd)
            return TRUE; // a notification caused by UpdateData itself
        LRESULT ignored = 0;
        if (ReflectLastMsg(hWndCtrl, WM_COMMAND, wParam, lParam, &ignored))
            return TRUE; // the control handled its own notification
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (qx::afx::t_hLockoutNotifyWindow == m_hWnd)
        return TRUE;
    if (ReflectLastMsg(pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, pNMHDR};
    return OnCmdMsg(static_cast<UINT>(pNMHDR->idFrom), MAKELONG(LOWORD(pNMHDR->code), WM_NOTIFY),
                    &notify, nullptr);
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* pResult) {
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    return pWnd != nullptr && pWnd->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        const AFX_MSGMAP_ENTRY* e =
            AfxFindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        return e != nullptr && qx::afx::DispatchCommand(this, 0, *e, nullptr);
    }
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(
            GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, LOWORD(pNMHDR->code), 0);
        if (e == nullptr)
            return FALSE;
        *pResult = 0;
        AFX_NOTIFY notify{pResult, pNMHDR};
        return qx::afx::DispatchCommand(this, 0, *e, &notify);
    }
    // Any other reflected message (WM_DRAWITEM) goes to the map entry for it plus the base.
    const AFX_MSGMAP_ENTRY* e =
        AfxFindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + message, 0, 0);
    if (e == nullptr)
        return FALSE;
    qx::afx::DispatchWindowMessage(this, *e, message, wParam, lParam, pResult);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    const MSG* msg = AfxGetCurrentMessage();
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}
