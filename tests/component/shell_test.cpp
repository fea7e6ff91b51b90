// The component shell's objects linked into this program: the utility library loader and the
// connection query, which no export reaches directly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <dlfcn.h>

#include <CQXComp.h>
#include <ModuleGlobals.h>
#include <resource.h>
#include <QueryConnection.h>
#include <TestConsole.h>

namespace {

using qx::test::TestConsole;

// Calls the utility library loader, the component object's creation and deletion, and the
// connection query directly, with TestConsole supplying the registry file and the scripted console
// answers. The loader tests check the result code, whether texts are served and whether the
// library is resident, before and after Unload. The other tests work through globals shared by the
// whole program: g_utils is filled by creating a component and emptied by deleting it, and
// g_pfnIfHandler is set by hand because no console start does it here. A test must therefore leave
// both released for the next one.
bool IsLoaded(const char* pszPath) {
    if (!*pszPath)
        return false; // the loader takes the empty name for the program itself
    void* handle = dlopen(pszPath, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// ---- CUtilsLibrary ---------------------------------------------------------------------------

struct LoadCase {
    const char* pszName;
    bool bRegistryFile;     // false: no registry file at all
    bool bValue;            // the key holds the value
    std::string strLibrary; // the value
    // The result code of Load. It does not settle bInterface: a library whose entry function hands
    // out null loads with UTILS_OK and still serves no texts.
    int nExpected;
    bool bInterface; // GetString serves texts afterwards
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.pszName;
}

class UtilsLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(UtilsLoadTest, ResultInterfaceAndRelease) {
    const LoadCase& c = GetParam();
    TestConsole console;
    // The registry state has to be in place before Load, which reads the library's path from it.
    if (c.bRegistryFile)
        console.WriteRegistry(TestConsole::UtilsRegistryText(c.strLibrary, c.bValue));
    else
        std::filesystem::remove(console.RegistryPath());

    CUtilsLibrary utils;
    EXPECT_EQ(utils.Load(UTILS_REGISTRY_KEY), c.nExpected);

    // Chooses English before the text is fetched, so the expected string does not depend on the
    // machine's language. Without an interface the call has no effect and returns 0, as checked
    // below.
    utils.SetParameter(QXUTILS_PARAM_LANGUAGE, 1033);
    char szText[64];
    std::memset(szText, 'x', sizeof szText);
    const int nResult = utils.GetString(IDS_DISPLAY_NAME, szText, sizeof szText);
    if (c.bInterface) {
        EXPECT_STREQ(szText, "Halcyra Central Alert");
        EXPECT_NE(utils.GetSecurityAttributes(), nullptr);
    } else {
        EXPECT_EQ(nResult, -1);
        EXPECT_EQ(szText[0], 'x') << "the buffer must stay untouched";
        EXPECT_EQ(utils.GetSecurityAttributes(), nullptr);
        EXPECT_EQ(utils.SetParameter(0, 1038), 0);
    }

    // A library that was loaded stays loaded until Unload, whatever it lacked.
    const bool bLoaded = c.nExpected == UTILS_OK || c.nExpected == UTILS_E_NOENTRY;
    // UTILS_E_NOENTRY is found out only after the library has been opened, so it counts as loaded
    // here; the other failures leave nothing open.
    EXPECT_EQ(IsLoaded(c.strLibrary.c_str()), bLoaded);
    // Unload answers 0 even if nothing was loaded, so a caller need not remember how Load ended.
    EXPECT_EQ(utils.Unload(), 0);
    EXPECT_FALSE(IsLoaded(c.strLibrary.c_str()));
    // After Unload the old interface must not be used any more, since its code has left the
    // process; the loader answers -1 instead.
    EXPECT_EQ(utils.GetString(IDS_DISPLAY_NAME, szText, sizeof szText), -1);
}

// NoRegistry and NoValue still carry the real library's path, so the residency check proves that
// it was not loaded by some other route. The overlong path has 601 characters and fails as
// UTILS_E_NOPATH, before any attempt to open it. A library lacking either of the two entry
// functions gives UTILS_E_NOENTRY.
INSTANTIATE_TEST_SUITE_P(
    Registry, UtilsLoadTest,
    testing::Values(
        LoadCase{"Loaded", true, true, TestConsole::UtilsPath(), UTILS_OK, true},
        LoadCase{"NoRegistry", false, true, TestConsole::UtilsPath(), UTILS_E_NOPATH, false},
        LoadCase{"NoValue", true, false, TestConsole::UtilsPath(), UTILS_E_NOPATH, false},
        LoadCase{"PathTooLong", true, true, "/" + std::string(600, 'p'), UTILS_E_NOPATH, false},
        LoadCase{"NoFile", true, true, "/nonexistent/libQXUtils.so", UTILS_E_NOLIBRARY, false},
        LoadCase{"EmptyPath", true, true, "", UTILS_E_NOLIBRARY, false},
        LoadCase{"NoDelete", true, true, QXTEST_UTILS_NODELETE, UTILS_E_NOENTRY, false},
        LoadCase{"NoGet", true, true, QXTEST_UTILS_NOGET, UTILS_E_NOENTRY, false},
        LoadCase{"NullInterface", true, true, QXTEST_UTILS_NULLIF, UTILS_OK, false}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.pszName); });

// The first library stays open despite its error code, so a second Load has to close it before
// taking over, or it would remain resident with no owner. The path is read anew on each Load,
// which is why rewriting the registry is enough.
TEST(UtilsLoad, SecondLoadReleasesTheFirstLibrary) {
    TestConsole console;
    console.WriteRegistry(TestConsole::UtilsRegistryText(QXTEST_UTILS_NODELETE));
    CUtilsLibrary utils;
    ASSERT_EQ(utils.Load(UTILS_REGISTRY_KEY), UTILS_E_NOENTRY);
    console.WriteRegistry(TestConsole::UtilsRegistryText(TestConsole::UtilsPath()));
    ASSERT_EQ(utils.Load(UTILS_REGISTRY_KEY), UTILS_OK);
    EXPECT_FALSE(IsLoaded(QXTEST_UTILS_NODELETE));
    utils.Unload();
}

// The registry file the build writes for ./run names the utility library the build made.
TEST(UtilsLoad, BuildTreeRegistryNamesTheBuiltLibrary) {
    TestConsole console; // restores QX_REGISTRY afterwards
    // Comes after the console's construction, so that the value it restores is the one from before
    // the test.
    setenv("QX_REGISTRY", QXTEST_BUILD_REGISTRY, 1);
    CUtilsLibrary utils;
    ASSERT_EQ(utils.Load(UTILS_REGISTRY_KEY), UTILS_OK);
    // Checks by residency that the registry's path leads to the same file as UtilsPath, not just
    // to some loadable library.
    EXPECT_TRUE(IsLoaded(TestConsole::UtilsPath()));
    utils.SetParameter(QXUTILS_PARAM_LANGUAGE, 1033);
    char szText[64] = {};
    utils.GetString(IDS_DISPLAY_NAME, szText, sizeof szText);
    EXPECT_STREQ(szText, "Halcyra Central Alert");
    utils.Unload();
}

TEST(ComponentObject, DeletingItUnloadsTheUtilityLibrary) {
    TestConsole console;
    CQXComp* pComp = CreateQXComp();
    ASSERT_NE(pComp, nullptr);
    char szText[64] = {};
    // No language was chosen, so only a positive length is checked and not the text.
    EXPECT_GT(g_utils.GetString(IDS_DISPLAY_NAME, szText, sizeof szText), 0);
    EXPECT_TRUE(IsLoaded(TestConsole::UtilsPath()));

    DeleteQXComp(pComp);
    // Replaces the name fetched before; otherwise a buffer left alone and one filled again would
    // look the same.
    std::strcpy(szText, "as it was");
    EXPECT_EQ(g_utils.GetString(IDS_DISPLAY_NAME, szText, sizeof szText), -1);
    EXPECT_STREQ(szText, "as it was");
    EXPECT_FALSE(IsLoaded(TestConsole::UtilsPath()));
}

// A utility library that cannot be found must not stop the component from being created; text
// requests then answer -1 and leave the buffer as it was. Deleting null is allowed.
TEST(ComponentObject, WithoutRegistryValueItStillWorks) {
    TestConsole console;
    console.WriteRegistry(TestConsole::UtilsRegistryText("", false));
    CQXComp* pComp = CreateQXComp();
    ASSERT_NE(pComp, nullptr);
    char szText[8] = "keep";
    EXPECT_EQ(g_utils.GetString(IDS_DISPLAY_NAME, szText, sizeof szText), -1);
    EXPECT_STREQ(szText, "keep");
    DeleteQXComp(pComp);
    DeleteQXComp(nullptr);
}

// ---- QueryConnection -------------------------------------------------------------------------

class QueryConnectionTest : public testing::Test {
protected:
    // QueryConnection sends its requests through this global. TearDown clears it while the console
    // member still exists, so no later call can reach a console that is gone.
    void SetUp() override { g_pfnIfHandler = TestConsole::HandlerFunction(); }
    void TearDown() override { g_pfnIfHandler = nullptr; }

    TestConsole console;
};

struct ConnectionCase {
    const char* pszName;
    DWORD dwMode;
    std::string strName1, strName2; // what the console writes
    DWORD cbName1, cbName2;         // the caller's buffer sizes
    std::string strExpected1, strExpected2;
};

void PrintTo(const ConnectionCase& c, std::ostream* os) {
    *os << c.pszName;
}

class QueryConnectionCases : public QueryConnectionTest,
                             public testing::WithParamInterface<ConnectionCase> {};

// A buffer is filled with 'x' first, then checked at its last byte for the clearing and, where the
// array is larger, at the byte behind it. With a size of 5, "HOSTNAME" leaves "HOST" in indexes 0
// to 3, a terminator at 4 and the old 'x' at 5.
TEST_P(QueryConnectionCases, NamesAreClearedCutAndTerminated) {
    const ConnectionCase& c = GetParam();
    console.ScriptConnection(c.dwMode, c.strName1, c.strName2);
    char szName1[1024], szName2[1024];
    std::memset(szName1, 'x', sizeof szName1);
    std::memset(szName2, 'x', sizeof szName2);

    EXPECT_EQ(QueryConnection(szName1, c.cbName1, szName2, c.cbName2, 7),
              static_cast<int>(c.dwMode));
    EXPECT_EQ(std::string(szName1), c.strExpected1);
    EXPECT_EQ(std::string(szName2), c.strExpected2);
    // The whole buffer is cleared, and nothing past it touched.
    EXPECT_EQ(szName1[c.cbName1 - 1], '\0');
    EXPECT_EQ(szName2[c.cbName2 - 1], '\0');
    // With a size of 1024 the buffer is the whole array, and there is no byte behind it to look
    // at.
    if (c.cbName1 < sizeof szName1) {
        EXPECT_EQ(szName1[c.cbName1], 'x');
    }

    // The names are requested only for a remote connection. The 7 passed as the last argument has
    // to arrive as the first parameter of that second request.
    if (c.dwMode == QXCONN_REMOTE) {
        ASSERT_EQ(console.CallCodes(), (std::vector<WORD>{63, 64}));
        EXPECT_EQ(console.Calls()[1].p1, 7u);
        EXPECT_EQ(console.Calls()[1].dwCompId, COMPID_CENTRAL_ALERT);
    } else {
        EXPECT_EQ(console.CallCodes(), (std::vector<WORD>{63}));
    }
    EXPECT_EQ(console.Calls()[0].p1, 0u);
}

// Longer than any buffer in use: of 2000 characters, 1023 survive beside the terminator in 1024
// bytes.
const std::string kLong(2000, 'n');

// Local and OtherMode script names too, yet expect empty ones: a mode other than remote is
// returned as it is, without names.
INSTANTIATE_TEST_SUITE_P(
    Modes, QueryConnectionCases,
    testing::Values(ConnectionCase{"Local", 0, "HOST", "DOMAIN", 1024, 1024, "", ""},
                    ConnectionCase{"OtherMode", 2, "HOST", "DOMAIN", 1024, 1024, "", ""},
                    ConnectionCase{"Remote", 1, "HOST", "DOMAIN", 1024, 1024, "HOST", "DOMAIN"},
                    ConnectionCase{"CutToBuffer", 1, "HOSTNAME", "DOMAIN", 5, 1024, "HOST",
                                   "DOMAIN"},
                    ConnectionCase{"CutToWorkText", 1, kLong, kLong, 1024, 1024,
                                   kLong.substr(0, 1023), kLong.substr(0, 1023)},
                    // "ö" is two bytes; a cut inside it keeps neither.
                    ConnectionCase{"CutOnCharacter", 1, "K\xc3\xb6zponti", "x", 3, 1024, "K", "x"}),
    [](const testing::TestParamInfo<ConnectionCase>& info) {
        return std::string(info.param.pszName);
    });

TEST_F(QueryConnectionTest, ConsoleThatLowersTheCountOrOverfillsIsReadBounded) {
    console.Script(HOSTREQ_GET_CONNECTION_MODE, [](const qx::test::HostCall& call) {
        *reinterpret_cast<DWORD*>(call.p2) = QXCONN_REMOTE;
        return 1;
    });
    console.Script(HOSTREQ_GET_CONNECTION_NAMES, [](const qx::test::HostCall& call) {
        auto* pList = reinterpret_cast<TEXTLIST*>(call.p2);
        // Text 0 fills its whole buffer without a terminator; text 1 is written but the
        // count says only one text was, and the list's own address array is overwritten.
        std::memset(pList->ppszTexts[0], 'a', pList->dwSize);
        std::strcpy(pList->ppszTexts[1], "ignored");
        pList->nCount = 1;
        pList->ppszTexts[1] = nullptr;
        return 1;
    });
    char szName1[1024], szName2[1024];
    EXPECT_EQ(QueryConnection(szName1, sizeof szName1, szName2, sizeof szName2, 0), 1);
    EXPECT_EQ(std::string(szName1), std::string(1023, 'a'));
    EXPECT_STREQ(szName2, "");
}

// Covers a null buffer with a size and a real buffer of size 0. Neither is written, not even to
// clear it, and the mode is still returned.
TEST_F(QueryConnectionTest, NullBuffersAndZeroSizesAreLeftAlone) {
    console.ScriptConnection(QXCONN_REMOTE, "HOST", "DOMAIN");
    char szName[4] = "abc";
    EXPECT_EQ(QueryConnection(nullptr, 1024, szName, 0, 0), 1);
    EXPECT_STREQ(szName, "abc");
}

// No handler means nobody to ask: the answer is local, and old contents are still cleared from
// both buffers. The console is here only to show that no request reached it.
TEST(QueryConnectionWithoutHandler, AnswersLocalWithEmptyNames) {
    TestConsole console;
    g_pfnIfHandler = nullptr;
    char szName1[16] = "old", szName2[16] = "old";
    EXPECT_EQ(QueryConnection(szName1, sizeof szName1, szName2, sizeof szName2, 0), 0);
    EXPECT_STREQ(szName1, "");
    EXPECT_STREQ(szName2, "");
    EXPECT_TRUE(console.Calls().empty());
}

} // namespace
