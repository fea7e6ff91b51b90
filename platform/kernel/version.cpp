// GetVersionExA: the platform version, by default NT 5.1, overridable in the registry.
#include <windows.h>

#include <cstring>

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

} // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    if (!lpVersionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller must fill in the size beforehand, as it tells which of the two structures was
    // passed.
    DWORD size = lpVersionInformation->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Clearing `size` bytes stays within the caller's structure but also wipes the size field, so
    // that is written back. Fields that only the larger structure has remain zero.
    std::memset(lpVersionInformation, 0, size);
    lpVersionInformation->dwOSVersionInfoSize = size;
    lpVersionInformation->dwMajorVersion = 5;
    lpVersionInformation->dwMinorVersion = 1;
    lpVersionInformation->dwBuildNumber = 2600;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;

    HKEY key = nullptr;
    // A missing key is not an error: the defaults above stand. Each value is also optional by
    // itself, so overriding MajorVersion alone keeps the other defaults.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qx\\Platform", 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        readDword(key, "PlatformId", &lpVersionInformation->dwPlatformId);
        readDword(key, "MajorVersion", &lpVersionInformation->dwMajorVersion);
        readDword(key, "MinorVersion", &lpVersionInformation->dwMinorVersion);
        readDword(key, "BuildNumber", &lpVersionInformation->dwBuildNumber);
        // The buffer is as large as the destination field, so whatever was read fits when copied.
        CHAR csd[sizeof lpVersionInformation->szCSDVersion];
        DWORD type = REG_NONE;
        DWORD csdSize = sizeof csd;
        if (RegQueryValueExA(key, "CSDVersion", nullptr, &type, reinterpret_cast<BYTE*>(csd),
                             &csdSize) == ERROR_SUCCESS &&
            type == REG_SZ && csdSize > 0) {
            // Registry strings may be stored without a closing zero, so the last byte read is
            // forced to one. The csdSize > 0 test keeps this index from wrapping.
            csd[csdSize - 1] = '\0';
            std::memcpy(lpVersionInformation->szCSDVersion, csd, csdSize);
        }
        RegCloseKey(key);
    }
    return TRUE;
}
