// Conversion of the little-endian UTF-16 text of compiled resources to UTF-8.
#include "resource_text.h"

#include "unicode_text.h"

namespace qx {

namespace {

uint32_t UnitAt(const uint8_t* le16, size_t i) {
    return static_cast<uint32_t>(le16[2 * i]) | static_cast<uint32_t>(le16[2 * i + 1]) << 8;
}

} // namespace

std::string Utf16LeToUtf8(const uint8_t* le16, size_t units) {
    constexpr uint32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const uint32_t u = UnitAt(le16, i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            const uint32_t low = UnitAt(le16, i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                kernel::appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        kernel::appendUtf8(out, u >= 0xD800 && u < 0xE000 ? kReplacement : u);
    }
    return out;
}

int Utf16LeToUtf8Bounded(const uint8_t* le16, size_t units, char* buf, int size) {
    if (size <= 0)
        return 0;
    constexpr uint32_t kReplacement = 0xFFFD;
    const size_t room = static_cast<size_t>(size - 1);
    size_t n = 0;
    for (size_t i = 0; i < units; ++i) {
        uint32_t cp = UnitAt(le16, i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units) {
            const uint32_t low = UnitAt(le16, i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (cp >= 0xD800 && cp < 0xE000)
            cp = kReplacement;
        const size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (n + length > room)
            break;
        if (length == 1) {
            buf[n++] = static_cast<char>(cp);
            continue;
        }
        std::string encoded;
        kernel::appendUtf8(encoded, cp);
        encoded.copy(buf + n, encoded.size());
        n += encoded.size();
    }
    buf[n] = '\0';
    return static_cast<int>(n);
}

int CopyUtf8Bounded(const std::string& utf8, char* buf, int size) {
    if (size <= 0)
        return 0;
    size_t n = utf8.size();
    if (n > static_cast<size_t>(size - 1)) {
        n = static_cast<size_t>(size - 1);
        // Step back over continuation bytes so that the cut falls before a lead byte.
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    }
    utf8.copy(buf, n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

} // namespace qx
