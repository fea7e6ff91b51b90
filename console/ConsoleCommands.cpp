// The console's own commands on its File, View and Help menus.
#include "Console.h"

#include "ConsoleTexts.h"
#include "HistoryWindow.h"

namespace qx::console {

void Console::AddConsoleCommands() {
    const bool hu = Hungarian();
    ConsoleMenus& menus = *m_menus;
    HMENU file = menus.Popup(ConsoleMenu::File);
    menus.AddConsoleCommand(file, kCmdAddMachine, Say(Text::MenuAddMachine, hu),
                            [this] { AddMachineAsked(); });
    menus.AddConsoleCommand(
        file, kCmdRemoveMachine, Say(Text::MenuRemoveMachine, hu), [this] { RemoveMachineAsked(); },
        [this] { return m_targets.CurrentIndex() != 0; });
    menus.AddConsoleCommand(file, 0, nullptr, {});
    menus.AddConsoleCommand(file, kCmdExit, Say(Text::MenuExit, hu), [this] { Exit(); });
    menus.AddConsoleCommand(
        menus.Popup(ConsoleMenu::View), kCmdRefresh, Say(Text::MenuRefresh, hu),
        [this] { Refresh(); }, [this] { return m_page != nullptr; });
    menus.AddConsoleCommand(menus.Popup(ConsoleMenu::View), kCmdHistory, HistoryMenuText(hu),
                            [this] { ShowHistory(); });
    HMENU help = menus.Popup(ConsoleMenu::Help);
    menus.AddConsoleCommand(help, kCmdHelp, Say(Text::MenuHelpTopics, hu), [this] { ShowHelp(); });
    menus.AddConsoleCommand(help, kCmdAbout, Say(Text::MenuAbout, hu), [this] { ShowAbout(); });
}

} // namespace qx::console
