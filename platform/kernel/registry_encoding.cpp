// The byte forms a registry file comes in: its encoding, header and line ends.
#include "registry_encoding.h"

#include "unicode_text.h"

#include <qx/check.h>

#include <algorithm>

namespace qx::kernel {

namespace {

constexpr std::string_view kUtf16Bom = "\xff\xfe";
constexpr std::string_view kUtf16BigEndianBom = "\xfe\xff";
constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";

// The line of a position in decoded text.
size_t lineAt(std::string_view text, size_t end) {
    // Clamping lets a position past the end count the whole text. In "a\nb" position 2 has one
    // line break before it, so its line is 2.
    end = std::min(end, text.size());
    return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + end, '\n'));
}

} // namespace

std::optional<RegParseError> DecodeRegistryFile(std::string_view bytes, RegEncoding* encoding,
                                                std::string* text) {
    text->clear();
    if (bytes.starts_with(kUtf16BigEndianBom))
        return RegParseError{1, "the byte-order mark is big-endian UTF-16; the file must be "
                                "UTF-16LE (as the registry editor exports it) or UTF-8"};
    if (bytes.starts_with(kUtf16Bom)) {
        *encoding = RegEncoding::Utf16Le;
        bytes.remove_prefix(kUtf16Bom.size());
        size_t bad = 0;
        switch (Utf16LeToUtf8(bytes, *text, &bad)) {
        case Utf16Fault::None:
            return std::nullopt;
        case Utf16Fault::TruncatedUnit:
            return RegParseError{lineAt(*text, text->size()),
                                 "the UTF-16 text ends inside a code unit (an odd number of "
                                 "bytes)"};
        case Utf16Fault::LoneSurrogate:
            return RegParseError{lineAt(*text, text->size()),
                                 "a UTF-16 surrogate without its other half"};
        }
    }
    *encoding = RegEncoding::Utf8;
    if (bytes.starts_with(kUtf8Bom)) {
        *encoding = RegEncoding::Utf8Bom;
        bytes.remove_prefix(kUtf8Bom.size());
    }
    size_t bad = 0;
    if (!IsValidUtf8(bytes, &bad))
        return RegParseError{lineAt(bytes, bad),
                             "bytes that are not UTF-8 text (an 8-bit registry file is read as "
                             "UTF-8; save it as UTF-16 or UTF-8)"};
    text->assign(bytes);
    return std::nullopt;
}

std::string EncodeRegistryFile(std::string_view text, const RegFileForm& form) {
    QX_ASSERT(IsValidUtf8(text));
    std::string lines;
    if (form.crlf) {
        lines.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            if (c == '\n')
                lines.push_back('\r');
            lines.push_back(c);
        }
        text = lines;
    }
    std::string out;
    switch (form.encoding) {
    case RegEncoding::Utf16Le:
        out = kUtf16Bom;
        Utf8ToUtf16Le(text, out);
        break;
    case RegEncoding::Utf8Bom:
        out = kUtf8Bom;
        out += text;
        break;
    case RegEncoding::Utf8:
        out = text;
        break;
    }
    return out;
}

} // namespace qx::kernel
