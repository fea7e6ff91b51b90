// The utility library through its two exports, called from this program, whose resources
// hold the component's string table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <windows.h>

#include <QXUtilsIf.h>
#include <resource.h>

namespace {

// The step through void (*)() is the form GCC accepts without its function cast warning. Nothing
// checks the result against the export, so the caller must name the export's real signature.
template <typename Function> Function ExportAs(FARPROC pfnExport) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(pfnExport));
}

// The library loaded as a component loads it, and one interface object of it.
class UtilsTest : public testing::Test {
protected:
    // The fatal assertions end the setup at the first missing piece, leaving the later members
    // null, which TearDown allows for.
    void SetUp() override {
        m_hModule = LoadLibraryA(QXTEST_UTILS_PATH);
        ASSERT_NE(m_hModule, nullptr);
        m_pfnGet = ExportAs<PFNGETQXUTILSIF>(GetProcAddress(m_hModule, "GetQXUtilsIf"));
        m_pfnDelete = ExportAs<PFNDELETEQXUTILSIF>(GetProcAddress(m_hModule, "DeleteQXUtilsIf"));
        ASSERT_NE(m_pfnGet, nullptr);
        ASSERT_NE(m_pfnDelete, nullptr);
        m_pIf = m_pfnGet(0);
        ASSERT_NE(m_pIf, nullptr);
        // Pins the thread's language, so that the string tests start from the English texts
        // whatever the machine is set to.
        SetThreadUILanguage(0x0409);
    }
    void TearDown() override {
        SetThreadUILanguage(0);
        // TearDown also runs after a failed SetUp, hence the null checks. The object has to go
        // before the library is freed, because the code that deletes it lives there.
        if (m_pfnDelete)
            m_pfnDelete(m_pIf);
        if (m_hModule)
            FreeLibrary(m_hModule);
    }

    // Entry n (1-based) of the object's table of operations, as a caller that knows only the
    // entry's place sees it.
    template <typename Function> Function Entry(int n) {
        // The object begins with the pointer to its table of virtual functions, so entry 1 is
        // ppTable[0]. Function must take the object as its first argument, since it is called as a
        // plain function.
        void** ppTable = *reinterpret_cast<void***>(m_pIf);
        return reinterpret_cast<Function>(ppTable[n - 1]);
    }

    HMODULE m_hModule = nullptr;
    PFNGETQXUTILSIF m_pfnGet = nullptr;
    PFNDELETEQXUTILSIF m_pfnDelete = nullptr;
    QXUtilsIf* m_pIf = nullptr;
};

using SetParameterEntry = INT (*)(QXUtilsIf*, DWORD, DWORD);
using GetStringEntry = INT (*)(QXUtilsIf*, DWORD, LPSTR, DWORD);
using SecurityEntry = LPSECURITY_ATTRIBUTES (*)(QXUtilsIf*);
using UnusedEntry = INT (*)(QXUtilsIf*);

TEST_F(UtilsTest, OperationsSitAtTheirPlacesInTheTable) {
    // Entry 3 switches the language to 1038, Hungarian, which the caption read through entry 9
    // then shows.
    EXPECT_EQ(Entry<SetParameterEntry>(3)(m_pIf, 0, 1038), 0);
    char szText[64] = {};
    const INT nLength = Entry<GetStringEntry>(9)(m_pIf, IDS_CAPTION, szText, sizeof szText);
    EXPECT_STREQ(szText, "K\u00f6zponti \u00c9rtes\u00edt\u0151");
    // The length is in bytes without the terminator: 17 characters, four of them accented and two
    // bytes long, make 21.
    EXPECT_EQ(nLength, static_cast<INT>(std::strlen(szText)));
    EXPECT_EQ(Entry<SecurityEntry>(26)(m_pIf), m_pIf->GetSecurityAttributes());
    for (int n : {1, 2, 4, 5, 6, 7, 8, 10, 15, 20, 25})
        EXPECT_EQ(Entry<UnusedEntry>(n)(m_pIf), QXUTILS_E_UNUSED) << "entry " << n;
}

TEST_F(UtilsTest, OnlyTheLanguageParameterIsKept) {
    // The refused parameter carries the same value as the accepted one below. The text staying
    // "Apply" shows that the value was not taken as a language after all.
    EXPECT_EQ(m_pIf->SetParameter(1, 1038), QXUTILS_E_UNUSED);
    char szText[64];
    m_pIf->GetString(IDS_APPLY, szText, sizeof szText);
    EXPECT_STREQ(szText, "Apply");
    EXPECT_EQ(m_pIf->SetParameter(QXUTILS_PARAM_LANGUAGE, 1038), 0);
    m_pIf->GetString(IDS_APPLY, szText, sizeof szText);
    EXPECT_STREQ(szText, "Alkalmaz");
}

TEST_F(UtilsTest, StringsAreBoundedAndTerminated) {
    // "Apply" needs 6 bytes with its terminator. Size 6 holds it whole, 5 cuts it to "Appl", and 1
    // leaves room for the terminator alone. Size 0 is an error, -1, while an unknown id gives an
    // empty string and length 0.
    struct Case {
        DWORD dwId;
        DWORD cbBuffer;
        INT nExpected;
        const char* pszExpected; // null: the buffer stays untouched
    } cases[] = {
        {IDS_APPLY, 64, 5, "Apply"}, {IDS_APPLY, 6, 5, "Apply"},
        {IDS_APPLY, 5, 4, "Appl"},   {IDS_APPLY, 1, 0, ""},
        {IDS_APPLY, 0, -1, nullptr}, {999, 64, 0, ""}, // no such string
    };
    for (const Case& c : cases) {
        char szText[64];
        // The filler makes untouched bytes visible, both in a refused buffer and just past the
        // stated size.
        std::memset(szText, 'x', sizeof szText);
        EXPECT_EQ(m_pIf->GetString(c.dwId, szText, c.cbBuffer), c.nExpected) << c.cbBuffer;
        if (c.pszExpected) {
            EXPECT_STREQ(szText, c.pszExpected) << c.cbBuffer;
        } else {
            EXPECT_EQ(szText[0], 'x');
        }
        // With a size of 64 the next byte would lie outside szText, so that case is left out.
        if (c.cbBuffer < sizeof szText) {
            EXPECT_EQ(szText[c.cbBuffer], 'x') << "written past " << c.cbBuffer << " bytes";
        }
    }
    EXPECT_EQ(m_pIf->GetString(IDS_APPLY, nullptr, 64), -1);
}

TEST_F(UtilsTest, SecurityAttributesGiveANamedObjectToItsOwnerOnly) {
    LPSECURITY_ATTRIBUTES pAttributes = m_pIf->GetSecurityAttributes();
    ASSERT_NE(pAttributes, nullptr);
    EXPECT_EQ(pAttributes->nLength, sizeof(SECURITY_ATTRIBUTES));
    EXPECT_EQ(pAttributes->bInheritHandle, FALSE);

    // A named mutex made with them can be opened by no one else.
    char szFolder[] = "/tmp/qxutils-XXXXXX";
    // mkdtemp writes the final name into its argument, so the array must be writable.
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    // Must be set before the mutex is created, so that its file lands in this empty folder, where
    // it can be found.
    setenv("QX_MUTEX_DIR", szFolder, 1);
    // With a usual mask, the mask itself could remove the other users' rights and hide a wrong
    // mode. Clearing it leaves the security attributes as the source of 0600. The mask is
    // process-wide and is put back right after the call.
    const mode_t oldMask = umask(0);
    HANDLE hMutex = CreateMutexA(pAttributes, FALSE, "QxUtilsTestMutex");
    umask(oldMask);
    ASSERT_NE(hMutex, nullptr);
    int nFiles = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(szFolder)) {
        if (!file.is_regular_file())
            continue;
        ++nFiles;
        struct stat info {};
        ASSERT_EQ(stat(file.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file.path();
    }
    // Without this count the test would pass when the loop found no file at all.
    EXPECT_EQ(nFiles, 1);
    CloseHandle(hMutex);
    unsetenv("QX_MUTEX_DIR");
    std::filesystem::remove_all(szFolder);
}

} // namespace
