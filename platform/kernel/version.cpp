// GetVersionExA: the platform version, by default NT 5.1, overridable in the registry.
#include "registry_file.h"

#include <windows.h>

#include <cstring>
#include <mutex>

namespace {

// Reads a REG_DWORD value of the open key into *out; leaves it alone otherwise.
void readDword(HKEY key, const char* name, DWORD* out) {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    // `size` goes in as the capacity and comes back as the stored length. Checking both type and
    // length keeps a value of another kind from replacing the default already in *out.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value)
        *out = value;
}

// The version as the registry gives it, read into `info` (the common part of both records).
void ReadVersion(OSVERSIONINFOA& info) {
    info.dwMajorVersion = 5;
    info.dwMinorVersion = 1;
    info.dwBuildNumber = 2600;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qx\\Platform", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    readDword(key, "PlatformId", &info.dwPlatformId);
    readDword(key, "MajorVersion", &info.dwMajorVersion);
    readDword(key, "MinorVersion", &info.dwMinorVersion);
    readDword(key, "BuildNumber", &info.dwBuildNumber);
    CHAR csd[sizeof info.szCSDVersion];
    DWORD type = REG_NONE;
    DWORD csdSize = sizeof csd;
    if (RegQueryValueExA(key, "CSDVersion", nullptr, &type, reinterpret_cast<BYTE*>(csd),
                         &csdSize) == ERROR_SUCCESS &&
        type == REG_SZ && csdSize > 0) {
        csd[csdSize - 1] = '\0';
        std::memcpy(info.szCSDVersion, csd, csdSize);
    }
    RegCloseKey(key);
}

} // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    if (!lpVersionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = lpVersionInformation->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Answered from memory until the registry's contents change.
    static std::mutex mutex;
    static OSVERSIONINFOA known{};
    static unsigned long long knownVersion = 0;
    OSVERSIONINFOA info{};
    {
        std::lock_guard lock(mutex);
        const unsigned long long version = qx::kernel::registryContentsVersion();
        if (version == 0 || version != knownVersion) {
            known = OSVERSIONINFOA{};
            ReadVersion(known);
            knownVersion = version;
        }
        info = known;
    }
    std::memset(lpVersionInformation, 0, size);
    std::memcpy(lpVersionInformation, &info, sizeof info);
    lpVersionInformation->dwOSVersionInfoSize = size;
    return TRUE;
}
