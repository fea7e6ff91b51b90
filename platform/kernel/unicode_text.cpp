// Strict conversions between UTF-8 and UTF-16LE.
#include "unicode_text.h"

#include <cstdint>

namespace qx::kernel {

namespace {

// Decodes the sequence at text[*pos]; false when it is malformed.
bool decodeUtf8(std::string_view text, size_t* pos, uint32_t* cp) {
    // char may be signed, so bytes are made unsigned before the range comparisons below.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(*pos);
    size_t length;
    uint32_t min;
    if (lead < 0x80) {
        *cp = lead;
        ++*pos;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        // `min` is the smallest code point that needs this length.
        length = 2, min = 0x80, *cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, *cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, *cp = lead & 0x07;
    } else {
        return false;
    }
    // Callers keep *pos below the size, so the subtraction cannot wrap. Every failure leaves *pos
    // at the lead byte, which isValidUtf8 reports as the bad offset.
    if (text.size() - *pos < length)
        return false;
    for (size_t i = 1; i < length; ++i) {
        unsigned char c = byte(*pos + i);
        if ((c & 0xC0) != 0x80)
            return false;
        *cp = (*cp << 6) | (c & 0x3F);
    }
    // This catches what the lead byte alone does not: E0 80 80 decodes to 0, below 0x800; ED A0 80
    // gives the surrogate U+D800; F4 90 80 80 gives 0x110000.
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF))
        return false;
    *pos += length;
    return true;
}

// The low byte goes first, so U+20AC is written as AC 20. The unit must fit in 16 bits.
void appendUnit(std::string& out, uint32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

} // namespace

// The length follows from the size of the code point: U+20AC takes the three-byte branch and
// becomes E2 82 AC. Surrogates are not checked for here, so callers must filter them out.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isValidUtf8(std::string_view text, size_t* badOffset) {
    size_t pos = 0;
    uint32_t cp;
    while (pos < text.size()) {
        if (!decodeUtf8(text, &pos, &cp)) {
            if (badOffset)
                *badOffset = pos;
            return false;
        }
    }
    return true;
}

bool utf8ToUtf16Le(std::string_view text, std::string& out) {
    // The text is converted into a separate string so that a fault found halfway leaves `out`
    // untouched.
    std::string units;
    // Two output bytes per input byte is an upper bound: one to three bytes make one unit, and
    // four bytes make two.
    units.reserve(text.size() * 2);
    size_t pos = 0;
    uint32_t cp;
    while (pos < text.size()) {
        if (!decodeUtf8(text, &pos, &cp))
            return false;
        if (cp < 0x10000) {
            appendUnit(units, cp);
        } else {
            // The 20 bits left after the subtraction are split into two halves of ten. U+1F600
            // leaves 0xF600, which gives the units D83D and DE00.
            cp -= 0x10000;
            appendUnit(units, 0xD800 | (cp >> 10));
            appendUnit(units, 0xDC00 | (cp & 0x3FF));
        }
    }
    out += units;
    return true;
}

Utf16Fault utf16LeToUtf8(std::string_view bytes, std::string& out, size_t* badOffset) {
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
        // A low surrogate is consumed together with its high one below, so one met here has no
        // partner.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return fail(Utf16Fault::LoneSurrogate, i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate needs four bytes. With three left, the fault is the half unit at i
            // + 2; with two left, it is the surrogate itself at i.
            if (i + 3 >= bytes.size())
                return fail(i + 2 < bytes.size() ? Utf16Fault::TruncatedUnit
                                                 : Utf16Fault::LoneSurrogate,
                            i + 2 < bytes.size() ? i + 2 : i);
            uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return fail(Utf16Fault::LoneSurrogate, i);
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            // Together with the loop's own step this passes all four bytes of the pair.
            i += 2;
            continue;
        }
        appendUtf8(out, unit);
    }
    // A byte remains here when the input length is odd.
    if (i < bytes.size())
        return fail(Utf16Fault::TruncatedUnit, i);
    return Utf16Fault::None;
}

} // namespace qx::kernel
