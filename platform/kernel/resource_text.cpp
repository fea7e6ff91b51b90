// Conversion of the little-endian UTF-16 text of compiled resources to UTF-8.
#include "resource_text.h"

#include "utf8.h"

#include <cstring>

namespace qx {

namespace {

uint32_t UnitAt(const uint8_t* le16, size_t i) {
    return static_cast<uint32_t>(le16[2 * i]) | static_cast<uint32_t>(le16[2 * i + 1]) << 8;
}

// The code point of the character at unit `i`, moving `i` past it: a surrogate pair is one
// character, an unpaired surrogate is U+FFFD.
uint32_t NextCodePoint(const uint8_t* le16, size_t units, size_t& i) {
    const uint32_t unit = UnitAt(le16, i++);
    if (unit >= 0xD800 && unit < 0xDC00 && i < units) {
        const uint32_t low = UnitAt(le16, i);
        if (low >= 0xDC00 && low < 0xE000) {
            ++i;
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return unit >= 0xD800 && unit < 0xE000 ? text::utf8::kReplacement : unit;
}

} // namespace

std::string Utf16LeToUtf8(const uint8_t* le16, size_t units) {
    std::string out;
    out.reserve(units);
    for (size_t i = 0; i < units;)
        text::utf8::Append(out, NextCodePoint(le16, units, i));
    return out;
}

int Utf16LeToUtf8Bounded(const uint8_t* le16, size_t units, char* buf, int size) {
    if (size <= 0)
        return 0;
    const size_t room = static_cast<size_t>(size - 1);
    size_t n = 0;
    for (size_t i = 0; i < units;) {
        char bytes[4];
        const size_t length = text::utf8::Encode(NextCodePoint(le16, units, i), bytes);
        // The cut falls before the first character that does not fit whole.
        if (n + length > room)
            break;
        std::memcpy(buf + n, bytes, length);
        n += length;
    }
    buf[n] = '\0';
    return static_cast<int>(n);
}

} // namespace qx
