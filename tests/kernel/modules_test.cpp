// Libraries and modules: loading, entry points, module handles as image bases, unloading.
#include "TempDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Checks loading, symbol lookup, module paths and reference counting against a real shared library
// whose path is QX_KERNEL_TESTLIB. The fixture points QX_TESTLIB_LOG at a file in a fresh folder
// before each test, and the tests read that file to see when attach and detach happen. Loaded
// libraries belong to the whole process, so each successful load is matched by a FreeLibrary; a
// missing one would leave the image loaded for later tests.
class ModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_log = m_dir.file("attach.log");
        setenv("QX_TESTLIB_LOG", m_log.c_str(), 1);
    }
    void TearDown() override { unsetenv("QX_TESTLIB_LOG"); }
    // Reads the file again on each call, so it returns all lines logged so far; a file not yet
    // created reads as empty.
    std::string log() const { return readText(m_log); }

    TempDir m_dir;
    std::string m_log;
};

using AddFn = int (*)(int, int);

// Its address serves as a sample that lies inside the test executable's own image.
int functionOfTheExecutable() {
    return 1;
}

} // namespace

TEST_F(ModulesTest, LoadsFindsAndUnloadsALibrary) {
    HMODULE lib = LoadLibraryA(QX_KERNEL_TESTLIB);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(log(), "attach\n");

    FARPROC add = GetProcAddress(lib, "qxTestAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(reinterpret_cast<AddFn>(reinterpret_cast<void*>(add))(2, 3), 5);
    // The lookup finds data as well as functions; here the result is the address of an int.
    auto* value = reinterpret_cast<int*>(GetProcAddress(lib, "qxTestValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 42);

    // The handle is the image's base: the module of any of its addresses, at its ELF header.
    EXPECT_EQ(qxModuleFromAddress(reinterpret_cast<const void*>(add)), lib);
    EXPECT_EQ(qxModuleFromAddress(value), lib);
    // The literal is split because E is a hex digit and would otherwise be taken into the \x7f
    // escape.
    EXPECT_EQ(std::memcmp(lib,
                          "\x7f"
                          "ELF",
                          4),
              0);

    char path[PATH_MAX];
    DWORD n = GetModuleFileNameA(lib, path, sizeof path);
    // realpath resolves symbolic links, so the expected name is the canonical path. It allocates
    // the result, hence the free below.
    char* real = realpath(QX_KERNEL_TESTLIB, nullptr);
    EXPECT_STREQ(path, real);
    EXPECT_EQ(n, std::strlen(real));
    std::free(real);
    // Takes what follows the last slash. Without a slash, rfind gives npos, and npos + 1 wraps to
    // 0, which keeps the whole string.
    std::string base =
        std::string(QX_KERNEL_TESTLIB).substr(std::string(QX_KERNEL_TESTLIB).rfind('/') + 1);
    EXPECT_EQ(GetModuleHandleA(base.c_str()), lib);

    // A second load shares the image; it stays until the last reference goes.
    EXPECT_EQ(LoadLibraryA(QX_KERNEL_TESTLIB), lib);
    EXPECT_EQ(log(), "attach\n");
    // Two loads need two frees: the count goes from 2 to 1 with no new log line, then to 0, where
    // detach is logged.
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(log(), "attach\n");
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(log(), "attach\ndetach\n");

    EXPECT_FALSE(FreeLibrary(lib));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetModuleHandleA(base.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModulesTest, EntryPointsMustBelongToTheModule) {
    HMODULE lib = LoadLibraryA(QX_KERNEL_TESTLIB);
    ASSERT_NE(lib, nullptr);
    struct Case {
        LPCSTR name;
        const char* why;
    };
    // The messages print the reason and not the name, because MAKEINTRESOURCEA(2) is the number 2
    // in a pointer's place and cannot be read as a string.
    for (const Case& c : {Case{"qxTestMissing", "no such export"},
                          Case{"printf", "exported by a library it depends on"},
                          Case{MAKEINTRESOURCEA(2), "an ordinal"}, Case{nullptr, "no name"}}) {
        // Clearing the error first keeps a value left by the previous row from satisfying the
        // check.
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(lib, c.name), nullptr) << c.why;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << c.why;
    }
    EXPECT_TRUE(FreeLibrary(lib));
    // An address that is no module's base gives a different error from a missing symbol in a valid
    // module.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(uintptr_t{0x1000}), "qxTestAdd"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModulesTest, ShortNamesAreSearchedAsTheLoaderDoes) {
    // zlib is on every machine this builds on; "z" and "z.dll" both mean libz.so.
    HMODULE byStem = LoadLibraryA("z");
    ASSERT_NE(byStem, nullptr);
    HMODULE byDll = LoadLibraryA("z.dll");
    // Both spellings give the same handle, but each load took a reference and needs its own
    // FreeLibrary.
    EXPECT_EQ(byDll, byStem);
    EXPECT_NE(GetProcAddress(byStem, "zlibVersion"), nullptr);
    EXPECT_EQ(GetModuleHandleA("z"), byStem);
    EXPECT_TRUE(FreeLibrary(byDll));
    EXPECT_TRUE(FreeLibrary(byStem));
}

TEST_F(ModulesTest, LoadFailuresSetTheLastError) {
    struct Case {
        LPCSTR name;
        DWORD error;
    };
    for (const Case& c :
         {Case{"/nonexistent/libnothing.so", ERROR_MOD_NOT_FOUND},
          Case{"qx-no-such-library", ERROR_MOD_NOT_FOUND}, Case{"", ERROR_INVALID_PARAMETER},
          Case{nullptr, ERROR_INVALID_PARAMETER}}) {
        // Capturing keeps the messages of these expected failures out of the test output; their
        // text is not checked here, only for fake.so below.
        testing::internal::CaptureStderr();
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        testing::internal::GetCapturedStderr();
    }
    // A file that is not a library.
    TempDir dir;
    writeText(dir.file("fake.so"), "not an image");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadLibraryA(dir.file("fake.so").c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("fake.so"), std::string::npos);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModulesTest, TheExecutableIsAModuleToo) {
    HMODULE exe = GetModuleHandleA(nullptr);
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(qxModuleFromAddress(reinterpret_cast<const void*>(&functionOfTheExecutable)), exe);
    // Holds as long as the tested functions are linked from a shared library; linked statically,
    // they would lie in the executable's image.
    EXPECT_NE(qxModuleFromAddress(reinterpret_cast<const void*>(&GetModuleHandleA)), exe);

    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(len, 0);
    path[len] = '\0';
    char got[PATH_MAX];
    EXPECT_EQ(GetModuleFileNameA(nullptr, got, sizeof got), static_cast<DWORD>(len));
    EXPECT_STREQ(got, path);

    // Too small: cut, terminated, and the size of the buffer as the answer.
    char small[8];
    std::memset(small, 'z', sizeof small);
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Five bytes hold four characters of the path and a terminator; both strings are built with
    // length 5, so the terminator is compared too.
    EXPECT_EQ(std::string(small, 5), std::string(path, 4) + '\0');
    EXPECT_EQ(small[5], 'z');

    // A stack address is valid memory but belongs to no loaded image.
    int onTheStack = 0;
    EXPECT_EQ(qxModuleFromAddress(&onTheStack), nullptr);
    EXPECT_EQ(qxModuleFromAddress(nullptr), nullptr);
}
