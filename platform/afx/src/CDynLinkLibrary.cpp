// Extension modules and their CDynLinkLibrary objects.
#include <afxwin.h>

#include "ResourceChain.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Keeps one list of the live CDynLinkLibrary objects and ties each to the resource chain. The
// constructor enters the object in the list and adds its resource module to the chain; the
// destructor undoes both. AfxInitExtensionModule has to fill the state first, because the
// constructor copies its handles. AfxTermExtensionModule deletes the objects whose module handle
// matches the state.
struct LibraryList {
    std::mutex lock;
    std::vector<CDynLinkLibrary*> libraries;
};

LibraryList& Libraries() {
    static LibraryList list;
    return list;
}

} // namespace

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hMod) {
    if (state.bInitialized)
        return TRUE;
    if (hMod == nullptr)
        return FALSE;
    state.hModule = hMod;
    state.hResource = hMod;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
    if (!state.bInitialized)
        return;
    std::vector<CDynLinkLibrary*> mine;
    {
        // Matches are only collected under the lock and deleted after it is released: the
        // destructor takes the same non-recursive mutex and erases from the vector walked here.
        LibraryList& list = Libraries();
        std::lock_guard guard(list.lock);
        for (CDynLinkLibrary* p : list.libraries)
            if (p->m_hModule == state.hModule)
                mine.push_back(p);
    }
    for (CDynLinkLibrary* p : mine)
        delete p;
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem) {
    {
        LibraryList& list = Libraries();
        std::lock_guard guard(list.lock);
        list.libraries.push_back(this);
    }
    if (m_hResource != nullptr)
        qx::afx::AddResourceModule(m_hResource);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    if (m_hResource != nullptr)
        qx::afx::RemoveResourceModule(m_hResource);
    LibraryList& list = Libraries();
    std::lock_guard guard(list.lock);
    list.libraries.erase(std::remove(list.libraries.begin(), list.libraries.end(), this),
                         list.libraries.end());
}
