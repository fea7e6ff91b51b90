// TestConsole: temporary environment, loading through the platform, the recording handler.
#include "TestConsole.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace qx::test {

namespace {

// Sets up a private environment, loads the component library, starts the component and answers the
// requests it sends back. The constructor comes first, because the variables and the registry file
// must be in place before the component is created. Start goes through Load, checks the method
// table and installs Handler; Event then sends console events through that table. Handler finds
// the live console through this pointer, records the request and runs the script set for its code.
// Teardown runs in a fixed order: component, library, environment, folder, and this pointer last.
TestConsole* g_pConsole = nullptr; // the one live console, for the plain handler

// A registry-export string value: backslashes and quotes escaped.
std::string RegistryString(const std::string& strText) {
    // The text C:\a"b becomes "C:\\a\"b", outer quotes included. Without the added backslashes a
    // quote in the text would end the value early.
    std::string strOut = "\"";
    for (char ch : strText) {
        if (ch == '\\' || ch == '"')
            strOut += '\\';
        strOut += ch;
    }
    return strOut + '"';
}

// A misuse of the console by a test, or a machine that cannot host it: nothing sensible can
// follow.
[[noreturn]] void Abort(const char* pszWhy) {
    std::fprintf(stderr, "TestConsole: %s\n", pszWhy);
    std::abort();
}

// The step through void (*)() keeps compilers from warning about a cast between unrelated function
// types. A null export stays null, which the check in Load depends on.
template <typename Function> Function ExportAs(FARPROC pfnExport) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(pfnExport));
}

} // namespace

TestConsole::TestConsole() {
    if (g_pConsole)
        Abort("a second TestConsole while one is alive (they would share one handler)");
    g_pConsole = this;

    // mkdtemp replaces the six X characters in place, so it needs a writable string; the same
    // buffer then holds the real folder name. m_folder must be set before the table below, whose
    // paths are built from it.
    std::string strTemplate = (std::filesystem::temp_directory_path() / "qxconsole-XXXXXX");
    if (!mkdtemp(strTemplate.data()))
        Abort("cannot make a temporary folder");
    m_folder = strTemplate;

    const std::pair<const char*, std::string> env[] = {
        {"QX_REGISTRY", RegistryPath()},
        {"QX_STORE", StorePath()},
        {"QX_MUTEX_DIR", m_folder / "mutex"},
    };
    for (const auto& [pszName, strValue] : env) {
        const char* pszOld = std::getenv(pszName);
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // A variable that was unset is kept as nullopt, so that the destructor removes it instead
        // of leaving it set to an empty text.
        m_savedEnv.emplace_back(pszName,
                                pszOld ? std::optional<std::string>(pszOld) : std::nullopt);
        setenv(pszName, strValue.c_str(), 1);
    }
    WriteRegistry(UtilsRegistryText(UtilsPath()));
}

TestConsole::~TestConsole() {
    // Goes first, while the folder, the variables and g_pConsole are still in place: a request the
    // component sends while it is being deleted still finds its console and scripts.
    Unload();
    for (const auto& [strName, value] : m_savedEnv) {
        if (value)
            setenv(strName.c_str(), value->c_str(), 1);
        else
            unsetenv(strName.c_str());
    }
    std::error_code ec;
    // The overload with an error code is used so that a file that cannot be removed does not throw
    // out of the destructor.
    std::filesystem::remove_all(m_folder, ec);
    g_pConsole = nullptr;
}

std::string TestConsole::UtilsRegistryText(const std::string& strLibrary, bool bWithValue) {
    std::string strText = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halcyra Team\\Components\\Bin]\n";
    if (bWithValue)
        strText += RegistryString("*Corvane dll") + "=" + RegistryString(strLibrary) + "\n";
    return strText;
}

void TestConsole::WriteRegistry(const std::string& strText) {
    FILE* pFile = std::fopen(RegistryPath().c_str(), "w");
    if (!pFile)
        Abort("cannot write the registry file");
    std::fwrite(strText.data(), 1, strText.size(), pFile);
    std::fclose(pFile);
}

const char* TestConsole::ComponentPath() {
    return QX_TEST_COMPONENT_PATH;
}
const char* TestConsole::UtilsPath() {
    return QX_TEST_UTILS_PATH;
}

// Returns false so that callers can store the reason and leave in one statement. A later success
// does not clear the text, so Error() has meaning only right after a call that answered false.
bool TestConsole::Fail(const std::string& strWhy) {
    m_strError = strWhy;
    return false;
}

bool TestConsole::Load() {
    if (m_hModule)
        return true;
    m_hModule = LoadLibraryA(ComponentPath());
    if (!m_hModule)
        return Fail(std::string("LoadLibraryA failed for ") + ComponentPath());
    m_pfnCreate = ExportAs<PFNCREATEQXCOMP>(GetProcAddress(m_hModule, "CreateQXComp"));
    m_pfnDelete = ExportAs<PFNDELETEQXCOMP>(GetProcAddress(m_hModule, "DeleteQXComp"));
    m_pfnGetMethods = ExportAs<PFNGETQXCOMPMETHODS>(GetProcAddress(m_hModule, "GetQXCompMethods"));
    if (!m_pfnCreate || !m_pfnDelete || !m_pfnGetMethods)
        return Fail("the component lacks one of its plain exports");
    return true;
}

bool TestConsole::Start() {
    if (!Load())
        return false;
    if (m_pComp)
        return Fail("the component is already started");
    // The pointer is kept even when a check below fails, so Stop or the destructor still deletes
    // the component. Until Stop has run, another Start is refused.
    m_pComp = m_pfnCreate();
    if (!m_pComp)
        return Fail("CreateQXComp answered null");

    // Zeroed so that an entry the component leaves unfilled shows up as a null pfnCode in the loop
    // below.
    QXCOMPMETHOD table[2] = {};
    QXCOMPMETHOD* pEntry1 = m_pfnGetMethods(table);
    if (pEntry1 != &table[1])
        return Fail("GetQXCompMethods did not answer the address of entry 1");
    for (const QXCOMPMETHOD& entry : table) {
        // The entries are called below as plain functions with the component as first argument. A
        // nonzero adjustment or virtual base field would mean that the object pointer has to be
        // changed first, which these calls do not do.
        if (!entry.pfnCode || entry.dwThisAdjust || entry.dwVbPtrOffset || entry.dwVbIndex)
            return Fail("a method table entry is not a plain code address");
    }
    auto pfnSetIfHandler = reinterpret_cast<PFNQXCOMPSETIFHANDLER>(table[0].pfnCode);
    m_pfnNotification = reinterpret_cast<PFNQXCOMPNOTIFICATION>(table[1].pfnCode);
    pfnSetIfHandler(m_pComp, &TestConsole::Handler);
    return true;
}

// Harmless when nothing is started. The library stays loaded, so a following Start creates a new
// component from it; scripts and recorded calls are kept too.
void TestConsole::Stop() {
    if (m_pComp)
        m_pfnDelete(m_pComp);
    m_pComp = nullptr;
    m_pfnNotification = nullptr;
}

void TestConsole::Unload() {
    // The component's code lives in the library, so it must be deleted before FreeLibrary. The
    // export pointers are cleared for the same reason, and the null module makes the next Load
    // start afresh.
    Stop();
    if (m_hModule)
        FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_pfnCreate = nullptr;
    m_pfnDelete = nullptr;
    m_pfnGetMethods = nullptr;
}

int TestConsole::Event(WORD wCode, DWORD dwParam, UINT_PTR* pOut) {
    if (!m_pfnNotification)
        Abort("an event was sent before Start");
    return m_pfnNotification(m_pComp, wCode, dwParam, pOut);
}

void TestConsole::Script(WORD wCode, RequestScript script) {
    // Replacing in place keeps one entry for each code, so the first match in Handler is the
    // latest script.
    for (auto& [wScripted, existing] : m_scripts) {
        if (wScripted == wCode) {
            existing = std::move(script);
            return;
        }
    }
    m_scripts.emplace_back(wCode, std::move(script));
}

void TestConsole::ScriptConnection(DWORD dwMode, const std::string& strName1,
                                   const std::string& strName2) {
    Script(HOSTREQ_GET_CONNECTION_MODE, [dwMode](const HostCall& call) {
        *reinterpret_cast<DWORD*>(call.p2) = dwMode;
        return 1;
    });
    // The names are captured by copy because the script runs long after the caller's strings may
    // be gone.
    Script(HOSTREQ_GET_CONNECTION_NAMES, [strName1, strName2](const HostCall& call) {
        auto* pList = reinterpret_cast<TEXTLIST*>(call.p2);
        const std::string* names[] = {&strName1, &strName2};
        // A size of 0 has no room even for the terminator, and dwSize - 1 would wrap around. With
        // dwSize 4 the name "Office" is copied as "Off" plus the zero byte. A list with room for
        // one text gets only the first name, and entries past the second are left untouched.
        for (int i = 0; pList->dwSize > 0 && i < pList->nCount && i < 2; ++i) {
            LPSTR pszBuffer = pList->ppszTexts[i];
            const size_t cbCopy = std::min<size_t>(names[i]->size(), pList->dwSize - 1);
            std::memcpy(pszBuffer, names[i]->data(), cbCopy);
            pszBuffer[cbCopy] = '\0';
        }
        return 1;
    });
}

std::vector<WORD> TestConsole::CallCodes() const {
    std::vector<WORD> codes;
    for (const HostCall& call : m_calls)
        codes.push_back(call.wCode);
    return codes;
}

int TestConsole::Handler(DWORD dwCompId, WORD wCode, UINT_PTR p1, UINT_PTR p2) {
    TestConsole* pConsole = g_pConsole;
    if (!pConsole)
        return 0;
    const HostCall call{dwCompId, wCode, p1, p2};
    // Recorded before the script runs, so the script already sees its own request in Calls(), and
    // unscripted requests are listed too.
    pConsole->m_calls.push_back(call);
    for (const auto& [wScripted, script] : pConsole->m_scripts) {
        if (wScripted == wCode)
            return script(call);
    }
    return 0;
}

} // namespace qx::test
