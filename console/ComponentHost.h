// The component as the console holds it: its library, its object and method table, and the
// console events sent to it.
#pragma once

#include <ConsoleEvents.h>

#include <windows.h>

#include <functional>
#include <string>

namespace qx::console {

class ComponentHost {
public:
    ComponentHost() = default;
    ~ComponentHost();
    ComponentHost(const ComponentHost&) = delete;
    ComponentHost& operator=(const ComponentHost&) = delete;

    // LoadLibraryA, the three plain exports, CreateQXComp, GetQXCompMethods and SetIfHandler
    // through the table. False with `error` telling why; what was done is undone.
    bool Load(const std::string& libraryPath, IfHandler handler, std::string& error);
    // DeleteQXComp, then FreeLibrary. Safe to call twice.
    void Unload();

    // One console event; `out` as the event's table says. 0 when no component is loaded.
    int Event(WORD code, DWORD param = 0, UINT_PTR* out = nullptr);
    // Called after every event with its code, parameter, result and out word (for --trace).
    void SetEventObserver(std::function<void(WORD, DWORD, int, const UINT_PTR*)> observer) {
        m_observer = std::move(observer);
    }

private:
    HMODULE m_hModule = nullptr;
    PFNDELETEQXCOMP m_pfnDelete = nullptr;
    PFNQXCOMPNOTIFICATION m_pfnNotification = nullptr;
    CQXComp* m_pComp = nullptr;
    std::function<void(WORD, DWORD, int, const UINT_PTR*)> m_observer;
};

// Where the component library is: $QX_COMPONENT, else ../component/libWQXCAlrt.so beside the
// running program's folder.
std::string DefaultComponentPath();

} // namespace qx::console
