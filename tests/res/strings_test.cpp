// The component's string tables in both languages, the language choice and fallback, and
// bounded UTF-8 copies.
#include "restest.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// Checks the string table through two entry points: qxLoadStringLangA, which takes the language as
// an argument, and LoadStringA, which uses the calling thread's UI language. LoadIn and
// LoadForThread wrap one each, check that the returned count equals the text's length, and hand
// the text to the tests for comparison. The thread language outlives a call, so code that sets it
// on the main test thread puts 0 back afterwards; otherwise later tests would start with a
// leftover language.
constexpr LANGID kEnglish = 0x0409;
constexpr LANGID kHungarian = 0x040E;
constexpr LANGID kGerman = 0x0407;

struct StringRow {
    UINT id;
    const char* english;
    const char* hungarian;
};

// Win32 string resources are stored in blocks of sixteen consecutive ids: 1 to 15 lie in the first
// block, 16 to 21 in the second, 128 and 142 both in the ninth (142 / 16 + 1 = 9). The
// missing-string test depends on the gaps, so adding id 22 here means choosing another absent id
// there.
const StringRow kStrings[] = {
    {1, "Mail notifying", "Üzenet továbbítás"},
    {2, "There was an error while writing the data! Do you want to try it again?",
     "Hiba az érték kiírása során! Újrapróbálja?"},
    {3, "There was an error while reading the data!", "Hiba az adatok olvasása közben!"},
    {4, "You changed some of the settings. Do you want to save the changes before exiting?",
     "Ön módosította a beállítási adatokat. Kívánja ezeket elmenteni a kilépés előtt?"},
    {5, "Message types", "Üzenet típusok"},
    {6, "Central alert", "Központi Értesítő"},
    {7, "Notify addresses", "Továbbítási címek"},
    {8, "E-mail address:", "Email cím:"},
    {9, "Add", "Felvesz"},
    {10, "&Settings", "&Beállítások"},
    {11, "Remove", "Töröl"},
    {12, "Central alert - General settings", "Központi Értesítő - Általános beállítások"},
    {13, "Modify", "Módosít"},
    {14, "General settings", "Általános beállítások"},
    {15, "Browse ...", "Tallóz ..."},
    {16, "Readable/editable", "Megtekinthető/módosítható"},
    {17, "Only readable", "Csak megtekinthető"},
    {18, "Not readable", "Nem megtekinthető"},
    {19, "The data were modified from outside. I will refresh them!",
     "Az adatok kívülről módosultak. Újraolvasom őket!"},
    {20, "Send message details", "Üzenetrészletezés küldése"},
    {21, "You changed some of the settings. Do you want to save the changes?",
     "Ön módosította a beállítási adatokat. Kívánja ezeket elmenteni?"},
    {128, "Halcyra Central Alert", "Halcyra Központi Értesítő"},
    {142, "Apply", "Alkalmaz"},
};

// The buffer starts full of 'x', so the terminator that strlen finds must have been written by the
// call. The count is in bytes without the terminator: "Töröl" has five letters but gives 7.
std::string LoadIn(LANGID lang, UINT id) {
    char buf[1024];
    std::memset(buf, 'x', sizeof buf);
    const int n = qxLoadStringLangA(nullptr, id, lang, buf, sizeof buf);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf))) << "id " << id;
    return buf;
}

std::string LoadForThread(LANGID lang, UINT id) {
    SetThreadUILanguage(lang);
    char buf[1024];
    const int n = LoadStringA(nullptr, id, buf, sizeof buf);
    // Reset straight after the load, before the check, so that the setting covers just this one
    // call.
    SetThreadUILanguage(0);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf))) << "id " << id;
    return buf;
}

TEST(Strings, EveryStringInBothLanguages) {
    for (const StringRow& row : kStrings) {
        SCOPED_TRACE("string " + std::to_string(row.id));
        EXPECT_EQ(LoadIn(kEnglish, row.id), row.english);
        EXPECT_EQ(LoadIn(kHungarian, row.id), row.hungarian);
        EXPECT_EQ(LoadForThread(kEnglish, row.id), row.english);
        EXPECT_EQ(LoadForThread(kHungarian, row.id), row.hungarian);
    }
}

TEST(Strings, MissingLanguageFallsBackToEnglish) {
    EXPECT_EQ(LoadIn(kGerman, IDS_CAPTION), "Central alert");
    EXPECT_EQ(LoadForThread(kGerman, IDS_APPLY), "Apply");
    // Another sublanguage of Hungarian is a missing language too.
    EXPECT_EQ(LoadIn(MAKELANGID(LANG_HUNGARIAN, 2), IDS_ADD), "Add");
}

TEST(Strings, ThreadLanguageIsPerThread) {
    SetThreadUILanguage(kHungarian);
    EXPECT_EQ(GetThreadUILanguage(), kHungarian);
    LANGID other = 0;
    std::string otherText;
    // Joining on the spot makes the thread's writes to other and otherText visible here and keeps
    // the captured locals alive while it runs.
    std::thread([&] {
        SetThreadUILanguage(kEnglish);
        other = GetThreadUILanguage();
        char buf[64];
        LoadStringA(nullptr, IDS_REMOVE, buf, sizeof buf);
        otherText = buf;
    }).join();
    EXPECT_EQ(other, kEnglish);
    EXPECT_EQ(otherText, "Remove");
    EXPECT_EQ(GetThreadUILanguage(), kHungarian);
    char buf[64];
    LoadStringA(nullptr, IDS_REMOVE, buf, sizeof buf);
    EXPECT_STREQ(buf, "Töröl");
    SetThreadUILanguage(0);
}

TEST(Strings, MissingStringsGiveZeroAndAnEmptyBuffer) {
    const struct {
        HINSTANCE module;
        UINT id;
        DWORD error;
    } cases[] = {
        {nullptr, 22, ERROR_RESOURCE_NAME_NOT_FOUND},   // block exists, string does not
        {nullptr, 0, ERROR_RESOURCE_NAME_NOT_FOUND},    // id 0 is never a string
        {nullptr, 5000, ERROR_RESOURCE_NAME_NOT_FOUND}, // no such block
        {nullptr, 0x10000, ERROR_RESOURCE_NAME_NOT_FOUND},
        {reinterpret_cast<HINSTANCE>(0x5000), 1, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    // The buffer and the last error are set afresh for each case, so neither an earlier empty
    // string nor an earlier error code can satisfy the checks.
    for (const auto& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        char buf[16] = "unchanged";
        SetLastError(0);
        EXPECT_EQ(LoadStringA(c.module, c.id, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    // A null buffer with a non-zero size returns 0 just as a missing string does; the error code
    // tells them apart.
    EXPECT_EQ(LoadStringA(nullptr, IDS_ADD, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    char buf[4] = "abc";
    EXPECT_EQ(LoadStringA(nullptr, IDS_ADD, buf, 0), 0);
    EXPECT_STREQ(buf, "abc"); // a zero-sized buffer is not written
}

// Each buffer size gets the longest whole-character prefix that fits, zero-terminated, and
// not a byte is written past the buffer.
TEST(Strings, SmallBuffersTruncateOnCharacterBoundaries) {
    const std::string full = "Központi Értesítő"; // two-byte characters in several places
    // The text is 21 bytes long, so the sizes run from 1, room for the terminator alone, to 22,
    // where all of it fits.
    for (int size = 1; size <= static_cast<int>(full.size()) + 1; ++size) {
        SCOPED_TRACE("size " + std::to_string(size));
        // One byte more than the size passed on: the '#' at index size is the guard that reveals a
        // write past the end.
        std::vector<char> buf(static_cast<size_t>(size) + 1, '#');
        const int n = qxLoadStringLangA(nullptr, IDS_CAPTION, kHungarian, buf.data(), size);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, size);
        EXPECT_EQ(buf[static_cast<size_t>(n)], '\0');
        EXPECT_EQ(buf[static_cast<size_t>(size)], '#');
        const std::string got(buf.data(), static_cast<size_t>(n));
        EXPECT_EQ(full.compare(0, got.size(), got), 0);
        // Cut only before a lead byte, and only when that character does not fit.
        if (got.size() < full.size()) {
            // At size 3, two bytes are available: "K" takes one and "ö" needs two, so n is 1, the
            // next byte 0xC3 starts a two-byte character, and 1 + 2 > 2 holds. A byte of the form
            // 10xxxxxx here would mean a split character.
            const auto lead = static_cast<unsigned char>(full[got.size()]);
            ASSERT_NE(lead & 0xC0, 0x80);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            EXPECT_GT(got.size() + length, static_cast<size_t>(size - 1));
        }
    }
}

} // namespace
