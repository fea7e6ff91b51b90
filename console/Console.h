// The console: the component it hosts, its targets and menus, its frame, and the answers to
// the component's host requests.
#pragma once

#include "ComponentHost.h"
#include "ConsoleConfig.h"
#include "ConsoleMenus.h"
#include "Targets.h"

#include <windows.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CView;

namespace qx::console {

class MainFrame;

struct ConsoleSettings {
    bool hungarian = false;
    bool trace = false;
    std::filesystem::path configPath; // where Add and Remove machine write the machine list
};

// The version of the build (the project's version).
const char* ConsoleVersion();

class Console {
public:
    Console(ConsoleConfig config, ConsoleSettings settings);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Seeds this machine's section, loads the component, sends events 1, 2, 3, 4 and 12 and
    // shows the frame. False with `error` (nothing is left loaded).
    bool Start(std::string& error);
    // Destroys the frame if it still exists, then deletes and unloads the component.
    void Stop();

    // ---- What the user does
    // Opens the page (request 46, the tree): event 5, then event 6 and the page in the frame.
    // With a page open already, the page takes the focus.
    void OpenPage();
    // Asks the page (event 11) and closes it; false when it stays.
    bool ClosePage();
    // F5, View > Refresh: with unsaved changes the closing question first (Yes saves, No
    // drops them, Cancel keeps them and reloads nothing); then the page reads the store again.
    void Refresh();
    // Before the tree's selection moves to target `index`: with unsaved changes on the page,
    // asks whether to save them (naming the machine) first. False: the selection stays.
    bool MayLeaveTarget(size_t index);
    // The user picked target `index` in the tree: event 5 for it, then event 13 to the open
    // page, or the page closes when the settings may not be read there.
    void SelectTarget(size_t index);
    // File > Add machine...: asks for the name and domain and adds the machine.
    void AddMachineAsked();
    // Adds a remote machine to the configuration file and the tree, and seeds its section.
    // False with `error` (a bad name, a duplicate, a file that cannot be written).
    bool AddMachine(const std::string& host, const std::string& domain, std::string& error);
    // File > Remove machine: asks, then removes the current target (a remote machine).
    void RemoveMachineAsked();
    bool RemoveMachine(size_t index, std::string& error);
    // Help > About: the product, its version, the store and the configuration file.
    void ShowAbout();
    // F1, Help > Help topics: the console's help where the display can show it, else About.
    void ShowHelp();
    // How the display shows a text (false: it cannot).
    void SetTextShower(std::function<bool(const std::string& title, const std::string& text)> f) {
        m_showText = std::move(f);
    }
    // File > Exit or closing the frame: asks the page, then destroys the frame.
    bool Exit();
    // View > History (ConsoleHistory.cpp): the history window of the current target's section,
    // after the page with unsaved changes was asked as for closing. Its handle, or null.
    HWND ShowHistory();

    // ---- State
    MainFrame* Frame() const { return m_frame; }
    CView* Page() const { return m_page; }
    bool Modified() const { return m_modified; }
    // When the last Apply the user made succeeded (0: none since the page was last clean).
    std::time_t SavedAt() const { return m_savedAt; }
    const Targets& TargetList() const { return m_targets; }
    ConsoleMenus& Menus() { return *m_menus; }
    bool Hungarian() const { return m_settings.hungarian; }
    const std::string& DisplayName() const { return m_displayName; }
    // What the status bar and the questions call a target.
    std::string TargetLabel(size_t index) const;
    // What the tree calls it: remote machines on a store no other machine reads are marked.
    std::string TreeLabel(size_t index) const;

    // The application tells that it dispatches a user's input to the page (true) and that it
    // is done (false): an input there that clears the unsaved changes was a saving Apply.
    void PageInput(bool active);
    // The frame lost the activation to another window (a question, a message box).
    void FrameDeactivated() { m_askedDuringInput = m_inPageInput; }

    // The frame tells that it is gone (its window was destroyed).
    void FrameDestroyed();

    // Answers one host request (HostRequests.cpp).
    int Answer(DWORD compId, WORD code, UINT_PTR p1, UINT_PTR p2);

private:
    // The console's own menu commands (ConsoleCommands.cpp).
    void AddConsoleCommands();
    static int Handler(DWORD compId, WORD code, UINT_PTR p1, UINT_PTR p2);
    void SetModified(bool modified);
    // Whether the settings may be read on the current target (event 5); tells the user why
    // not when they may not.
    bool MayRead();
    // Drops the page without asking (it was asked already).
    void DropPage();
    void Message(const std::string& text, UINT type);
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
    bool m_inPageInput = false;
    bool m_askedDuringInput = false;
    std::time_t m_savedAt = 0;
    bool m_sharedStore = false;
    std::function<bool(const std::string&, const std::string&)> m_showText;
};

// This machine's host name: $QX_HOST, else the system's.
std::string LocalHostName();
// The store path of the component's section on `target`.
std::string SectionPath(const Target& target);

} // namespace qx::console
