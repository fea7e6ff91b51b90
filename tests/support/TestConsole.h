// TestConsole: drives the component as the console does, recording and scripting host requests.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include <ConsoleEvents.h>

namespace qx::test {

// One host request as the component sent it.
struct HostCall {
    DWORD dwCompId;
    WORD wCode;
    UINT_PTR p1;
    UINT_PTR p2;
};

// The console's answer to one request. It runs while the request does, so it may read and
// write the records p1 and p2 address, which exist only until it returns.
using RequestScript = std::function<int(const HostCall& call)>;

// A console for one test. Construction makes a temporary folder with a registry file that names
// the built utility library and points QX_REGISTRY, QX_STORE (a store file in the folder) and
// QX_MUTEX_DIR at it; destruction deletes the component, unloads the library, restores the
// environment and removes the folder. One TestConsole may exist at a time: the interface handler
// is a plain function and reaches the console through a module global. The component is driven
// from the thread that created the console.
class TestConsole {
public:
    TestConsole();
    ~TestConsole();
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;

    // ---- The environment

    const std::filesystem::path& Folder() const { return m_folder; }
    // The store file the component uses (QX_STORE); open it with CQxCompMan to seed or check.
    std::filesystem::path StorePath() const { return m_folder / "store.db"; }
    std::filesystem::path RegistryPath() const { return m_folder / "registry.reg"; }

    // Registry-export text naming pszLibrary as the utility library; with bWithValue false the
    // key exists without the value.
    static std::string UtilsRegistryText(const std::string& strLibrary, bool bWithValue = true);
    // Replaces the registry file's contents (the component reads it when it is created).
    void WriteRegistry(const std::string& strText);

    // ---- The component

    // Loads the component library through LoadLibraryA and finds its three plain exports.
    // False with Error() telling why.
    bool Load();
    // Load when needed, then CreateQXComp, GetQXCompMethods and SetIfHandler through the
    // table, as the console starts a component. False with Error() telling why.
    bool Start();
    // DeleteQXComp on the live component, if any.
    void Stop();
    // Stop, then FreeLibrary.
    void Unload();

    // Console event through the method table's Notification entry.
    int Event(WORD wCode, DWORD dwParam = 0, UINT_PTR* pOut = nullptr);

    HMODULE Module() const { return m_hModule; }
    CQXComp* Component() const { return m_pComp; }
    PFNCREATEQXCOMP CreateExport() const { return m_pfnCreate; }
    PFNDELETEQXCOMP DeleteExport() const { return m_pfnDelete; }
    PFNGETQXCOMPMETHODS MethodsExport() const { return m_pfnGetMethods; }
    const std::string& Error() const { return m_strError; }

    // The path of the built component library and of the built utility library.
    static const char* ComponentPath();
    static const char* UtilsPath();

    // ---- The host side

    // Answers request wCode with script from now on; an unscripted request answers 0.
    void Script(WORD wCode, RequestScript script);
    // Scripts request 63 to write dwMode and request 64 to fill its list with the two names
    // (each cut to its buffer, zero-terminated).
    void ScriptConnection(DWORD dwMode, const std::string& strName1 = "",
                          const std::string& strName2 = "");

    // The interface handler that records and answers for the live console; tests that link the
    // component's objects directly can install it themselves.
    static IfHandler HandlerFunction() { return &TestConsole::Handler; }

    // Every request since the start or the last ClearCalls, in order.
    const std::vector<HostCall>& Calls() const { return m_calls; }
    std::vector<WORD> CallCodes() const;
    void ClearCalls() { m_calls.clear(); }

private:
    static int Handler(DWORD dwCompId, WORD wCode, UINT_PTR p1, UINT_PTR p2);
    bool Fail(const std::string& strWhy);

    std::filesystem::path m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnv; // unset: none
    HMODULE m_hModule = nullptr;
    PFNCREATEQXCOMP m_pfnCreate = nullptr;
    PFNDELETEQXCOMP m_pfnDelete = nullptr;
    PFNGETQXCOMPMETHODS m_pfnGetMethods = nullptr;
    PFNQXCOMPNOTIFICATION m_pfnNotification = nullptr;
    CQXComp* m_pComp = nullptr;
    std::vector<std::pair<WORD, RequestScript>> m_scripts;
    std::vector<HostCall> m_calls;
    std::string m_strError;
};

} // namespace qx::test
