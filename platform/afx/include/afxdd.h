// Dialog data exchange: CDataExchange and the DDX_ routines.
#pragma once

#include <windows.h>

class CWnd;

// One run of DoDataExchange: its direction and the window whose controls it exchanges.
class QX_EXPORT CDataExchange {
public:
    BOOL m_bSaveAndValidate; // TRUE: from the controls to the variables
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    // Set by Fail; UpdateData then answers FALSE.
    BOOL m_bFailed = FALSE;

    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The control nIDC of the window, remembered as the one being exchanged. NULL (and the
    // exchange failed) when there is no such control.
    HWND PrepareCtrl(int nIDC);
    // Marks the exchange failed and gives the focus to the control being exchanged.
    void Fail();
};

// Subclasses control nIDC into rControl the first time (either direction); later runs leave
// it. A missing control, or one attached to another object, fails the exchange.
QX_EXPORT void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Check state of button nIDC: BM_GETCHECK into value when saving, BM_SETCHECK from it when
// loading (a value outside 0..2 is shown as unchecked and reset to 0).
QX_EXPORT void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Window text of control nIDC to or from value.
QX_EXPORT void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
