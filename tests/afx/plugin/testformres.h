// Resource ids of the class-library test plug-in.
#pragma once

#define IDD_TESTFORM 9001
#define IDC_CHECK1 100
#define IDC_CHECK2 101
#define IDC_EDIT 102
#define IDC_COMBO 103
#define IDC_BASEBUTTON 104
#define IDC_OWNBUTTON 105
#define IDC_TREE 106
#define IDS_PLUGIN_TEXT 301
#define IDB_IMAGES 401
