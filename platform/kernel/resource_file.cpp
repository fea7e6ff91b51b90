// Reading the compiled resource file format (.res): a list of typed, named, per-language blobs.
#include "resource_file.h"

#include "resource_text.h"

namespace qx {

namespace {

// Each entry: DataSize, HeaderSize, TYPE, NAME, padding to a DWORD, DataVersion, MemoryFlags,
// LanguageId, Version, Characteristics; then the data, padded to a DWORD.
constexpr size_t kSizesBytes = 8;
constexpr size_t kTrailerBytes = 16;
constexpr size_t kLanguageInTrailer = 6;
constexpr size_t kMinHeader = kSizesBytes + 4 + 4 + kTrailerBytes;

size_t AlignUp4(size_t v) {
    return (v + 3) & ~static_cast<size_t>(3);
}

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Dword(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void UpperAscii(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

// Reads an ordinal (0xFFFF, value) or a zero-terminated UTF-16 name from [pos, end) of `p`.
// Advances `pos` past it; false when it does not end inside the range.
bool ReadId(const uint8_t* p, size_t& pos, size_t end, ResourceId& id) {
    if (end - pos < 2)
        return false;
    if (Word(p + pos) == 0xFFFF) {
        if (end - pos < 4)
            return false;
        id.isOrdinal = true;
        id.ordinal = Word(p + pos + 2);
        pos += 4;
        return true;
    }
    size_t units = 0;
    for (;;) {
        if (end - pos < 2 * (units + 1))
            return false;
        if (Word(p + pos + 2 * units) == 0)
            break;
        ++units;
    }
    id.isOrdinal = false;
    id.name = Utf16LeToUtf8(p + pos, units);
    UpperAscii(id.name);
    pos += 2 * (units + 1);
    return true;
}

} // namespace

bool ParseResourceFile(const void* data, size_t size, std::vector<ResourceEntry>& out) {
    out.clear();
    if (data == nullptr)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    std::vector<ResourceEntry> entries;
    size_t offset = 0;
    bool first = true;
    while (offset < size) {
        if (size - offset < kMinHeader)
            return false;
        const uint32_t dataSize = Dword(p + offset);
        const uint32_t headerSize = Dword(p + offset + 4);
        if (headerSize < kMinHeader || headerSize > size - offset ||
            dataSize > size - offset - headerSize)
            return false;
        const size_t headerEnd = offset + headerSize;
        ResourceEntry entry;
        size_t pos = offset + kSizesBytes;
        if (!ReadId(p, pos, headerEnd, entry.type) || !ReadId(p, pos, headerEnd, entry.name))
            return false;
        pos = offset + AlignUp4(pos - offset);
        if (pos > headerEnd || headerEnd - pos < kTrailerBytes)
            return false;
        entry.language = Word(p + pos + kLanguageInTrailer);
        entry.data = p + headerEnd;
        entry.size = dataSize;

        // The file opens with an empty entry of type 0 that marks the format.
        const bool marker = entry.type.isOrdinal && entry.type.ordinal == 0;
        if (first != marker || (marker && dataSize != 0))
            return false;
        first = false;
        if (!marker)
            entries.push_back(std::move(entry));

        const size_t next = headerEnd + dataSize;
        offset = next == size ? size : AlignUp4(next);
        if (offset > size)
            return false;
    }
    if (first)
        return false;
    out = std::move(entries);
    return true;
}

ResourceId ResourceIdFromArg(const char* arg) {
    ResourceId id;
    const auto value = reinterpret_cast<uintptr_t>(arg);
    if (value >> 16 == 0) {
        id.ordinal = static_cast<uint16_t>(value);
        return id;
    }
    if (arg[0] == '#' && arg[1] != '\0') {
        uint32_t n = 0;
        const char* c = arg + 1;
        while (*c >= '0' && *c <= '9' && n <= 0xFFFF)
            n = n * 10 + static_cast<uint32_t>(*c++ - '0');
        if (*c == '\0' && n <= 0xFFFF) {
            id.ordinal = static_cast<uint16_t>(n);
            return id;
        }
    }
    id.isOrdinal = false;
    id.name = arg;
    UpperAscii(id.name);
    return id;
}

} // namespace qx
