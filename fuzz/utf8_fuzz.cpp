// The UTF-8 helpers: character steps of the controls, the string class's character lengths
// and case mapping, lstrcpynA's cut, the resource text conversion and the strict conversions
// of the registry. The input is text; its first two bytes also pick an offset and a size.
#include "FuzzCheck.h"
#include "unicode_text.h"
#include "casefold.h"
#include "Utf8Text.h"
#include "resource_text.h"
#include "utf8.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace utf8 = qx::text::utf8;
using qx::kernel::IsValidUtf8;

namespace {

// The offset comes from one input byte and may lie far beyond the text, so each helper is also
// tried with positions past the end.
void checkSteps(std::string_view text, size_t offset) {
    size_t next = utf8::Next(text, offset);
    size_t previous = utf8::Previous(text, offset);
    size_t floor = utf8::FloorBoundary(text, offset);
    // Below the end Next has to advance, or the counting walk further down would never finish. At
    // or past the end it only has to stay within the text.
    FUZZ_CHECK(next <= text.size() && (offset >= text.size() || next > offset));
    FUZZ_CHECK(floor <= std::min(offset, text.size()));
    // At offset 0 or in an empty text there is nothing before, so Previous gives 0. Otherwise it
    // lies strictly before the offset clamped to the text: for 3 bytes and offset 200 it is at
    // most 2.
    FUZZ_CHECK(offset == 0 || text.empty() ? previous == 0
                                           : previous < std::min(offset, text.size()));
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at = utf8::Next(text, at))
        ++count;
    FUZZ_CHECK(count == utf8::Count(text));
    size_t index = utf8::IndexOfOffset(text, offset);
    FUZZ_CHECK(index <= count);
    // Going to an index and back loses only the position inside a character. With a two-byte
    // character at byte 1, offset 2 gives index 1, and index 1 gives byte 1 again, the floor.
    FUZZ_CHECK(utf8::OffsetOfIndex(text, index) == floor);
}

void checkClassLibrary(const std::string& text) {
    std::string z = text.substr(0, text.find('\0'));
    for (const char* p = z.c_str(); *p;) {
        int len = qx::afx::CharLength(p);
        FUZZ_CHECK(len >= 1 && len <= 4 && static_cast<size_t>(p - z.c_str() + len) <= z.size());
        p += len;
    }
    std::string upper = z, lower = z;
    qx::afx::MapCase(upper.data(), upper.size(), true);
    qx::afx::MapCase(lower.data(), lower.size(), false);
    // Folding is lower-casing, and comparing is antisymmetric.
    FUZZ_CHECK(qx::text::CompareFolded(z.c_str(), lower.c_str()) == 0);
    int ab = qx::text::CompareFolded(z.c_str(), upper.c_str());
    int ba = qx::text::CompareFolded(upper.c_str(), z.c_str());
    FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
}

void checkCopy(const std::string& text, int size) {
    std::string z = text.substr(0, text.find('\0'));
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\x7f');
    lstrcpynA(buffer.data(), z.c_str(), size);
    FUZZ_CHECK(buffer[static_cast<size_t>(size)] == '\x7f');
    if (size == 0)
        return;
    size_t n = std::strlen(buffer.data());
    FUZZ_CHECK(n < static_cast<size_t>(size) && z.compare(0, n, buffer.data()) == 0);
    if (IsValidUtf8(z))
        FUZZ_CHECK(IsValidUtf8(std::string_view(buffer.data(), n)));
}

void checkConversions(const std::string& text, int size) {
    // Resource texts always come out as UTF-8.
    const auto* le16 = reinterpret_cast<const uint8_t*>(text.data());
    std::string fromResource = qx::Utf16LeToUtf8(le16, text.size() / 2);
    FUZZ_CHECK(IsValidUtf8(fromResource));
    // The bounded conversion writes the full one's longest whole-character start that fits,
    // zero-terminated, and not a byte past the buffer.
    std::vector<char> bounded(static_cast<size_t>(size) + 1, '\x7f');
    const int written = qx::Utf16LeToUtf8Bounded(le16, text.size() / 2, bounded.data(), size);
    FUZZ_CHECK(bounded[static_cast<size_t>(size)] == '\x7f');
    if (size == 0) {
        FUZZ_CHECK(written == 0);
    } else {
        const size_t cut = utf8::CutLength(fromResource, static_cast<size_t>(size - 1));
        FUZZ_CHECK(static_cast<size_t>(written) == cut && bounded[cut] == '\0' &&
                   fromResource.compare(0, cut, bounded.data(), cut) == 0);
    }
    // The strict conversions are each other's inverse on what they accept.
    std::string units;
    if (qx::kernel::Utf8ToUtf16Le(text, units)) {
        FUZZ_CHECK(IsValidUtf8(text));
        std::string back;
        FUZZ_CHECK(qx::kernel::Utf16LeToUtf8(units, back) == qx::kernel::Utf16Fault::None);
        FUZZ_CHECK(back == text);
    } else {
        FUZZ_CHECK(!IsValidUtf8(text) && units.empty());
    }
    std::string decoded;
    if (qx::kernel::Utf16LeToUtf8(text, decoded) == qx::kernel::Utf16Fault::None) {
        FUZZ_CHECK(decoded == fromResource);
        std::string encoded;
        FUZZ_CHECK(qx::kernel::Utf8ToUtf16Le(decoded, encoded) && encoded == text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    size_t offset = data[0];
    int bufferSize = data[1] % 64;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    checkSteps(text, offset);
    checkClassLibrary(text);
    checkCopy(text, bufferSize);
    checkConversions(text, bufferSize);
    return 0;
}
