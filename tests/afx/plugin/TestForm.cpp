// The test plug-in: its form view and its registration as an extension module at load.
#include "TestForm.h"

namespace {

// Equal strings give equal ids, so a sender that registers the same text reaches this form. The
// number is known only at run time, which is why the map uses ON_REGISTERED_MESSAGE with this
// variable and not ON_MESSAGE with a constant.
const UINT g_nRegisteredMessage = RegisterWindowMessageA(TESTFORM_REGISTERED_MESSAGE);

// Defined before g_registration, whose constructor fills it and whose destructor still needs it.
AFX_EXTENSION_MODULE g_extension = {FALSE, nullptr, nullptr};

// Loading the library joins its resources to the chain; unloading leaves it. The
// CDynLinkLibrary belongs to the chain, which AfxTermExtensionModule empties.
struct ExtensionRegistration {
    // The address of a variable in this library tells which module to register, so no handle has
    // to be passed in.
    ExtensionRegistration() {
        if (AfxInitExtensionModule(g_extension, qxModuleFromAddress(&g_extension)))
            new CDynLinkLibrary(g_extension);
    }
    ~ExtensionRegistration() { AfxTermExtensionModule(g_extension); }
} g_registration;

} // namespace

// The form's map has an entry for the same button too. Once reflection has handled the click,
// ownClicked stays unchanged while m_nReflected grows.
BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(CTestFormBase, CFormView)

BEGIN_MESSAGE_MAP(CTestFormBase, CFormView)
ON_BN_CLICKED(IDC_BASEBUTTON, OnBaseButton)
END_MESSAGE_MAP()

void CTestFormBase::OnBaseButton() {
    // The derived form has no entry for this button, so the lookup goes on to this class's map.
    // The count lands in the same m_log that the derived handlers use.
    ++m_log.baseClicked;
}

IMPLEMENT_DYNCREATE(CTestFormView, CTestFormBase)

BEGIN_MESSAGE_MAP(CTestFormView, CTestFormBase)
ON_BN_CLICKED(IDC_CHECK1, OnFirstClicked)
ON_EN_CHANGE(IDC_EDIT, OnEditChanged)
ON_CBN_SELCHANGE(IDC_COMBO, OnComboChanged)
ON_BN_CLICKED(IDC_OWNBUTTON, OnOwnClicked)
ON_NOTIFY(NM_CLICK, IDC_TREE, OnTreeClick)
ON_NOTIFY(TVN_SELCHANGEDA, IDC_TREE, OnTreeSelChanged)
ON_MESSAGE(WM_TESTFORM_USER, OnUserMessage)
ON_REGISTERED_MESSAGE(g_nRegisteredMessage, OnRegisteredMessage)
END_MESSAGE_MAP()

CTestFormView::CTestFormView() : CTestFormBase(IDD_TESTFORM) {}

// The DDX_Control lines tie the members to the dialog's controls. The DDX_Check lines copy in the
// direction pDX gives: on the way to the screen, the initial values 1 and 0 check the first box
// and clear the second.
void CTestFormView::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_CHECK1, m_chkFirst);
    DDX_Control(pDX, IDC_CHECK2, m_chkSecond);
    DDX_Control(pDX, IDC_EDIT, m_editText);
    DDX_Control(pDX, IDC_COMBO, m_cmbChoice);
    DDX_Control(pDX, IDC_BASEBUTTON, m_btnBase);
    DDX_Control(pDX, IDC_OWNBUTTON, m_btnOwn);
    DDX_Control(pDX, IDC_TREE, m_treeItems);
    DDX_Check(pDX, IDC_CHECK1, m_bFirst);
    DDX_Check(pDX, IDC_CHECK2, m_bSecond);
}

void CTestFormView::OnInitialUpdate() {
    // The base call comes first because it runs the data exchange that attaches m_cmbChoice;
    // before it the combo object has no window to add strings to.
    CTestFormBase::OnInitialUpdate();
    ++m_log.initialUpdates;
    m_cmbChoice.AddString("one");
    m_cmbChoice.AddString("two");
    m_cmbChoice.AddString("three");
}

void CTestFormView::OnFirstClicked() {
    ++m_log.check1Clicked;
}
void CTestFormView::OnEditChanged() {
    ++m_log.editChanged;
}
void CTestFormView::OnComboChanged() {
    ++m_log.comboChanged;
}
void CTestFormView::OnOwnClicked() {
    ++m_log.ownClicked;
}

void CTestFormView::OnTreeClick(NMHDR*, LRESULT* pResult) {
    ++m_log.treeClicked;
    *pResult = 0;
}

void CTestFormView::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    ++m_log.treeSelChanged;
    // The cast works because NMHDR is the first member of NMTREEVIEWA. The handle kept here is
    // good only as long as the tree keeps the item.
    m_log.hNewSelection = reinterpret_cast<NMTREEVIEWA*>(pNMHDR)->itemNew.hItem;
    *pResult = 0;
}

LRESULT CTestFormView::OnUserMessage(WPARAM wParam, LPARAM lParam) {
    // The two parameters weigh differently, so a swap shows: 3 and 4 give 304, but 4 and 3 give
    // 403.
    return static_cast<LRESULT>(wParam) * 100 + lParam;
}

LRESULT CTestFormView::OnRegisteredMessage(WPARAM, LPARAM) {
    ++m_log.registered;
    return 77;
}

static BOOL FillTestFormProbe(CWnd* pView, TestFormProbe* pProbe) {
    // A null pView also ends in FALSE, and on FALSE the probe is left untouched. On success it
    // holds pointers into the view, which are good only while the view exists.
    auto* pForm = dynamic_cast<CTestFormView*>(pView);
    if (pForm == nullptr || pProbe == nullptr)
        return FALSE;
    *pProbe = {&pForm->m_log,      &pForm->m_chkFirst,  &pForm->m_chkSecond,
               &pForm->m_editText, &pForm->m_cmbChoice, &pForm->m_btnBase,
               &pForm->m_btnOwn,   &pForm->m_treeItems, &pForm->m_btnOwn.m_nReflected,
               &pForm->m_bFirst,   &pForm->m_bSecond};
    return TRUE;
}

// C linkage keeps the exported name plain, so it can be looked up as "GetTestFormProbe".
extern "C" QX_EXPORT BOOL GetTestFormProbe(CWnd* pView, TestFormProbe* pProbe) {
    return FillTestFormProbe(pView, pProbe);
}
