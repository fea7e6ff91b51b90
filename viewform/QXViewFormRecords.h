// The binding records of the settings-form framework, its option bits and path flags, and the
// console's tree-item record.
#pragma once

#include <afxcmn.h>
#include <afxctl.h>

#include <QXCompM.h>

// ---- Option bits of CQXViewForm::m_dwOptions ----
// The page has account fields: the initial update shows or collapses them and opens the
// account object.
constexpr DWORD QX_OPT_ACCOUNTS = 1;
// Loads end in OnLoadSaveDone(FALSE), saves in OnLoadSaveDone(TRUE) instead of a reload;
// QueryClose never asks and QueryModified clears the modified state first.
constexpr DWORD QX_OPT_HOOKMODE = 2;

// ---- Path flags of STRINGBINDING::dwFlags ----
constexpr DWORD QX_SB_FILE = 1;    // the text names a file (checked on save)
constexpr DWORD QX_SB_DIR = 2;     // the text names a directory (checked on save)
constexpr DWORD QX_SB_FITPATH = 4; // shown shortened to fit pWnd (on load)

// ---- Rights bits of a section's rights item ----
constexpr DWORD QX_RIGHTS_NOTREADABLE = 2; // combo entry 2, "Not readable"; wins over 4 at load
constexpr DWORD QX_RIGHTS_READONLY = 4;    // combo entry 1, "Only readable"

// Binding callbacks: bSave is FALSE while loading, TRUE while saving.
typedef bool (*PFNQXFILTER)(BOOL bSave); // false: skip the item in this load or save
typedef void (*PFNQXEXCHANGE)(BOOL bSave);
// Called once per sub-entry of a section at each load.
typedef void (*PFNQXENUM)(CString strSectionPath, LPCSTR pszEntry);
// A callback without arguments (after-load, discard).
typedef void (*PFNQXCALLBACK)();

// Every field of a binding record starts empty, so that a binding written with designated
// initialisers names only the fields it uses.

// One numeric store item (type 1, 4 bytes).
struct DWORDBINDING {
    LPCSTR pszName = nullptr;        // store item name (the form keeps its own copy)
    BOOL bSave = 0;                  // written back on save, and counts as a bound item
    DWORD* pdwStored = nullptr;      // the value as last loaded; the old value of a save. Required.
    DWORD* pdwValue = nullptr;       // first choice of variable for the current value
    int* pnCheck = nullptr;          // second choice (a check-box state)
    int* pnAlt = nullptr;            // third choice
    CWnd* pEdit = nullptr;           // without a variable: shows the value as "%d", never read back
    PFNQXFILTER pfnFilter = nullptr; // false: the item is skipped entirely
    PFNQXEXCHANGE pfnExchange = nullptr; // after the read (load) or just before the write (save)
};

// One text store item (type 2).
struct STRINGBINDING {
    LPCSTR pszName = nullptr;        // store item name (the form keeps its own copy)
    BOOL bSave = 0;                  // as DWORDBINDING::bSave
    CString* pstrStored = nullptr;   // the text as last loaded; the old value of a save. Required.
    DWORD dwFlags = 0;               // QX_SB_FILE, QX_SB_DIR, QX_SB_FITPATH
    CString* pstrValue = nullptr;    // used when pWnd is null
    CWnd* pWnd = nullptr;            // shows the text at load and supplies it at save
    PFNQXFILTER pfnFilter = nullptr; // as DWORDBINDING::pfnFilter
    PFNQXEXCHANGE pfnExchange = nullptr; // as DWORDBINDING::pfnExchange
};

// One item name of a list-control binding.
struct NAMENODE {
    CString strText;
    NAMENODE* pNext;
};

// The names a list control showed at the last load, newest first. Owned by the page; the form
// replaces and frees the nodes, and never touches pReserved.
struct NAMELIST {
    void* pReserved;
    NAMENODE* pHead;
};

// One bound store section. The page fills the first ten fields; the form's copy adds pNext.
struct SECTIONBINDING {
    CString strName;                // relative to the form's root; templates expanded
    DWORDBINDING* pItems = nullptr; // numeric items, may be null
    UINT nItems = 0;
    STRINGBINDING* pTexts = nullptr; // text items, may be null
    UINT nTexts = 0;
    CListCtrl* pListCtrl = nullptr;  // shows the names of all items of the section, or null
    NAMELIST* pListNames = nullptr;  // required with pListCtrl
    PFNQXENUM pfnEnum = nullptr;     // called per sub-entry at each load, or null
    CString strRightsName;           // the section's numeric rights item, empty if none
    DWORD* pdwRights = nullptr;      // the rights value as loaded; the old value of a save
    SECTIONBINDING* pNext = nullptr; // only in the form's copy
};

// One change-notification registration.
struct NOTIFYBINDING {
    CString strName;         // relative to the form's root; templates expanded
    NFHANDLE* hNotify;       // the current registration, null until the first load
    PFNQXCHANGE pfnCallback; // the store's change callback
    NOTIFYBINDING* pNext;
};

// One entry of the label table of CQXViewForm::FillLabels.
struct LABELITEM {
    BOOL bSetText; // TRUE: the window text of pWnd; FALSE: a new entry of the combo box pWnd
    CWnd* pWnd;
    UINT nStringId;
};

// ACCOUNTRECORD, the record of the store's account object, is declared by the store client.
static_assert(sizeof(ACCOUNTRECORD) == 3076, "ACCOUNTRECORD layout");

// One template variable: the name with both percent signs, and the text that replaces it.
struct TEMPLATEVAR {
    CString strValue;
    CString strName;
    TEMPLATEVAR* pNext;
};

// The console's record of one tree item (host request 3). The form reads only the task number
// and the item name; the host assigns the strings, which the form constructs and destroys.
struct TREEITEMINFO {
    BYTE bReserved;
    BYTE nTaskNumber; // value of "%TREEITEMTASKNAME%"
    WORD wReserved;
    CString strName;   // value of "%TREEITEMNAME%" or "%TREEPARENTITEMNAME%"
    CString strSecond; // not read
    BYTE abReserved[12];
};
