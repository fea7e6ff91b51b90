// The console menu records of console event 2 and the command functions behind them.
#pragma once

#include <afxstr.h>

#include "IfHandler.h"

// The command the component adds to the console's menu.
constexpr UINT CMD_GENERAL_SETTINGS = 1059;

// Menu-item flags, in the platform's menu encoding.
constexpr UINT QXMF_BYPOSITION = 0x0400; // the entry is placed by position
constexpr UINT QXMF_SEPARATOR = 0x0800;  // the entry is a separator

// The kind of group the component's command belongs to.
constexpr INT MENUGROUP_KIND_COMPONENT = 2;

// The console's state object of a menu command, handed to the update function. Its first
// operation enables (TRUE) or disables (FALSE) the command.
class CMenuCmdState {
public:
    virtual void Enable(BOOL bOn) = 0;

protected:
    ~CMenuCmdState() = default;
};

// A menu command: answers 0.
typedef int (*PFNMENUCOMMAND)();
// The update function of a menu command: sets the state through pState; answers 0.
typedef int (*PFNMENUUPDATE)(CMenuCmdState* pState);

// The records below live only while their host request runs; the console copies what it
// keeps. Field order is fixed.

// HOSTREQ_ADD_MENU_GROUP.
struct MENUGROUP {
    INT nKind;          // MENUGROUP_KIND_COMPONENT
    CString strCaption; // the group's caption
};

// HOSTREQ_ADD_MENU_COMMAND.
struct MENUCOMMAND {
    CString strGroup; // caption of the group that receives the command
    INT nPosition;    // -1
    UINT nFlags;      // QXMF_BYPOSITION
    UINT nCommandId;  // CMD_GENERAL_SETTINGS
    PFNMENUCOMMAND pfnCommand;
    PFNMENUUPDATE pfnUpdate;
    CString strDescription; // the command's description
    DWORD dwReserved;       // 0
};

// HOSTREQ_ADD_MENU_ENTRY: the command's entry, or a separator (command 0, no functions, empty
// caption).
struct MENUENTRY {
    INT nPosition;
    UINT nFlags;
    UINT nCommandId;
    PFNMENUCOMMAND pfnCommand;
    PFNMENUUPDATE pfnUpdate;
    CString strCaption;
    DWORD dwReserved; // 0
};

// The settings command: sends HOSTREQ_SETTINGS_COMMAND with p1 COMPID_CENTRAL_ALERT, p2 0.
// Answers 0.
int OnSettingsCommand();

// Keeps the settings command enabled: pState->Enable(TRUE); a null state is ignored. Answers 0.
int OnUpdateSettingsCommand(CMenuCmdState* pState);

// Console event 2: sends HOSTREQ_ADD_MENU_GROUP, HOSTREQ_ADD_MENU_COMMAND and twice
// HOSTREQ_ADD_MENU_ENTRY (the command at position 4, a separator at position 5), in this
// order, without looking at the answers. Captions missing from the string table go as "".
void RegisterConsoleMenu();
