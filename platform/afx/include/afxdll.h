// Extension modules: a library that joins the resource chain, so that its dialogs, strings and
// bitmaps are found by the class library's lookups.
#pragma once

#include <windows.h>

#include "afxmsg.h"

// The state a library keeps about its registration (one static object per library).
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
};

// Records the library's module (its own resources are its module's). Returns FALSE when
// hMod is NULL; a second call for an initialised state returns TRUE and changes nothing.
QX_EXPORT BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hMod);
// Removes the library from the resource chain, deleting its CDynLinkLibrary objects (bAll
// has no further effect here), and marks the state uninitialised.
QX_EXPORT void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// One library's place in the resource chain, from construction (made with new, usually
// while the library loads) until AfxTermExtensionModule or its deletion.
class QX_EXPORT CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
};
