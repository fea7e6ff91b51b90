// The form view of the class-library test plug-in: a base form with a map entry of its own,
// the form the tests create by class name, and a button that handles its own click.
#pragma once

#include <afxcmn.h>

#include "testformres.h"

#define WM_TESTFORM_USER (WM_USER + 101)
#define TESTFORM_REGISTERED_MESSAGE "QxAfxTestFormPing"

// What the form's handlers saw.
struct TestFormLog {
    int check1Clicked = 0;
    int editChanged = 0;
    int comboChanged = 0;
    int baseClicked = 0;
    int ownClicked = 0;
    int registered = 0;
    int treeClicked = 0;
    int treeSelChanged = 0;
    HTREEITEM hNewSelection = nullptr; // of the last TVN_SELCHANGED
    int initialUpdates = 0;
};

// What a test reaches of a live form, filled in by the plug-in's export "GetTestFormProbe"
// (PFNTESTFORMPROBE), so that the test needs no type information of the plug-in's classes.
struct TestFormProbe {
    TestFormLog* pLog;
    CButton* pFirst;
    CButton* pSecond;
    CEdit* pEdit;
    CComboBox* pCombo;
    CButton* pBase;
    CButton* pOwn;
    CTreeCtrl* pTree;
    int* pReflected;
    int* pbFirst;
    int* pbSecond;
};
// FALSE when pView is not a CTestFormView.
typedef BOOL (*PFNTESTFORMPROBE)(CWnd* pView, TestFormProbe* pProbe);

// Handles BN_CLICKED itself through reflection, so that its parent never sees it.
class CReflectingButton : public CButton {
public:
    int m_nReflected = 0;

protected:
    afx_msg void OnReflectedClick() { ++m_nReflected; }
    DECLARE_MESSAGE_MAP()
};

class CTestFormBase : public CFormView {
    DECLARE_DYNAMIC(CTestFormBase)
public:
    TestFormLog m_log;

protected:
    explicit CTestFormBase(UINT nIDTemplate) : CFormView(nIDTemplate) {}
    afx_msg void OnBaseButton();
    DECLARE_MESSAGE_MAP()
};

class CTestFormView : public CTestFormBase {
    DECLARE_DYNCREATE(CTestFormView)
public:
    CButton m_chkFirst;
    CButton m_chkSecond;
    CEdit m_editText;
    CComboBox m_cmbChoice;
    CButton m_btnBase;
    CReflectingButton m_btnOwn;
    CTreeCtrl m_treeItems;
    int m_bFirst = 1;
    int m_bSecond = 0;

protected:
    CTestFormView();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;

    afx_msg void OnFirstClicked();
    afx_msg void OnEditChanged();
    afx_msg void OnComboChanged();
    afx_msg void OnOwnClicked();
    afx_msg void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnUserMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRegisteredMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
