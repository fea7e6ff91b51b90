// CQXMailNotifierView: its runtime class, message map, construction, data exchange and the
// window operations it lends the form.
#include "CQXMailNotifierView.h"

#include <new>

#include <resource.h>

#include "IfHandler.h"
#include "ModuleGlobals.h"

int g_bMsgTypesUnavailable = 0;
int g_bBrowseUnavailable = 0;

namespace {

// The form's refresh message, posted by the store's change callback.
constexpr UINT kRefreshMessage = WM_USER + 101;

} // namespace

IMPLEMENT_DYNCREATE(CQXMailNotifierView, CFormView)

BEGIN_MESSAGE_MAP(CQXMailNotifierView, CFormView)
ON_BN_CLICKED(IDC_APPLY, OnApply)
ON_EN_CHANGE(IDC_EDIT_ADDRESS, OnChangeAddress)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_NOTIFY(TVN_SELCHANGEDA, IDC_TREE_ADDRESSES, OnSelChangedAddresses)
ON_BN_CLICKED(IDC_REMOVE, OnRemove)
ON_NOTIFY(NM_CLICK, IDC_TREE_MSGTYPES, OnClickMsgTypes)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_DEFAULTBUTTON, OnDefaultButton)
ON_BN_CLICKED(IDC_ENABLED, OnSettingChanged)
ON_CBN_SELCHANGE(IDC_RIGHTS, OnSettingChanged)
ON_BN_CLICKED(IDC_DETAILED, OnSettingChanged)
ON_NOTIFY(TVN_KEYDOWN, IDC_TREE_MSGTYPES, OnKeyDownMsgTypes)
ON_MESSAGE(kRefreshMessage, OnRefresh)
END_MESSAGE_MAP()

CQXMailNotifierView::CQXMailNotifierView()
    : CFormView(static_cast<UINT>(IDD_MAILNOTIFIER)), m_bEnabled(0), m_bDetailed(0),
      m_dwOrigEnabled(0), m_dwOrigMsgTypes(0), m_dwOrigDetailed(0), m_dwRights(0), m_dwMsgTypes(0) {
    Configure(COMPID_CENTRAL_ALERT, 0, kRefreshMessage, IDS_CAPTION, IDS_SAVE_CHANGES,
              IDS_SAVE_ON_EXIT, &m_btnApply, &CQXMailNotifierView::RefreshCallback, &g_compMan,
              &g_pLiveForm);
}

// The bitmap goes first; the members and the two bases follow in reverse order, the form part
// (which clears the live form and removes the notifications) before the form view.
CQXMailNotifierView::~CQXMailNotifierView() {
    m_bmpStates.DeleteObject();
}

void CQXMailNotifierView::DoDataExchange(CDataExchange* pDX) {
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DETAILED, m_chkDetailed);
    DDX_Control(pDX, IDC_RIGHTS, m_cmbRights);
    DDX_Control(pDX, IDC_TREE_MSGTYPES, m_treeMsgTypes);
    DDX_Control(pDX, IDC_TREE_ADDRESSES, m_treeAddresses);
    DDX_Control(pDX, IDC_GRP_ADDRESSES, m_grpAddresses);
    DDX_Control(pDX, IDC_GRP_MSGTYPES, m_grpMsgTypes);
    DDX_Control(pDX, IDC_LBL_ADDRESS, m_lblAddress);
    DDX_Control(pDX, IDC_EDIT_ADDRESS, m_editAddress);
    DDX_Control(pDX, IDC_REMOVE, m_btnRemove);
    DDX_Control(pDX, IDC_ENABLED, m_chkEnabled);
    DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_APPLY, m_btnApply);
    DDX_Check(pDX, IDC_ENABLED, m_bEnabled);
    DDX_Check(pDX, IDC_DETAILED, m_bDetailed);
}

void CQXMailNotifierView::InitialUpdate() {
    OnInitialUpdate();
}

void CQXMailNotifierView::Apply() {
    OnApply();
}

BOOL CQXMailNotifierView::UpdateData(BOOL bSaveAndValidate) {
    return CFormView::UpdateData(bSaveAndValidate);
}

void CQXMailNotifierView::ScreenToClient(LPRECT lpRect) {
    CFormView::ScreenToClient(lpRect);
}

CWnd* CQXMailNotifierView::GetWnd() {
    return this;
}

void CQXMailNotifierView::OnActivateView(BOOL bActivate, CView* pActivateView,
                                         CView* pDeactiveView) {
    CFormView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    CQXViewForm::OnActivate(bActivate);
}

LRESULT CQXMailNotifierView::OnRefresh(WPARAM, LPARAM) {
    OnExternalChange();
    return 0;
}

CQXMailNotifierView* CQXMailNotifierView::LiveView() {
    // Only this page configures a form in this module, so the live form is one of its views.
    return static_cast<CQXMailNotifierView*>(g_pLiveForm.load());
}
