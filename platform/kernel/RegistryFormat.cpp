// Reading and writing the registry's text file format.
#include "RegistryFormat.h"

#include <cstdio>

namespace qx::kernel {

namespace {

// Turns registry text into keys and values of a RegistryTree, and a tree back into text.
// parseRegistry deals with the byte-order mark and blank input, then Parser takes trimmed lines
// from LineReader: a section line selects the current key, and the value lines after it are stored
// there, so the order of lines matters. A step that meets bad input records the message and line
// number through fail() and returns false, which run() turns into the returned error. Going the
// other way, formatRegistry walks each root recursively through appendKey, and appendValue picks a
// quoted, dword or hex form that the parser understands.
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr size_t kHexWrapColumn = 76;

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (isSpace(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Returns -1 for a character that is no hex digit, so callers test for a negative result before
// they shift the digit in.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only s is folded. The prefix is compared as it stands, so callers must pass it in folded form,
// as "dword:" and "hex" are.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && foldName(s.substr(0, prefix.size())) == prefix;
}

// Splits the text into lines, keeping track of the line number for errors.
class LineReader {
public:
    // The lines handed out are views into this text, so the caller's buffer must outlive the
    // reader.
    explicit LineReader(std::string_view text) : m_rest(text) {}

    // Trailing blanks and the '\r' of a CRLF ending are cut here, so later checks of a line's last
    // character see real content. The text "a\n" gives one line, while "a\n\n" gives "a" and then
    // an empty line.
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

    std::optional<RegParseError> run() {
        std::string_view line;
        if (!m_lines.next(&line))
            return std::nullopt;
        // The header must be the very first line. Leading blanks are not trimmed here, and an
        // empty line before the header is an error.
        if (line != kRegistryHeader && line != kOldHeader) {
            fail("expected the header \"" + std::string(kRegistryHeader) + "\"");
            return m_error;
        }
        while (m_lines.next(&line)) {
            line = trimLeft(line);
            if (line.empty() || line.front() == ';')
                continue;
            bool ok = line.front() == '[' ? section(line) : value(line);
            if (!ok)
                return m_error;
        }
        return std::nullopt;
    }

private:
    // Returns false so that a failing step can record its error and leave in one statement. The
    // number is that of the line read last, which for a continued hex list is the continuation
    // line, not the line with the value's name.
    bool fail(std::string message) {
        m_error = RegParseError{m_lines.number(), std::move(message)};
        return false;
    }

    bool section(std::string_view line) {
        // A lone '[' fails here too, so the line has at least two characters from here on and
        // size() - 2 cannot wrap.
        if (line.back() != ']')
            return fail("a key section must end with ']'");
        std::string_view path = line.substr(1, line.size() - 2);
        if (!path.empty() && path.front() == '-')
            return fail("deleting keys ('[-...]') has no meaning in a stored registry");
        // Without a backslash, slash is npos: substr() then takes the whole path as the root name
        // and the loop below does not run.
        size_t slash = path.find('\\');
        RegRoot root;
        if (!rootFromName(path.substr(0, slash), &root))
            return fail("unknown root key \"" + std::string(path.substr(0, slash)) + "\"");
        RegKey* key = &m_tree.root(root);
        size_t depth = 0;
        // Each turn drops the part before the last backslash found and cuts out the next one. For
        // "ROOT\A\" the first turn takes "A"; the second finds an empty part with no backslash
        // after it and stops, so the section means the same as "ROOT\A". An empty part in the
        // middle, as in "ROOT\\A", does not stop the loop and goes on to the name checks.
        while (slash != std::string_view::npos) {
            path.remove_prefix(slash + 1);
            slash = path.find('\\');
            std::string_view part = path.substr(0, slash);
            if (part.empty() && slash == std::string_view::npos)
                break; // a trailing backslash
            if (part.size() > kMaxKeyNameBytes)
                return fail("key name longer than 255 bytes");
            if (!isValidKeyName(part))
                return fail("empty key name");
            if (++depth > kMaxKeyDepth)
                return fail("key nested deeper than 512 levels");
            key = &key->subkey(part);
        }
        // Set only once the whole path is accepted; value lines go to this key until the next
        // section.
        m_key = key;
        return true;
    }

    // A quoted text at the start of s: the unescaped text, and s moved past the closing quote.
    bool quoted(std::string_view* s, std::string* out) {
        out->clear();
        // Starts behind the opening quote, which callers have already checked. With "a\"b"=1 as
        // input, out becomes a"b and s is left at =1.
        size_t i = 1;
        for (; i < s->size(); ++i) {
            char c = (*s)[i];
            if (c == '"') {
                s->remove_prefix(i + 1);
                return true;
            }
            if (c == '\\') {
                // A backslash as the last character has nothing to escape, so it is reported as a
                // missing closing quote.
                if (i + 1 >= s->size())
                    break;
                char e = (*s)[++i];
                if (e != '\\' && e != '"')
                    return fail(std::string("unknown escape \"\\") + e + "\" in a quoted text");
                c = e;
            }
            out->push_back(c);
        }
        return fail("quoted text without its closing '\"'");
    }

    bool value(std::string_view line) {
        if (!m_key)
            return fail("value outside a key section");
        std::string name;
        // '@' leaves the name empty, which stands for the key's default value. A quoted empty name
        // gives the same result.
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
        if (!isValidValueName(name))
            return fail("line break in a value name");
        line = trimLeft(line);
        if (line.empty() || line.front() != '=')
            return fail("expected '=' after the value name");
        line = trimLeft(line.substr(1));

        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        if (!valueData(line, &type, &data))
            return false;
        // hexBytes enforces this limit while it appends; the check here covers quoted text, whose
        // data already include the terminator.
        if (data.size() > kMaxValueBytes)
            return fail("value larger than 1 MiB");
        // Hex data of a text type may lack their terminator: hex(1):41 is stored as the bytes 41
        // 00.
        terminateText(type, data);
        m_key->setValue(name, type, std::move(data));
        return true;
    }

    bool valueData(std::string_view line, DWORD* type, std::vector<BYTE>* data) {
        if (!line.empty() && line.front() == '"') {
            std::string text;
            if (!quoted(&line, &text))
                return false;
            if (!trimLeft(line).empty())
                return fail("unexpected text after the closing '\"'");
            *type = REG_SZ;
            data->assign(text.begin(), text.end());
            data->push_back(0);
            return true;
        }
        if (startsWithNoCase(line, "dword:")) {
            std::string_view digits = line.substr(6);
            // At most eight digits, so the shifts below cannot push bits out of a 32-bit value.
            // "dword:1f" gives 0x1f, stored low byte first as 1f 00 00 00.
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
            return true;
        }
        if (startsWithNoCase(line, "hex")) {
            line.remove_prefix(3);
            *type = REG_BINARY;
            if (!line.empty() && line.front() == '(') {
                size_t close = line.find(')');
                // close is the index of ')' counted from '(', so the type has close - 1 digits: 1
                // means none and 10 would mean nine. In "(2)" it is 2, which leaves one digit.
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
            return hexBytes(line.substr(1), data);
        }
        if (line == "-")
            return fail("deleting values ('=-') has no meaning in a stored registry");
        return fail("unknown value data; expected \"text\", dword: or hex:");
    }

    // Comma-separated bytes; a trailing backslash continues the list on the next line.
    bool hexBytes(std::string_view s, std::vector<BYTE>* data) {
        for (;;) {
            s = trimLeft(s);
            // An empty rest ends the list successfully, so "hex:" is a value without bytes and a
            // comma after the last byte is accepted.
            if (s.empty())
                return true;
            // The continuation mark is looked for only where a byte could start, so it must follow
            // a comma or the colon. The next line replaces s and must hold list content: a comment
            // line there is a bad hex byte, and an empty line ends the list.
            if (s == "\\") {
                if (!m_lines.next(&s))
                    return fail("a continued hex list ends at the end of the file");
                continue;
            }
            int hi = hexDigit(s.front());
            if (hi < 0)
                return fail("bad hex byte");
            s.remove_prefix(1);
            // A byte may have a single digit: "1,2" gives 01 02. With "123" the byte 12 is taken
            // and the 3 left over fails the comma check below.
            int lo = s.empty() ? -1 : hexDigit(s.front());
            if (lo >= 0)
                s.remove_prefix(1);
            data->push_back(static_cast<BYTE>(lo >= 0 ? (hi << 4) | lo : hi));
            if (data->size() > kMaxValueBytes)
                return fail("value larger than 1 MiB");
            s = trimLeft(s);
            if (s.empty())
                return true;
            if (s.front() != ',')
                return fail("expected ',' between hex bytes");
            s.remove_prefix(1);
        }
    }

    LineReader m_lines;
    RegistryTree& m_tree;
    // Points into m_tree; null until the first section, which is how value() detects a value
    // outside a key.
    RegKey* m_key = nullptr;
    RegParseError m_error;
};

void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        // Just these two characters are escaped, the same two that quoted() accepts after a
        // backslash.
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// Text values are written as quoted text when that reads back exactly: one terminator at the
// end and no other zero byte or line break.
bool isPlainText(const RegValue& v) {
    if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0)
        return false;
    // Stops before the last byte, which is the terminator. Data of a single zero byte therefore
    // count as plain text and are written as "".
    for (size_t i = 0; i + 1 < v.data.size(); ++i) {
        BYTE b = v.data[i];
        if (b == 0 || b == '\n' || b == '\r')
            return false;
    }
    return true;
}

void appendValue(std::string& out, const RegValue& v) {
    size_t lineStart = out.size();
    if (v.name.empty())
        out.push_back('@');
    else
        appendQuoted(out, v.name);
    out.push_back('=');
    char buf[32];
    if (isPlainText(v)) {
        // The terminator is left out here, since valueData adds it again for quoted text.
        appendQuoted(
            out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d = DWORD(v.data[0]) | DWORD(v.data[1]) << 8 | DWORD(v.data[2]) << 16 |
                  DWORD(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else {
        if (v.type == REG_BINARY)
            out += "hex:";
        else {
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            out += buf;
        }
        for (size_t i = 0; i < v.data.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
            out += buf;
            if (i + 1 < v.data.size()) {
                out.push_back(',');
                // Tested after the comma, because the parser accepts a continuation only there. A
                // continued line has two blanks and three characters per byte: 24 bytes make 74
                // columns and stay, the 25th makes 77 and breaks the line.
                if (out.size() - lineStart > kHexWrapColumn) {
                    out += "\\\n  ";
                    // Counts the two blanks of the indent as part of the new line.
                    lineStart = out.size() - 2;
                }
            }
        }
    }
    out.push_back('\n');
}

// Roots pass false, so one without values gets no section of its own, though its subkeys are still
// written. Subkeys pass true, because an empty key would otherwise be lost on reading back. Paths
// use name(), not the folded map key.
void appendKey(std::string& out, const RegKey& key, const std::string& path, bool always) {
    if (always || !key.values().empty()) {
        out += '[' + path + "]\n";
        for (const RegValue& v : key.values())
            appendValue(out, v);
        out.push_back('\n');
    }
    for (const auto& [folded, sub] : key.subkeys())
        appendKey(out, *sub, path + '\\' + sub->name(), true);
}

} // namespace

std::optional<RegParseError> parseRegistry(std::string_view text, RegistryTree& tree) {
    if (text.size() >= 2 &&
        ((text[0] == '\xff' && text[1] == '\xfe') || (text[0] == '\xfe' && text[1] == '\xff')))
        return RegParseError{1, "the file is UTF-16; save it as UTF-8"};
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    // Blank text needs no header; it counts as an empty registry and leaves the tree untouched.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return std::nullopt;
    return Parser(text, tree).run();
}

std::string formatRegistry(const RegistryTree& tree) {
    std::string out(kRegistryHeader);
    out += "\n\n";
    for (size_t i = 0; i < kRootCount; ++i) {
        RegRoot r = static_cast<RegRoot>(i);
        appendKey(out, tree.root(r), rootName(r), false);
    }
    return out;
}

void terminateText(DWORD type, std::vector<BYTE>& data) {
    bool text = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
    // Empty text becomes one zero byte, and data already ending in zero stay unchanged, so a
    // second call does nothing.
    if (text && (data.empty() || data.back() != 0))
        data.push_back(0);
}

} // namespace qx::kernel
