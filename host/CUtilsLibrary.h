// CUtilsLibrary: the utility library loaded at run time, and the three operations used of it.
#pragma once

#include <qx/windef.h>
#include <qx/winbase.h>

#include <QXUtilsIf.h>

// Results of CUtilsLibrary::Load.
constexpr int UTILS_OK = 0;
constexpr int UTILS_E_NOLIBRARY = -1; // the library named in the registry cannot be loaded
constexpr int UTILS_E_NOENTRY = -3;   // it lacks GetQXUtilsIf or DeleteQXUtilsIf
constexpr int UTILS_E_NOPATH = -4;    // the registry key or its value cannot be read

// The registry key under HKEY_LOCAL_MACHINE that names the utility library, and its value.
constexpr const char* UTILS_REGISTRY_KEY = "SOFTWARE\\Halcyra Team\\Components\\Bin";
constexpr const char* UTILS_REGISTRY_VALUE = "*Corvane dll";

// Holds the utility library and its interface object. Construction and destruction do nothing;
// Load and Unload are explicit. Without a loaded interface every operation answers its
// "missing" result and touches nothing, so the component works without the library.
class CUtilsLibrary {
public:
    // Reads the library's path from the value UTILS_REGISTRY_VALUE of HKEY_LOCAL_MACHINE\pszKey,
    // loads the library, finds its two entries and creates its interface object. Anything held
    // from an earlier Load is released first.
    // UTILS_OK (also when the library hands out no interface); UTILS_E_NOPATH; UTILS_E_NOLIBRARY;
    // UTILS_E_NOENTRY, the library then stays loaded until Unload.
    int Load(LPCSTR pszKey);

    // Releases the interface object, frees the library and forgets both. Always 0.
    int Unload();

    // The interface's SetParameter result, or 0 without an interface.
    int SetParameter(DWORD dwIndex, DWORD dwValue);

    // The interface's GetString result; -1 without an interface, the buffer then untouched.
    int GetString(DWORD dwId, LPSTR pszBuffer, DWORD cbBuffer);

    // The interface's security attributes, or null without an interface (default security).
    LPSECURITY_ATTRIBUTES GetSecurityAttributes();

private:
    PFNGETQXUTILSIF m_pfnGetIf = nullptr;
    PFNDELETEQXUTILSIF m_pfnDeleteIf = nullptr;
    HMODULE m_hModule = nullptr;
    QXUtilsIf* m_pIf = nullptr;
};
