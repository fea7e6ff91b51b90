// Finding resources by type, name, language and module; registration of compiled files and
// refusal of malformed ones.
#include "restest.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks resource lookup from two sides: finding the program's own resources by type, name and
// language, and registering or unregistering compiled resource files under a module handle. The
// tests share the thread's UI language, its last error and the set of registered modules. A test
// that changes the language therefore sets it back to 0, and the made-up modules have different
// numbers in different tests. Handles are compared directly, because the same resource is expected
// to give the same handle however it was found.
constexpr WORD kEnglish = 0x0409;
constexpr WORD kHungarian = 0x040E;

// A module handle that no image uses, for registering files of the tests' own making.
HMODULE FakeModule(uintptr_t n) {
    // Steps of 0x1000 keep the handles apart: FakeModule(2) is 0x102000 and FakeModule(3) is
    // 0x103000.
    return reinterpret_cast<HMODULE>(0x100000 + n * 0x1000);
}

// Each call reads the file again, so a test may change its copy freely. The function's own address
// also serves FindsTheProgramsResources as an address inside the program's image.
std::vector<uint8_t> ComponentRes() {
    return qx::test::res::ReadFileBytes(QX_TEST_COMPONENT_RES);
}

TEST(Lookup, FindsTheProgramsResources) {
    // A type or name can be an ordinal or the text "#" with decimal digits, so "#2" means the same
    // type as RT_BITMAP. Strings are stored in blocks of 16 and the block number is the resource
    // name: string 20 lies in block 20 / 16 + 1 = 2.
    const struct {
        LPCSTR type;
        LPCSTR name;
    } cases[] = {
        {RT_DIALOG, MAKEINTRESOURCEA(IDD_MAILNOTIFIER)},
        {RT_DIALOG, "#8073"},
        {MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(IDD_MAILNOTIFIER)},
        {"#2", MAKEINTRESOURCEA(IDB_STATES)},
        {RT_GROUP_ICON, MAKEINTRESOURCEA(IDI_CENTRALALERT)},
        {RT_STRING, MAKEINTRESOURCEA(IDS_APPLY / 16 + 1)},
    };
    for (const auto& c : cases) {
        HRSRC res = FindResourceA(nullptr, c.name, c.type);
        ASSERT_NE(res, nullptr);
        EXPECT_NE(LockResource(LoadResource(nullptr, res)), nullptr);
        EXPECT_GT(SizeofResource(nullptr, res), 0u);
        // FreeResource reports success as zero, so FALSE is the good result here, unlike in the
        // checks above.
        EXPECT_FALSE(FreeResource(LoadResource(nullptr, res)));
    }
    // Any address inside the program stands for it.
    const auto inside = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(&ComponentRes));
    EXPECT_EQ(FindResourceA(inside, MAKEINTRESOURCEA(IDB_STATES), RT_BITMAP),
              FindResourceA(nullptr, MAKEINTRESOURCEA(IDB_STATES), RT_BITMAP));
}

TEST(Lookup, LanguagesAreChosenOrRequiredExactly) {
    // The dialog exists only in Hungarian: found in any thread language, and by that one
    // language when asked for exactly.
    SetThreadUILanguage(kEnglish);
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), RT_DIALOG), nullptr);
    // Back to 0, so that the English choice does not carry over into the lookups below.
    SetThreadUILanguage(0);
    EXPECT_NE(FindResourceExA(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), kHungarian),
              nullptr);
    EXPECT_NE(FindResourceExA(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), 0), nullptr);
    SetLastError(0);
    // An exact request does not fall back to another language. The type and the name both exist,
    // so the error must name the language as the part that is missing.
    EXPECT_EQ(FindResourceExA(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), kEnglish),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));

    // A string block exists in both; the thread's language decides.
    const auto block = MAKEINTRESOURCEA(1);
    // Each block is fetched through the thread's language first and compared with the exact
    // request only after the language is reset. The final inequality rules out that both lookups
    // fell back to one block.
    SetThreadUILanguage(kEnglish);
    HRSRC english = FindResourceA(nullptr, block, RT_STRING);
    SetThreadUILanguage(kHungarian);
    HRSRC hungarian = FindResourceA(nullptr, block, RT_STRING);
    SetThreadUILanguage(0);
    EXPECT_EQ(english, FindResourceExA(nullptr, RT_STRING, block, kEnglish));
    EXPECT_EQ(hungarian, FindResourceExA(nullptr, RT_STRING, block, kHungarian));
    EXPECT_NE(english, hungarian);
}

TEST(Lookup, BadLookupsFailWithTheirErrors) {
    // The error tells which level of the lookup failed: module, then type, then name. The dialog's
    // number under RT_MENU fails at the type, while under RT_BITMAP, a type that exists, it fails
    // at the name. "#99999" does not fit a 16-bit ordinal and must not wrap round to 34463.
    const struct {
        HMODULE module;
        LPCSTR type;
        LPCSTR name;
        DWORD error;
    } cases[] = {
        {nullptr, RT_MENU, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, "NOSUCHTYPE", MAKEINTRESOURCEA(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, RT_DIALOG, MAKEINTRESOURCEA(8074), ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, RT_DIALOG, "MAILNOTIFIER", ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, RT_DIALOG, "#99999", ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, RT_BITMAP, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, RT_DIALOG, nullptr, ERROR_INVALID_PARAMETER},
        {FakeModule(1), RT_DIALOG, MAKEINTRESOURCEA(IDD_MAILNOTIFIER),
         ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("error " + std::to_string(c.error));
        // Cleared for each case, so that an error left by the case before cannot pass for this
        // one.
        SetLastError(0);
        EXPECT_EQ(FindResourceA(c.module, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }

    // A valid, non-null address that no lookup returned: it must be refused as a handle, not read
    // as a resource entry.
    int notAResource = 0;
    const auto bogus = reinterpret_cast<HRSRC>(&notAResource);
    SetLastError(0);
    EXPECT_EQ(LoadResource(nullptr, bogus), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SizeofResource(nullptr, bogus), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST(Registration, LibraryResourcesLiveWhileItIsLoaded) {
    qx::test::res::TestLibrary lib;
    const HMODULE module = lib.Module();
    ASSERT_NE(module, nullptr);
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(100), RT_DIALOG);
    ASSERT_NE(res, nullptr);
    // Each module has its own resources: the program's are not the library's.
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(100), RT_DIALOG), nullptr);

    // Both module and res are kept past the unload on purpose. They are stale values now, and the
    // calls below must reject them without touching the unmapped image.
    lib.Unload();
    SetLastError(0);
    EXPECT_EQ(LoadResource(module, res), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(100), RT_DIALOG), nullptr);
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), RT_DIALOG), nullptr);
}

TEST(Registration, HandlesEndWithTheirModule) {
    auto bytes = ComponentRes();
    const HMODULE module = FakeModule(2);
    ASSERT_TRUE(qxRegisterResources(module, bytes.data(), static_cast<DWORD>(bytes.size())));
    SetLastError(0);
    // A module takes one registration at a time, even of the same bytes. The lookups that follow
    // show that the refused call left the first one in force.
    EXPECT_FALSE(qxRegisterResources(module, bytes.data(), static_cast<DWORD>(bytes.size())));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(IDB_STATES), RT_BITMAP);
    ASSERT_NE(res, nullptr);
    // The registered file serves the same bitmap as the one embedded in the program.
    const auto own = qx::test::res::Resource(nullptr, RT_BITMAP, IDB_STATES);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, res)));
    // The sizes must match before the comparison, since std::equal reads own.size() bytes from
    // data and has no other limit there.
    ASSERT_EQ(SizeofResource(module, res), own.size());
    EXPECT_TRUE(std::equal(own.begin(), own.end(), data));
    char buf[32];
    EXPECT_GT(qxLoadStringLangA(module, IDS_ADD, kEnglish, buf, sizeof buf), 0);

    qxUnregisterResources(module);
    EXPECT_EQ(LoadResource(module, res), nullptr);
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(IDB_STATES), RT_BITMAP), nullptr);
    EXPECT_EQ(LoadStringA(module, IDS_ADD, buf, sizeof buf), 0);
    qxUnregisterResources(module); // a second time is harmless
}

// Writes v in little-endian order, the order of the file's fields: Put32(b, 36, 8) stores 08 00 00
// 00. The caller ensures that at + 4 bytes exist; the size check in MalformedFilesAreRefused
// covers the offsets used there.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(Registration, MalformedFilesAreRefused) {
    const auto good = ComponentRes();
    ASSERT_GT(good.size(), 64u);
    // The first real entry starts after the 32-byte marker entry.
    const struct {
        const char* what;
        size_t cut; // keep this many bytes; 0 keeps all
        // Null for the cases that only shorten the file. The offsets count from the file's start:
        // the first real entry has its data size at 32, its header size at 36 and its type at 40.
        // The size 0x7FFFFFF0 is so near the signed 32-bit limit that adding the entry's offset of
        // 32 would pass it.
        void (*mutate)(std::vector<uint8_t>&);
    } cases[] = {
        {"no marker entry", 0, [](std::vector<uint8_t>& b) { b.erase(b.begin(), b.begin() + 32); }},
        {"marker with data", 0, [](std::vector<uint8_t>& b) { Put32(b, 0, 4); }},
        {"header size past the end", 0, [](std::vector<uint8_t>& b) { Put32(b, 36, 0x7FFFFFF0); }},
        {"data size past the end", 0, [](std::vector<uint8_t>& b) { Put32(b, 32, 0x7FFFFFF0); }},
        {"header too small", 0, [](std::vector<uint8_t>& b) { Put32(b, 36, 8); }},
        {"name without its end", 0,
         [](std::vector<uint8_t>& b) {
             // Replace the first entry's type ordinal with text that runs to the header's end.
             for (size_t i = 40; i < 32 + 32; ++i)
                 b[i] = 'A';
         }},
        {"cut inside the first header", 32 + 20, nullptr},
        {"cut inside the first data", 32 + 32 + 10, nullptr},
        {"cut one byte short", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        if (c.mutate != nullptr)
            c.mutate(bytes);
        // A cut of 1 is a special value that drops the last byte. Other non-zero cuts are lengths
        // to keep: 32 + 20 leaves 20 bytes of the first real header.
        if (c.cut == 1)
            bytes.pop_back();
        else if (c.cut != 0)
            bytes.resize(c.cut);
        // Asks for a buffer of exactly this size, so that a read past the end leaves the
        // allocation, where a memory checker can notice it.
        bytes.shrink_to_fit();
        SetLastError(0);
        EXPECT_FALSE(
            qxRegisterResources(FakeModule(3), bytes.data(), static_cast<DWORD>(bytes.size())));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
        // A refused file must leave nothing registered. The next case reuses this module and would
        // otherwise fail with ERROR_ALREADY_EXISTS.
        EXPECT_EQ(FindResourceA(FakeModule(3), MAKEINTRESOURCEA(IDB_STATES), RT_BITMAP), nullptr);
    }
    SetLastError(0);
    EXPECT_FALSE(qxRegisterResources(nullptr, good.data(), static_cast<DWORD>(good.size())));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The last error is still ERROR_INVALID_PARAMETER from the call above, so the
    // ERROR_INVALID_DATA read below was set by one of these two calls.
    EXPECT_FALSE(qxRegisterResources(FakeModule(3), nullptr, 100));
    EXPECT_FALSE(qxRegisterResources(FakeModule(3), good.data(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

} // namespace
