// Loading the component through the platform and sending it console events.
#include "ComponentHost.h"

#include <cstdlib>
#include <filesystem>

namespace qx::console {

namespace {

// Loads a library, creates one object in it and passes console events to that object. Load finds
// the exports, creates the object and takes two functions from its method table: the first
// installs the handler, the second is what Event calls. A failure after the library is loaded goes
// through Unload, which copes with a half-finished load and leaves the handles and pointers null.
template <typename Function> Function ExportAs(FARPROC pfn) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(pfn));
}

} // namespace

ComponentHost::~ComponentHost() {
    Unload();
}

bool ComponentHost::Load(const std::string& path, IfHandler handler, std::string& error) {
    // Whatever was loaded before is gone even if the new load fails.
    Unload();
    m_hModule = LoadLibraryA(path.c_str());
    if (!m_hModule) {
        error = "cannot load the component " + path;
        return false;
    }
    auto pfnCreate = ExportAs<PFNCREATEQXCOMP>(GetProcAddress(m_hModule, "CreateQXComp"));
    // Kept in the member at once, so that Unload can delete the object if a later step fails.
    m_pfnDelete = ExportAs<PFNDELETEQXCOMP>(GetProcAddress(m_hModule, "DeleteQXComp"));
    auto pfnMethods = ExportAs<PFNGETQXCOMPMETHODS>(GetProcAddress(m_hModule, "GetQXCompMethods"));
    if (!pfnCreate || !m_pfnDelete || !pfnMethods) {
        error = "the component " + path + " lacks CreateQXComp, DeleteQXComp or GetQXCompMethods";
        Unload();
        return false;
    }
    m_pComp = pfnCreate();
    if (!m_pComp) {
        error = "the component " + path + " could not create its object";
        Unload();
        return false;
    }
    QXCOMPMETHOD table[2] = {};
    // The returned pointer must be that of the last of two filled entries. An entry that needs a
    // `this` adjustment is refused, because the calls pass m_pComp as it is.
    if (pfnMethods(table) != &table[1] || !table[0].pfnCode || !table[1].pfnCode ||
        table[0].dwThisAdjust || table[1].dwThisAdjust) {
        error = "the component " + path + " handed out an unusable method table";
        Unload();
        return false;
    }
    auto pfnSetIfHandler = reinterpret_cast<PFNQXCOMPSETIFHANDLER>(table[0].pfnCode);
    m_pfnNotification = reinterpret_cast<PFNQXCOMPNOTIFICATION>(table[1].pfnCode);
    pfnSetIfHandler(m_pComp, handler);
    return true;
}

void ComponentHost::Unload() {
    // The object goes first: the code that deletes it lives in the library freed below.
    if (m_pComp && m_pfnDelete)
        m_pfnDelete(m_pComp);
    m_pComp = nullptr;
    m_pfnNotification = nullptr;
    m_pfnDelete = nullptr;
    if (m_hModule)
        FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

int ComponentHost::Event(WORD code, DWORD param, UINT_PTR* out) {
    if (!m_pComp || !m_pfnNotification)
        return 0;
    int result = m_pfnNotification(m_pComp, code, param, out);
    if (m_observer)
        m_observer(code, param, result, out);
    return result;
}

std::string DefaultComponentPath() {
    // A variable set to an empty string counts as unset.
    if (const char* p = std::getenv("QX_COMPONENT"); p && *p)
        return p;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without the program's own path the bare name leaves the search to the loader. Otherwise
    // /opt/x/bin/qxconsole gives /opt/x/component/libWQXCAlrt.so.
    if (ec)
        return "libWQXCAlrt.so";
    return (self.parent_path().parent_path() / "component" / "libWQXCAlrt.so").string();
}

} // namespace qx::console
