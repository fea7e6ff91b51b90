// The console menu of the component: registration and the two command functions.
#include "ConsoleMenu.h"

#include <cstring>

#include <resource.h>

#include "HostRequest.h"
#include "ModuleGlobals.h"

namespace {

// Registers the component's settings command with the console, then serves the calls the console
// makes through the function pointers it was given. Four host requests go out in a fixed order:
// group, command, entry, separator. Captions come from the utility library's string table, and
// each record is a local whose address travels in p1 of its request.
constexpr DWORD kTextBufferSize = 1024;

// String nId of the string table, or "" when the lookup fails.
CString LoadCaption(UINT nId) {
    char szText[kTextBufferSize];
    // Zeroed first, so a lookup that writes nothing leaves an empty text; the last byte is set
    // again afterwards in case a long text fills all 1024 bytes.
    std::memset(szText, 0, sizeof szText);
    g_utils.GetString(nId, szText, sizeof szText);
    szText[sizeof szText - 1] = '\0';
    return CString(szText);
}

} // namespace

int OnSettingsCommand() {
    SendHostRequest(HOSTREQ_SETTINGS_COMMAND, COMPID_CENTRAL_ALERT, 0);
    return 0;
}

int OnUpdateSettingsCommand(CMenuCmdState* pState) {
    if (pState)
        pState->Enable(TRUE);
    return 0;
}

void RegisterConsoleMenu() {
    MENUGROUP group{MENUGROUP_KIND_COMPONENT, LoadCaption(IDS_MENU_SETTINGS)};
    SendHostRequest(HOSTREQ_ADD_MENU_GROUP, reinterpret_cast<UINT_PTR>(&group), 0);

    // The first field repeats the caption of the group just added, because that text says which
    // group receives the command.
    MENUCOMMAND command{LoadCaption(IDS_MENU_SETTINGS),
                        -1,
                        QXMF_BYPOSITION,
                        CMD_GENERAL_SETTINGS,
                        OnSettingsCommand,
                        OnUpdateSettingsCommand,
                        LoadCaption(IDS_CMD_DESCRIPTION),
                        0};
    SendHostRequest(HOSTREQ_ADD_MENU_COMMAND, reinterpret_cast<UINT_PTR>(&command), 0);

    MENUENTRY entry{4,
                    QXMF_BYPOSITION,
                    CMD_GENERAL_SETTINGS,
                    OnSettingsCommand,
                    OnUpdateSettingsCommand,
                    LoadCaption(IDS_CMD_GENERAL_SETTINGS),
                    0};
    SendHostRequest(HOSTREQ_ADD_MENU_ENTRY, reinterpret_cast<UINT_PTR>(&entry), 0);

    MENUENTRY separator{5, QXMF_BYPOSITION | QXMF_SEPARATOR, 0, nullptr, nullptr, CString(), 0};
    SendHostRequest(HOSTREQ_ADD_MENU_ENTRY, reinterpret_cast<UINT_PTR>(&separator), 0);
}
