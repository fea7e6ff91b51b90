// Reading and writing the registry's text file format.
#include "registry_format.h"

#include "unicode_text.h"

#include <cstdio>

namespace qx::kernel {

namespace {

// Compared with the line's length after a byte and its comma, so a wrapped line runs slightly past
// it.
constexpr size_t kHexWrapColumn = 76;

// Text types whose hex data the header's encoding applies to.
bool isTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The view borrows the vector's memory and holds only until the vector is changed.
std::string_view asText(const std::vector<BYTE>& data) {
    return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s) {
    // Dropping '\r' here lets LineReader split at '\n' alone and still read CRLF files.
    while (!s.empty() && (isSpace(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a character that is no hex digit, so callers must test the sign before using the
    // result.
    return -1;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && FoldName(s.substr(0, prefix.size())) == prefix;
}

// Splits the text into lines, keeping track of the line number for errors.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_rest(text) {}

    // "a\nb\n" gives two lines, not three, while an empty text gives one empty line. The lines are
    // views into the text passed to the constructor, which must outlive them.
    bool next(std::string_view* line) {
        if (m_done)
            return false;
        size_t end = m_rest.find('\n');
        if (end == std::string_view::npos) {
            *line = trimRight(m_rest);
            m_done = true;
        } else {
            *line = trimRight(m_rest.substr(0, end));
            m_rest.remove_prefix(end + 1);
            m_done = m_rest.empty(); // a final line break ends the last line, not a new one
        }
        // Counted as the line is handed out, so number() is the 1-based number of the line last
        // returned.
        ++m_number;
        return true;
    }
    size_t number() const { return m_number; }

private:
    std::string_view m_rest;
    size_t m_number = 0;
    bool m_done = false;
};

class Parser {
public:
    Parser(std::string_view text, RegistryTree& tree) : m_lines(text), m_tree(tree) {}

    // Reads the text; *header is the header it starts with.
    std::optional<RegParseError> run(RegHeader* header) {
        std::string_view line;
        if (!m_lines.next(&line))
            return std::nullopt;
        // Trailing blanks are already trimmed but leading ones are not, so the header must start
        // at the first column of the first line.
        if (line == kRegistryHeader) {
            m_header = RegHeader::Version5;
        } else if (line == kRegedit4Header) {
            m_header = RegHeader::Regedit4;
        } else {
            fail("expected the header \"" + std::string(kRegistryHeader) + "\" or \"" +
                 std::string(kRegedit4Header) + "\"");
            return m_error;
        }
        *header = m_header;
        while (m_lines.next(&line)) {
            line = trimLeft(line);
            // Comments and blank lines are skipped and leave nothing in the tree, so a later save
            // does not write them back.
            if (line.empty() || line.front() == ';')
                continue;
            bool ok = line.front() == '[' ? section(line) : value(line);
            if (!ok)
                return m_error;
        }
        return std::nullopt;
    }

private:
    // Returns false so that a parsing method can record the error and leave in one statement.
    bool fail(std::string message) { return failAt(m_lines.number(), std::move(message)); }
    bool failAt(size_t line, std::string message) {
        m_error = RegParseError{line, std::move(message)};
        return false;
    }

    // "[path]" opens (and creates) a key; "[-path]" deletes a key with all below it.
    bool section(std::string_view line) {
        if (line.back() != ']')
            return fail("a key section must end with ']'");
        std::string_view path = line.substr(1, line.size() - 2);
        bool deletion = !path.empty() && path.front() == '-';
        if (deletion)
            path.remove_prefix(1);
        size_t slash = path.find('\\');
        RegRoot root;
        if (!RootFromName(path.substr(0, slash), &root))
            return fail("unknown root key \"" + std::string(path.substr(0, slash)) + "\"");
        std::vector<std::string_view> parts;
        while (slash != std::string_view::npos) {
            path.remove_prefix(slash + 1);
            slash = path.find('\\');
            std::string_view part = path.substr(0, slash);
            if (part.empty() && slash == std::string_view::npos)
                break; // a trailing backslash
            if (part.size() > kMaxKeyNameBytes)
                return fail("key name longer than 255 bytes");
            if (!IsValidKeyName(part))
                return fail("empty key name");
            if (parts.size() == kMaxKeyDepth)
                return fail("key nested deeper than 512 levels");
            parts.push_back(part);
        }
        m_key = nullptr;
        m_inDeletion = deletion;
        RegKey* key = &m_tree.root(root);
        if (deletion) {
            if (parts.empty())
                return fail("a root key cannot be deleted");
            for (size_t i = 0; key && i + 1 < parts.size(); ++i)
                key = key->FindSubkey(parts[i]);
            if (key)
                key->DeleteSubkey(parts.back());
            return true;
        }
        for (std::string_view part : parts)
            key = &key->subkey(part);
        m_key = key;
        return true;
    }

    // A quoted text at the start of s: the unescaped text, and s moved past the closing quote.
    bool quoted(std::string_view* s, std::string* out) {
        out->clear();
        // Starts at 1 because the caller has already seen the opening quote. From "a\"b"=1 it
        // yields a"b and leaves =1 in s.
        size_t i = 1;
        for (; i < s->size(); ++i) {
            char c = (*s)[i];
            if (c == '"') {
                s->remove_prefix(i + 1);
                return true;
            }
            if (c == '\\') {
                // A backslash as the last character has nothing to escape, so it ends in the error
                // about the missing closing quote.
                if (i + 1 >= s->size())
                    break;
                char e = (*s)[++i];
                // These two escapes are the ones appendQuoted writes; any other is an error rather
                // than being kept as typed.
                if (e != '\\' && e != '"')
                    return fail(std::string("unknown escape \"\\") + e + "\" in a quoted text");
                c = e;
            }
            out->push_back(c);
        }
        return fail("quoted text without its closing '\"'");
    }

    bool value(std::string_view line) {
        m_valueLine = m_lines.number();
        if (m_inDeletion)
            return fail("a value after a key deletion ('[-...]') belongs to no key");
        if (!m_key)
            return fail("value outside a key section");
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (line.front() == '"') {
            if (!quoted(&line, &name))
                return false;
        } else {
            return fail("expected a key section, a quoted value name or '@'");
        }
        if (name.size() > kMaxValueNameBytes)
            return fail("value name longer than 16383 bytes");
        if (!IsValidValueName(name))
            return fail("line break in a value name");
        line = trimLeft(line);
        if (line.empty() || line.front() != '=')
            return fail("expected '=' after the value name");
        line = trimLeft(line.substr(1));
        if (line == "-") {
            m_key->DeleteValue(name);
            return true;
        }

        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        if (!valueData(line, &type, &data))
            return false;
        if (data.size() > kMaxValueBytes)
            return fail("value larger than 1 MiB");
        TerminateText(type, data);
        m_key->SetValue(name, type, std::move(data));
        return true;
    }

    // Chooses the form by its start: a quote, "dword:" or "hex", the last two in either case. type
    // and data are meant for use only when it returns true.
    bool valueData(std::string_view line, DWORD* type, std::vector<BYTE>* data) {
        if (!line.empty() && line.front() == '"') {
            std::string text;
            if (!quoted(&line, &text))
                return false;
            if (!trimLeft(line).empty())
                return fail("unexpected text after the closing '\"'");
            *type = REG_SZ;
            data->assign(text.begin(), text.end());
            // The quoted form does not show the terminator, so it is added here; isPlainText and
            // Writer::value rely on this when they leave it out.
            data->push_back(0);
            return true;
        }
        if (startsWithNoCase(line, "dword:")) {
            std::string_view digits = line.substr(6);
            // At most 8 digits fill the 32 bits exactly, so the shifts below lose nothing.
            if (digits.empty() || digits.size() > 8)
                return fail("a dword needs 1 to 8 hex digits");
            DWORD v = 0;
            for (char c : digits) {
                int d = hexDigit(c);
                if (d < 0)
                    return fail("bad hex digit in a dword");
                v = (v << 4) | static_cast<DWORD>(d);
            }
            *type = REG_DWORD;
            *data = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
            // The bytes are stored lowest first: dword:0000012c becomes 2c 01 00 00.
            return true;
        }
        if (startsWithNoCase(line, "hex")) {
            line.remove_prefix(3);
            *type = REG_BINARY;
            if (!line.empty() && line.front() == '(') {
                size_t close = line.find(')');
                // The '(' is at index 0, so close == 1 means no digits and close == 9 means eight,
                // the most a 32-bit type can take.
                if (close == std::string_view::npos || close == 1 || close > 9)
                    return fail("a hex(type) needs 1 to 8 hex digits in parentheses");
                DWORD t = 0;
                for (char c : line.substr(1, close - 1)) {
                    int d = hexDigit(c);
                    if (d < 0)
                        return fail("bad hex digit in a hex(type)");
                    t = (t << 4) | static_cast<DWORD>(d);
                }
                *type = t;
                line.remove_prefix(close + 1);
            }
            if (line.empty() || line.front() != ':')
                return fail("expected ':' after hex");
            // The whole list, with its continuation lines, is read before any conversion, since a
            // UTF-16 unit may be split across two lines. Data of types other than text stay as raw
            // bytes.
            return hexBytes(line.substr(1), data) && (!isTextType(*type) || hexText(*type, data));
        }
        return fail("unknown value data; expected \"text\", dword: or hex:");
    }

    // Comma-separated bytes; a trailing backslash continues the list on the next line.
    bool hexBytes(std::string_view s, std::vector<BYTE>* data) {
        for (;;) {
            s = trimLeft(s);
            // An empty list is valid, so "hex:" gives a value of no bytes, and a comma after the
            // last byte is accepted.
            if (s.empty())
                return true;
            // Looked for only where a byte may start, so the backslash must follow a comma or the
            // colon. The next line is taken straight from the reader, and a comment there is
            // therefore a bad byte.
            if (s == "\\") {
                if (!m_lines.next(&s))
                    return fail("a continued hex list ends at the end of the file");
                continue;
            }
            int hi = hexDigit(s.front());
            if (hi < 0)
                return fail("bad hex byte");
            s.remove_prefix(1);
            // A single digit is accepted as a whole byte: "f,10" gives 0f and 10.
            int lo = s.empty() ? -1 : hexDigit(s.front());
            if (lo >= 0)
                s.remove_prefix(1);
            data->push_back(static_cast<BYTE>(lo >= 0 ? (hi << 4) | lo : hi));
            // The UTF-16LE form of a text may take twice its size; the text is checked
            // against the limit once it is decoded.
            if (data->size() > 2 * kMaxValueBytes)
                return fail("value larger than 1 MiB");
            s = trimLeft(s);
            if (s.empty())
                return true;
            if (s.front() != ',')
                return fail("expected ',' between hex bytes");
            s.remove_prefix(1);
        }
    }

    // The hex data of a text type in the header's encoding, turned into the UTF-8 that the
    // registry functions hand out.
    bool hexText(DWORD type, std::vector<BYTE>* data) {
        char what[32];
        std::snprintf(what, sizeof what, "hex(%x)", type);
        if (m_header == RegHeader::Regedit4) {
            if (!IsValidUtf8(asText(*data)))
                return failAt(m_valueLine, std::string(what) +
                                               " data that are not UTF-8 text (REGEDIT4 text is "
                                               "8-bit, read as UTF-8)");
            return true;
        }
        std::string text;
        switch (Utf16LeToUtf8(asText(*data), text)) {
        case Utf16Fault::None:
            break;
        case Utf16Fault::TruncatedUnit:
            return failAt(m_valueLine,
                          std::string(what) + " data of an odd number of bytes: under \"" +
                              std::string(kRegistryHeader) + "\" text data are UTF-16LE");
        case Utf16Fault::LoneSurrogate:
            return failAt(m_valueLine, std::string(what) +
                                           " data holding a UTF-16 surrogate without its "
                                           "other half");
        }
        data->assign(text.begin(), text.end());
        return true;
    }

    // Holds views into the decoded text, so that text must outlive the parser.
    LineReader m_lines;
    RegistryTree& m_tree;
    RegHeader m_header = RegHeader::Version5;
    // The key that values go into; null before the first section and after a deletion.
    RegKey* m_key = nullptr;
    bool m_inDeletion = false;
    size_t m_valueLine = 0;
    RegParseError m_error;
};

// The counterpart of Parser::quoted: C:\x is written as "C:\\x". Line breaks are not escaped, so
// the text must not contain them.
void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// Text values are written as quoted text when that reads back exactly: one terminator at the
// end and no other zero byte or line break.
bool isPlainText(const RegValue& v) {
    // Data without the final zero is not plain, because reading the quoted form would add one.
    if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0)
        return false;
    // The loop leaves out the last byte, the terminator. A second zero before it, as in 61 00 00,
    // makes the value go out as hex, which keeps both zeros.
    for (size_t i = 0; i + 1 < v.data.size(); ++i) {
        BYTE b = v.data[i];
        if (b == 0 || b == '\n' || b == '\r')
            return false;
    }
    return true;
}

// lineStart is the offset in out where the current line begins, so the value's name and type count
// towards the width.
void appendHexBytes(std::string& out, std::string_view bytes, size_t lineStart) {
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
        out += buf;
        // Comma and wrap come only between bytes, so a list never ends in a continuation. After
        // "@=hex:", 6 characters, each byte adds 3, and the 24th brings the line to 78 and wraps
        // it.
        if (i + 1 < bytes.size()) {
            out.push_back(',');
            if (out.size() - lineStart > kHexWrapColumn) {
                out += "\\\n  ";
                // Steps back over the two spaces of indentation so that they count as part of the
                // new line.
                lineStart = out.size() - 2;
            }
        }
    }
}

class Writer {
public:
    Writer(RegHeader header) : m_header(header) {
        m_out = header == RegHeader::Version5 ? kRegistryHeader : kRegedit4Header;
        m_out += "\n\n";
    }

    bool key(const RegKey& key, const std::string& path, bool always) {
        if (!IsValidUtf8(key.name()))
            return fail("the key [" + path + "] has a name that is not UTF-8 text");
        if (always || !key.values().empty()) {
            m_out += '[' + path + "]\n";
            for (const RegValue& v : key.values()) {
                if (!value(v))
                    return fail("the value \"" + v.name + "\" of [" + path + "] is not UTF-8 text");
            }
            m_out.push_back('\n');
        }
        for (const auto& [folded, sub] : key.subkeys()) {
            if (!this->key(*sub, path + '\\' + sub->name(), true))
                return false;
        }
        return true;
    }

    std::string& text() { return m_out; }
    const std::string& error() const { return m_error; }

private:
    bool fail(std::string message) {
        // Keeps the first message if fail is called again.
        if (m_error.empty())
            m_error = std::move(message);
        return false;
    }

    bool value(const RegValue& v) {
        if (!IsValidUtf8(v.name))
            return false;
        size_t lineStart = m_out.size();
        if (v.name.empty())
            m_out.push_back('@');
        else
            appendQuoted(m_out, v.name);
        m_out.push_back('=');
        char buf[32];
        if (isPlainText(v)) {
            std::string_view text = asText(v.data).substr(0, v.data.size() - 1);
            if (!IsValidUtf8(text))
                return false;
            appendQuoted(m_out, text);
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            DWORD d = DWORD(v.data[0]) | DWORD(v.data[1]) << 8 | DWORD(v.data[2]) << 16 |
                      DWORD(v.data[3]) << 24;
            std::snprintf(buf, sizeof buf, "dword:%08x", d);
            m_out += buf;
        } else {
            if (v.type == REG_BINARY) {
                m_out += "hex:";
            } else {
                std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
                m_out += buf;
            }
            std::string bytes(asText(v.data));
            // A text type is checked while it is converted, or checked alone where it stays
            // 8-bit.
            if (isTextType(v.type)) {
                if (m_header == RegHeader::Version5) {
                    bytes.clear();
                    if (!Utf8ToUtf16Le(asText(v.data), bytes))
                        return false;
                } else if (!IsValidUtf8(bytes)) {
                    return false;
                }
            }
            appendHexBytes(m_out, bytes, lineStart);
        }
        m_out.push_back('\n');
        return true;
    }

    RegHeader m_header;
    std::string m_out;
    std::string m_error;
};

} // namespace

std::optional<RegParseError> ParseRegistry(std::string_view bytes, RegistryTree& tree,
                                           RegFileForm* form) {
    if (bytes.empty())
        return std::nullopt;
    std::string text;
    if (auto error = DecodeRegistryFile(bytes, &form->encoding, &text))
        return error;
    size_t lineEnd = text.find('\n');
    form->crlf = lineEnd == std::string::npos ? form->encoding == RegEncoding::Utf16Le
                                              : lineEnd > 0 && text[lineEnd - 1] == '\r';
    form->header = RegHeader::Version5;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::nullopt;
    return Parser(text, tree).run(&form->header);
}

std::optional<std::string> FormatRegistry(const RegistryTree& tree, const RegFileForm& form,
                                          std::string* bytes) {
    Writer writer(form.header);
    for (size_t i = 0; i < kRootCount; ++i) {
        RegRoot r = static_cast<RegRoot>(i);
        if (!writer.key(tree.root(r), RootName(r), false))
            return writer.error();
    }
    *bytes = EncodeRegistryFile(writer.text(), form);
    return std::nullopt;
}

void TerminateText(DWORD type, std::vector<BYTE>& data) {
    if (isTextType(type) && (data.empty() || data.back() != 0))
        data.push_back(0);
}

} // namespace qx::kernel
