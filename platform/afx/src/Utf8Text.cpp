// UTF-8 character helpers of the string class.
#include "Utf8Text.h"

#include <string.h>

#include <string>
#include <string_view>

#include "utf8.h"

namespace qx::afx {

namespace utf8 = qx::text::utf8;

// Measures, compares and case-maps UTF-8 text one character at a time, leaving the decoding to
// qx::text::utf8. CharInSet steps through its set by CharLength, and MapCase sends each decoded
// character through one of the two code point functions and encodes the result again.
int CharLength(const char* s) {
    // A character is at most four bytes: the bytes up to the terminator, four at most, decide.
    const std::string_view text(s, strnlen(s, 4));
    return static_cast<int>(utf8::Next(text, 0));
}

bool CharInSet(const char* p, int len, const char* set) {
    if (set == nullptr)
        return false;
    // Whole characters are compared, length first, so a byte inside a longer character cannot
    // match. The terminator's length of 0 ends the walk.
    for (int n; (n = CharLength(set)) != 0; set += n)
        if (n == len && memcmp(p, set, static_cast<size_t>(n)) == 0)
            return true;
    return false;
}

unsigned ToUpperCodePoint(unsigned cp) {
    if (cp >= 'a' && cp <= 'z')
        return cp - 0x20;
    // Lower case lies 0x20 above upper case here: 0xE9 becomes 0xC9. 0xF7 is the division sign,
    // not a letter.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        return cp - 0x20;
    if (cp == 0xFF)
        return 0x178;
    // U+0130 and U+0131 (dotted / dotless i) pair with ASCII letters instead.
    if ((cp >= 0x100 && cp <= 0x12F) || (cp >= 0x132 && cp <= 0x137) ||
        (cp >= 0x14A && cp <= 0x177))
        return cp & ~1u;
    // In these ranges the upper case letter is the odd one, the reverse of the ranges above: 0x13A
    // becomes 0x139.
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E))
        return (cp & 1u) ? cp : cp - 1;
    return cp;
}

unsigned ToLowerCodePoint(unsigned cp) {
    if (cp >= 'A' && cp <= 'Z')
        return cp + 0x20;
    // 0xD7 is the multiplication sign and has no lower case.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    if (cp == 0x178)
        return 0xFF;
    if ((cp >= 0x100 && cp <= 0x12F) || (cp >= 0x132 && cp <= 0x137) ||
        (cp >= 0x14A && cp <= 0x177))
        return cp | 1u;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E))
        return (cp & 1u) ? cp + 1 : cp;
    return cp;
}

void MapCase(char* s, size_t len, bool upper) {
    const std::string_view text(s, len);
    std::string mapped;
    for (size_t at = 0; at < len;) {
        const size_t start = at;
        uint32_t cp = 0;
        // Bytes that do not decode are stepped over and stay as they are.
        if (!utf8::TryDecode(text, at, cp)) {
            at = utf8::Next(text, at);
            continue;
        }
        mapped.clear();
        utf8::Append(mapped, upper ? ToUpperCodePoint(cp) : ToLowerCodePoint(cp));
        // Only a result of equal length is written back, so later bytes never have to move.
        if (mapped.size() == at - start)
            memcpy(s + start, mapped.data(), mapped.size());
    }
}

} // namespace qx::afx
