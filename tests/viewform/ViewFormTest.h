// What the framework's tests share: a store that fails on demand, a test page that can turn on
// every feature of the framework, an answerer of message boxes and the fixture around them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <afxcmn.h>
#include <afxctl.h>
#include <afxwin.h>

#include <ModuleGlobals.h>
#include <QXViewForm.h>
#include <TestConsole.h>

namespace qx::test::viewform {

// The overridable store operations a test can make fail.
enum class StoreOp {
    Lock,
    Unlock,
    CheckPath,
    DisplayName,
    OpenAccounts,
    ChkUpdate,
    Create,
    Delete,
    FindNext,
    SubFirst,
    SubNext
};

// The real client the page writes its numbers and texts through, with failures on demand and
// a count of the calls of each operation. Every operation the client lets a wrapper take over
// goes on to the real client, so that the section's lock, its writes, creations and deletions
// are one party's, as on a page that hands g_compMan to its form. The item enumeration, whose
// first call cannot be taken over, and reads run on the wrapper's own connection to the same
// store: they see what is committed.
class CFailingStore : public CQxCompMan {
public:
    CFailingStore(CQxCompMan& real, const char* pszFile) : CQxCompMan(pszFile), m_real(real) {}
    // After nSkip calls that run normally, the next nCount calls of op answer nCode and do
    // nothing (nCount -1: every call).
    void FailNext(StoreOp op, int32_t nCode, int nCount = 1, int nSkip = 0) {
        m_rules[op] = Rule{nSkip, nCount, nCode};
    }
    int Calls(StoreOp op) const {
        auto it = m_calls.find(op);
        return it == m_calls.end() ? 0 : it->second;
    }
    int TotalCalls() const;

    int32_t LockComponent(const char* pszPath, uint32_t dwMode, uint32_t dwWait) override;
    int32_t UnlockComponent(const char* pszPath) override;
    int32_t CheckPath(const char* pszCheckPath) override;
    int32_t GetDisplayName(const char* pszItemPath, char* pszBuffer, uint32_t cbBuffer) override;
    int32_t OpenAccounts(const char* pszPath, CQxAccounts** ppAccounts) override;
    int32_t CloseAccounts(const char* pszPath, CQxAccounts** ppAccounts) override;
    int32_t ChkUpdateItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                          const void* pNew, uint32_t cbNew, const void* pOld,
                          uint32_t cbOld) override;
    int32_t CreateItem(const char* pszPath, const char* pszItem, uint32_t dwType, const void* pData,
                       uint32_t cbData) override;
    int32_t DeleteItem(const char* pszPath, const char* pszItem, uint32_t dwType, const void* pData,
                       uint32_t cbData) override;
    int32_t FindNextItem(QXFINDHANDLE* phFind, char* pszName, uint32_t* pcbName) override;
    int32_t FindFirstSubEntry(const char* pszPath, QXFINDHANDLE* phContext, char* pszName,
                              uint32_t cbName) override;
    int32_t FindNextSubEntry(QXFINDHANDLE* phContext, char* pszName, uint32_t cbName) override;
    int32_t FindCloseSubEntry(QXFINDHANDLE* phContext) override;

    std::vector<std::string> m_lockedPaths; // every path LockComponent was called with

private:
    struct Rule {
        int nSkip;
        int nCount;
        int32_t nCode;
    };
    // Counts the call; true (and the code) when it is to fail.
    bool Fails(StoreOp op, int32_t& nCode);
    CQxCompMan& m_real;
    std::map<StoreOp, Rule> m_rules;
    std::map<StoreOp, int> m_calls;
};

// One message box as the user saw it.
struct BoxSeen {
    std::string strCaption;
    std::string strText;
    std::vector<int> buttons; // the ids of its buttons, in order
    int nAnswer;
};

// Answers the message boxes of this thread from a queue, from inside their modal loops; a box
// with no answer queued is answered Cancel (else No, else OK) and still recorded.
class CBoxAnswerer {
public:
    CBoxAnswerer();
    ~CBoxAnswerer();
    // nId 0: the box fails instead (it is destroyed, so the message box answers 0).
    void Answer(int nId) { m_answers.push_back(nId); }
    // Runs fn while the next box is up, before it is answered.
    void WhileNextBox(std::function<void()> fn) { m_during = std::move(fn); }
    const std::vector<BoxSeen>& Seen() const { return m_seen; }
    std::vector<std::string> Texts() const;
    void Clear() { m_seen.clear(); }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Check();
    UINT_PTR m_nTimer = 0;
    std::vector<int> m_answers;
    std::vector<BoxSeen> m_seen;
    std::function<void()> m_during;
    HWND m_hAnswered = nullptr;
};

// A settings page on the framework: a window with every kind of control the framework binds,
// and the page variables behind them. Tests register the bindings they need.
class CTestPage : public CWnd, public CQXViewForm {
public:
    CTestPage(CQxCompMan* pStore, DWORD dwOptions = 0, bool bLiveForm = true);
    ~CTestPage() override;

    // The form's activation, not the window's.
    using CQXViewForm::OnActivate;

    void Apply() override;
    BOOL UpdateData(BOOL bSaveAndValidate) override;
    void ScreenToClient(LPRECT lpRect) override { CWnd::ScreenToClient(lpRect); }
    CWnd* GetWnd() override { return this; }
    void LoadData() override;
    void OnLoadSaveDone(BOOL bSaved) override;
    void OnAfterLoad() override;

    // The order of the framework's calls of the page's operations.
    std::vector<std::string> m_log;
    int m_nLoads = 0;
    int m_nApplies = 0;

    CButton m_btnApply;
    CEdit m_editNumber, m_editText, m_editPath, m_editAccount, m_editPassword, m_editBelow;
    CStatic m_staticSpan;
    CComboBox m_cmbRights;
    CListCtrl m_list;
    CTreeCtrl m_tree;

    DWORD m_dwStored[4] = {};
    DWORD m_dwValue[4] = {};
    int m_nCheck = 0;
    int m_nAlt = 0;
    CString m_strStored[3];
    CString m_strValue[3];
    DWORD m_dwRights = 0;
    NAMELIST m_names{nullptr, nullptr};

    // Frees the nodes the framework left in m_names.
    void FreeNames();

protected:
    afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// The refresh message of the test page.
constexpr UINT kRefreshMsg = WM_USER + 101;

// A console (host requests recorded, a fresh folder and registry), the utility library loaded
// from its registry, a store that fails on demand on the program's store file, and a page.
class ViewFormTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the page (again) with these options.
    CTestPage& MakePage(DWORD dwOptions = 0);
    // A section of this test alone: "Local:\" and this name.
    const std::string& Section() const { return m_strSection; }
    std::string SectionPath() const { return "Local:\\" + m_strSection; }
    // Another party on the same store.
    CQxCompMan& Other() { return *m_pOther; }
    static std::string StoreFile();

    // Writes or reads an item of Section() through the other party.
    void SetNumber(const std::string& strItem, DWORD dwValue, const std::string& strPath = "");
    void SetText(const std::string& strItem, const std::string& strValue,
                 const std::string& strPath = "");
    int64_t Number(const std::string& strItem, const std::string& strPath = "");
    std::string Text(const std::string& strItem, const std::string& strPath = "");

    // The page's number binding strName to its variables of index i.
    DWORDBINDING NumberItem(const char* pszName, int i);
    // A section (Section() unless strName is given) with these numbers and, when asked, the
    // rights item shown in the page's rights combo box (filled with its three entries) and the
    // page's list control.
    SECTIONBINDING BoundSection(DWORDBINDING* pItems, UINT nItems, bool bRights, bool bList,
                                const std::string& strName = "");
    // A section binding of Section() with the page's three numbers and two texts, all saved.
    SECTIONBINDING ThreeNumbersTwoTexts(DWORDBINDING* pItems, STRINGBINDING* pTexts);

    qx::test::TestConsole console;
    CBoxAnswerer boxes;
    std::unique_ptr<CFailingStore> m_pStore;
    std::unique_ptr<CQxCompMan> m_pOther;
    std::unique_ptr<CTestPage> m_pPage;
    std::string m_strSection;
};

} // namespace qx::test::viewform
