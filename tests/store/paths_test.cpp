// Building and parsing store paths: roots, case, limits.
#include "StoreFixture.h"

#include <cstring>

namespace {

TEST(CreateCompPath, JoinsNamesUnderTheRoot) {
    char sz[COMP_MAX_PATH];
    // The names form a variable argument list that ends at the null pointer, so any depth can be
    // given. Leaving the null out would make the call read past its arguments.
    ASSERT_EQ(CQxCompMan::CreateCompPath(sz, sizeof sz, "Local", "MailNotifier", nullptr), 0);
    EXPECT_STREQ(sz, "Local:\\MailNotifier");
    ASSERT_EQ(CQxCompMan::CreateCompPath(sz, sizeof sz, "Local", "Security", "Accounts", nullptr),
              0);
    EXPECT_STREQ(sz, "Local:\\Security\\Accounts");
}

TEST(CreateCompPath, RefusesWhatCannotBeAPath) {
    // Just enough for "Local:\" with its terminator, 7 + 1 bytes, and so too small for any name
    // below the root.
    char sz[8];
    EXPECT_EQ(CQxCompMan::CreateCompPath(sz, sizeof sz, "Local", "MailNotifier", nullptr),
              COMP_E_BUFFERTOOSMALL);
    // On failure the buffer is emptied, so a caller who ignores the code does not go on with a cut
    // path.
    EXPECT_STREQ(sz, "");
    EXPECT_EQ(CQxCompMan::CreateCompPath(sz, sizeof sz, "Local", "", nullptr), COMP_E_BADPATH);
    // Here the null stands in the place of the root, so there is no path to build.
    EXPECT_EQ(CQxCompMan::CreateCompPath(sz, sizeof sz, nullptr), COMP_E_BADPATH);
    EXPECT_EQ(CQxCompMan::CreateCompPath(nullptr, 0, "Local", nullptr), COMP_E_INVALIDARG);
    // Over 1023 bytes is refused even by a buffer that would hold it.
    char szBig[4096] = "stale";
    // The whole path would take 7 + 600 + 1 + 600 + 1 + 4 = 1213 bytes, which fits the 4096 of the
    // buffer but not the limit.
    const std::string strName(600, 'n');
    EXPECT_EQ(CQxCompMan::CreateCompPath(szBig, sizeof szBig, "Local", strName.c_str(),
                                         strName.c_str(), "Tail", nullptr),
              COMP_E_BADPATH);
    EXPECT_STREQ(szBig, "");
}

class PathTest : public BackendTest {};

TEST_P(PathTest, BadPathsAndNamesAreRefusedWithTheirCodes) {
    auto s = Party();
    // One byte over the longest name of 1023.
    const std::string strLong(1024, 'x');
    // The root prefix adds 7 bytes, which makes 1027, although the name alone would be within the
    // limit.
    const std::string strLongPath = "Local:\\" + std::string(1020, 'y');
    // Each case has a single fault, so the expected code is unambiguous: wrong paths give
    // COMP_E_BADPATH, wrong item names under a good path COMP_E_BADNAME.
    struct Case {
        const char* pszPath;
        const char* pszItem;
        int32_t nExpected;
    } cases[] = {
        {"", "Enabled", COMP_E_BADPATH},
        {nullptr, "Enabled", COMP_E_BADPATH},
        {"MailNotifier", "Enabled", COMP_E_BADPATH},
        {"Remote:\\MailNotifier", "Enabled", COMP_E_BADPATH},
        {"Local:\\\\MailNotifier", "Enabled", COMP_E_BADPATH},
        {"Local:\\MailNotifier\\", "Enabled", COMP_E_BADPATH},
        {"Windows:\\HOST", "Enabled", COMP_E_BADPATH},
        {strLongPath.c_str(), "Enabled", COMP_E_BADPATH},
        {kMail, "", COMP_E_BADNAME},
        {kMail, nullptr, COMP_E_BADNAME},
        {kMail, strLong.c_str(), COMP_E_BADNAME},
        {kMail, "a\\b", COMP_E_BADNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPath ? c.pszPath : "(null)");
        EXPECT_EQ(SetNumber(*s, c.pszPath, c.pszItem, 1), c.nExpected);
        uint32_t dw = 0, cb = 4;
        // Reading must refuse the same input with the same code as writing; it must not report the
        // item as merely missing.
        EXPECT_EQ(s->ReadItem(c.pszPath, c.pszItem, COMP_TYPE_NUMBER, &dw, &cb), c.nExpected);
        EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find(QxCompResultText(c.nExpected)),
                  std::string::npos);
    }
    // Nothing of the refused writes landed anywhere, in particular not under a cut name.
    QXFINDHANDLE h{};
    char sz[COMP_MAX_PATH];
    // The root has no entry at all, so not even an empty component was created on the way to a
    // refusal.
    EXPECT_EQ(s->FindFirstSubEntry("Local:", &h, sz), COMP_E_NOMOREITEMS);
    s->FindCloseSubEntry(&h);
}

TEST_P(PathTest, NamesKeepTheirCaseAndAreFoundWithoutRegardToIt) {
    auto s = Party();
    ASSERT_EQ(SetText(*s, "Local:\\Árvíztűrő", "Tükörfúrógép", "x"), 0);
    EXPECT_EQ(GetText(*s, "LOCAL:\\ÁRVÍZTŰRŐ", "TÜKÖRFÚRÓGÉP"), "x");
    // Folding has to cover accented letters as well. This write replaces the value of the same
    // item, and the listings below still show the spelling of the first write.
    ASSERT_EQ(SetText(*s, "local:\\árvíztűrő", "tükörfúrógép", "y"), 0);
    QXFINDHANDLE h{};
    char sz[COMP_MAX_PATH];
    uint32_t cb = sizeof sz;
    ASSERT_EQ(s->FindFirstItem("Local:\\Árvíztűrő", &h, sz, &cb), 0);
    EXPECT_STREQ(sz, "Tükörfúrógép");
    s->FindCloseItem(&h);
    ASSERT_EQ(s->FindFirstSubEntry("Local:", &h, sz), 0);
    EXPECT_STREQ(sz, "Árvíztűrő");
    s->FindCloseSubEntry(&h);
}

TEST_P(PathTest, ThisMachineByNameIsTheLocalRoot) {
    // The variables are needed only while the party is opened. They are removed right after, and
    // the names still resolve, so the party keeps what it found at that time.
    setenv("QX_HOST", "Srv1", 1);
    setenv("QX_DOMAIN", "Dom", 1);
    auto s = Party();
    unsetenv("QX_HOST");
    unsetenv("QX_DOMAIN");
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 7), 0);
    // The host and domain match without regard to case, which leads this path to the local
    // component and its 7.
    EXPECT_EQ(GetNumber(*s, "Windows:\\SRV1\\DOM\\MailNotifier", "Enabled"), 7);
    EXPECT_EQ(GetNumber(*s, "Windows:\\OTHER\\DOM\\MailNotifier", "Enabled"), -1);
    // Another host has a component of its own: storing 3 there leaves the local 7 as it was.
    ASSERT_EQ(SetNumber(*s, "Windows:\\OTHER\\DOM\\MailNotifier", "Enabled", 3), 0);
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 7);
}

QX_STORE_BACKENDS(PathTest);

} // namespace
