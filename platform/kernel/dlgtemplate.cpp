// Reading plain and extended dialog templates into plain data for the window system.
#include "resource_text.h"

#include <windows.h>
#include <qx/dlgtemplate.h>

#include <new>

namespace qx {

namespace {

// Decodes a dialog template from a raw block of memory into a DialogTemplate with UTF-8 texts.
// ParseDialogTemplate wraps the block in a Reader, ReadTemplate takes the header from it, and
// ReadItem then runs once per control. They share the Reader's position, so fields must be read in
// exactly the order in which they are stored. The first read that fails ends the parse, and the
// caller is left with an empty template.
constexpr DWORD kSetFont = 0x40; // DS_SETFONT
constexpr WORD kExtendedSignature = 0xFFFF;
constexpr WORD kNormalWeight = 400;
constexpr BYTE kDefaultCharset = 1;

// A bounded little-endian reader; every read fails once the data runs out.
class Reader {
public:
    Reader(const void* data, size_t size) : m_p(static_cast<const uint8_t*>(data)), m_size(size) {}

    bool Word(WORD& v) {
        // m_pos never passes m_size, so this subtraction cannot wrap; the other reads rely on the
        // same rule.
        if (m_size - m_pos < 2)
            return false;
        // Low byte first: the bytes 34 12 give 0x1234. Reading bytes also puts no alignment demand
        // on the data.
        v = static_cast<WORD>(m_p[m_pos] | m_p[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }

    bool Dword(DWORD& v) {
        WORD lo = 0, hi = 0;
        // Checks all four bytes up front, so a failed read does not consume the low half.
        if (m_size - m_pos < 4 || !Word(lo) || !Word(hi))
            return false;
        v = static_cast<DWORD>(lo) | static_cast<DWORD>(hi) << 16;
        return true;
    }

    bool Short(short& v) {
        WORD w = 0;
        if (!Word(w))
            return false;
        v = static_cast<short>(w);
        return true;
    }

    bool Byte(BYTE& v) {
        if (m_size - m_pos < 1)
            return false;
        v = m_p[m_pos++];
        return true;
    }

    bool Bytes(size_t n, std::vector<BYTE>& out) {
        if (m_size - m_pos < n)
            return false;
        out.assign(m_p + m_pos, m_p + m_pos + n);
        m_pos += n;
        return true;
    }

    // A zero-terminated UTF-16 text.
    bool Text(std::string& out) {
        size_t units = 0;
        for (;;) {
            // Makes sure the unit about to be tested lies inside the data, so a text without a
            // terminator fails instead of running past the end. For 41 00 00 00, units ends as 1
            // and the position moves by 4.
            if ((m_size - m_pos) / 2 < units + 1)
                return false;
            const size_t at = m_pos + 2 * units;
            if (m_p[at] == 0 && m_p[at + 1] == 0)
                break;
            ++units;
        }
        out = Utf16LeToUtf8(m_p + m_pos, units);
        m_pos += 2 * (units + 1);
        return true;
    }

    // A field that is absent (0x0000), an ordinal (0xFFFF, value) or a text.
    bool TextOrOrdinal(std::string& text, WORD& ordinal, bool& isOrdinal) {
        WORD first = 0;
        if (m_size - m_pos < 2)
            return false;
        const size_t start = m_pos;
        Word(first);
        text.clear();
        ordinal = 0;
        isOrdinal = first == 0xFFFF;
        if (isOrdinal)
            return Word(ordinal);
        if (first == 0)
            return true;
        // The word just read was the first character of a text, so step back and read it again as
        // part of that text.
        m_pos = start;
        return Text(text);
    }

    // Items start on a DWORD boundary of the template.
    bool AlignDword() {
        // Rounds the offset from the start of the data, not the memory address: 18 becomes 20, and
        // 20 stays.
        const size_t aligned = (m_pos + 3) & ~static_cast<size_t>(3);
        if (aligned > m_size)
            return false;
        m_pos = aligned;
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_size;
    size_t m_pos = 0;
};

// Atoms 0x80 to 0x85 index the table, so 0x82 is "Static". Any other atom becomes '#' and its
// decimal number: 0x90 gives "#144".
std::string PredefinedClassName(WORD atom) {
    static const char* const kNames[] = {"Button",  "Edit",      "Static",
                                         "ListBox", "ScrollBar", "ComboBox"};
    if (atom >= 0x80 && atom <= 0x85)
        return kNames[atom - 0x80];
    return "#" + std::to_string(atom);
}

bool ReadClass(Reader& r, std::string& name, WORD& atom) {
    bool isOrdinal = false;
    if (!r.TextOrOrdinal(name, atom, isOrdinal))
        return false;
    if (isOrdinal)
        name = PredefinedClassName(atom);
    return true;
}

bool ReadItem(Reader& r, bool extended, DialogItemTemplate& item) {
    if (!r.AlignDword())
        return false;
    // The two formats order these fields differently: extended items begin with the help id and
    // put exStyle before style, plain items begin with style. The item id also differs, 32 bits
    // against 16.
    if (extended) {
        if (!r.Dword(item.helpId) || !r.Dword(item.exStyle) || !r.Dword(item.style))
            return false;
    } else if (!r.Dword(item.style) || !r.Dword(item.exStyle)) {
        return false;
    }
    if (!r.Short(item.x) || !r.Short(item.y) || !r.Short(item.cx) || !r.Short(item.cy))
        return false;
    if (extended) {
        if (!r.Dword(item.id))
            return false;
    } else {
        WORD id = 0;
        if (!r.Word(id))
            return false;
        item.id = id;
    }
    if (!ReadClass(r, item.className, item.classAtom))
        return false;
    if (!r.TextOrOrdinal(item.text, item.textOrdinal, item.textIsOrdinal))
        return false;
    // The creation data: a byte count, then that many bytes.
    WORD extra = 0;
    // A count of zero is valid and leaves the creation data empty.
    return r.Word(extra) && r.Bytes(extra, item.creationData);
}

bool ReadTemplate(Reader& r, DialogTemplate& t) {
    WORD version = 0, signature = 0;
    {
        // Looks ahead on a copy, so r stays at the start: in a plain template these four bytes are
        // the style and must be read again. The bytes 01 00 FF FF mark an extended template.
        Reader probe = r;
        if (!probe.Word(version) || !probe.Word(signature))
            return false;
    }
    t.extended = version == 1 && signature == kExtendedSignature;
    WORD count = 0;
    if (t.extended) {
        if (!r.Word(version) || !r.Word(signature) || !r.Dword(t.helpId) || !r.Dword(t.exStyle) ||
            !r.Dword(t.style))
            return false;
    } else if (!r.Dword(t.style) || !r.Dword(t.exStyle)) {
        return false;
    }
    if (!r.Word(count) || !r.Short(t.x) || !r.Short(t.y) || !r.Short(t.cx) || !r.Short(t.cy))
        return false;

    bool isOrdinal = false;
    if (!r.TextOrOrdinal(t.menuName, t.menuOrdinal, isOrdinal))
        return false;
    // Overwrites the flag left by the menu field, so the test below concerns the class alone.
    if (!r.TextOrOrdinal(t.className, t.classAtom, isOrdinal))
        return false;
    if (isOrdinal)
        t.className = PredefinedClassName(t.classAtom);
    if (!r.Text(t.title))
        return false;

    // The font fields are present only when this style bit is set; reading them without it would
    // consume bytes of the first item.
    t.hasFont = (t.style & kSetFont) != 0;
    if (t.hasFont) {
        if (!r.Word(t.pointSize))
            return false;
        if (t.extended) {
            BYTE italic = 0;
            if (!r.Word(t.weight) || !r.Byte(italic) || !r.Byte(t.charset))
                return false;
            t.italic = italic != 0;
        } else {
            // Plain templates store only the size and face name, so weight and charset get
            // defaults.
            t.weight = kNormalWeight;
            t.charset = kDefaultCharset;
        }
        if (!r.Text(t.faceName))
            return false;
    }

    // Items are appended one by one, so a bogus count cannot allocate ahead of the data.
    for (WORD i = 0; i < count; ++i) {
        DialogItemTemplate item;
        if (!ReadItem(r, t.extended, item))
            return false;
        t.items.push_back(std::move(item));
    }
    return true;
}

} // namespace

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out) {
    // Cleared before any check, so no failure leaves old contents behind.
    out = DialogTemplate{};
    if (data == nullptr)
        return false;
    try {
        Reader r(data, size);
        // Filled separately and moved out only on success, so a partly read template never reaches
        // the caller. Bytes after the last item are ignored.
        DialogTemplate t;
        if (!ReadTemplate(r, t))
            return false;
        out = std::move(t);
        return true;
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like malformed data.
        return false;
    }
}

} // namespace qx
