// Module handles of the class library and the resource chain its lookups search.
#pragma once

#include <windows.h>

// The application's module (the executable unless AfxSetInstanceHandle changed it).
QX_EXPORT HINSTANCE AfxGetInstanceHandle();
QX_EXPORT void AfxSetInstanceHandle(HINSTANCE hInstance);

// The module searched first for resources: the application's unless AfxSetResourceHandle
// changed it.
QX_EXPORT HINSTANCE AfxGetResourceHandle();
QX_EXPORT void AfxSetResourceHandle(HINSTANCE hInstResource);

// The module of the resource chain that holds resource `lpszName` of type `lpszType`: the
// resource handle first, then the extension modules in the order they joined the chain.
// Returns that module, or the resource handle when none holds it (so that the caller's
// lookup fails there with the platform's error).
QX_EXPORT HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

// As AfxFindResourceHandle, for the string table block that holds string `nID`.
QX_EXPORT HINSTANCE AfxFindStringResourceHandle(UINT nID);

// Loads string `nID` from the resource chain into `lpszBuf` (at most nMaxBuf - 1 bytes and a
// terminator, cut on a whole character). Returns the bytes copied, 0 when missing or empty.
QX_EXPORT int AfxLoadString(UINT nID, LPSTR lpszBuf, UINT nMaxBuf);
