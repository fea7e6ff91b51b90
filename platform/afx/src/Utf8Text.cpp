// UTF-8 character helpers of the string class.
#include "Utf8Text.h"

#include <string.h>

namespace qxafx {

namespace {

// Splits byte strings into UTF-8 characters and maps the case of ASCII and two-byte Latin letters
// in place. CharLength does the splitting, and CharInSet walks a set with it, comparing whole
// characters. MapCase takes one character at a time, passes it to ToUpperCodePoint or
// ToLowerCodePoint and writes the result back over the same bytes.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes a two-byte sequence at p into *cp; false when p does not start one.
bool DecodeTwo(const unsigned char* p, unsigned* cp) {
    if (p[0] < 0xC2 || p[0] > 0xDF || !IsContinuation(p[1]))
        return false;
    *cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    return true;
}

void EncodeTwo(unsigned cp, unsigned char* p) {
    p[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    p[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
}

} // namespace

int CharLength(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    int need;
    if (p[0] == 0)
        return 0;
    if (p[0] < 0x80)
        return 1;
    if (p[0] >= 0xC2 && p[0] <= 0xDF)
        need = 1;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF)
        need = 2;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4)
        need = 3;
    else
        return 1;
    // A zero byte is no continuation byte, so a sequence cut short by the terminator ends the loop
    // there: E2 82 00 counts 1, not 3.
    for (int i = 1; i <= need; ++i)
        if (!IsContinuation(p[i]))
            return 1;
    return need + 1;
}

bool CharInSet(const char* p, int len, const char* set) {
    if (set == nullptr)
        return false;
    for (int n; (n = CharLength(set)) != 0; set += n)
        if (n == len && memcmp(p, set, static_cast<size_t>(n)) == 0)
            return true;
    return false;
}

unsigned ToUpperCodePoint(unsigned cp) {
    if (cp >= 'a' && cp <= 'z')
        return cp - 0x20;
    // 0xF7, the division sign, lies among the lowercase letters but has no case.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        return cp - 0x20;
    if (cp == 0xFF)
        return 0x178;
    // U+0130 and U+0131 (dotted / dotless i) pair with ASCII letters instead.
    if ((cp >= 0x100 && cp <= 0x12F) || (cp >= 0x132 && cp <= 0x137) ||
        (cp >= 0x14A && cp <= 0x177))
        return cp & ~1u;
    // In these two ranges the uppercase letter is the odd one, so 0x13A gives 0x139; in the ranges
    // above it is the even one.
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E))
        return (cp & 1u) ? cp : cp - 1;
    return cp;
}

unsigned ToLowerCodePoint(unsigned cp) {
    if (cp >= 'A' && cp <= 'Z')
        return cp + 0x20;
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
    auto* p = reinterpret_cast<unsigned char*>(s);
    auto* end = p + len;
    while (p < end) {
        unsigned cp;
        if (*p < 0x80) {
            *p = static_cast<unsigned char>(upper ? ToUpperCodePoint(*p) : ToLowerCodePoint(*p));
            ++p;
        } else if (end - p >= 2 && DecodeTwo(p, &cp)) {
            EncodeTwo(upper ? ToUpperCodePoint(cp) : ToLowerCodePoint(cp), p);
            p += 2;
        } else {
            // Bytes of longer sequences pass unchanged, since neither their lead nor their
            // continuation bytes lie in DecodeTwo's lead range C2 to DF.
            ++p;
        }
    }
}

} // namespace qxafx
