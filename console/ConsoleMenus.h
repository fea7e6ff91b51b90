// The console's menu bar: its own menus and what the component registers with host requests
// 36, 37 and 17.
#pragma once

#include <ConsoleMenu.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace qxconsole {

// The console's own commands.
constexpr UINT kCmdExit = 100;
constexpr UINT kCmdRefresh = 101;
constexpr UINT kCmdAbout = 102;

class ConsoleMenus {
public:
    explicit ConsoleMenus(bool hungarian);
    ~ConsoleMenus();
    ConsoleMenus(const ConsoleMenus&) = delete;
    ConsoleMenus& operator=(const ConsoleMenus&) = delete;

    HMENU Bar() const { return m_bar; }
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

    // WM_INITMENUPOPUP: the update function of every component command in `popup` runs.
    void UpdatePopup(HMENU popup);
    // WM_COMMAND: runs a component command's function; false when `id` is not one.
    bool RunCommand(UINT id);
    // The description of a component command (status bar), or "".
    std::string Description(UINT id) const;

private:
    struct Command {
        PFNMENUCOMMAND pfnCommand = nullptr;
        PFNMENUUPDATE pfnUpdate = nullptr;
        std::string description;
        HMENU group = nullptr;
    };
    HMENU GroupNamed(const std::string& caption) const;

    HMENU m_bar = nullptr;
    bool m_attached = false;
    std::vector<std::pair<std::string, HMENU>> m_groups; // caption -> pop-up
    std::map<UINT, Command> m_commands;
    HMENU m_lastEntryGroup = nullptr;
};

} // namespace qxconsole
