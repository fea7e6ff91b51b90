// The one reading and writing of UTF-8 text.
#include "utf8.h"

namespace qx::text::utf8 {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

unsigned char ByteAt(std::string_view text, size_t at) {
    return static_cast<unsigned char>(text[at]);
}

// Whether `byte` may follow `lead` as the second byte of a sequence: the ranges that rule out
// overlong forms (after E0 and F0), surrogates (after ED) and code points past U+10FFFF (F4).
bool MaySecond(unsigned char lead, unsigned char byte) {
    switch (lead) {
    case 0xE0:
        return byte >= 0xA0 && byte <= 0xBF;
    case 0xED:
        return byte >= 0x80 && byte <= 0x9F;
    case 0xF0:
        return byte >= 0x90 && byte <= 0xBF;
    case 0xF4:
        return byte >= 0x80 && byte <= 0x8F;
    default:
        return IsContinuation(byte);
    }
}

// How many bytes from `offset` on begin a well-formed sequence (at least 1): the whole
// sequence when it is complete, else the longest start of one, or 1 for a byte that starts
// none.
size_t PrefixLength(std::string_view text, size_t offset, bool& complete) {
    const unsigned char lead = ByteAt(text, offset);
    const size_t length = SequenceLength(lead);
    complete = lead < 0x80;
    if (length == 1)
        return 1;
    size_t end = offset + 1;
    if (end < text.size() && MaySecond(lead, ByteAt(text, end))) {
        ++end;
        while (end < offset + length && end < text.size() && IsContinuation(ByteAt(text, end)))
            ++end;
    }
    complete = end == offset + length;
    return end - offset;
}

} // namespace

size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    return 1;
}

bool TryDecode(std::string_view text, size_t& offset, uint32_t& codePoint) {
    if (offset >= text.size())
        return false;
    bool complete = false;
    const size_t length = PrefixLength(text, offset, complete);
    if (!complete)
        return false;
    const unsigned char lead = ByteAt(text, offset);
    uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i)
        value = (value << 6) | (ByteAt(text, offset + i) & 0x3Fu);
    codePoint = value;
    offset += length;
    return true;
}

uint32_t Decode(std::string_view text, size_t& offset) {
    uint32_t codePoint = 0;
    if (TryDecode(text, offset, codePoint))
        return codePoint;
    offset = Next(text, offset);
    return kReplacement;
}

size_t Encode(uint32_t codePoint, char (&out)[4]) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        codePoint = kReplacement;
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

void Append(std::string& out, uint32_t codePoint) {
    char bytes[4];
    out.append(bytes, Encode(codePoint, bytes));
}

bool IsValid(std::string_view text, size_t* badOffset) {
    size_t offset = 0;
    uint32_t codePoint = 0;
    while (offset < text.size()) {
        if (!TryDecode(text, offset, codePoint)) {
            if (badOffset)
                *badOffset = offset;
            return false;
        }
    }
    return true;
}

size_t Next(std::string_view text, size_t offset) {
    if (offset >= text.size())
        return text.size();
    offset = FloorBoundary(text, offset);
    bool complete = false;
    return offset + PrefixLength(text, offset, complete);
}

size_t Previous(std::string_view text, size_t offset) {
    if (offset == 0)
        return 0;
    if (offset > text.size())
        offset = text.size();
    return FloorBoundary(text, offset - 1);
}

size_t FloorBoundary(std::string_view text, size_t offset) {
    if (offset >= text.size())
        return text.size();
    // A character is at most four bytes: the nearest start at most three bytes back whose
    // character covers `offset`, else `offset` is a character of its own.
    for (size_t back = 1; back <= 3 && back <= offset; ++back) {
        if (!IsContinuation(ByteAt(text, offset - back + 1)))
            break;
        const size_t start = offset - back;
        if (IsContinuation(ByteAt(text, start)))
            continue;
        bool complete = false;
        return start + PrefixLength(text, start, complete) > offset ? start : offset;
    }
    return offset;
}

size_t Count(std::string_view text) {
    size_t count = 0;
    for (size_t offset = 0; offset < text.size(); offset = Next(text, offset))
        ++count;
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
    for (size_t at = 0; at < offset; at = Next(text, at))
        ++index;
    return index;
}

size_t CutLength(std::string_view text, size_t maxBytes) {
    return maxBytes >= text.size() ? text.size() : FloorBoundary(text, maxBytes);
}

TypedBytes LetterGatherer::Add(unsigned char byte) {
    TypedBytes typed;
    if (!m_pending.empty()) {
        const std::string_view begun = m_pending;
        const bool continues =
            begun.size() == 1 ? MaySecond(ByteAt(begun, 0), byte) : IsContinuation(byte);
        if (continues) {
            m_pending += static_cast<char>(byte);
            if (m_pending.size() == SequenceLength(ByteAt(m_pending, 0))) {
                typed.letter.swap(m_pending);
                m_pending.clear();
            }
            return typed;
        }
        typed.badCharacters += Flush() ? 1 : 0;
    }
    if (byte < 0x80)
        typed.letter.assign(1, static_cast<char>(byte));
    else if (SequenceLength(byte) == 1)
        ++typed.badCharacters;
    else
        m_pending.assign(1, static_cast<char>(byte));
    return typed;
}

bool LetterGatherer::Flush() {
    const bool bad = !m_pending.empty();
    m_pending.clear();
    return bad;
}

} // namespace qx::text::utf8
