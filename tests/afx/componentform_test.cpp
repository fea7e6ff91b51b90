// The component library joins the resource chain when it is loaded, so that a form view on its
// dialog template 8073 is made from it, with the template's fifteen controls.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <set>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {

class CComponentForm : public CFormView {
public:
    CComponentForm() : CFormView(8073u) {}
};

TEST(ComponentForm, IsMadeFromTheTemplateOfTheLoadedLibrary) {
    // The library's static objects open the settings store and the registry: keep them apart.
    char dir[] = "/tmp/afx-component-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("QX_STORE", (std::string(dir) + "/store.db").c_str(), 1);
    setenv("QX_REGISTRY", (std::string(dir) + "/registry.reg").c_str(), 1);

    HMODULE hComponent = LoadLibraryA(QX_AFX_COMPONENT_LIBRARY);
    ASSERT_NE(hComponent, nullptr);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(8073), RT_DIALOG), hComponent);

    auto* pFrame = new CFrameWnd;
    ASSERT_TRUE(pFrame->Create(nullptr, "component host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(0, 0, 700, 400)));
    auto* pForm = new CComponentForm;
    ASSERT_TRUE(
        pForm->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(), pFrame, AFX_IDW_PANE_FIRST));
    std::multiset<int> ids;
    for (HWND h = GetWindow(pForm->m_hWnd, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
        ids.insert(static_cast<WORD>(GetDlgCtrlID(h)));
    const std::multiset<int> expected = {0xFFFF, 26000, 26001, 26003, 26011, 26002, 26004, 26009,
                                         26005,  26006, 26008, 26007, 4000,  4001,  26010};
    EXPECT_EQ(ids, expected);

    pFrame->DestroyWindow();
    AfxDeleteTempMaps();
    FreeLibrary(hComponent);
    EXPECT_NE(AfxFindResourceHandle(MAKEINTRESOURCEA(8073), RT_DIALOG), hComponent);
    unlink((std::string(dir) + "/store.db").c_str());
    unlink((std::string(dir) + "/store.db-wal").c_str());
    unlink((std::string(dir) + "/store.db-shm").c_str());
    unlink((std::string(dir) + "/registry.reg").c_str());
    rmdir(dir);
}

} // namespace
