// CQXViewForm: the settings-form framework, the second base class of every settings page. It
// binds the page's controls and variables to store items, loads and saves them, hears outside
// changes, keeps the modified state and enables the page's controls.
#pragma once

#include <atomic>

#include <afxcmn.h>
#include <afxctl.h>

#include <QXCompM.h>

#include "QXViewFormRecords.h"

class CQXReadErrors;
class CQXSaveBases;

class CQXViewForm {
public:
    // Every member at its initial value; m_osvi filled by GetVersionExA.
    CQXViewForm();
    CQXViewForm(const CQXViewForm&) = delete;
    CQXViewForm& operator=(const CQXViewForm&) = delete;

    // ---- Overridable operations, in their fixed slot order ----

    // 0. Clears the live-form location first, closes the account object, removes the change
    // notifications synchronously (no callback of the form runs afterwards), releases the host
    // context and frees the form's lists and copies. Neither saves nor unlocks.
    virtual ~CQXViewForm();
    // 1. Outside data changed: unless a load or save runs (m_bLoaded FALSE), tells the user
    // (string 19) when unsaved changes are dropped, then reloads.
    virtual void OnExternalChange();
    // 2. Reads every bound section into the page's variables and controls (with locking, one
    // read error message per load), renews the notifications and ends unmodified.
    virtual void LoadData();
    // 3. TRUE when the page holds unsaved changes. In hook mode clears them first.
    virtual BOOL QueryModified();
    // 4. Does nothing; not called by the framework.
    virtual void HookText(CString strText);
    // 5. Shows or collapses the account fields, opens the account object, loads the first
    // time and ends the initialising state.
    virtual void InitialUpdate();
    // 6. On activation reports the modified state again (host request 49) and answers the
    // host's answer; 0 on deactivation.
    virtual int OnActivate(BOOL bActivate);
    // 7. Hook mode: after a load (FALSE) or a save (TRUE). Does nothing here.
    virtual void OnLoadSaveDone(BOOL bSaved);
    // 8. At the end of every load, before m_pfnAfterLoad. Does nothing here.
    virtual void OnAfterLoad();
    // 9. The page's apply action; ends in SaveData.
    virtual void Apply() = 0;
    // 10. The page's data exchange: FALSE variables to controls, TRUE controls to variables.
    virtual BOOL UpdateData(BOOL bSaveAndValidate) = 0;
    // 11. Converts a screen rectangle into the page's client coordinates.
    virtual void ScreenToClient(LPRECT lpRect) = 0;
    // 12. The page's own window object.
    virtual CWnd* GetWnd() = 0;
    // 13. Answers 0; not called by the framework.
    virtual DWORD HookInt(DWORD dwValue);

    // ---- Configuration and state ----

    // Called once by the page's constructor, before any registration. With a live-form
    // location, stores this form's address there.
    void Configure(DWORD dwComponentId, DWORD dwOptions, UINT nRefreshMsg, UINT nCaptionId,
                   UINT nSaveQuestionId, UINT nExitQuestionId, CWnd* pApplyButton,
                   PFNQXCALLBACK pfnAfterLoad, CQxCompMan* pStore,
                   std::atomic<CQXViewForm*>* ppLiveForm);
    // Sets m_bModified and tells the host (request 49); answers the host's answer.
    int SetModified(BOOL bModified);
    // Writes m_bIniting under the system-wide mutex "QXViewFormInitingMutex".
    void SetIniting(BOOL bIniting);
    // Posts m_nRefreshMsg to m_hRefreshWnd; non-zero when posted. The one operation that may
    // run on another thread (the store's change callback): it reads only those two members.
    BOOL PostRefresh();

    // ---- Bindings ----

    // Appends a deep copy of the section (item names copied; the variables, windows, name
    // lists and callbacks they point to stay the page's).
    void AddSection(SECTIONBINDING section);
    // Appends a change notification for the entry strName below the root; registered at
    // each load.
    void AddNotification(CString strName, PFNQXCHANGE pfnCallback);
    // Sets captions and fills combo boxes from string ids; with rights ids also fills the
    // rights combo box and makes it m_pRightsCombo. A missing string gives the empty text.
    void FillLabels(const LABELITEM* pItems, int nItems, CComboBox* pRightsCombo,
                    const UINT* pRightsIds, int nRights);
    // The first top-level item of m_pTreeCtrl named strName (inserted at the end when none)
    // gets the state image dwValue + 1. TRUE when such an item existed.
    BOOL SetTreeItemByName(CString strName, DWORD dwValue);

    // ---- Loading and saving ----

    // FALSE exactly when a rights combo box is set, the console is local and its selection is
    // not the first entry (no selection included).
    BOOL CanEdit();
    // Writes the page's values back with compare-and-set writes under a lock per section,
    // asking to retry (string 2) on failure, then reloads (in hook mode OnLoadSaveDone(TRUE)).
    void SaveData();
    // The machine's default domain (NT) or workgroup from the registry, in one module-wide
    // buffer that every call overwrites; the empty text when it cannot be read.
    static LPCSTR DefaultDomain();

    // ---- Host events and enabling ----

    // TRUE: the page may close. May ask (exit question) and save.
    BOOL QueryClose();
    // The console switched its target: keeps the page when it still fits, else reloads
    // (asking first whether to save unsaved changes).
    void OnTargetChange();
    // Enables each non-null control exactly when the page is editable, bEnable is TRUE and,
    // for the Apply button, unsaved changes of a finished load exist (or it is always enabled).
    void EnableControls(CWnd** ppControls, int nCount, BOOL bEnable);

    // ---- Path templates and path fitting ----

    // Puts a variable (name with both percent signs) at the front of the list.
    void AddTemplateVariable(CString strName, CString strValue);
    // Asks the host for the current tree item and its parent (requests 1, 3, 1, 73, 3) and adds
    // the variables it can fill.
    void FillTemplateVariables();
    // The path with "%TREEITEMNAME%", "%TREEPARENTITEMNAME%" and "%TREEITEMTASKNAME%" replaced;
    // asks the host first while the list is empty. Always ends: text a value brings in is not
    // searched again.
    CString ExpandTemplates(CString strPath);
    // Shows the text in the control, shortened with "..." until it fits its client area.
    void FitPathToControl(CWnd* pControl, CString strText);
    // A text of nMaxLength characters or more shortened to at most nMaxLength, with "..." in
    // place of the middle and the last path part kept where it can ("D:\Da...\summary.txt");
    // a shorter text unchanged; the empty text for a limit below 4.
    static CString AbbreviatePath(CString strText, int nMaxLength);

    // ---- Members, in their declared order ----

    BOOL m_bRefuseClose;
    BOOL m_bSilentModified;
    BOOL m_bModified;
    BOOL m_bLoaded;
    BOOL m_bIniting;
    BOOL m_bAccountsActive;
    BOOL m_bReadOnly;
    // Read by PostRefresh on the store's thread, hence atomic.
    std::atomic<HWND> m_hRefreshWnd;
    BOOL m_bClosing;
    BOOL m_bApplyAlwaysEnabled;
    BOOL m_bReadError;
    BOOL m_bHideAccounts;
    BOOL m_bDomainAccounts;
    DWORD m_dwComponentId;
    DWORD m_dwOptions;
    int m_nConnectMode;
    UINT m_nCaptionId;
    UINT m_nSaveQuestionId;
    UINT m_nExitQuestionId;
    int m_nAccountsHeight;
    UINT m_nAccountCtrls;
    UINT m_nMoveCtrls;
    UINT m_nShrinkCtrls;
    UINT m_nTimerId;
    UINT m_nTimerElapse;
    // Read by PostRefresh on the store's thread, hence atomic.
    std::atomic<UINT> m_nRefreshMsg;
    DWORD m_hTreeItem;
    DWORD m_hParentItem;
    DWORD m_hHostContext;
    TIMERPROC m_pfnTimerProc;
    TEMPLATEVAR* m_pTemplates;
    TREEITEMINFO m_itemInfo;
    TREEITEMINFO m_parentInfo;
    NOTIFYBINDING* m_pNotifications;
    SECTIONBINDING* m_pSections;
    OSVERSIONINFOA m_osvi;
    DWORD m_dwAccountId;
    CWnd* m_pApplyButton;
    CWnd** m_ppAccountCtrls; // owned (new[]): entry 0 the account name, 1 the password box
    CWnd** m_ppMoveCtrls;    // owned (new[]): below the account area
    CWnd** m_ppShrinkCtrls;  // owned (new[]): spanning the account area
    CString m_strTreeSection;
    CTreeCtrl* m_pTreeCtrl;
    CComboBox* m_pRightsCombo;
    // The store of every call except the bound numbers' and texts' reads and writes, which go
    // through the module's client g_compMan as the framework always did; the page hands that
    // same client to Configure, so both are one party and those writes fall inside its locks.
    CQxCompMan* m_pStore;
    std::atomic<CQXViewForm*>* m_ppLiveForm;
    PFNQXCALLBACK m_pfnAfterLoad;
    PFNQXCALLBACK m_pfnDiscard;
    CQxAccounts* m_pAccounts;
    char m_szConnectName1[1024];
    char m_szConnectName2[1024];
    char m_szRoot[1024];

private:
    // The store path of a section or notification: the root, a backslash and the name,
    // templates expanded.
    CString SectionPath(const CString& strName);
    // The store path of the account object the form opens and closes: "Local:\Security\Accounts".
    static CString AccountsPath();
    // The first top-level item of m_pTreeCtrl whose text is pszText byte for byte, or null.
    HTREEITEM FindTopLevelTreeItem(LPCSTR pszText) const;
    void LoadAccount();
    void LoadSection(SECTIONBINDING& section, CQXReadErrors& errors);
    void LoadListNames(SECTIONBINDING& section, LPCSTR pszPath);
    void LoadTreeSection(CQXReadErrors& errors);
    // The display name of an item of the tree section at strTreePath (below the form's root,
    // so that a remote console looks up the machine it administers) into szDisplay. Loading
    // and saving both look names up here, so that they find the same rows.
    bool TreeDisplayName(const CString& strTreePath, LPCSTR pszItem, char (&szDisplay)[1024]);
    void SaveAccount();
    void SaveSection(SECTIONBINDING& section, CQXSaveBases& bases);
    int32_t WriteSectionItems(SECTIONBINDING& section, LPCSTR pszPath, CQXSaveBases& bases);
    int32_t WriteListChanges(SECTIONBINDING& section, LPCSTR pszPath, CQXSaveBases& bases);
    // After another party's change that the user chose to write over: the section's stored
    // values become the bases its next attempt compares against.
    void RefreshSaveBases(const SECTIONBINDING& section, LPCSTR pszPath, CQXSaveBases& bases);
    CString CheckedPathText(const STRINGBINDING& item, const CString& strNew);
    void SaveTreeSection();
};
