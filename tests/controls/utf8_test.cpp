// Character boundaries of UTF-8 text, including malformed bytes.
#include "utf8.h"

#include <gtest/gtest.h>

namespace utf8 = qx::controls::utf8;

// Each row gives an offset and the results expected from Next, Previous and FloorBoundary there;
// offset 99 in the ten-byte text checks that an offset past the end is taken as the end.
TEST(Utf8Test, StepsOverWholeCharacters) {
    struct Case {
        const char* text;
        size_t offset, next, previous, floor;
    };
    // "aé€😀": a (0), é (1-2), € (3-5), 😀 (6-9).
    const char* mixed = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    // Offset 5 is the last byte of €: Next gives 6, while Previous and FloorBoundary both give 3,
    // the start of that same character. In the last row a lead byte followed by a plain x is
    // stepped over alone.
    for (const Case& c :
         {Case{mixed, 0, 1, 0, 0}, Case{mixed, 1, 3, 0, 1}, Case{mixed, 2, 3, 1, 1},
          Case{mixed, 3, 6, 1, 3}, Case{mixed, 5, 6, 3, 3}, Case{mixed, 6, 10, 3, 6},
          Case{mixed, 9, 10, 6, 6}, Case{mixed, 10, 10, 6, 10}, Case{mixed, 99, 10, 6, 10},
          // Stray continuation bytes and a cut-off sequence count one byte each.
          Case{"\x80\x80", 1, 2, 0, 1}, Case{"a\xe2\x82", 1, 3, 0, 1},
          Case{"a\xe2\x82", 2, 3, 1, 1}, Case{"\xc3x", 0, 1, 0, 0}}) {
        EXPECT_EQ(utf8::Next(c.text, c.offset), c.next) << c.offset;
        EXPECT_EQ(utf8::Previous(c.text, c.offset), c.previous) << c.offset;
        EXPECT_EQ(utf8::FloorBoundary(c.text, c.offset), c.floor) << c.offset;
    }
    EXPECT_EQ(utf8::Count(mixed), 4u);
    EXPECT_EQ(utf8::OffsetOfIndex(mixed, 2), 3u);
    // An index beyond the four characters yields the text length, 10.
    EXPECT_EQ(utf8::OffsetOfIndex(mixed, 9), 10u);
    // Offset 5 lies inside €, so the answer is that character's index, 2.
    EXPECT_EQ(utf8::IndexOfOffset(mixed, 5), 2u);
}

TEST(Utf8Test, AppendEncodesAndReplacesInvalidCodePoints) {
    struct Case {
        uint32_t codePoint;
        const char* expected;
    };
    // The last two are no valid scalar values, a surrogate and the first number past 0x10FFFF, so
    // both are written as U+FFFD.
    for (const Case& c : {Case{0x41, "A"}, Case{0xE9, "\xc3\xa9"}, Case{0x20AC, "\xe2\x82\xac"},
                          Case{0x1F600, "\xf0\x9f\x98\x80"}, Case{0xD800, "\xef\xbf\xbd"},
                          Case{0x110000, "\xef\xbf\xbd"}}) {
        std::string out;
        utf8::Append(out, c.codePoint);
        EXPECT_EQ(out, c.expected) << std::hex << c.codePoint;
    }
}
