// What the framework needs of the platform: network names of paths, _mbscmp, the default domain
// in the registry.
#include "ViewFormTest.h"

#include <fstream>
#include <sstream>

#include <mbstring.h>

#include "mount_table.h"

namespace qx::test::viewform {
namespace {

// Checks that the comparison works on unsigned bytes with no case folding and no locale order.
// Callers may rely on the sign of the result but not on its size.
TEST(MbsCmp, ComparesUtf8TextsByteByByte) {
    auto cmp = [](const char* a, const char* b) {
        // The size of a non-zero result is not specified, so the lambda folds it to -1, 0 or 1
        // before it is compared.
        const int n = _mbscmp(reinterpret_cast<const unsigned char*>(a),
                              reinterpret_cast<const unsigned char*>(b));
        return n < 0 ? -1 : (n > 0 ? 1 : 0);
    };
    EXPECT_EQ(cmp("abc", "abc"), 0);
    EXPECT_EQ(cmp("abc", "abd"), -1);
    EXPECT_EQ(cmp("ab", "abc"), -1);
    EXPECT_EQ(cmp("B", "a"), -1) << "with case";
    // The lead byte 0xC3 is 195 and 'z' is 122, so the accented text comes second. Compared as
    // signed chars, 0xC3 would be -61 and the order would turn round.
    EXPECT_EQ(cmp("\xC3\xA9", "z"), 1) << "bytes above 0x7F sort after ASCII";
}

TEST(UniversalName, ALocalPathIsNotConnected) {
    char buffer[1024];
    DWORD cb = sizeof buffer;
    EXPECT_EQ(WNetGetUniversalNameA("/tmp", UNIVERSAL_NAME_INFO_LEVEL, buffer, &cb),
              static_cast<DWORD>(ERROR_NOT_CONNECTED));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_CONNECTED));
    // The same local path now gives a level error instead of ERROR_NOT_CONNECTED, so an
    // unsupported level is refused before the path's mount decides the answer.
    EXPECT_EQ(WNetGetUniversalNameA("/tmp", REMOTE_NAME_INFO_LEVEL, buffer, &cb),
              static_cast<DWORD>(ERROR_INVALID_LEVEL));
    EXPECT_EQ(WNetGetUniversalNameA("", UNIVERSAL_NAME_INFO_LEVEL, buffer, &cb),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WNetGetUniversalNameA("/tmp", UNIVERSAL_NAME_INFO_LEVEL, buffer, nullptr),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Feeds a fixed mount table in the layout of Linux's mountinfo, so the result does not depend on
// the mounts of the machine. The fifth field is the mount point; the type and the source follow
// the lone dash. A space in a mount point is written as the octal escape \040 and has to be
// decoded before paths are matched.
TEST(UniversalName, NetworkMountsGiveServerShareAndRest) {
    const std::string mounts =
        "21 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
        "30 21 0:40 / /mnt/nfs rw - nfs4 fileserver:/export/data rw,vers=4.2\n"
        "31 21 0:41 / /mnt/win\\040share rw - cifs //winsrv/Public rw\n"
        "32 30 8:2 / /mnt/nfs/local rw - ext4 /dev/sdb1 rw\n"
        "33 21 0:42 / /mnt/odd rw - nfs noserver rw\n";
    struct Case {
        const char* pszPath;
        const char* pszExpected; // null: not a network path
    } cases[] = {
        {"/mnt/nfs/reports/2002.txt", "\\\\fileserver\\export\\data\\reports\\2002.txt"},
        {"/mnt/nfs", "\\\\fileserver\\export\\data"},
        {"/mnt/win share/a b/c", "\\\\winsrv\\Public\\a b\\c"},
        {"/mnt/nfs/local/file", nullptr},
        {"/mnt/nfsother/file", nullptr},
        {"/home/user/file", nullptr},
        {"/mnt/odd/file", nullptr},
    };
    // The innermost mount decides: /mnt/nfs/local/file lies on ext4 although its parent is NFS. A
    // mount point matches whole path components, so /mnt/nfsother is not under /mnt/nfs. The
    // source "noserver" names no share, so no network name can be built from it.
    for (const Case& c : cases) {
        const auto name = qx::kernel::UniversalNameFromMounts(c.pszPath, mounts);
        if (c.pszExpected) {
            ASSERT_TRUE(name.has_value()) << c.pszPath;
            EXPECT_EQ(*name, c.pszExpected);
        } else {
            EXPECT_FALSE(name.has_value()) << c.pszPath << " -> " << name.value_or("");
        }
    }
}

// Rewrites the registry text between the calls, so each answer has to come from the current
// registry and not from an earlier call. With PlatformId 1 the Workgroup value is used instead of
// DefaultDomainName; with neither value present the result is an empty string, not null.
TEST_F(ViewFormTest, DefaultDomainReadsTheValueOfThePlatform) {
    const std::string strBase =
        qx::test::TestConsole::UtilsRegistryText(qx::test::TestConsole::UtilsPath()) +
        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
        "\"DefaultDomainName\"=\"CORP\"\n"
        "\n[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\MSNP32\\NetworkProvider]\n"
        "\"Workgroup\"=\"TEAM\"\n";
    console.WriteRegistry(strBase);
    EXPECT_STREQ(CQXViewForm::DefaultDomain(), "CORP");
    console.WriteRegistry(strBase + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qx\\Platform]\n"
                                    "\"PlatformId\"=dword:00000001\n");
    EXPECT_STREQ(CQXViewForm::DefaultDomain(), "TEAM");
    console.WriteRegistry(
        qx::test::TestConsole::UtilsRegistryText(qx::test::TestConsole::UtilsPath()));
    EXPECT_STREQ(CQXViewForm::DefaultDomain(), "");
}

// The domain differs between machines, so the searched text ends at the value's opening quote. The
// value has to stand directly below its key line to be found.
TEST(BuildRegistry, HoldsTheMachinesDomainForBothPlatforms) {
    std::ifstream file(QXTEST_BUILD_REGISTRY);
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const std::string str = text.str();
    EXPECT_NE(str.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"
                       "Winlogon]\n\"DefaultDomainName\"=\""),
              std::string::npos)
        << str;
    EXPECT_NE(str.find("[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\MSNP32\\"
                       "NetworkProvider]\n\"Workgroup\"=\""),
              std::string::npos)
        << str;
}

} // namespace
} // namespace qx::test::viewform
