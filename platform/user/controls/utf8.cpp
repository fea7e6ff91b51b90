// Character boundaries of UTF-8 text.
#include "utf8.h"

namespace qx::controls::utf8 {

namespace {

// Finds character boundaries in UTF-8 text that may be malformed, and converts between code points
// and bytes. SequenceLength tells how many bytes a lead promises, and Next takes only the
// continuation bytes that are really there. FloorBoundary and Next call each other: one asks
// whether a lead reaches the offset, the other first moves its offset to a character start.
// Counting and indexing step with Next from the start of the text, so their cost grows with its
// length.
bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    // C0, C1 and the bytes from F5 up begin no well-formed sequence, so they fall through to 1
    // like stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    return 1;
}

size_t Next(std::string_view text, size_t offset) {
    if (offset >= text.size()) {
        return text.size();
    }
    offset = FloorBoundary(text, offset);
    const size_t length = SequenceLength(static_cast<unsigned char>(text[offset]));
    size_t end = offset + 1;
    // Only well-formed continuation bytes join the character.
    while (end < offset + length && end < text.size() &&
           IsContinuation(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    return end;
}

size_t Previous(std::string_view text, size_t offset) {
    if (offset == 0) {
        return 0;
    }
    if (offset > text.size()) {
        offset = text.size();
    }
    return FloorBoundary(text, offset - 1);
}

size_t FloorBoundary(std::string_view text, size_t offset) {
    if (offset >= text.size()) {
        return text.size();
    }
    // Walk back over at most three continuation bytes to a lead whose sequence covers offset.
    for (size_t back = 1; back <= 3 && back <= offset; ++back) {
        if (!IsContinuation(static_cast<unsigned char>(text[offset - back + 1]))) {
            break;
        }
        const size_t start = offset - back;
        const unsigned char lead = static_cast<unsigned char>(text[start]);
        if (IsContinuation(lead)) {
            continue;
        }
        // The byte at start is no continuation byte, so the floor inside Next returns it at once
        // and the recursion ends. For E2 82 AC and offset 2, the walk passes 82, reaches E2, and
        // Next gives 3, which is past 2, so the result is 0. A lead too short to reach the offset
        // leaves a stray byte that is its own character.
        return Next(text, start) > offset ? start : offset;
    }
    return offset;
}

size_t Count(std::string_view text) {
    size_t count = 0;
    for (size_t offset = 0; offset < text.size(); offset = Next(text, offset)) {
        ++count;
    }
    return count;
}

size_t OffsetOfIndex(std::string_view text, size_t index) {
    size_t offset = 0;
    while (index > 0 && offset < text.size()) {
        offset = Next(text, offset);
        --index;
    }
    return offset;
}

size_t IndexOfOffset(std::string_view text, size_t offset) {
    offset = FloorBoundary(text, offset);
    size_t index = 0;
    for (size_t at = 0; at < offset; at = Next(text, at)) {
        ++index;
    }
    return index;
}

void Append(std::string& out, uint32_t codePoint) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
        codePoint = 0xFFFD;
    }
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+20AC, for example, splits into 2, 02 and 2C and gives E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

uint32_t Decode(std::string_view text, size_t& offset) {
    // The byte is read without a check, so offset must be below the text's size.
    const auto lead = static_cast<unsigned char>(text[offset]);
    const size_t end = Next(text, offset);
    const size_t length = SequenceLength(lead);
    // A sequence cut short has fewer bytes than its lead promises; only the lead is consumed, and
    // the rest is decoded on later calls.
    if (end - offset != length || length == 1) {
        ++offset;
        return lead;
    }
    // The mask keeps the lead's payload bits: length 2 gives 1F, 3 gives 0F and 4 gives 07.
    uint32_t codePoint = lead & (0x7F >> length);
    for (size_t i = offset + 1; i < end; ++i) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    offset = end;
    return codePoint;
}

} // namespace qx::controls::utf8
