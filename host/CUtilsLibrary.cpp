// CUtilsLibrary: finding the utility library through the registry, loading and releasing it.
#include "CUtilsLibrary.h"

#include <qx/winreg.h>

namespace {

// The path is a zero-terminated text of at most 511 bytes.
constexpr DWORD kPathBufferSize = 512;

// An export found by GetProcAddress as the function type it has; the detour through the
// generic function type is the one conversion the compiler accepts between unrelated types.
template <typename Function> Function ExportAs(FARPROC pfnExport) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(pfnExport));
}

} // namespace

int CUtilsLibrary::Load(LPCSTR pszKey) {
    Unload();

    // 1-3. The library's path from the registry; the value's type is not examined, but the
    // text is always terminated within the buffer.
    char szPath[kPathBufferSize] = {};
    HKEY hKey = nullptr;
    LSTATUS lStatus = RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, &hKey);
    if (lStatus == ERROR_SUCCESS) {
        DWORD cbPath = kPathBufferSize;
        lStatus = RegQueryValueExA(hKey, UTILS_REGISTRY_VALUE, nullptr, nullptr,
                                   reinterpret_cast<LPBYTE>(szPath), &cbPath);
        RegCloseKey(hKey);
    }
    if (lStatus != ERROR_SUCCESS)
        return UTILS_E_NOPATH;
    szPath[kPathBufferSize - 1] = '\0';

    // 4. The library.
    m_hModule = LoadLibraryA(szPath);
    if (!m_hModule)
        return UTILS_E_NOLIBRARY;

    // 5. Its two entries; without both there is no interface, and Unload frees the library.
    m_pfnGetIf = ExportAs<PFNGETQXUTILSIF>(GetProcAddress(m_hModule, "GetQXUtilsIf"));
    if (m_pfnGetIf)
        m_pfnDeleteIf = ExportAs<PFNDELETEQXUTILSIF>(GetProcAddress(m_hModule, "DeleteQXUtilsIf"));
    if (!m_pfnGetIf || !m_pfnDeleteIf)
        return UTILS_E_NOENTRY;

    // 6. The interface object; a null one leaves every operation at its "missing" result.
    m_pIf = m_pfnGetIf(0);
    return UTILS_OK;
}

int CUtilsLibrary::Unload() {
    if (m_pfnDeleteIf)
        m_pfnDeleteIf(m_pIf);
    if (m_hModule)
        FreeLibrary(m_hModule);
    m_pfnGetIf = nullptr;
    m_pfnDeleteIf = nullptr;
    m_hModule = nullptr;
    m_pIf = nullptr;
    return 0;
}

int CUtilsLibrary::SetParameter(DWORD dwIndex, DWORD dwValue) {
    return m_pIf ? m_pIf->SetParameter(dwIndex, dwValue) : 0;
}

int CUtilsLibrary::GetString(DWORD dwId, LPSTR pszBuffer, DWORD cbBuffer) {
    return m_pIf ? m_pIf->GetString(dwId, pszBuffer, cbBuffer) : -1;
}

LPSECURITY_ATTRIBUTES CUtilsLibrary::GetSecurityAttributes() {
    return m_pIf ? m_pIf->GetSecurityAttributes() : nullptr;
}
