/* Menus: menu bars in a window's non-client area, pop-up menus and their modal tracking. */
#pragma once
#include "windef.h"

/* Item flags of AppendMenuA, InsertMenuA, EnableMenuItem and GetMenuState. */
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_POPUP 0x00000010L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L

#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_POPUP_ALREADY_ACTIVE 1446L

/* MENUITEMINFOA. */
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_FTYPE 0x00000100
#define MFT_STRING MF_STRING
#define MFT_SEPARATOR MF_SEPARATOR
#define MFS_ENABLED MF_ENABLED
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_DEFAULT MF_DEFAULT

typedef struct tagMENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOA, *LPMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;

/* TrackPopupMenu. */
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

/* WM_SYSCOMMAND commands that open the menu bar: by keyboard (lParam: the character, 0 for
 * Alt or F10 alone) and by mouse. */
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100

/* WM_MENUSELECT: wParam MAKEWPARAM(item id or position of a pop-up, flags), lParam the menu;
 * flags 0xFFFF with menu NULL when the menu closes. */
#define WM_UNINITMENUPOPUP 0x0125

/* A menu is a list of items: commands, separators and pop-ups (another menu). A menu bar is
 * a menu set on a top-level window with SetMenu; destroying a window destroys its menu.
 * Destroying a menu destroys its pop-ups. Stale handles are refused with
 * ERROR_INVALID_MENU_HANDLE. */
QXAPI HMENU WINAPI CreateMenu(void);
QXAPI HMENU WINAPI CreatePopupMenu(void);
QXAPI BOOL WINAPI DestroyMenu(HMENU hMenu);
QXAPI BOOL WINAPI IsMenu(HMENU hMenu);
/* uFlags: MF_STRING (lpNewItem the text, '&' marks the mnemonic, a tab starts the accelerator
 * text shown on the right), MF_SEPARATOR, MF_POPUP (uIDNewItem the pop-up's handle), with
 * MF_GRAYED, MF_DISABLED, MF_CHECKED. */
QXAPI BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
/* Inserts before the item at uPosition (MF_BYPOSITION; a position at or past the end, or -1,
 * appends) or before the item with id uPosition (MF_BYCOMMAND, searched in pop-ups too; FALSE
 * when none has it). */
QXAPI BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                              LPCSTR lpNewItem);
QXAPI BOOL WINAPI InsertMenuItemA(HMENU hMenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi);
QXAPI BOOL WINAPI GetMenuItemInfoA(HMENU hMenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii);
/* RemoveMenu leaves a removed pop-up alive; DeleteMenu destroys it. */
QXAPI BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
QXAPI BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
/* The previous state (MF_ENABLED, MF_GRAYED or MF_DISABLED), or (UINT)-1 without such item. */
QXAPI BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
/* The previous check state (MF_CHECKED or MF_UNCHECKED), or (DWORD)-1. */
QXAPI DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
/* The item's flags (a pop-up: its item count in the high byte with MF_POPUP), or (UINT)-1. */
QXAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
QXAPI int WINAPI GetMenuItemCount(HMENU hMenu);
/* The item's id; (UINT)-1 for a pop-up or a position outside the menu. */
QXAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
QXAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
/* Copies the item's text (cut at nMaxCount - 1 bytes, zero-terminated); answers its length. */
QXAPI int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);

/* The window's menu bar; SetMenu replaces it (the old one is not destroyed) and recalculates
 * the frame. FALSE for a child window. */
QXAPI HMENU WINAPI GetMenu(HWND hWnd);
QXAPI BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
/* Repaints the window's menu bar after its menu changed. */
QXAPI BOOL WINAPI DrawMenuBar(HWND hWnd);
/* The screen rectangle of a menu-bar item (uItem a position). */
QXAPI BOOL WINAPI GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem);

/* Shows the pop-up at (x, y) and tracks it with the mouse and keyboard until an item is
 * chosen or the menu is dismissed (Escape, a click outside). hWnd receives WM_ENTERMENULOOP,
 * WM_INITMENU and WM_INITMENUPOPUP before it opens, WM_MENUSELECT while items are highlighted,
 * WM_ENTERIDLE while the menu waits, and WM_COMMAND for the item chosen (posted after the menu
 * closed), unless TPM_RETURNCMD: then the answer is the chosen id (0 when none). With
 * TPM_NONOTIFY hWnd receives none of these messages. Without TPM_RETURNCMD the answer is TRUE
 * when an item was chosen. */
QXAPI BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                 const RECT* prcRect);
QXAPI BOOL WINAPI EndMenu(void);
