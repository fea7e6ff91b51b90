// The console's menu bar: its own menus and what the component registers with host requests
// 36, 37 and 17.
#pragma once

#include <ConsoleMenu.h>

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qx::console {

// The console's own commands.
constexpr UINT kCmdExit = 100;
constexpr UINT kCmdRefresh = 101;
constexpr UINT kCmdAbout = 102;
constexpr UINT kCmdAddMachine = 103;
constexpr UINT kCmdRemoveMachine = 104;
constexpr UINT kCmdHelp = 105;
constexpr UINT kCmdHistory = 106;
constexpr UINT kCmdTestAlert = 107;

// The console's own pop-ups on the bar.
enum class ConsoleMenu { File, View, Help };

class ConsoleMenus {
public:
    explicit ConsoleMenus(bool hungarian);
    ~ConsoleMenus();
    ConsoleMenus(const ConsoleMenus&) = delete;
    ConsoleMenus& operator=(const ConsoleMenus&) = delete;

    HMENU Bar() const { return m_bar; }
    HMENU Popup(ConsoleMenu menu) const;
    // A component group's pop-up by its caption, or nullptr.
    HMENU Group(const std::string& caption) const;

    // Appends a command of the console's own to `popup` (a separator when `text` is null):
    // `run` when it is chosen, `enabled` (when given) asked before the pop-up opens.
    void AddConsoleCommand(HMENU popup, UINT id, const char* text, std::function<void()> run,
                           std::function<bool()> enabled = {});
    // The same at `position` of `popup` (0: the first entry).
    void InsertConsoleCommand(HMENU popup, UINT position, UINT id, const char* text,
                              std::function<void()> run, std::function<bool()> enabled = {});
    // Drops the separators that would stand first, last or twice in a row in any pop-up.
    void Tidy();
    // The bar now belongs to a window, which destroys it with itself.
    void Attached() { m_attached = true; }

    // The index-th pop-up the component registered (0: its first, the Settings menu), or null.
    HMENU Group(size_t index) const {
        return index < m_groups.size() ? m_groups[index].second : nullptr;
    }
    // Request 36: a pop-up on the bar, before the console's View menu.
    bool AddGroup(const MENUGROUP& group);
    // Request 37: the command's functions and description, in its group.
    bool AddCommand(const MENUCOMMAND& command);
    // Request 17: an entry placed in its command's group as nPosition and nFlags say
    // (by position; a separator when nFlags has the separator bit).
    bool AddEntry(const MENUENTRY& entry);

    // WM_INITMENUPOPUP: the update function of every command in `popup` runs.
    void UpdatePopup(HMENU popup);
    // WM_COMMAND: runs a console or component command; false when `id` is neither.
    bool RunCommand(UINT id);
    // The commands of a component group (caption and id), for a context menu.
    std::vector<std::pair<std::string, UINT>> GroupCommands() const;
    // The description of a component command (status bar), or "".
    std::string Description(UINT id) const;

private:
    struct Command {
        PFNMENUCOMMAND pfnCommand = nullptr;
        PFNMENUUPDATE pfnUpdate = nullptr;
        std::string description;
        HMENU group = nullptr;
    };
    struct ConsoleCommand {
        std::function<void()> run;
        std::function<bool()> enabled;
    };

    HMENU m_bar = nullptr;
    HMENU m_file = nullptr;
    HMENU m_view = nullptr;
    HMENU m_help = nullptr;
    std::map<UINT, ConsoleCommand> m_console;
    bool m_attached = false;
    std::vector<std::pair<std::string, HMENU>> m_groups; // caption -> pop-up
    std::map<UINT, Command> m_commands;
    HMENU m_lastEntryGroup = nullptr;
};

} // namespace qx::console
