// The console's interface handler: its type, the host request codes and the TEXTLIST record.
#pragma once

#include <qx/windef.h>

// The console's interface handler. Every service the component asks of the console is one
// call: the component identifier, the request code and two pointer-sized parameters, which
// often carry addresses of the component's memory that the console may write. The answer 0
// means failure wherever the caller looks at it.
typedef int (*IfHandler)(DWORD dwCompId, WORD wCode, UINT_PTR p1, UINT_PTR p2);

// The component identifier of every host request; request 49 from a target change uses
// COMPID_TARGET_CHANGE instead.
constexpr DWORD COMPID_CENTRAL_ALERT = 0x18000000;
constexpr DWORD COMPID_TARGET_CHANGE = 0x10000;

// Host request codes, with their parameters and what the component relies on.

// p1 0, p2 address of a handle word: the current tree item, non-zero.
constexpr WORD HOSTREQ_GET_CURRENT_ITEM = 1;
// p1 tree item handle, p2 address of a TREEITEMINFO: the record filled.
constexpr WORD HOSTREQ_GET_ITEM_INFO = 3;
// p1 address of a MENUENTRY, p2 0: places an entry in the console's menu.
constexpr WORD HOSTREQ_ADD_MENU_ENTRY = 17;
// The three requests console event 3 sends, in the order 44, 35, 22, each with p1 = p2 = 0;
// no answer is relied on.
constexpr WORD HOSTREQ_EVENT3_FIRST = 44;
constexpr WORD HOSTREQ_EVENT3_SECOND = 35;
constexpr WORD HOSTREQ_EVENT3_THIRD = 22;
// p1 address of a MENUGROUP, p2 0: adds a menu group.
constexpr WORD HOSTREQ_ADD_MENU_GROUP = 36;
// p1 address of a MENUCOMMAND, p2 0: adds a command to a group.
constexpr WORD HOSTREQ_ADD_MENU_COMMAND = 37;
// p1 COMPID_CENTRAL_ALERT, p2 0: the component's settings command was chosen.
constexpr WORD HOSTREQ_SETTINGS_COMMAND = 46;
// p1 the modified state (0 or 1), p2 0: the page holds unsaved changes or not.
constexpr WORD HOSTREQ_SET_MODIFIED = 49;
// p1 1, p2 a TEXTLIST of one zero-filled 32768-byte buffer: the address browser's text.
constexpr WORD HOSTREQ_BROWSE_ADDRESSES = 59;
// p1 0, p2 a TEXTLIST of ten 1024-byte buffers: the message-type names, count lowered to
// the number written.
constexpr WORD HOSTREQ_GET_MSGTYPE_NAMES = 61;
// p1 0, p2 address of a 32-bit word: the connection mode (QXCONN_LOCAL or QXCONN_REMOTE).
constexpr WORD HOSTREQ_GET_CONNECTION_MODE = 63;
// p1 the caller's value, p2 a TEXTLIST of two 1024-byte buffers: the remote machine's two names.
constexpr WORD HOSTREQ_GET_CONNECTION_NAMES = 64;
// p1 address of the form's host-context word, p2 0: a context handle in the word.
constexpr WORD HOSTREQ_GET_CONTEXT = 69;
// p1 context handle, p2 0: non-zero while the handle still fits the current target.
constexpr WORD HOSTREQ_CHECK_CONTEXT = 70;
// p1 address of a non-zero host-context word, p2 0: the handle released, the word set to 0.
constexpr WORD HOSTREQ_RELEASE_CONTEXT = 71;
// p1 tree item handle, p2 address of a handle word: the parent item, non-zero.
constexpr WORD HOSTREQ_GET_PARENT_ITEM = 73;

// Connection modes of HOSTREQ_GET_CONNECTION_MODE.
constexpr DWORD QXCONN_LOCAL = 0;
constexpr DWORD QXCONN_REMOTE = 1; // another machine; HOSTREQ_GET_CONNECTION_NAMES names it

// A list of text buffers that the component allocates and frees and the console fills with
// zero-terminated texts. The console may lower nCount to the number of texts it wrote.
struct TEXTLIST {
    INT nCount;       // number of buffers
    DWORD dwSize;     // bytes of each buffer
    LPSTR* ppszTexts; // nCount buffer addresses
};
