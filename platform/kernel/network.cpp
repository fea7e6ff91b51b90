// WNetGetUniversalNameA: the network form of a path on a mounted network file system.
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MountTable.h"

namespace {

// Finds the network name of a local path and packs it into the caller's buffer. The path is made
// absolute and normalised as text, then matched against this process's mount list by
// UniversalNameFromMounts. Failures leave through Fail, so the last error and the returned code
// agree.
DWORD Fail(DWORD dwError) {
    SetLastError(dwError);
    return dwError;
}

} // namespace

DWORD WINAPI WNetGetUniversalNameA(LPCSTR lpLocalPath, DWORD dwInfoLevel, LPVOID lpBuffer,
                                   LPDWORD lpBufferSize) {
    if (!lpLocalPath || !*lpLocalPath || !lpBufferSize || (!lpBuffer && *lpBufferSize != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (dwInfoLevel != UNIVERSAL_NAME_INFO_LEVEL)
        return Fail(ERROR_INVALID_LEVEL);

    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(lpLocalPath, error);
    if (error)
        return Fail(ERROR_NOT_CONNECTED);
    std::string path = absolute.lexically_normal().string();
    // Normalising keeps a final slash, as in "/mnt/b/"; it is removed, except from the root "/".
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();

    std::ifstream file("/proc/self/mountinfo");
    if (!file)
        return Fail(ERROR_NO_NETWORK);
    std::ostringstream text;
    text << file.rdbuf();
    const std::optional<std::string> name = qx::kernel::UniversalNameFromMounts(path, text.str());
    if (!name)
        return Fail(ERROR_NOT_CONNECTED);

    // The structure and its text share one block: with 8-byte pointers, a 20-character name needs
    // 8 + 20 + 1 = 29 bytes.
    const size_t cbNeeded = sizeof(UNIVERSAL_NAME_INFOA) + name->size() + 1;
    if (*lpBufferSize < cbNeeded) {
        *lpBufferSize = static_cast<DWORD>(cbNeeded);
        return Fail(ERROR_MORE_DATA);
    }
    auto* pInfo = static_cast<UNIVERSAL_NAME_INFOA*>(lpBuffer);
    char* pszName = static_cast<char*>(lpBuffer) + sizeof(UNIVERSAL_NAME_INFOA);
    std::memcpy(pszName, name->c_str(), name->size() + 1);
    // Points into the caller's buffer, so there is nothing to free separately.
    pInfo->lpUniversalName = pszName;
    SetLastError(NO_ERROR);
    return NO_ERROR;
}
