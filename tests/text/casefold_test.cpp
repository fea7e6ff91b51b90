// The folding rule itself: the settings store keys its database by these bytes.
#include "casefold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qx::text::CompareFolded;
using qx::text::EqualsFolded;
using qx::text::FoldName;
using qx::text::StartsWithFolded;

// What the store has always written as the key of each name: a change here reorders and
// orphans stored items.
TEST(CaseFoldTest, FoldsNamesToTheStoredKeys) {
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"MailNotifier", "mailnotifier"},
        {"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "árvíztűrő tükörfúrógép"},
        {"×÷ßÞ", "×÷ßþ"},
        {"ŸĹĽŇŹŽĀĶŊŶ", "ÿĺľňźžāķŋŷ"},
        {"ĸŉſ", "ĸŉſ"},
        {"İ", "ı"},
        {"ΑΩΪ\u03A2Ά", "αωϊ\u03A2Ά"},
        {"ЁЖЯЀЏ", "ёжяѐџ"},
        {"ǄＡ€", "ǄＡ€"},
        {"A\xC3", "a\xC3"},
        {"\xC0\x81\xE9Z", "\xC0\x81\xE9z"},
        {"\xE0\xC3\x89", "\xE0\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoldName(c.name), c.key) << c.name;
    }
}

// Comparing without building the folded texts gives the order of the folded texts.
TEST(CaseFoldTest, ComparesInTheOrderOfTheFoldedTexts) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"ÉVA", "éva", 0},   {"Éva", "édes", 1},   {"Zulu", "édes", -1}, {"ωa", "Ωmega", -1},
        {"Жук", "ЖУК", 0},   {"abc", "ABCD", -1},  {"", "", 0},          {"a\xC3", "A\xC3", 0},
        {"ŁÓDŹ", "łódź", 0}, {"Ab", "aB\xC3", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareFolded(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(CompareFolded(c.b, c.a), -c.order) << c.b << " / " << c.a;
        EXPECT_EQ(EqualsFolded(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    }
}

TEST(CaseFoldTest, PrefixesMatchFoldedCharacters) {
    EXPECT_TRUE(StartsWithFolded("Łódź", "ŁÓ"));
    EXPECT_TRUE(StartsWithFolded("Ωmega", "ω"));
    EXPECT_TRUE(StartsWithFolded("abc", ""));
    EXPECT_FALSE(StartsWithFolded("ab", "abc"));
    EXPECT_FALSE(StartsWithFolded("Éva", "ev"));
}

} // namespace
