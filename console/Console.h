// The console: the component it hosts, its targets and menus, its frame, and the answers to
// the component's host requests.
#pragma once

#include "ComponentHost.h"
#include "ConsoleConfig.h"
#include "ConsoleMenus.h"
#include "Targets.h"

#include <windows.h>

#include <memory>
#include <string>

class CView;

namespace qxconsole {

class MainFrame;

struct ConsoleSettings {
    bool hungarian = false;
    bool trace = false;
};

class Console {
public:
    Console(ConsoleConfig config, ConsoleSettings settings);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Seeds the store, loads the component, sends events 1, 2, 3, 4 and 12 and shows the
    // frame. False with `error` (nothing is left loaded).
    bool Start(std::string& error);
    // Destroys the frame if it still exists, then deletes and unloads the component.
    void Stop();

    // ---- What the user does
    // Opens the page (request 46): event 5, then event 6 and the page in the frame.
    void OpenPage();
    // Asks the page (event 11) and closes it; false when it stays.
    bool ClosePage();
    // F5: event 9 to the open page.
    void Refresh();
    // The user picked target `index` in the tree: event 13 to the open page.
    void SelectTarget(size_t index);
    // File > Exit or closing the frame: asks the page, then destroys the frame.
    bool Exit();
    // View > History (ConsoleHistory.cpp): the history window of the current target's section,
    // after the page with unsaved changes was asked as for closing. Its handle, or null.
    HWND ShowHistory();

    // ---- State
    MainFrame* Frame() const { return m_frame; }
    CView* Page() const { return m_page; }
    bool Modified() const { return m_modified; }
    const Targets& TargetList() const { return m_targets; }
    ConsoleMenus& Menus() { return *m_menus; }
    bool Hungarian() const { return m_settings.hungarian; }
    const std::string& DisplayName() const { return m_displayName; }
    // What the target tree and the status bar call a target.
    std::string TargetLabel(size_t index) const;

    // The frame tells that it is gone (its window was destroyed).
    void FrameDestroyed();

    // Answers one host request (HostRequests.cpp).
    int Answer(DWORD compId, WORD code, UINT_PTR p1, UINT_PTR p2);

private:
    static int Handler(DWORD compId, WORD code, UINT_PTR p1, UINT_PTR p2);
    void SetModified(bool modified);
    int AnswerItemInfo(UINT_PTR p1, UINT_PTR p2);
    int AnswerMessageTypes(UINT_PTR p2);
    int AnswerConnectionNames(UINT_PTR p2);
    int AnswerAddressBook(UINT_PTR p2);

    ConsoleConfig m_config;
    ConsoleSettings m_settings;
    Targets m_targets;
    std::unique_ptr<ConsoleMenus> m_menus;
    ComponentHost m_component;
    MainFrame* m_frame = nullptr; // deletes itself with its window
    CView* m_page = nullptr;      // deletes itself with its window
    std::string m_displayName;
    bool m_modified = false;
};

// This machine's host name: $QX_HOST, else the system's.
std::string LocalHostName();

} // namespace qxconsole
