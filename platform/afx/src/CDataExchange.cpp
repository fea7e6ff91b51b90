// Dialog data exchange.
#include <afxwin.h>
#include <qx/diagnostics.h>

// Moves values between dialog controls and program variables, one DDX call per control. Each DDX
// function that needs its control gets it from PrepareCtrl, which also remembers it, so that a
// later Fail can put the focus there. m_bSaveAndValidate picks the direction: set, the control is
// read into the variable; clear, the variable is written to the control.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND hWndCtrl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (hWndCtrl == nullptr) {
        qxLog(QXLOG_ERROR, "afx", "data exchange: window has no control %d", nIDC);
        m_bFailed = TRUE;
        return nullptr;
    }
    m_hWndLastControl = hWndCtrl;
    return hWndCtrl;
}

void CDataExchange::Fail() {
    m_bFailed = TRUE;
    if (m_hWndLastControl != nullptr)
        ::SetFocus(m_hWndLastControl);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // An object that already has a window is left alone, so repeated exchanges subclass the
    // control once.
    if (rControl.m_hWnd != nullptr)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (hWndCtrl == nullptr)
        return;
    if (!rControl.SubclassWindow(hWndCtrl)) {
        qxLog(QXLOG_ERROR, "afx", "data exchange: control %d is attached to another object", nIDC);
        pDX->Fail();
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (hWndCtrl == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageA(hWndCtrl, BM_GETCHECK, 0, 0));
    } else {
        if (value < 0 || value > 2)
            value = 0;
        ::SendMessageA(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (hWndCtrl == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        // The terminator is not counted in nLen, hence nLen + 1 below. ReleaseBuffer then sets the
        // length from the text really copied.
        int nLen = ::GetWindowTextLengthA(hWndCtrl);
        ::GetWindowTextA(hWndCtrl, value.GetBuffer(nLen), nLen + 1);
        value.ReleaseBuffer();
    } else {
        ::SetWindowTextA(hWndCtrl, value);
    }
}
