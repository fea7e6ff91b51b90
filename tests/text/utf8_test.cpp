// Character boundaries of UTF-8 text, including malformed bytes.
#include "utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace utf8 = qx::text::utf8;

// Checks with tables of byte strings that the utf8 functions agree on where each character starts
// and ends. The rule they share is that a broken sequence counts as one character as far as its
// bytes could still begin a valid one, and the byte that breaks it starts the next. Stepping,
// decoding, counting and validating are compared on the same texts, and letters gathered byte by
// byte are compared with decoding the whole text. A change to the rule in one function therefore
// shows up as a disagreement with the others.
TEST(Utf8Test, StepsOverWholeCharacters) {
    struct Case {
        const char* text;
        size_t offset, next, previous, floor;
    };
    // "aé€😀": a (0), é (1-2), € (3-5), 😀 (6-9).
    const char* mixed = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    // An offset inside a character belongs to that character: from 5, inside €, Next gives 6 while
    // Previous and FloorBoundary both give 3. Offset 99 is treated as the end, 10. In "a\xe2\x82"
    // the two last bytes step together, from 1 to 3.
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
    // An index past the last character gives the text's size, and an offset inside a character
    // gives that character's index.
    EXPECT_EQ(utf8::OffsetOfIndex(mixed, 9), 10u);
    EXPECT_EQ(utf8::IndexOfOffset(mixed, 5), 2u);
}

TEST(Utf8Test, AppendEncodesAndReplacesInvalidCodePoints) {
    struct Case {
        uint32_t codePoint;
        const char* expected;
    };
    // One row for each encoded length from one to four bytes: 0xE9 splits into 00011 and 101001,
    // giving C3 A9. The surrogate 0xD800 and 0x110000, just past the last code point, both become
    // EF BF BD, the encoding of U+FFFD.
    for (const Case& c : {Case{0x41, "A"}, Case{0xE9, "\xc3\xa9"}, Case{0x20AC, "\xe2\x82\xac"},
                          Case{0x1F600, "\xf0\x9f\x98\x80"}, Case{0xD800, "\xef\xbf\xbd"},
                          Case{0x110000, "\xef\xbf\xbd"}}) {
        std::string out;
        utf8::Append(out, c.codePoint);
        EXPECT_EQ(out, c.expected) << std::hex << c.codePoint;
    }
}

// A bad byte's character is the longest start of a well-formed sequence, decoded as U+FFFD.
TEST(Utf8Test, DecodesEachBadBytesCharacterAsOneReplacement) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> decoded;
    };
    // The second byte decides several rows. E0 must be followed by A0 to BF, ED by 80 to 9F and F4
    // by 80 to 8F, so in E0 80 AF the first byte stands alone and the other two are strays: three
    // replacements. F0 9F 98 could still have become a character, so it gives only one.
    const Case cases[] = {
        {"well-formed", "a\xc3\xa9\xf0\x9f\x98\x80", {'a', 0xE9, 0x1F600}},
        {"a byte that starts nothing", "\xc0\xc1\xf5\xff", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"a stray continuation", "\x80z", {0xFFFD, 'z'}},
        {"a sequence cut short by the end", "z\xf0\x9f\x98", {'z', 0xFFFD}},
        {"cut short by a letter", "\xe2\x82z", {0xFFFD, 'z'}},
        {"an overlong form", "\xe0\x80\xaf", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"a surrogate", "\xed\xa0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xf4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"the last code point", "\xf4\x8f\xbf\xbf", {0x10FFFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> decoded;
        size_t characters = 0;
        for (size_t at = 0; at < c.text.size(); ++characters) {
            // Taken before Decode, which moves at past the character; that move is also what ends
            // the loop.
            const size_t next = utf8::Next(c.text, at);
            decoded.push_back(utf8::Decode(c.text, at));
            EXPECT_EQ(at, next) << c.name; // decoding and stepping agree on the characters
        }
        EXPECT_EQ(decoded, c.decoded) << c.name;
        EXPECT_EQ(utf8::Count(c.text), characters) << c.name;
        size_t bad = 0;
        const bool valid = utf8::IsValid(c.text, &bad);
        // This works only while no row contains a properly encoded U+FFFD, which would be valid
        // text and yet decode to the value searched for.
        EXPECT_EQ(valid, std::find(decoded.begin(), decoded.end(), 0xFFFD) == decoded.end())
            << c.name;
    }
}

TEST(Utf8Test, CutsOnAWholeCharacter) {
    struct Case {
        const char* text;
        size_t maxBytes, length;
    };
    // A character that does not fit whole is dropped: é needs bytes 1 and 2, so a limit of 2
    // leaves only "a". The broken pair E2 82 is kept or dropped as one, giving 0 for a limit of 1,
    // while stray 80 bytes can be cut between. The letter z also ends the hex escape, which a
    // letter from a to f would extend.
    for (const Case& c : {Case{"a\xc3\xa9", 2, 1}, Case{"a\xc3\xa9", 3, 3}, Case{"a\xc3\xa9", 9, 3},
                          Case{"\xe2\x82\xac", 2, 0}, Case{"\x80\x80\x80", 2, 2},
                          Case{"\xe2\x82z", 1, 0}, Case{"\xe2\x82z", 2, 2}, Case{"", 0, 0}}) {
        EXPECT_EQ(utf8::CutLength(c.text, c.maxBytes), c.length) << c.text << " " << c.maxBytes;
    }
}

// Typed bytes give the characters the text of those bytes decodes to.
TEST(Utf8Test, GathersTypedLettersByTheSameRule) {
    struct Case {
        std::string typed;
        std::string result; // each bad byte's character as "?", a letter as its bytes
        std::string pending;
    };
    const Case cases[] = {
        {"a\xc3\xa9", "a\xc3\xa9", ""},
        {"\xf0\x9f\x98", "", "\xf0\x9f\x98"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", ""},
        {"\x80\xc0", "??", ""},
        {"\xe2\x82z", "?z", ""},
        {"\xe2\xc3\xa9", "?\xc3\xa9", ""},
        {"\xe0\x80", "??", ""},
        {"\xed\xa0", "??", ""},
        {"\xf4\x90", "??", ""},
    };
    for (const Case& c : cases) {
        // A new gatherer for each row, since it holds unfinished bytes from one Add to the next.
        utf8::LetterGatherer gatherer;
        std::string result;
        for (char byte : c.typed) {
            const utf8::TypedBytes typed = gatherer.Add(static_cast<unsigned char>(byte));
            result += std::string(typed.badCharacters, '?') + typed.letter;
        }
        EXPECT_EQ(result, c.result) << c.typed;
        EXPECT_EQ(gatherer.Pending(), c.pending) << c.typed;
        std::string decoded;
        // Stops before the bytes still pending, which Decode would report as a replacement
        // although the gatherer is waiting for more. For F0 9F 98 the limit is 3 - 3 = 0 and
        // nothing is decoded.
        for (size_t at = 0; at < c.typed.size() - c.pending.size();) {
            const size_t start = at;
            const uint32_t cp = utf8::Decode(c.typed, at);
            decoded +=
                cp == utf8::kReplacement ? std::string("?") : c.typed.substr(start, at - start);
        }
        EXPECT_EQ(decoded, c.result) << c.typed;
        // Flush tells whether anything was waiting and drops it, so Pending has to be checked
        // before this call.
        EXPECT_EQ(gatherer.Flush(), !c.pending.empty()) << c.typed;
        EXPECT_EQ(gatherer.Pending(), "") << c.typed;
    }
}
