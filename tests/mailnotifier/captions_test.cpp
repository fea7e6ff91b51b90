// Every caption of the page comes from the string table in the user-interface language, and the
// loaded page is left as a picture in the build folder in both languages.
#include "PageHost.h"

#include <qx/display.h>
#include <resource.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qx::test {
namespace {

struct Caption {
    int nId;
    const char* pszEnglish;
    const char* pszHungarian;
};

// These are the captions with no address selected. The one for IDC_ADD changes with a selection,
// so the table has to be checked before the click further down.
const Caption kCaptions[] = {
    {IDC_ENABLED, "Mail notifying", "Üzenet továbbítás"},
    {IDC_GRP_MSGTYPES, "Message types", "Üzenet típusok"},
    {IDC_GRP_ADDRESSES, "Notify addresses", "Továbbítási címek"},
    {IDC_LBL_ADDRESS, "E-mail address:", "Email cím:"},
    {IDC_DETAILED, "Send message details", "Üzenetrészletezés küldése"},
    {IDC_BROWSE, "Browse ...", "Tallóz ..."},
    {IDC_REMOVE, "Remove", "Töröl"},
    {IDC_APPLY, "Apply", "Alkalmaz"},
    {IDC_ADD, "Add", "Felvesz"},
};

// Here nId is the position in the rights list, not a control id. It matches the stored value,
// where 0 means "Readable/editable".
const Caption kRights[] = {
    {0, "Readable/editable", "Megtekinthető/módosítható"},
    {1, "Only readable", "Csak megtekinthető"},
    {2, "Not readable", "Nem megtekinthető"},
};

struct Language {
    WORD wId;
    const char* pszPicture;
    bool bHungarian;
};

// Runs the same test once for each Language value and picks the column to compare with.
class CaptionsTest : public testing::TestWithParam<Language> {
protected:
    const char* Expected(const Caption& c) const {
        return GetParam().bHungarian ? c.pszHungarian : c.pszEnglish;
    }
};

TEST_P(CaptionsTest, EveryCaptionFollowsTheLanguageAndThePageIsPictured) {
    PageHost host(GetParam().wId);
    // Detailed starts as 1 so that the end of the test can tell a dropped change from a stored
    // one.
    host.Seed({1, 0x0B, 1, "ops@example.com; admin@example.com; night-shift@example.com"});
    ASSERT_TRUE(host.Open());
    for (const Caption& c : kCaptions)
        EXPECT_EQ(host.ControlText(c.nId), Expected(c)) << c.nId;
    HWND hRights = host.Control(IDC_RIGHTS);
    // The count is asserted first, so that the loop reads only entries that exist and an
    // unexpected fourth entry is noticed.
    ASSERT_EQ(::SendMessageA(hRights, CB_GETCOUNT, 0, 0), 3);
    for (const Caption& c : kRights) {
        char szEntry[256] = {};
        ::SendMessageA(hRights, CB_GETLBTEXT, static_cast<WPARAM>(c.nId),
                       reinterpret_cast<LPARAM>(szEntry));
        EXPECT_STREQ(szEntry, Expected(c)) << c.nId;
    }

    const char* pszDir = std::getenv("QX_BUILD_DIR");
    // Without the variable the picture goes to the test framework's temporary folder. That
    // folder's name is a temporary string, but it lives until the end of this statement, by which
    // time it has been copied.
    const std::string strPath =
        std::string(pszDir ? pszDir : testing::TempDir().c_str()) + "/" + GetParam().pszPicture;
    // Drawn before the clicks below, so the picture shows the page as it was loaded.
    ASSERT_TRUE(qxRenderWindowPng(host.Frame(), strPath.c_str()));

    // Selecting an address turns Add into Modify; the close question is asked in the language.
    const POINT pt = host.LabelPoint(IDC_TREE_ADDRESSES, host.TreeItems(IDC_TREE_ADDRESSES)[0]);
    host.Click(pt.x, pt.y);
    EXPECT_EQ(host.ControlText(IDC_ADD), GetParam().bHungarian ? "Módosít" : "Modify");
    // Clearing the check box leaves an unsaved change, and that is what makes the page ask when it
    // is closed.
    host.ClickControl(IDC_DETAILED);
    // The answer must be chosen before the event is sent: Event does not return until the box is
    // closed, and the host's timer closes it meanwhile.
    host.AnswerBoxesWith(IDNO);
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_CLOSE), 1);
    // Asserted because the next lines read the first box.
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0].strCaption,
              GetParam().bHungarian ? "Központi Értesítő" : "Central alert");
    EXPECT_EQ(host.Number("Detailed"), 1u) << "No drops the change";
}

// The width in pixels of `text` in the font of control `hwnd`.
int TextWidth(HWND hwnd, const std::string& text) {
    HDC hdc = ::GetDC(hwnd);
    HGDIOBJ old =
        ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageA(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(hdc, old);
    ::ReleaseDC(hwnd, hdc);
    return size.cx;
}

// The template's font gives the page the base units 6 x 13, and each caption fits its control
// as on the platform: a label its whole width, a check box the width right of its box, a push
// button the width inside its edges. The address label is 49 dialog units wide (74 pixels), so
// that the English "E-mail address:" (71 pixels) is not cut to "E-mail".
TEST_P(CaptionsTest, EveryCaptionFitsItsControlInTheTemplatesFont) {
    PageHost host(GetParam().wId);
    ASSERT_TRUE(host.Open());
    RECT label{};
    ::GetClientRect(host.Control(IDC_LBL_ADDRESS), &label);
    EXPECT_EQ(label.right, 74) << "49 dialog units at 6 pixels to 4 units, rounded";
    EXPECT_EQ(label.bottom, 13) << "8 dialog units at 13 pixels to 8 units";

    enum Kind { kLabel, kCheck, kPush };
    struct Fit {
        int nId;
        Kind kind;
        const char* pszEnglish;
        const char* pszHungarian;
    } fits[] = {
        {IDC_ENABLED, kCheck, "Mail notifying", "Üzenet továbbítás"},
        {IDC_DETAILED, kCheck, "Send message details", "Üzenetrészletezés küldése"},
        {IDC_LBL_ADDRESS, kLabel, "E-mail address:", "Email cím:"},
        {IDC_BROWSE, kPush, "Browse ...", "Tallóz ..."},
        {IDC_ADD, kPush, "Add", "Felvesz"},
        {IDC_ADD, kPush, "Modify", "Módosít"},
        {IDC_REMOVE, kPush, "Remove", "Töröl"},
        {IDC_APPLY, kPush, "Apply", "Alkalmaz"},
    };
    for (const Fit& f : fits) {
        HWND hwnd = host.Control(f.nId);
        RECT rc{};
        ::GetClientRect(hwnd, &rc);
        const int room = f.kind == kLabel   ? rc.right
                         : f.kind == kCheck ? rc.right - 17
                                            : rc.right - 6;
        const char* pszText = GetParam().bHungarian ? f.pszHungarian : f.pszEnglish;
        EXPECT_LE(TextWidth(hwnd, pszText), room)
            << pszText << ": " << TextWidth(hwnd, pszText) << " of " << room;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionsTest,
                         testing::Values(Language{1033, "mailnotifier_page_en.png", false},
                                         Language{1038, "mailnotifier_page_hu.png", true}),
                         [](const testing::TestParamInfo<Language>& info) {
                             // Becomes the last part of the test's name, so it must be unique and
                             // made of letters and digits.
                             return info.param.bHungarian ? "Hungarian" : "English";
                         });

} // namespace
} // namespace qx::test
