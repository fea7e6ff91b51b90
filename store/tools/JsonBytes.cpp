// JSON documents for qxstore whose texts are the store's bytes.
//
// The JSON library holds and checks UTF-8 only. A byte that is not part of a well-formed
// character, and a backspace or form feed, which the library would write as \b and \f, travel
// through it as a stand-in: the code point U+10FF00 plus the byte, at the end of the last
// private-use plane. A text's own character of that range is carried as the stand-ins of its
// bytes, so that every stand-in in a written or parsed document means one byte.
#include "JsonBytes.h"

#include "utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace qx::store::json {

namespace utf8 = qx::text::utf8;

namespace {

constexpr uint32_t kStandInBase = 0x10FF00;

bool IsStandIn(uint32_t codePoint) {
    return codePoint >= kStandInBase && codePoint <= kStandInBase + 0xFF;
}

void AppendStandIn(std::string& out, unsigned char byte) {
    utf8::Append(out, kStandInBase + byte);
}

// The byte of the stand-in at `offset` of a well-formed `text`, moving `offset` past it; false
// when another character starts there.
bool ReadStandIn(std::string_view text, size_t& offset, unsigned char& byte) {
    if (text.size() - offset < 4 || static_cast<unsigned char>(text[offset]) != 0xF4 ||
        static_cast<unsigned char>(text[offset + 1]) != 0x8F ||
        static_cast<unsigned char>(text[offset + 2]) < 0xBC)
        return false;
    byte = static_cast<unsigned char>(((text[offset + 2] & 0x03) << 6) | (text[offset + 3] & 0x3F));
    offset += 4;
    return true;
}

// Whether `text` holds, at `offset`, an escaped character of the stand-ins' range, the pair
// \uDBFF\uDFxx; its code point in `codePoint`.
bool EscapedStandInRange(std::string_view text, size_t offset, uint32_t& codePoint) {
    const auto lower = [&](size_t n) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[offset + n])));
    };
    if (text.size() - offset < 12)
        return false;
    const std::string head = {lower(0), lower(1), lower(2), lower(3), lower(4),
                              lower(5), lower(6), lower(7), lower(8), lower(9)};
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    const int nHigh = hex(lower(10)), nLow = hex(lower(11));
    if (head != "\\udbff\\udf" || nHigh < 0 || nLow < 0)
        return false;
    codePoint = 0x10FF00 + static_cast<uint32_t>(nHigh * 16 + nLow);
    return true;
}

// Where the library's text and the file's differ: a stand-in, or stand-ins in place of an
// escape, for the file's bytes [fileStart, fileEnd).
struct Replacement {
    size_t start, end;         // in the text given to the library
    size_t fileStart, fileEnd; // in the file
};

// The file's offset of an offset in the library's text.
size_t FileOffset(const std::vector<Replacement>& replacements, size_t offset) {
    const auto after = std::upper_bound(replacements.begin(), replacements.end(), offset,
                                        [](size_t n, const Replacement& r) { return n < r.start; });
    if (after == replacements.begin())
        return offset;
    const Replacement& r = *(after - 1);
    return offset < r.end ? r.fileStart : r.fileEnd + (offset - r.end);
}

} // namespace

Json Text(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t next = i;
        uint32_t codePoint = 0;
        const bool bWellFormed = utf8::TryDecode(bytes, next, codePoint);
        if (bWellFormed && codePoint != '\b' && codePoint != '\f' && !IsStandIn(codePoint)) {
            text.append(bytes.substr(i, next - i));
            i = next;
            continue;
        }
        if (!bWellFormed)
            next = i + 1;
        for (; i < next; ++i)
            AppendStandIn(text, static_cast<unsigned char>(bytes[i]));
    }
    return Json(std::move(text));
}

std::string Bytes(const Json& text) {
    const std::string& s = text.get_ref<const std::string&>();
    std::string bytes;
    bytes.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char byte = 0;
        if (ReadStandIn(s, i, byte))
            bytes += static_cast<char>(byte);
        else
            bytes += s[i++];
    }
    return bytes;
}

const Json* Member(const Json& value, const char* key) {
    if (!value.is_object())
        return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

std::string Write(const Json& doc) {
    const std::string dumped = doc.dump(2);
    std::string out;
    out.reserve(dumped.size() + 1);
    for (size_t i = 0; i < dumped.size();) {
        unsigned char byte = 0;
        if (!ReadStandIn(dumped, i, byte)) {
            out += dumped[i++];
        } else if (byte < 0x20) {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\u%04x", byte);
            out += sz;
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += '\n';
    return out;
}

bool Parse(std::string_view file, Json& doc, std::string& error) {
    std::string text;
    text.reserve(file.size());
    std::vector<Replacement> replacements;
    for (size_t i = 0; i < file.size();) {
        const size_t start = text.size();
        uint32_t codePoint = 0;
        if (file[i] == '\\') {
            // An escape is copied whole, so that an escaped backslash never starts another.
            if (EscapedStandInRange(file, i, codePoint)) {
                std::string bytes;
                utf8::Append(bytes, codePoint);
                for (unsigned char byte : bytes)
                    AppendStandIn(text, byte);
                replacements.push_back({start, text.size(), i, i + 12});
                i += 12;
            } else {
                text.append(file.substr(i, 2));
                i += 2;
            }
            continue;
        }
        size_t next = i;
        if (utf8::TryDecode(file, next, codePoint) && !IsStandIn(codePoint)) {
            text.append(file.substr(i, next - i));
            i = next;
            continue;
        }
        if (next == i)
            next = i + 1;
        for (size_t n = i; n < next; ++n)
            AppendStandIn(text, static_cast<unsigned char>(file[n]));
        replacements.push_back({start, text.size(), i, next});
        i = next;
    }
    try {
        doc = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        // The library counts the bytes it read, the one it stopped at included.
        const size_t offset =
            std::min(FileOffset(replacements, e.byte > 0 ? e.byte - 1 : 0), file.size());
        const auto nLine = 1 + std::count(file.begin(), file.begin() + offset, '\n');
        error = "invalid JSON at byte " + std::to_string(offset) + " (line " +
                std::to_string(nLine) + ")";
    } catch (const Json::exception&) {
        error = "invalid JSON: a number out of range";
    }
    return false;
}

} // namespace qx::store::json
