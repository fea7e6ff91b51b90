// The page's compiled dialog template 8073: created, laid out, keyboard and a headless PNG.
#include "user_fixture.h"

#include "resource.h"

#include <cstdlib>
#include <string>

namespace {

// Commands logged by FormProc as "C", the id, a colon, the notification code and a semicolon. The
// fixture creates the form from the module's resources for each test, and the log is cleared again
// just before a key whose effect is checked.
std::string g_commands;

INT_PTR CALLBACK FormProc(HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND) {
        g_commands += "C" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)) + ";";
        return TRUE;
    }
    // FALSE also for WM_INITDIALOG, so the dialog manager sets no initial focus and a test must
    // focus the control it needs.
    return FALSE;
}

} // namespace

class FormTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        g_commands.clear();
        m_parent = Top(0, 0, 700, 400, WS_POPUP | WS_VISIBLE);
        m_form = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAILNOTIFIER),
                                    m_parent, FormProc, 0);
        ASSERT_NE(m_form, nullptr) << GetLastError();
        ShowWindow(m_form, SW_SHOW); // the template is not visible by itself, as a form view's
        Pump();
    }

    HWND m_parent = nullptr, m_form = nullptr;
};

TEST_F(FormTest, EveryControlSitsWhereTheTemplatePutsIt) {
    struct Place {
        int id;
        RECT du; // x, y, cx, cy as the template holds them
    } places[] = {
        {IDC_ENABLED, {10, 5, 72, 8}},           {IDC_GRP_MSGTYPES, {10, 15, 295, 55}},
        {IDC_TREE_MSGTYPES, {15, 24, 285, 32}},  {IDC_DETAILED, {15, 57, 285, 8}},
        {IDC_GRP_ADDRESSES, {10, 70, 295, 55}},  {IDC_TREE_ADDRESSES, {15, 80, 285, 24}},
        {IDC_LBL_ADDRESS, {15, 110, 49, 8}},     {IDC_EDIT_ADDRESS, {65, 108, 185, 12}},
        {IDC_BROWSE, {255, 107, 45, 14}},        {IDC_ADD, {125, 135, 55, 15}},
        {IDC_REMOVE, {190, 135, 55, 15}},        {IDC_APPLY, {255, 135, 50, 15}},
        {IDC_DEFAULTBUTTON, {255, 135, 50, 15}}, {IDC_RIGHTS, {5, 136, 105, 79}},
    };
    for (const Place& p : places) {
        HWND c = GetDlgItem(m_form, p.id);
        ASSERT_NE(c, nullptr) << p.id;
        RECT px = p.du;
        MapDialogRect(m_form, &px);
        // The template holds a width and a height, so the far edges are formed after the
        // conversion, in pixels.
        px.right += px.left;
        px.bottom += px.top;
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, m_form, reinterpret_cast<POINT*>(&r), 2);
        // A drop-down list keeps its closed height, whatever the template's list height.
        if (p.id == IDC_RIGHTS)
            px.bottom = r.bottom;
        // For IDC_RIGHTS the bottom was copied from the real window, so only its left, top and
        // right are really compared.
        EXPECT_TRUE(EqualRect(&r, &px))
            << p.id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom << " vs "
            << px.left << "," << px.top << "," << px.right << "," << px.bottom;
    }
    // It has the same rectangle as IDC_APPLY, so if it were visible the two buttons would overlap.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_form, IDC_DEFAULTBUTTON)));
}

TEST_F(FormTest, EnterInTheAddressReachesHiddenButton4001) {
    HWND apply = GetDlgItem(m_form, IDC_APPLY);
    // Apply gets the default look on purpose: Enter must follow the dialog's default id, not the
    // button that looks default.
    SendMessageA(apply, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetFocus(GetDlgItem(m_form, IDC_EDIT_ADDRESS));
    PumpDialog(m_form);
    // Cleared after the pump, because focusing the edit can itself log a notification.
    g_commands.clear();
    Key(VK_RETURN);
    PumpDialog(m_form);
    EXPECT_EQ(g_commands, "C4001:0;");
}

TEST_F(FormTest, RendersHeadlessToPng) {
    const char* dir = getenv("QX_BUILD_DIR");
    // The temporary string from TempDir lives until the end of this statement, long enough for its
    // characters to be copied into path.
    std::string path = std::string(dir ? dir : testing::TempDir().c_str()) + "/dialog8073.png";
    ASSERT_TRUE(qxRenderWindowPng(m_form, path.c_str()));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // The page's face colour fills the space between the controls.
    RECT r;
    GetWindowRect(m_form, &r);
    // No control in the template starts left of x 5 or above y 5, so the point 2 units in from the
    // corner shows bare background. Only the mapped right and bottom are used, as offsets from the
    // form's screen position.
    RECT gap{0, 0, 2, 2};
    MapDialogRect(m_form, &gap);
    EXPECT_EQ(Pixel(r.left + gap.right, r.top + gap.bottom), Rgb(GetSysColor(COLOR_BTNFACE)));
}
