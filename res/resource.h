/* Identifiers of the component's resources: dialog, controls, bitmap, icon and strings.
 * Included by the resource script and by C++ code, so it holds only #define lines. */
#pragma once

/* The settings page's dialog template. */
#define IDD_MAILNOTIFIER 8073

/* The message-type tree's state images (unchecked, checked) and the component's icon. */
#define IDB_STATES 7000
#define IDI_CENTRALALERT 128

/* Controls of IDD_MAILNOTIFIER. */
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#define IDC_ENABLED 26000
#define IDC_GRP_MSGTYPES 26001
#define IDC_GRP_ADDRESSES 26002
#define IDC_TREE_MSGTYPES 26003
#define IDC_TREE_ADDRESSES 26004
#define IDC_EDIT_ADDRESS 26005
#define IDC_BROWSE 26006
#define IDC_REMOVE 26007
#define IDC_ADD 26008
#define IDC_LBL_ADDRESS 26009
#define IDC_RIGHTS 26010
#define IDC_DETAILED 26011
#define IDC_APPLY 4000
#define IDC_DEFAULTBUTTON 4001

/* Strings, in English and Hungarian. */
#define IDS_MAILNOTIFYING 1
#define IDS_WRITE_ERROR 2
#define IDS_READ_ERROR 3
#define IDS_SAVE_ON_EXIT 4
#define IDS_MSGTYPES 5
#define IDS_CAPTION 6
#define IDS_NOTIFY_ADDRESSES 7
#define IDS_EMAIL_ADDRESS 8
#define IDS_ADD 9
#define IDS_MENU_SETTINGS 10
#define IDS_REMOVE 11
#define IDS_CMD_DESCRIPTION 12
#define IDS_MODIFY 13
#define IDS_CMD_GENERAL_SETTINGS 14
#define IDS_BROWSE 15
#define IDS_RIGHTS_READWRITE 16
#define IDS_RIGHTS_READONLY 17
#define IDS_RIGHTS_NONE 18
#define IDS_MODIFIED_OUTSIDE 19
#define IDS_SEND_DETAILS 20
#define IDS_SAVE_CHANGES 21
#define IDS_DISPLAY_NAME 128
#define IDS_APPLY 142
