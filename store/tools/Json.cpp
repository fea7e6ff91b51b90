// A small JSON value with a strict parser and a writer, for qxstore's export and import.
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qxjson {

// Builds, searches and writes a tree of JSON values, and parses text into one. The factories set
// the kind that WriteTo later switches on, and containers hold their children as further values.
// Parse hands the text to a Parser that descends recursively with a single cursor, building the
// tree through the same factories. Object members stay in the order they were added, so writing
// repeats the order that was read.
Value Value::Number(double d) {
    Value v;
    v.m_kind = Kind::Number;
    v.m_dNumber = d;
    return v;
}

Value Value::String(std::string s) {
    Value v;
    v.m_kind = Kind::String;
    v.m_str = std::move(s);
    return v;
}

Value Value::Array() {
    Value v;
    v.m_kind = Kind::Array;
    return v;
}

Value Value::Object() {
    Value v;
    v.m_kind = Kind::Object;
    return v;
}

// Searches from the front, so the first of several members with the same key wins. The pointer
// refers to the value inside this object and must not outlive it.
const Value* Value::Find(const std::string& strKey) const {
    for (const auto& [key, value] : m_members) {
        if (key == strKey)
            return &value;
    }
    return nullptr;
}

// Appends without looking for the key: a duplicate is kept and written out too, but Find still
// returns the earlier one.
void Value::Set(const std::string& strKey, Value v) {
    m_members.emplace_back(strKey, std::move(v));
}

namespace {

void WriteString(std::string& out, const std::string& s) {
    out += '"';
    // Taken as unsigned so that bytes of 0x80 and above, such as UTF-8 sequences, don't turn
    // negative and fall into the control-character escape below.
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char sz[8];
                std::snprintf(sz, sizeof sz, "\\u%04x", c);
                out += sz;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace

// nIndent is the column of the line the value starts on. The caller has already written that
// line's padding, so only children and the closing bracket are padded here.
void Value::WriteTo(std::string& out, int nIndent) const {
    const std::string strPad(static_cast<size_t>(nIndent + 2), ' ');
    switch (m_kind) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Bool:
        out += m_bBool ? "true" : "false";
        break;
    case Kind::Number: {
        char sz[32];
        // Seventeen significant digits let a double be read back exactly, at the price of longer
        // text: 0.1 is written as 0.10000000000000001.
        std::snprintf(sz, sizeof sz, "%.17g", m_dNumber);
        out += sz;
        break;
    }
    case Kind::String:
        WriteString(out, m_str);
        break;
    case Kind::Array:
        if (m_items.empty()) {
            out += "[]";
            break;
        }
        out += "[\n";
        for (size_t i = 0; i < m_items.size(); ++i) {
            out += strPad;
            m_items[i].WriteTo(out, nIndent + 2);
            out += i + 1 < m_items.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(nIndent), ' ') + "]";
        break;
    case Kind::Object:
        if (m_members.empty()) {
            out += "{}";
            break;
        }
        out += "{\n";
        for (size_t i = 0; i < m_members.size(); ++i) {
            out += strPad;
            WriteString(out, m_members[i].first);
            out += ": ";
            m_members[i].second.WriteTo(out, nIndent + 2);
            out += i + 1 < m_members.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(nIndent), ' ') + "}";
        break;
    }
}

std::string Value::Write() const {
    std::string out;
    WriteTo(out, 0);
    out += '\n';
    return out;
}

// Recursive descent over one string. Each method starts at m_pos and moves it past what it
// accepted; after a false result parsing stops, and m_pos marks roughly where.
class Parser {
public:
    explicit Parser(const std::string& s) : m_s(s) {}

    bool ParseDocument(Value& out, std::string& strError) {
        // The comma expression skips trailing space before checking that nothing is left, so a
        // second value after the first is an error.
        const bool bOk = ParseValue(out, 0) && (SkipSpace(), m_pos == m_s.size());
        if (!bOk)
            strError = "invalid JSON at byte " + std::to_string(m_pos);
        return bOk;
    }

private:
    // Bounds the recursion, and with it the stack used by nested input. The outermost value has
    // depth 0, so depth 64 is still accepted and 65 is refused.
    static constexpr int kMaxDepth = 64;

    void SkipSpace() {
        while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t' ||
                                      m_s[m_pos] == '\n' || m_s[m_pos] == '\r'))
            ++m_pos;
    }

    // Moves the cursor only on a match, so callers can try one literal after another. What follows
    // the word is left to the caller, which expects a separator, a closing bracket or the end.
    bool Literal(const char* psz) {
        const std::string lit(psz);
        if (m_s.compare(m_pos, lit.size(), lit) != 0)
            return false;
        m_pos += lit.size();
        return true;
    }

    // Picks one to four bytes by the size of the code point: 0x20AC becomes E2 82 AC. ParseString
    // has already refused lone surrogates.
    static void AppendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Reads exactly four hex digits, most significant first, and consumes them. The length check
    // comes first because the loop indexes without one.
    bool Hex4(uint32_t& cp) {
        if (m_pos + 4 > m_s.size())
            return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_s[m_pos++];
            cp <<= 4;
            if (c >= '0' && c <= '9')
                cp |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                cp |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                cp |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Appends the decoded text to out, so callers pass an empty string. Running out of input
    // before the closing quote is a failure, as is an unescaped control byte.
    bool ParseString(std::string& out) {
        if (m_pos >= m_s.size() || m_s[m_pos] != '"')
            return false;
        ++m_pos;
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_s.size())
                return false;
            const char e = m_s[m_pos++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp;
                if (!Hex4(cp))
                    return false;
                // A high surrogate counts only with a low one escaped right after it. D83D and
                // DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (cp >= 0xD800 && cp < 0xDC00) {
                    uint32_t lo;
                    if (!Literal("\\u") || !Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // Chooses the form from the first byte after any space. Containers assign out before reading
    // their children, so a failure can leave it partly filled.
    bool ParseValue(Value& out, int nDepth) {
        if (nDepth > kMaxDepth)
            return false;
        SkipSpace();
        if (m_pos >= m_s.size())
            return false;
        const char c = m_s[m_pos];
        if (c == '{') {
            ++m_pos;
            out = Value::Object();
            SkipSpace();
            // The empty object is settled here because the loop insists on a key. That also makes
            // a comma before the closing brace an error.
            if (m_pos < m_s.size() && m_s[m_pos] == '}')
                return ++m_pos, true;
            for (;;) {
                SkipSpace();
                std::string strKey;
                if (!ParseString(strKey))
                    return false;
                SkipSpace();
                if (m_pos >= m_s.size() || m_s[m_pos++] != ':')
                    return false;
                Value v;
                if (!ParseValue(v, nDepth + 1))
                    return false;
                out.Set(strKey, std::move(v));
                SkipSpace();
                if (m_pos >= m_s.size())
                    return false;
                if (m_s[m_pos] == '}')
                    return ++m_pos, true;
                if (m_s[m_pos++] != ',')
                    return false;
            }
        }
        if (c == '[') {
            ++m_pos;
            out = Value::Array();
            SkipSpace();
            if (m_pos < m_s.size() && m_s[m_pos] == ']')
                return ++m_pos, true;
            for (;;) {
                Value v;
                // After a comma a value is required, so a closing bracket there falls through to
                // the number case and fails.
                if (!ParseValue(v, nDepth + 1))
                    return false;
                out.Append(std::move(v));
                SkipSpace();
                if (m_pos >= m_s.size())
                    return false;
                if (m_s[m_pos] == ']')
                    return ++m_pos, true;
                if (m_s[m_pos++] != ',')
                    return false;
            }
        }
        if (c == '"') {
            std::string s;
            if (!ParseString(s))
                return false;
            out = Value::String(std::move(s));
            return true;
        }
        if (Literal("null")) {
            out = Value();
            return true;
        }
        if (Literal("true") || Literal("false")) {
            out = Value();
            out.m_kind = Value::Kind::Bool;
            // Literal has already moved past the word, so its last two letters tell which it was:
            // "ue" for true, "se" for false.
            out.m_bBool = m_s[m_pos - 1] == 'e' && m_s[m_pos - 2] == 'u';
            return true;
        }
        const char* pStart = m_s.c_str() + m_pos;
        char* pEnd = nullptr;
        const double d = std::strtod(pStart, &pEnd);
        // No characters consumed means that no value starts here. The finite check also refuses
        // numbers too large for a double, such as 1e999.
        if (pEnd == pStart || !std::isfinite(d))
            return false;
        m_pos += static_cast<size_t>(pEnd - pStart);
        out = Value::Number(d);
        return true;
    }

    // Held by reference, so the text must outlive the parser.
    const std::string& m_s;
    size_t m_pos = 0;
};

// When this returns false, strError is set and out may hold part of the tree, so it should not be
// used.
bool Parse(const std::string& strText, Value& out, std::string& strError) {
    Parser parser(strText);
    return parser.ParseDocument(out, strError);
}

} // namespace qxjson
