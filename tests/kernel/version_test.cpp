// GetVersionExA: the default answer, the registry's override, and the size check.
#include "RegistryFixture.h"

#include <filesystem>
#include <fstream>

namespace {

// The structure size has to be filled in before the call, because GetVersionExA rejects a record
// whose size it does not know. A failed call is reported but does not stop the caller; the record
// then comes back as it stands.
OSVERSIONINFOA version() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    EXPECT_TRUE(GetVersionExA(&info));
    return info;
}

} // namespace

using VersionTest = RegistryTest;

TEST_F(VersionTest, ReportsNtUnlessConfigured) {
    OSVERSIONINFOA info = version();
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 2600u);
    EXPECT_STREQ(info.szCSDVersion, "");

    // The defaults were read before this key was written, so the second call also shows that the
    // answer is not kept from the first.
    HKEY key = create("SOFTWARE\\Qx\\Platform");
    ASSERT_EQ(setDword(key, "PlatformId", VER_PLATFORM_WIN32_WINDOWS), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, "MajorVersion", 4), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, "MinorVersion", 10), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, "BuildNumber", "not a number"), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, "CSDVersion", std::string(300, 'A')), ERROR_SUCCESS);
    info = version();
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    EXPECT_EQ(info.dwMajorVersion, 4u);
    EXPECT_EQ(info.dwMinorVersion, 10u);
    EXPECT_EQ(info.dwBuildNumber, 2600u); // a value of the wrong type is ignored
    EXPECT_STREQ(info.szCSDVersion, "");  // as is one too long for the record

    // This replaces the overlong text. The extended record begins with the same fields as the
    // plain one, so the cast is valid and the size field alone tells the two apart.
    ASSERT_EQ(setText(key, "CSDVersion", "Service Pack 3"), ERROR_SUCCESS);
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_STREQ(ex.szCSDVersion, "Service Pack 3");
    EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    RegCloseKey(key);
}

// The answer is kept in memory, but a registry file written by another program (here, by
// hand) is read again: the next answer is the new one.
TEST_F(VersionTest, FollowsTheRegistryFileWhenItChanges) {
    EXPECT_EQ(version().dwMajorVersion, 5u);
    EXPECT_EQ(version().dwMajorVersion, 5u);
    {
        std::ofstream file(m_regPath, std::ios::binary | std::ios::trunc);
        file << "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qx\\Platform]\r\n"
                "\"MajorVersion\"=dword:00000006\r\n";
    }
    EXPECT_EQ(version().dwMajorVersion, 6u);
    std::filesystem::remove(m_regPath);
    EXPECT_EQ(version().dwMajorVersion, 5u);
}

TEST_F(VersionTest, ChecksTheSizeField) {
    // The plain record takes 148 bytes, five DWORDs and 128 characters, so 147 and 149 miss it by
    // one on either side.
    for (DWORD size : {0u, 147u, 149u, 4096u}) {
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = size;
        // Cleared in each round, so that an error left by the previous size cannot satisfy the
        // check below.
        SetLastError(0);
        EXPECT_FALSE(GetVersionExA(&info)) << size;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(info.dwPlatformId, 0u);
    }
    EXPECT_FALSE(GetVersionExA(nullptr));
}
