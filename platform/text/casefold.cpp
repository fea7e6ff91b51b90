// The one case folding of names.
#include "casefold.h"

#include "utf8.h"

namespace qx::text {

namespace {

// Folds the character at `at` into `out` and answers its length in bytes (1 or 2). Every
// folded letter has a one- or two-byte form; any other byte is kept, one at a time.
size_t FoldAt(std::string_view text, size_t at, unsigned char out[2]) {
    size_t end = at;
    uint32_t codePoint = 0;
    if (utf8::TryDecode(text, end, codePoint) && end - at <= 2) {
        std::string folded;
        utf8::Append(folded, FoldCodePoint(codePoint));
        out[0] = static_cast<unsigned char>(folded[0]);
        if (folded.size() == 2)
            out[1] = static_cast<unsigned char>(folded[1]);
        return folded.size();
    }
    out[0] = static_cast<unsigned char>(text[at]);
    return 1;
}

// Reads a text one folded byte at a time.
class FoldedBytes {
public:
    explicit FoldedBytes(std::string_view text) : m_text(text) {}

    // The text may be used up while the second byte of its last character still waits in m_bytes,
    // so both conditions are needed.
    bool AtEnd() const { return m_next == m_count && m_at == m_text.size(); }

    // Must not be called once AtEnd() is true, as the refill would read past the text.
    unsigned char Get() {
        if (m_next == m_count) {
            m_count = FoldAt(m_text, m_at, m_bytes);
            m_at += m_count;
            m_next = 0;
        }
        return m_bytes[m_next++];
    }

private:
    // This is a view, not a copy: the text must outlive the reader.
    std::string_view m_text;
    size_t m_at = 0;
    unsigned char m_bytes[2] = {};
    // m_next equal to m_count means that the buffer is drained. Both start at 0, so the first
    // Get() fills it.
    size_t m_count = 0;
    size_t m_next = 0;
};

} // namespace

uint32_t FoldCodePoint(uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z')
        return cp + 0x20;
    if (cp < 0xC0)
        return cp;
    // U+00D7 is the multiplication sign, not a letter. U+00DF lies past the range and stays as it
    // is.
    if (cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    // Latin Extended-A pairs a capital with the small letter after it, even with odd, except
    // in the runs U+0139..U+0148 and U+0179..U+017E, where the capital is odd.
    if (cp >= 0x100 && cp <= 0x137)
        return cp | 1;
    // U+0139 becomes U+013A, while an even code point is already the small letter.
    if (cp >= 0x139 && cp <= 0x148)
        return (cp & 1) ? cp + 1 : cp;
    if (cp >= 0x14A && cp <= 0x177)
        return cp | 1;
    // This capital's small letter lies in Latin-1, outside the pairs.
    if (cp == 0x178)
        return 0xFF;
    if (cp >= 0x179 && cp <= 0x17E)
        return (cp & 1) ? cp + 1 : cp;
    // U+03A2 is an unassigned gap among the Greek capitals.
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2)
        return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 0x50;
    if (cp >= 0x410 && cp <= 0x42F)
        return cp + 0x20;
    return cp;
}

std::string FoldName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    unsigned char bytes[2];
    for (size_t at = 0; at < name.size();) {
        // FoldAt writes as many bytes as it consumes, so `n` serves both the output and the step.
        const size_t n = FoldAt(name, at, bytes);
        out.append(reinterpret_cast<const char*>(bytes), n);
        at += n;
    }
    return out;
}

int CompareFolded(std::string_view a, std::string_view b) {
    FoldedBytes ra(a), rb(b);
    while (!ra.AtEnd() && !rb.AtEnd()) {
        const unsigned char ca = ra.Get(), cb = rb.Get();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" comes before "ABC".
    return ra.AtEnd() == rb.AtEnd() ? 0 : (ra.AtEnd() ? -1 : 1);
}

bool EqualsFolded(std::string_view a, std::string_view b) {
    // Folding preserves length, so differing sizes settle the answer without reading the texts.
    return a.size() == b.size() && CompareFolded(a, b) == 0;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    FoldedBytes rt(text), rp(prefix);
    while (!rp.AtEnd()) {
        // The end test must precede Get(). A text shorter than the prefix fails here, and an empty
        // prefix matches any text.
        if (rt.AtEnd() || rt.Get() != rp.Get())
            return false;
    }
    return true;
}

} // namespace qx::text
