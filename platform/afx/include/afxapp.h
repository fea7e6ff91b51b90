// CWinApp: the application object with its message loop and its profile (an INI file), and
// AfxMessageBox.
#pragma once

#include <windows.h>

#include "afxmsg.h"
#include "afxstr.h"

class CWnd;

class QX_EXPORT CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The one application object of the process; AfxGetApp answers it from construction to
    // destruction. lpszAppName NULL: the executable's file name without its extension.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    // The profile file. Unless set before the first profile call: $QX_PROFILE_DIR/<name>.ini,
    // else $XDG_CONFIG_HOME/qx/<name>.ini, else $HOME/.config/qx/<name>.ini. The pointed-to
    // text must outlive the application's use of it.
    LPCSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Runs the message loop until WM_QUIT; answers ExitInstance's result.
    virtual int Run();
    // Idle work between messages (deletes the thread's temporary objects); TRUE asks for more.
    virtual BOOL OnIdle(LONG lCount);
    // Offers a message to the permanent objects of its window and that window's ancestors,
    // innermost first; TRUE when one of them handled it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // ---- Profile. Sections and entries compare without regard to ASCII case. ----
    // The value, or lpszDefault ("" for NULL) when the file, section or entry is missing.
    CString GetProfileStringA(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    // Writes the value (NULL: removes the entry; lpszEntry NULL: removes the section),
    // replacing the file atomically. FALSE, with the file unchanged and a message on stderr,
    // when a name is empty, holds a line break, '=' (entries) or ']' (sections), begins or
    // ends with a blank, or an entry begins with ';' or '['; when the value holds a line
    // break; or when the file cannot be written.
    BOOL WriteProfileStringA(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    // The value's leading decimal number (with sign), or nDefault when missing or not a number.
    UINT GetProfileIntA(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);

    CString GetProfileString(LPCSTR s, LPCSTR e, LPCSTR d = nullptr) {
        return GetProfileStringA(s, e, d);
    }
    BOOL WriteProfileString(LPCSTR s, LPCSTR e, LPCSTR v) { return WriteProfileStringA(s, e, v); }
    UINT GetProfileInt(LPCSTR s, LPCSTR e, int d) { return GetProfileIntA(s, e, d); }

    // The profile file in use.
    CString GetProfilePath() const;

private:
    CString m_strAppName;
    mutable CString m_strDefaultProfile;
};

// The application object, or NULL.
QX_EXPORT CWinApp* AfxGetApp();
// The application's name, or the executable's name when there is no application object.
QX_EXPORT LPCSTR AfxGetAppName();
// Records the module and command line in the application object and the module state.
QX_EXPORT BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
                          int nCmdShow);
// AfxWinInit, InitInstance, then Run (or ExitInstance when InitInstance fails).
QX_EXPORT int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
                         int nCmdShow);

// A modal message box owned by the active window, captioned with the application's name.
// Answers the button chosen (IDOK, IDYES, ...), 0 on failure.
QX_EXPORT int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// As above with string resource nIDPrompt of the resource chain (empty when missing).
QX_EXPORT int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
