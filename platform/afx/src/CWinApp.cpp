// CWinApp: the application object, its message loop and its profile; AfxMessageBox.
#include <afxwin.h>
#include <qx/diagnostics.h>

#include "ProfileFile.h"

#include <atomic>
#include <stdlib.h>
#include <string.h>

namespace {

// Registers one application object and runs the program around it. The CWinApp constructor stores
// itself in g_pApp, so the object must exist before AfxWinMain, which fills in the start
// parameters, calls InitInstance and then Run. Run alternates idle work with message dispatch and
// finishes through ExitInstance. Message boxes and the program name use the same pointer but also
// work without an object. Profile calls build a new ProfileFile each time, from the path
// GetProfilePath settles.
std::atomic<CWinApp*> g_pApp{nullptr};

// The executable's file name without folder and extension.
CString ExecutableName() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    const char* base = strrchr(path, '/');
    CString name(base ? base + 1 : path);
    int dot = name.ReverseFind('.');
    // Only the last extension goes: "a.b.exe" gives "a.b". A dot at index 0 does not count, so a
    // name such as ".tool" stays whole instead of becoming empty.
    return dot > 0 ? name.Left(dot) : name;
}

// Whether a section or entry name reads back as it is written: not empty, none of the
// forbidden characters, no blank at either end (reading trims them) and not starting with
// one of badFirst (an entry ";x" would read as a comment, "[x=y]" as a section header).
bool NameIsValid(LPCSTR name, const char* forbidden, const char* badFirst) {
    // This test must come first: the checks below read name[0] and name[strlen(name) - 1], which
    // need at least one character, and strchr would find a terminating null in any badFirst.
    if (name == nullptr || *name == '\0' || strpbrk(name, forbidden) != nullptr)
        return false;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return strchr(badFirst, name[0]) == nullptr && !blank(name[0]) &&
           !blank(name[strlen(name) - 1]);
}

} // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_strAppName(lpszAppName ? CString(lpszAppName) : ExecutableName()) {
    // The pointer refers to the text held by m_strAppName, so that string must stay unchanged for
    // as long as the pointer is in use.
    m_pszAppName = m_strAppName;
    g_pApp.store(this);
}

CWinApp::~CWinApp() {
    // The exchange clears g_pApp only if it still holds this object, so destroying an older
    // application leaves a newer one registered. It needs a local copy because a failed exchange
    // overwrites its first argument.
    CWinApp* self = this;
    g_pApp.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() {
    return g_pApp.load();
}

LPCSTR AfxGetAppName() {
    // Static, so that the returned pointer stays valid after the call when the fallback name is
    // used.
    static const CString executable = ExecutableName();
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->m_pszAppName ? pApp->m_pszAppName : static_cast<LPCSTR>(executable);
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

BOOL CWinApp::OnIdle(LONG) {
    // Temporary wrappers, such as those CWnd::FromHandle makes for unmapped handles, end here, so
    // such a pointer must not be kept past the current message.
    AfxDeleteTempMaps();
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    // The target window gets the first chance, then each parent in turn; the first TRUE consumes
    // the message. Windows without a permanent CWnd are passed over, and a thread message with no
    // window skips the loop.
    for (HWND h = pMsg->hwnd; h != nullptr; h = ::GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}

int CWinApp::Run() {
    MSG msg{};
    for (;;) {
        // While the queue is empty, OnIdle gets 0, 1, 2 and so on until it returns FALSE.
        // PM_NOREMOVE leaves a found message for GetMessageA below, which otherwise blocks until
        // one arrives. The count restarts after each message.
        for (LONG lCount = 0; !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);)
            if (!OnIdle(lCount++))
                break;
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // GetMessageA returns 0 for WM_QUIT and -1 on error; both end the loop.
        if (got == 0 || got == -1)
            break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return ExitInstance();
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) {
    // A box whose caller names no icon gets the class library's: a warning where the user can
    // only acknowledge or cancel, a question where it asks yes or no.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        // Other button sets, such as MB_RETRYCANCEL, are shown without an added icon.
        default:
            break;
        }
    }
    CWnd* pOwner = CWnd::GetSafeOwner(nullptr);
    return ::MessageBoxA(pOwner ? pOwner->m_hWnd : nullptr, lpszPrompt ? lpszPrompt : "",
                         m_pszAppName, nType);
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
    if (hInstance != nullptr)
        AfxSetInstanceHandle(hInstance);
    if (CWinApp* pApp = AfxGetApp()) {
        // A null hInstance leaves the module's handle alone, so the application takes whichever
        // handle is in force. These members are set before AfxWinMain calls InitInstance, which
        // may read them.
        pApp->m_hInstance = AfxGetInstanceHandle();
        pApp->m_lpCmdLine = lpCmdLine;
        pApp->m_nCmdShow = nCmdShow;
    }
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow))
        return -1;
    // A FALSE result skips the message loop, but ExitInstance still runs and supplies the exit
    // code.
    if (!pApp->InitInstance())
        return pApp->ExitInstance();
    return pApp->Run();
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
    // DoMessageBox may add an icon; without an application object nType is used as given.
    if (CWinApp* pApp = AfxGetApp())
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    CWnd* pOwner = CWnd::GetSafeOwner(nullptr);
    return ::MessageBoxA(pOwner ? pOwner->m_hWnd : nullptr, lpszText ? lpszText : "",
                         AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString prompt;
    prompt.LoadString(nIDPrompt);
    // A help id of -1 stands for "same as the prompt", so the prompt's id is passed on.
    return AfxMessageBox(prompt, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

// ---- Profile --------------------------------------------------------------------------------

CString CWinApp::GetProfilePath() const {
    if (m_pszProfileName != nullptr)
        return m_pszProfileName;
    // An explicit m_pszProfileName wins on every call, while the default is worked out once; later
    // changes to the environment or m_pszAppName do not move it. With QX_PROFILE_DIR unset,
    // XDG_CONFIG_HOME "/cfg" and name "Demo", it becomes "/cfg/qx/Demo.ini". QX_PROFILE_DIR is
    // used without the added "/qx".
    if (!m_strDefaultProfile.IsEmpty())
        return m_strDefaultProfile;
    CString folder;
    if (const char* dir = getenv("QX_PROFILE_DIR"); dir && *dir)
        folder = dir;
    else if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        folder = CString(xdg) + "/qx";
    else
        folder = CString(getenv("HOME") ? getenv("HOME") : "/tmp") + "/.config/qx";
    m_strDefaultProfile = folder + "/" + m_pszAppName + ".ini";
    return m_strDefaultProfile;
}

CString CWinApp::GetProfileStringA(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
    if (lpszSection != nullptr && lpszEntry != nullptr) {
        qx::afx::ProfileFile file(static_cast<LPCSTR>(GetProfilePath()));
        if (auto value = file.Get(lpszSection, lpszEntry))
            return CString(value->c_str());
    }
    return CString(lpszDefault ? lpszDefault : "");
}

BOOL CWinApp::WriteProfileStringA(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
    CString path = GetProfilePath();
    if (!NameIsValid(lpszSection, "]\r\n", "") ||
        (lpszEntry && !NameIsValid(lpszEntry, "=\r\n", ";[")) ||
        (lpszValue && strpbrk(lpszValue, "\r\n") != nullptr)) {
        qxLog(QXLOG_WARNING, "afx",
              "profile %s: refused a section, entry or value that cannot be stored",
              static_cast<LPCSTR>(path));
        return FALSE;
    }
    // The lock comes before the file is loaded and, being declared first, is destroyed last, so
    // loading, changing and saving all happen within its lifetime.
    qx::afx::ProfileLock lock(static_cast<LPCSTR>(path));
    qx::afx::ProfileFile file(static_cast<LPCSTR>(path));
    // Null arguments stay as empty optionals, which keeps them distinct from empty strings when
    // they reach Set.
    std::optional<std::string> entry, value;
    if (lpszEntry)
        entry = lpszEntry;
    if (lpszValue)
        value = lpszValue;
    file.Set(lpszSection, entry, value);
    std::string error;
    if (!file.Save(&error)) {
        qxLog(QXLOG_ERROR, "afx", "profile %s: cannot write: %s", static_cast<LPCSTR>(path),
              error.c_str());
        return FALSE;
    }
    return TRUE;
}

UINT CWinApp::GetProfileIntA(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
    CString text = GetProfileStringA(lpszSection, lpszEntry, nullptr);
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    // No digits were read, as with "abc" or a missing entry, so the default applies. "12abc" gives
    // 12. A stored "-1" comes back as the UINT 4294967295, which a cast to int turns into -1
    // again.
    if (end == static_cast<LPCSTR>(text))
        return static_cast<UINT>(nDefault);
    return static_cast<UINT>(value);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
    char text[16];
    snprintf(text, sizeof text, "%d", nValue);
    return WriteProfileStringA(lpszSection, lpszEntry, text);
}
