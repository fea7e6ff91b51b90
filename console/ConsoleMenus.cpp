// Building the menu bar from the console's menus and the component's records.
#include "ConsoleMenus.h"

#include "ConsoleTexts.h"
#include "HistoryWindow.h"

namespace qxconsole {

namespace {

// The state object the component's update function sets: its Enable greys the item or not.
class CommandState final : public CMenuCmdState {
public:
    CommandState(HMENU menu, UINT id) : m_menu(menu), m_id(id) {}
    void Enable(BOOL bOn) override {
        EnableMenuItem(m_menu, m_id, MF_BYCOMMAND | (bOn ? MF_ENABLED : MF_GRAYED));
    }

private:
    HMENU m_menu;
    UINT m_id;
};

HMENU Popup(std::initializer_list<std::pair<UINT, const char*>> items) {
    HMENU menu = CreatePopupMenu();
    for (const auto& [id, text] : items)
        AppendMenuA(menu, MF_STRING, id, text);
    return menu;
}

} // namespace

ConsoleMenus::ConsoleMenus(bool hu) {
    m_bar = CreateMenu();
    AppendMenuA(m_bar, MF_POPUP,
                reinterpret_cast<UINT_PTR>(Popup({{kCmdExit, Say(Text::MenuExit, hu)}})),
                Say(Text::MenuFile, hu));
    AppendMenuA(m_bar, MF_POPUP,
                reinterpret_cast<UINT_PTR>(Popup({{kCmdRefresh, Say(Text::MenuRefresh, hu)},
                                                  {kCmdHistory, HistoryMenuText(hu)}})),
                Say(Text::MenuView, hu));
    AppendMenuA(m_bar, MF_POPUP,
                reinterpret_cast<UINT_PTR>(Popup({{kCmdAbout, Say(Text::MenuAbout, hu)}})),
                Say(Text::MenuHelp, hu));
}

ConsoleMenus::~ConsoleMenus() {
    if (!m_attached)
        DestroyMenu(m_bar);
}

HMENU ConsoleMenus::GroupNamed(const std::string& caption) const {
    for (const auto& [name, menu] : m_groups)
        if (name == caption)
            return menu;
    return nullptr;
}

bool ConsoleMenus::AddGroup(const MENUGROUP& group) {
    std::string caption = static_cast<LPCSTR>(group.strCaption);
    if (GroupNamed(caption))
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
    HMENU group = GroupNamed(static_cast<LPCSTR>(command.strGroup));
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
        if (!c.pfnCommand)
            c.pfnCommand = entry.pfnCommand;
        if (!c.pfnUpdate)
            c.pfnUpdate = entry.pfnUpdate;
        c.group = group;
    }
    return true;
}

void ConsoleMenus::UpdatePopup(HMENU popup) {
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        UINT id = GetMenuItemID(popup, i);
        auto it = m_commands.find(id);
        if (it == m_commands.end() || !it->second.pfnUpdate)
            continue;
        CommandState state(popup, id);
        it->second.pfnUpdate(&state);
    }
}

bool ConsoleMenus::RunCommand(UINT id) {
    auto it = m_commands.find(id);
    if (it == m_commands.end() || !it->second.pfnCommand)
        return false;
    it->second.pfnCommand();
    return true;
}

std::string ConsoleMenus::Description(UINT id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? std::string() : it->second.description;
}

} // namespace qxconsole
