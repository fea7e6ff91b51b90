// What the console sees of the component: its exports, the method table and the console events.
#pragma once

#include "IfHandler.h"

class CQXComp;

// ---- Exports ---------------------------------------------------------------------------------

// One entry of the method table, in the general four-word form of a pointer to a member
// function: the code address, the adjustment of the object address, the offset of the
// virtual-base table pointer and the index in that table. The component writes the three
// adjustments as 0, so the console calls the code with the component object's address as the
// hidden first argument, unchanged.
struct QXCOMPMETHOD {
    UINT_PTR pfnCode;
    UINT_PTR dwThisAdjust;
    UINT_PTR dwVbPtrOffset;
    UINT_PTR dwVbIndex;
};

// Entry 0 of the table: CQXComp::SetIfHandler.
typedef void (*PFNQXCOMPSETIFHANDLER)(CQXComp* pThis, IfHandler pfnHandler);
// Entry 1 of the table: CQXComp::Notification.
typedef int (*PFNQXCOMPNOTIFICATION)(CQXComp* pThis, WORD wCode, DWORD dwParam, UINT_PTR* pOut);

// The plain exports, found by these names.
typedef CQXComp* (*PFNCREATEQXCOMP)();
typedef void (*PFNDELETEQXCOMP)(CQXComp* pComp);
typedef QXCOMPMETHOD* (*PFNGETQXCOMPMETHODS)(QXCOMPMETHOD* pTable);

// ---- Console events --------------------------------------------------------------------------
// CQXComp::Notification(code, param, out) answers 1 for an event it handles and 0 for every
// other code; it writes *out only where an event says so.

// param: the console's language id (1033 English, 1038 Hungarian, other: the environment's),
// handed to the utility library.
constexpr WORD QXEV_SET_LANGUAGE = 1;
// Registers the menu group, its command and two menu entries (ConsoleMenu.h).
constexpr WORD QXEV_REGISTER_MENU = 2;
// Sends the host requests HOSTREQ_EVENT3_FIRST, _SECOND and _THIRD, in this order.
constexpr WORD QXEV_EVENT3 = 3;
// *out := 1.
constexpr WORD QXEV_EVENT4 = 4;
// *out := 0 when the settings may be read, otherwise -1 (every bit of the word set, so that
// its low 32 bits read 0xFFFFFFFF).
constexpr WORD QXEV_CAN_READ = 5;
// *out := address of the settings page's runtime class.
constexpr WORD QXEV_GET_VIEW_CLASS = 6;
// The live page reloads its data.
constexpr WORD QXEV_RELOAD = 9;
// Answers whether the live page holds unsaved changes (0 without a page).
constexpr WORD QXEV_QUERY_MODIFIED = 10;
// Answers whether the live page may close, offering to save first (1 without a page).
constexpr WORD QXEV_QUERY_CLOSE = 11;
// out: address of a QXDISPLAYNAMEREQUEST; its buffer receives the component's display name.
constexpr WORD QXEV_GET_DISPLAY_NAME = 12;
// The console's target changed; the live page reacts.
constexpr WORD QXEV_TARGET_CHANGED = 13;

// The record console event 12 points at.
struct QXDISPLAYNAMEREQUEST {
    DWORD dwReserved;  // not read
    DWORD cbBuffer;    // size of the buffer in bytes
    LPSTR* ppszBuffer; // address of the word that holds the buffer's address
};
