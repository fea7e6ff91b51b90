// CQXMailNotifierView: the "Central alert" settings page, a form view on dialog template 8073
// whose second base, CQXViewForm, binds it to the store section "MailNotifier".
#pragma once

#include <afxcmn.h>
#include <afxctl.h>
#include <afxview.h>

#include <QXViewForm.h>

// Set when the console's message-type list could not be obtained; never cleared.
extern int g_bMsgTypesUnavailable;
// Set when the console's address browser failed; never cleared.
extern int g_bBrowseUnavailable;

class CQXMailNotifierView : public CFormView, public CQXViewForm {
    DECLARE_DYNCREATE(CQXMailNotifierView)
public:
    // Builds the controls' objects (no windows) and configures the form part, which from
    // then on is the module's live form.
    CQXMailNotifierView();
    ~CQXMailNotifierView() override;

    // ---- The platform view ----
    void DoDataExchange(CDataExchange* pDX) override;
    // Captions, rights entries, address limit, message types from the console, state images,
    // Apply as the default button, the "MailNotifier" bindings, then the form's first load.
    void OnInitialUpdate() override;

    // ---- The form's operations ----
    // Empties the address tree, runs the framework's load, then ticks the message types from
    // the loaded mask.
    void LoadData() override;
    void InitialUpdate() override;
    void Apply() override;
    BOOL UpdateData(BOOL bSaveAndValidate) override;
    void ScreenToClient(LPRECT lpRect) override;
    CWnd* GetWnd() override;
    using CFormView::ScreenToClient;

    // ---- Address list ----
    // TRUE: the address tree into m_strAddresses ("a; b; c"); FALSE: the addresses of
    // m_strAddresses (separated by any run of blanks and semicolons) appended to the tree.
    void ExchangeAddresses(BOOL bSave);
    // The binding's exchange callback of "Address": ExchangeAddresses on the live view.
    static void AddressesCallback(BOOL bSave);
    // Captions the Add button, detects duplicates and enables the six control groups.
    void UpdateControlState();
    // The form's after-load callback: UpdateControlState on the live view.
    static void RefreshCallback();

    // ---- Message types ----
    // Inverts the item's check box and marks the page modified.
    void ToggleMsgType(HTREEITEM hItem);

protected:
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

    // BN_CLICKED of Apply (4000): folds the check boxes into the mask and saves.
    afx_msg void OnApply();
    // EN_CHANGE of the address edit: Enter applies while it is empty and adds while it holds
    // text.
    afx_msg void OnChangeAddress();
    // BN_CLICKED of Add (26008): the edit's text replaces the selected address or is appended.
    afx_msg void OnAdd();
    // TVN_SELCHANGED of the address tree: the selected address into the edit. Result 0.
    afx_msg void OnSelChangedAddresses(NMHDR* pNMHDR, LRESULT* pResult);
    // BN_CLICKED of Remove (26007): deletes the selected address.
    afx_msg void OnRemove();
    // NM_CLICK of the message-type tree: a click on a check box toggles it. Result 0.
    afx_msg void OnClickMsgTypes(NMHDR* pNMHDR, LRESULT* pResult);
    // BN_CLICKED of Browse (26006): the first address the console's browser returns.
    afx_msg void OnBrowse();
    // BN_CLICKED of the hidden default button (4001), that is Enter: applies or adds, each
    // only while its button is enabled.
    afx_msg void OnDefaultButton();
    // The two check boxes and the rights list: marks the page modified while it is loaded.
    afx_msg void OnSettingChanged();
    // TVN_KEYDOWN of the message-type tree: Space toggles the selected type. Result 0.
    afx_msg void OnKeyDownMsgTypes(NMHDR* pNMHDR, LRESULT* pResult);
    // The form's refresh message (WM_USER + 101), posted when the section changed outside:
    // the framework's reaction to an outside change. Answers 0.
    afx_msg LRESULT OnRefresh(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The view that holds the live form, or null.
    static CQXMailNotifierView* LiveView();
    // Gives the button the default-button look (bDefault) or takes it away, redrawn.
    static void SetDefaultLook(CButton& button, BOOL bDefault);
    // The message-type names from the console (host request 61), entry 0 left out.
    void InsertMessageTypes();
    // Bitmap 7000 as the state images of the message-type tree.
    void CreateStateImages();
    // Registers the "MailNotifier" section and its change notification with the form.
    void RegisterBindings();
    // Whether some root item of the address tree reads exactly strText.
    BOOL HasAddress(const CString& strText) const;

public:
    // ---- Members, in their declared order ----
    CButton m_chkDetailed;
    CComboBox m_cmbRights;
    CTreeCtrl m_treeMsgTypes;
    CTreeCtrl m_treeAddresses;
    CButton m_grpAddresses;
    CButton m_grpMsgTypes;
    CStatic m_lblAddress;
    CEdit m_editAddress;
    CButton m_btnRemove;
    CButton m_chkEnabled;
    CButton m_btnBrowse;
    CButton m_btnAdd;
    CButton m_btnApply;
    int m_bEnabled;
    int m_bDetailed;
    CBitmap m_bmpStates;
    CImageList m_imlStates;
    DWORD m_dwOrigEnabled;
    DWORD m_dwOrigMsgTypes;
    DWORD m_dwOrigDetailed;
    DWORD m_dwRights;
    CString m_strOrigAddresses;
    DWORD m_dwMsgTypes;
    CString m_strAddresses;
};
