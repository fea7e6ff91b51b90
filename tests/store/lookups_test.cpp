// The existence test of check paths and the display names of items.
#include "StoreFixture.h"

#include <fstream>

namespace {

// Covers two lookups that work on a path: CheckPath, which tests for a file or directory on disk,
// and the display names stored for item paths. Both ignore case in the store's own part of the
// path. The codes keep a well-formed path without a target apart from a malformed one, and
// CheckPath has a further code for a path on another host.
class LookupTest : public BackendTest {};

TEST_P(LookupTest, ExistenceTestOfFilesAndDirectories) {
    // The variables are removed once the party exists, yet the "srv1" row must still count as
    // local, so host and domain are taken by then.
    setenv("QX_HOST", "Srv1", 1);
    setenv("QX_DOMAIN", "Dom", 1);
    auto s = Party();
    unsetenv("QX_HOST");
    unsetenv("QX_DOMAIN");
    const std::string strDir = m_dir.string();
    // The blanks and the semicolon would split this name if the path went through a shell.
    const std::string strFile = strDir + "/report; rm -rf x.txt";
    std::ofstream(strFile) << "x";
    // A target of the wrong kind is not found, while a relative, empty or overlong path is
    // malformed.
    struct Case {
        std::string strPath;
        int32_t nExpected;
    } cases[] = {
        {"Local:\\Bin\\Resources\\IsFile\\" + strFile, 0},
        {"Local:\\Bin\\Resources\\IsDir\\" + strDir, 0},
        {"local:\\bin\\resources\\isdir\\" + strDir, 0},
        {"Windows:\\srv1\\dom\\Bin\\Resources\\IsFile\\" + strFile, 0},
        {"Local:\\Bin\\Resources\\IsFile\\" + strDir, COMP_E_NOTFOUND},
        {"Local:\\Bin\\Resources\\IsDir\\" + strFile, COMP_E_NOTFOUND},
        {"Local:\\Bin\\Resources\\IsFile\\" + strDir + "/missing", COMP_E_NOTFOUND},
        {"Windows:\\OTHER\\DOM\\Bin\\Resources\\IsDir\\" + strDir, COMP_E_REMOTE},
        {"Local:\\Bin\\Resources\\IsFile\\relative.txt", COMP_E_BADPATH},
        {"Local:\\Bin\\Resources\\IsLink\\" + strFile, COMP_E_BADPATH},
        {"Local:\\Bin\\IsFile\\" + strFile, COMP_E_BADPATH},
        {"Bin\\Resources\\IsFile\\" + strFile, COMP_E_BADPATH},
        {"Local:\\Bin\\Resources\\IsFile\\", COMP_E_BADPATH},
        {"Local:\\Bin\\Resources\\IsFile\\/" + std::string(1100, 'a'), COMP_E_BADPATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strPath);
        EXPECT_EQ(s->CheckPath(c.strPath.c_str()), c.nExpected);
    }
    EXPECT_EQ(s->CheckPath(nullptr), COMP_E_BADPATH);
}

TEST_P(LookupTest, DisplayNamesAreKeptPerItemPath) {
    auto s = Party();
    // A failed lookup empties the buffer, unlike ReadItem, which leaves it alone.
    char sz[COMP_MAX_PATH] = "stale";
    EXPECT_EQ(s->GetDisplayName("Local:\\Types\\Error", sz, sizeof sz), COMP_E_NOTFOUND);
    EXPECT_STREQ(sz, "");
    ASSERT_EQ(s->SetDisplayName("Local:\\Types\\Error", "Hibaüzenet"), 0);
    ASSERT_EQ(s->GetDisplayName("LOCAL:\\types\\ERROR", sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "Hibaüzenet");
    // A name that does not fit gives an empty string, not a cut one.
    char szSmall[4];
    EXPECT_EQ(s->GetDisplayName("Local:\\Types\\Error", szSmall, sizeof szSmall),
              COMP_E_BUFFERTOOSMALL);
    EXPECT_STREQ(szSmall, "");
    // "Local:" has no item part at all, while the trailing backslash leaves an empty item name.
    EXPECT_EQ(s->GetDisplayName("Local:", sz, sizeof sz), COMP_E_BADPATH);
    EXPECT_EQ(s->GetDisplayName("Local:\\Types\\", sz, sizeof sz), COMP_E_BADNAME);
    // Setting an empty name removes the entry.
    ASSERT_EQ(s->SetDisplayName("Local:\\Types\\Error", ""), 0);
    EXPECT_EQ(s->GetDisplayName("Local:\\Types\\Error", sz, sizeof sz), COMP_E_NOTFOUND);
}

QX_STORE_BACKENDS(LookupTest);

} // namespace
