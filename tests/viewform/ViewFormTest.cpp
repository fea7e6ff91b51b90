// What the framework's tests share.
#include "ViewFormTest.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <resource.h>

namespace qx::test::viewform {

namespace {

// The store of this test program. The module's store client opens its file once, at its first
// use, so every test of the program shares it; each test works in sections of its own.
class StoreEnvironment : public testing::Environment {
public:
    void SetUp() override {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "qxviewform-XXXXXX");
        // mkdtemp fills in the template in place, which is why the string's own buffer is passed.
        ASSERT_NE(mkdtemp(strTemplate.data()), nullptr);
        s_folder = strTemplate;
        const std::string strFile = (s_folder / "store.db").string();
        // Has to happen before anything uses g_compMan, which opens its file at first use and
        // keeps it.
        setenv("QX_STORE", strFile.c_str(), 1);
        uint32_t cb = 4;
        DWORD dw = 0;
        // This read is made to force the store open while the variable is known to be set. Its
        // result does not matter, as the item need not exist; the next line checks that the right
        // file was opened.
        g_compMan.ReadItem("Local:\\Open", "Open", COMP_TYPE_NUMBER, &dw, &cb);
        ASSERT_EQ(std::string(g_compMan.StoreFile()), strFile);
    }
    void TearDown() override { std::filesystem::remove_all(s_folder); }
    static std::filesystem::path s_folder;
};
std::filesystem::path StoreEnvironment::s_folder;
// The initializer registers the environment before main runs the tests. GoogleTest takes ownership
// of the object and deletes it, so nothing here may do so.
[[maybe_unused]] testing::Environment* const g_pEnvironment =
    testing::AddGlobalTestEnvironment(new StoreEnvironment);

// Numbers the sections across the tests of one run; SetUp raises it for each test.
std::atomic<int> g_nSection{0};
int g_nAfterLoadCalls = 0;
CTestPage* g_pAfterLoadPage = nullptr;

// The page is given this as a plain function pointer without any context, so it finds the page to
// log to through g_pAfterLoadPage. Its entry differs from the "afterload" of
// CTestPage::OnAfterLoad, so a test can tell the two notices apart and see their order.
void AfterLoad() {
    ++g_nAfterLoadCalls;
    if (g_pAfterLoadPage)
        g_pAfterLoadPage->m_log.push_back("afterload callback");
}

} // namespace

// ---- CFailingStore ----------------------------------------------------------------------------

int CFailingStore::TotalCalls() const {
    // The sum includes calls that were made to fail, because Fails counts before it looks at the
    // rules.
    int n = 0;
    for (const auto& [op, count] : m_calls)
        n += count;
    return n;
}

// Counts the call and decides its fate by the operation's rule. Skipped calls are used up first,
// then failing ones; a negative nCount is not counted down and fails without end. With nSkip 1 and
// nCount 2, call 1 passes, calls 2 and 3 fail, and later ones pass again. nCode is written only
// when the result is true.
bool CFailingStore::Fails(StoreOp op, int32_t& nCode) {
    ++m_calls[op];
    auto it = m_rules.find(op);
    if (it == m_rules.end())
        return false;
    Rule& rule = it->second;
    if (rule.nSkip > 0) {
        --rule.nSkip;
        return false;
    }
    if (rule.nCount == 0)
        return false;
    if (rule.nCount > 0)
        --rule.nCount;
    nCode = rule.nCode;
    return true;
}

// The call is a macro argument, so it is evaluated only if no failure is due: a failing operation
// does not touch the store. Both paths return, so nothing placed after the macro would run. The
// calls passed in name CQxCompMan explicitly, as otherwise an override would call itself.
#define QX_FAIL_OR(op, call)                                                                       \
    do {                                                                                           \
        int32_t nCode = 0;                                                                         \
        if (Fails(op, nCode))                                                                      \
            return nCode;                                                                          \
        return call;                                                                               \
    } while (0)

int32_t CFailingStore::LockComponent(const char* pszPath, uint32_t dwMode, uint32_t dwWait) {
    m_lockedPaths.push_back(pszPath ? pszPath : "");
    QX_FAIL_OR(StoreOp::Lock, m_real.LockComponent(pszPath, dwMode, dwWait));
}
int32_t CFailingStore::UnlockComponent(const char* pszPath) {
    // As the store does, a failing unlock still releases the lock.
    int32_t nCode = 0;
    const bool bFails = Fails(StoreOp::Unlock, nCode);
    const int32_t nResult = m_real.UnlockComponent(pszPath);
    return bFails ? nCode : nResult;
}
int32_t CFailingStore::CheckPath(const char* pszCheckPath) {
    QX_FAIL_OR(StoreOp::CheckPath, m_real.CheckPath(pszCheckPath));
}
int32_t CFailingStore::GetDisplayName(const char* pszItemPath, char* pszBuffer, uint32_t cbBuffer) {
    QX_FAIL_OR(StoreOp::DisplayName, m_real.GetDisplayName(pszItemPath, pszBuffer, cbBuffer));
}
int32_t CFailingStore::OpenAccounts(const char* pszPath, CQxAccounts** ppAccounts) {
    QX_FAIL_OR(StoreOp::OpenAccounts, m_real.OpenAccounts(pszPath, ppAccounts));
}
int32_t CFailingStore::CloseAccounts(const char* pszPath, CQxAccounts** ppAccounts) {
    return m_real.CloseAccounts(pszPath, ppAccounts);
}
int32_t CFailingStore::ChkUpdateItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                                     const void* pNew, uint32_t cbNew, const void* pOld,
                                     uint32_t cbOld) {
    QX_FAIL_OR(StoreOp::ChkUpdate,
               m_real.ChkUpdateItem(pszPath, pszItem, dwType, pNew, cbNew, pOld, cbOld));
}
int32_t CFailingStore::CreateItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                                  const void* pData, uint32_t cbData) {
    QX_FAIL_OR(StoreOp::Create, m_real.CreateItem(pszPath, pszItem, dwType, pData, cbData));
}
int32_t CFailingStore::DeleteItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                                  const void* pData, uint32_t cbData) {
    QX_FAIL_OR(StoreOp::Delete, m_real.DeleteItem(pszPath, pszItem, dwType, pData, cbData));
}
// The enumeration was begun on the wrapper's own connection.
int32_t CFailingStore::FindNextItem(QXFINDHANDLE* phFind, char* pszName, uint32_t* pcbName) {
    QX_FAIL_OR(StoreOp::FindNext, CQxCompMan::FindNextItem(phFind, pszName, pcbName));
}
int32_t CFailingStore::FindFirstSubEntry(const char* pszPath, QXFINDHANDLE* phContext,
                                         char* pszName, uint32_t cbName) {
    QX_FAIL_OR(StoreOp::SubFirst, m_real.FindFirstSubEntry(pszPath, phContext, pszName, cbName));
}
int32_t CFailingStore::FindCloseSubEntry(QXFINDHANDLE* phContext) {
    return m_real.FindCloseSubEntry(phContext);
}
int32_t CFailingStore::FindNextSubEntry(QXFINDHANDLE* phContext, char* pszName, uint32_t cbName) {
    QX_FAIL_OR(StoreOp::SubNext, m_real.FindNextSubEntry(phContext, pszName, cbName));
}

// ---- CBoxAnswerer -----------------------------------------------------------------------------

namespace {
// The timer callback gets no pointer to its owner, so the current answerer is kept here. That
// allows one at a time: a second would take over the pointer, and its destructor would clear it.
CBoxAnswerer* g_pAnswerer = nullptr;
constexpr int kBoxTextId = -1; // the message box's text: control id 0xFFFF
} // namespace

CBoxAnswerer::CBoxAnswerer() {
    g_pAnswerer = this;
    // Without a window the requested timer id is ignored and a new one returned, which KillTimer
    // needs later. The ticks are delivered by whichever message loop is running, including the
    // modal loop of a message box, and so the box can be answered while the code under test waits
    // in it.
    m_nTimer = ::SetTimer(nullptr, 0, 5, &CBoxAnswerer::OnTimer);
}

CBoxAnswerer::~CBoxAnswerer() {
    ::KillTimer(nullptr, m_nTimer);
    g_pAnswerer = nullptr;
}

std::vector<std::string> CBoxAnswerer::Texts() const {
    std::vector<std::string> texts;
    for (const BoxSeen& box : m_seen)
        texts.push_back(box.strText);
    return texts;
}

void CALLBACK CBoxAnswerer::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_pAnswerer)
        g_pAnswerer->Check();
}

void CBoxAnswerer::Check() {
    HWND hBox = GetActiveWindow();
    HWND hText = hBox ? ::GetDlgItem(hBox, kBoxTextId) : nullptr;
    if (!hText || hBox == m_hAnswered)
        return;
    BoxSeen seen;
    char szText[2048] = "";
    ::GetWindowTextA(hBox, szText, sizeof szText);
    seen.strCaption = szText;
    ::GetWindowTextA(hText, szText, sizeof szText);
    seen.strText = szText;
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
        if (::GetDlgItem(hBox, id))
            seen.buttons.push_back(id);
    if (m_during) {
        auto fn = std::move(m_during);
        m_during = nullptr;
        fn();
    }
    if (!m_answers.empty()) {
        seen.nAnswer = m_answers.front();
        m_answers.erase(m_answers.begin());
    } else {
        seen.nAnswer = ::GetDlgItem(hBox, IDCANCEL) ? IDCANCEL
                       : ::GetDlgItem(hBox, IDNO)   ? IDNO
                                                    : IDOK;
    }
    m_seen.push_back(seen);
    m_hAnswered = hBox;
    if (seen.nAnswer == 0)
        ::DestroyWindow(hBox);
    else
        ::PostMessageA(hBox, WM_COMMAND, static_cast<WPARAM>(seen.nAnswer), 0);
}

// ---- CTestPage --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTestPage, CWnd)
ON_MESSAGE(kRefreshMsg, OnRefresh)
END_MESSAGE_MAP()

CTestPage::CTestPage(CQxCompMan* pStore, DWORD dwOptions, bool bLiveForm) {
    // The page's own window must exist first, as the controls below are created as its children.
    CreateEx(0, nullptr, "test page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
             nullptr);
    const DWORD dwChild = WS_CHILD | WS_VISIBLE;
    m_btnApply.Create("Apply", dwChild | BS_PUSHBUTTON, CRect(10, 10, 90, 34), this, 1);
    m_editNumber.Create(dwChild | WS_BORDER, CRect(10, 40, 200, 60), this, 2);
    m_editText.Create(dwChild | WS_BORDER, CRect(10, 70, 200, 90), this, 3);
    m_editPath.Create(dwChild | WS_BORDER, CRect(10, 100, 200, 120), this, 4);
    m_editAccount.Create(dwChild | WS_BORDER, CRect(10, 130, 200, 150), this, 5);
    m_editPassword.Create(dwChild | WS_BORDER, CRect(210, 130, 400, 150), this, 6);
    m_editBelow.Create(dwChild | WS_BORDER, CRect(10, 200, 200, 220), this, 7);
    m_staticSpan.Create("span", dwChild, CRect(420, 100, 600, 300), this, 8);
    // For a drop-down list the height covers the opened list as well, so most of these 100 pixels
    // are not seen while it is closed.
    m_cmbRights.Create(dwChild | CBS_DROPDOWNLIST, CRect(210, 10, 400, 110), this, 9);
    m_list.Create(dwChild | LVS_REPORT, CRect(10, 230, 300, 400), this, 10);
    m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    m_tree.Create(dwChild | TVS_CHECKBOXES, CRect(310, 310, 600, 460), this, 11);
    // The most recently built page receives the entries of AfterLoad.
    g_pAfterLoadPage = this;
    // Comes last because the framework is handed the Apply button, which must already be created.
    // kRefreshMsg is the message that the map above routes to OnRefresh.
    Configure(COMPID_CENTRAL_ALERT, dwOptions, kRefreshMsg, IDS_CAPTION, IDS_SAVE_CHANGES,
              IDS_SAVE_ON_EXIT, &m_btnApply, &AfterLoad, pStore,
              bLiveForm ? &g_pLiveForm : nullptr);
}

CTestPage::~CTestPage() {
    // A page built later may have taken the pointer over, and then it must be left alone.
    if (g_pAfterLoadPage == this)
        g_pAfterLoadPage = nullptr;
    FreeNames();
    // Done here, while the members and overrides of this class still exist to receive the messages
    // that the destruction sends.
    DestroyWindow();
}

void CTestPage::FreeNames() {
    while (m_names.pHead) {
        NAMENODE* pNode = m_names.pHead;
        // The head moves on before the node is deleted, since its link cannot be read afterwards.
        // The list ends up empty, so a second call does nothing.
        m_names.pHead = pNode->pNext;
        delete pNode;
    }
}

void CTestPage::Apply() {
    ++m_nApplies;
    // Logged before saving, so "apply" stands ahead of the entries that SaveData causes.
    m_log.push_back("apply");
    SaveData();
}

// Records the direction and reports success without moving any data between controls and
// variables.
BOOL CTestPage::UpdateData(BOOL bSaveAndValidate) {
    m_log.push_back(bSaveAndValidate ? "update(TRUE)" : "update(FALSE)");
    return TRUE;
}

void CTestPage::LoadData() {
    ++m_nLoads;
    // Logged before the base class loads, so entries made during the load follow it.
    m_log.push_back("load");
    CQXViewForm::LoadData();
}

void CTestPage::OnLoadSaveDone(BOOL bSaved) {
    m_log.push_back(bSaved ? "done(TRUE)" : "done(FALSE)");
}

void CTestPage::OnAfterLoad() {
    m_log.push_back("afterload");
}

// Stands for the notice that the store was changed elsewhere: the entry is made first, then the
// framework's own handling runs.
LRESULT CTestPage::OnRefresh(WPARAM, LPARAM) {
    m_log.push_back("refresh");
    OnExternalChange();
    return 0;
}

// ---- ViewFormTest -----------------------------------------------------------------------------

std::string ViewFormTest::StoreFile() {
    return g_compMan.StoreFile();
}

void ViewFormTest::SetUp() {
    g_pfnIfHandler = qx::test::TestConsole::HandlerFunction();
    g_utils.Load(UTILS_REGISTRY_KEY);
    // The console hands out context 7 and takes it back.
    console.Script(HOSTREQ_GET_CONTEXT, [](const qx::test::HostCall& call) {
        *reinterpret_cast<DWORD*>(call.p1) = 7;
        return 1;
    });
    console.Script(HOSTREQ_RELEASE_CONTEXT, [](const qx::test::HostCall& call) {
        *reinterpret_cast<DWORD*>(call.p1) = 0;
        return 1;
    });
    console.Script(HOSTREQ_SET_MODIFIED, [](const qx::test::HostCall&) { return 1; });
    m_strSection = "Form" + std::to_string(::getpid()) + "_" + std::to_string(++g_nSection);
    m_pStore = std::make_unique<CFailingStore>(g_compMan, StoreFile().c_str());
    m_pOther = std::make_unique<CQxCompMan>(StoreFile().c_str());
    g_nAfterLoadCalls = 0;
}

void ViewFormTest::TearDown() {
    // The page goes first because it was given a bare pointer to m_pStore, which must outlive it.
    // The utility library and the console handler follow once no page is left.
    m_pPage.reset();
    m_pStore.reset();
    m_pOther.reset();
    g_utils.Unload();
    g_pfnIfHandler = nullptr;
    // MFC normally drops its temporary handle wrappers when a message loop is idle. Dropping them
    // here keeps a wrapper from one test from meeting a reused handle in the next.
    AfxDeleteTempMaps();
}

CTestPage& ViewFormTest::MakePage(DWORD dwOptions) {
    // Assigning alone would build the new page while the old one still lives. The reset ends the
    // old one first; references and bindings taken from it are invalid from here on.
    m_pPage.reset();
    m_pPage = std::make_unique<CTestPage>(m_pStore.get(), dwOptions);
    return *m_pPage;
}

void ViewFormTest::SetNumber(const std::string& strItem, DWORD dwValue,
                             const std::string& strPath) {
    const std::string strAt = strPath.empty() ? SectionPath() : strPath;
    // A failed assertion leaves just this helper, and the calling test goes on unless it checks
    // for fatal failures.
    ASSERT_EQ(m_pOther->ChkUpdateItem(strAt.c_str(), strItem.c_str(), COMP_TYPE_NUMBER, &dwValue, 4,
                                      nullptr, 0),
              0);
}

void ViewFormTest::SetText(const std::string& strItem, const std::string& strValue,
                           const std::string& strPath) {
    const std::string strAt = strPath.empty() ? SectionPath() : strPath;
    // The stored size includes the terminator, hence the + 1.
    ASSERT_EQ(m_pOther->ChkUpdateItem(strAt.c_str(), strItem.c_str(), COMP_TYPE_TEXT,
                                      strValue.c_str(), static_cast<uint32_t>(strValue.size() + 1),
                                      nullptr, 0),
              0);
}

int64_t ViewFormTest::Number(const std::string& strItem, const std::string& strPath) {
    const std::string strAt = strPath.empty() ? SectionPath() : strPath;
    uint32_t dw = 0, cb = 4;
    // The value is widened to 64 bits so that -1 can mean a failed read. A stored 0xFFFFFFFF comes
    // back as 4294967295 and cannot be mistaken for it.
    return m_pOther->ReadItem(strAt.c_str(), strItem.c_str(), COMP_TYPE_NUMBER, &dw, &cb) == 0
               ? int64_t{dw}
               : -1;
}

std::string ViewFormTest::Text(const std::string& strItem, const std::string& strPath) {
    const std::string strAt = strPath.empty() ? SectionPath() : strPath;
    char sz[1024] = "";
    uint32_t cb = sizeof sz;
    const int32_t n = m_pOther->ReadItem(strAt.c_str(), strItem.c_str(), COMP_TYPE_TEXT, sz, &cb);
    // A failed read yields a text such as "<error 5>", so a comparison in a test fails with the
    // code in its message.
    return n == 0 ? std::string(sz) : "<error " + std::to_string(n) + ">";
}

// Binds the item to slot i of the page's stored and current values, with no control attached. The
// pointers lead into the current page, so MakePage must come first and i must lie within both
// arrays.
DWORDBINDING ViewFormTest::NumberItem(const char* pszName, int i) {
    return DWORDBINDING{
        pszName, TRUE,   &m_pPage->m_dwStored[i], &m_pPage->m_dwValue[i], nullptr, nullptr, nullptr,
        nullptr, nullptr};
}

SECTIONBINDING ViewFormTest::BoundSection(DWORDBINDING* pItems, UINT nItems, bool bRights,
                                          bool bList, const std::string& strName) {
    CTestPage& page = *m_pPage;
    // Starts from an empty binding, so parts that are not asked for stay null.
    SECTIONBINDING section{};
    section.strName = (strName.empty() ? m_strSection : strName).c_str();
    section.pItems = pItems;
    section.nItems = nItems;
    if (bRights) {
        // The combo box needs its three entries before the section refers to it. The last argument
        // of FillLabels has to match the length of ids.
        const UINT ids[] = {16, 17, 18};
        page.FillLabels(nullptr, 0, &page.m_cmbRights, ids, 3);
        section.strRightsName = "#rights";
        section.pdwRights = &page.m_dwRights;
    }
    if (bList) {
        section.pListCtrl = &page.m_list;
        // Names collected here hang on the page's list, which FreeNames releases.
        section.pListNames = &page.m_names;
    }
    return section;
}

// Fills the caller's arrays, which need room for three items and two texts. The section keeps
// pointers to them, so they must live as long as it is used.
SECTIONBINDING ViewFormTest::ThreeNumbersTwoTexts(DWORDBINDING* pItems, STRINGBINDING* pTexts) {
    CTestPage& page = *m_pPage;
    const char* names[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i)
        pItems[i] = NumberItem(names[i], i);
    // The two texts cover both kinds of target: "Name" goes to a variable of the page, "Shown" to
    // an edit control.
    pTexts[0] = STRINGBINDING{
        "Name", TRUE, &page.m_strStored[0], 0, &page.m_strValue[0], nullptr, nullptr, nullptr};
    pTexts[1] = STRINGBINDING{"Shown", TRUE,   &page.m_strStored[1], 0, nullptr, &page.m_editText,
                              nullptr, nullptr};
    SECTIONBINDING section = BoundSection(pItems, 3, false, false);
    section.pTexts = pTexts;
    section.nTexts = 2;
    return section;
}

} // namespace qx::test::viewform
