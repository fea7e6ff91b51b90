// CQXViewForm::DefaultDomain: the domain of account names typed without one.
#include "QXViewForm.h"

#include <cstring>

// The answer points into one static buffer: callers must not free it, and the next call overwrites
// it.
LPCSTR CQXViewForm::DefaultDomain() {
    static char s_szDomain[1024];
    std::memset(s_szDomain, 0, sizeof s_szDomain);
    OSVERSIONINFOA osvi{};
    // GetVersionExA requires the structure size to be set beforehand.
    osvi.dwOSVersionInfoSize = sizeof osvi;
    GetVersionExA(&osvi);
    const bool bNt = osvi.dwPlatformId == VER_PLATFORM_WIN32_NT;
    const char* pszKey = bNt ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"
                             : "System\\CurrentControlSet\\Services\\MSNP32\\NetworkProvider";
    const char* pszValue = bNt ? "DefaultDomainName" : "Workgroup";
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return s_szDomain;
    DWORD cbDomain = sizeof s_szDomain;
    // A failed read may leave partial data, so the text is emptied again.
    if (RegQueryValueExA(hKey, pszValue, nullptr, nullptr, reinterpret_cast<LPBYTE>(s_szDomain),
                         &cbDomain) != ERROR_SUCCESS)
        s_szDomain[0] = '\0';
    // Registry strings may be stored without a terminator; a value filling all 1024 bytes loses
    // its last one.
    s_szDomain[sizeof s_szDomain - 1] = '\0';
    RegCloseKey(hKey);
    return s_szDomain;
}
