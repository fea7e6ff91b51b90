// Building the menu bar from the console's menus and the component's records.
#include "ConsoleMenus.h"

#include "ConsoleTexts.h"

namespace qx::console {

namespace {

// The state object the component's update function sets: its Enable greys the item or not.
class CommandState final : public CMenuCmdState {
public:
    CommandState(HMENU menu, UINT id) : m_menu(menu), m_id(id) {}
    void Enable(BOOL bOn) override {
        // The id is looked up by command, not by position, so the item is found wherever it stands
        // in the menu.
        EnableMenuItem(m_menu, m_id, MF_BYCOMMAND | (bOn ? MF_ENABLED : MF_GRAYED));
    }

private:
    HMENU m_menu;
    UINT m_id;
};

void TidyPopup(HMENU popup) {
    bool previousWasSeparator = true; // nothing before the first item
    for (int i = 0; i < GetMenuItemCount(popup);) {
        bool separator = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR;
        if (separator && previousWasSeparator) {
            DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
            continue;
        }
        previousWasSeparator = separator;
        ++i;
    }
    int last = GetMenuItemCount(popup) - 1;
    if (last >= 0 && (GetMenuState(popup, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(popup, static_cast<UINT>(last), MF_BYPOSITION);
}

} // namespace

ConsoleMenus::ConsoleMenus(bool hu) {
    m_bar = CreateMenu();
    m_file = CreatePopupMenu();
    m_view = CreatePopupMenu();
    m_help = CreatePopupMenu();
    AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_file), Say(Text::MenuFile, hu));
    AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_view), Say(Text::MenuView, hu));
    AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_help), Say(Text::MenuHelp, hu));
}

HMENU ConsoleMenus::Popup(ConsoleMenu menu) const {
    switch (menu) {
    case ConsoleMenu::File:
        return m_file;
    case ConsoleMenu::View:
        return m_view;
    case ConsoleMenu::Help:
        return m_help;
    }
    return nullptr;
}

void ConsoleMenus::AddConsoleCommand(HMENU popup, UINT id, const char* text,
                                     std::function<void()> run, std::function<bool()> enabled) {
    InsertConsoleCommand(popup, static_cast<UINT>(-1), id, text, std::move(run),
                         std::move(enabled));
}

void ConsoleMenus::InsertConsoleCommand(HMENU popup, UINT position, UINT id, const char* text,
                                        std::function<void()> run, std::function<bool()> enabled) {
    if (!text) {
        InsertMenuA(popup, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        return;
    }
    InsertMenuA(popup, position, MF_BYPOSITION | MF_STRING, id, text);
    m_console[id] = ConsoleCommand{std::move(run), std::move(enabled)};
}

void ConsoleMenus::Tidy() {
    for (int i = 0; i < GetMenuItemCount(m_bar); ++i)
        if (HMENU popup = GetSubMenu(m_bar, i))
            TidyPopup(popup);
}

ConsoleMenus::~ConsoleMenus() {
    // Once attached to a window, the bar is destroyed with that window; destroying it here as well
    // would free it twice.
    if (!m_attached)
        DestroyMenu(m_bar);
}

HMENU ConsoleMenus::Group(const std::string& caption) const {
    for (const auto& [name, menu] : m_groups)
        if (name == caption)
            return menu;
    return nullptr;
}

bool ConsoleMenus::AddGroup(const MENUGROUP& group) {
    std::string caption = static_cast<LPCSTR>(group.strCaption);
    if (Group(caption))
        return true;
    HMENU popup = CreatePopupMenu();
    // Component groups stand between the console's File and View menus, in their order.
    UINT at = static_cast<UINT>(1 + m_groups.size());
    if (!InsertMenuA(m_bar, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                     caption.c_str())) {
        DestroyMenu(popup);
        return false;
    }
    m_groups.emplace_back(caption, popup);
    return true;
}

bool ConsoleMenus::AddCommand(const MENUCOMMAND& command) {
    HMENU group = Group(static_cast<LPCSTR>(command.strGroup));
    if (!group || command.nCommandId == 0)
        return false;
    Command& c = m_commands[command.nCommandId];
    c.pfnCommand = command.pfnCommand;
    c.pfnUpdate = command.pfnUpdate;
    c.description = static_cast<LPCSTR>(command.strDescription);
    c.group = group;
    return true;
}

bool ConsoleMenus::AddEntry(const MENUENTRY& entry) {
    // The group is that of the registered command, else that of the previous entry, else the
    // newest one. An entry with id 0, which is never registered, thus follows the entry before it.
    HMENU group = m_lastEntryGroup;
    auto it = m_commands.find(entry.nCommandId);
    if (it != m_commands.end())
        group = it->second.group;
    if (!group && !m_groups.empty())
        group = m_groups.back().second;
    if (!group)
        return false;
    if (!InsertMenuA(group, static_cast<UINT>(entry.nPosition), entry.nFlags, entry.nCommandId,
                     static_cast<LPCSTR>(entry.strCaption)))
        return false;
    m_lastEntryGroup = group;
    // An entry may bring functions of a command that request 37 did not register.
    if (entry.nCommandId && (entry.pfnCommand || entry.pfnUpdate)) {
        Command& c = m_commands[entry.nCommandId];
        // Fills gaps only: functions that AddCommand registered stay in force.
        if (!c.pfnCommand)
            c.pfnCommand = entry.pfnCommand;
        if (!c.pfnUpdate)
            c.pfnUpdate = entry.pfnUpdate;
        c.group = group;
    }
    return true;
}

void ConsoleMenus::UpdatePopup(HMENU popup) {
    TidyPopup(popup);
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        UINT id = GetMenuItemID(popup, i);
        if (auto own = m_console.find(id); own != m_console.end()) {
            if (own->second.enabled)
                EnableMenuItem(popup, id,
                               MF_BYCOMMAND | (own->second.enabled() ? MF_ENABLED : MF_GRAYED));
            continue;
        }
        auto it = m_commands.find(id);
        if (it == m_commands.end() || !it->second.pfnUpdate)
            continue;
        CommandState state(popup, id);
        it->second.pfnUpdate(&state);
    }
}

bool ConsoleMenus::RunCommand(UINT id) {
    if (auto own = m_console.find(id); own != m_console.end()) {
        if (!own->second.enabled || own->second.enabled())
            own->second.run();
        return true;
    }
    auto it = m_commands.find(id);
    if (it == m_commands.end() || !it->second.pfnCommand)
        return false;
    it->second.pfnCommand();
    return true;
}

std::vector<std::pair<std::string, UINT>> ConsoleMenus::GroupCommands() const {
    std::vector<std::pair<std::string, UINT>> out;
    for (const auto& [caption, popup] : m_groups)
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            UINT id = GetMenuItemID(popup, i);
            if (GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) &
                (MF_SEPARATOR | MF_POPUP))
                continue;
            char text[256] = "";
            GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            out.emplace_back(text, id);
        }
    return out;
}

std::string ConsoleMenus::Description(UINT id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? std::string() : it->second.description;
}

} // namespace qx::console
