// The library's entry: once its static objects are built, it joins the class library as an
// extension module so that its dialog, string and bitmap resources are found; on unload it
// leaves before those objects go. Only the component library itself links this file.
#include <afxdll.h>

namespace {

AFX_EXTENSION_MODULE g_extensionModule = {FALSE, nullptr, nullptr};

// Defined at default priority, so it is built after g_compMan (ModuleGlobals.cpp) and
// destroyed before it.
struct CExtensionRegistration {
    CExtensionRegistration() {
        if (AfxInitExtensionModule(g_extensionModule, qxModuleFromAddress(&g_extensionModule)))
            new CDynLinkLibrary(g_extensionModule); // owned by the class library until Term
    }
    ~CExtensionRegistration() { AfxTermExtensionModule(g_extensionModule); }
};

CExtensionRegistration g_extensionRegistration;

} // namespace
