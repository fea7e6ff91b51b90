// Strict conversions between UTF-8 and UTF-16LE.
#include "unicode_text.h"

#include <cstdint>

namespace qx::kernel {

namespace {

// The low byte goes first, so U+20AC is written as AC 20. The unit must fit in 16 bits.
void appendUnit(std::string& out, uint32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

} // namespace

bool Utf8ToUtf16Le(std::string_view text, std::string& out) {
    std::string units;
    units.reserve(text.size() * 2);
    size_t pos = 0;
    uint32_t cp = 0;
    while (pos < text.size()) {
        if (!qx::text::utf8::TryDecode(text, pos, cp))
            return false;
        if (cp < 0x10000) {
            appendUnit(units, cp);
        } else {
            cp -= 0x10000;
            appendUnit(units, 0xD800 | (cp >> 10));
            appendUnit(units, 0xDC00 | (cp & 0x3FF));
        }
    }
    out += units;
    return true;
}

Utf16Fault Utf16LeToUtf8(std::string_view bytes, std::string& out, size_t* badOffset) {
    auto unitAt = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    auto fail = [&](Utf16Fault fault, size_t at) {
        if (badOffset)
            *badOffset = at;
        return fault;
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = unitAt(i);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return fail(Utf16Fault::LoneSurrogate, i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= bytes.size())
                return fail(i + 2 < bytes.size() ? Utf16Fault::TruncatedUnit
                                                 : Utf16Fault::LoneSurrogate,
                            i + 2 < bytes.size() ? i + 2 : i);
            uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return fail(Utf16Fault::LoneSurrogate, i);
            qx::text::utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
            continue;
        }
        qx::text::utf8::Append(out, unit);
    }
    if (i < bytes.size())
        return fail(Utf16Fault::TruncatedUnit, i);
    return Utf16Fault::None;
}

} // namespace qx::kernel
