// Reading the compiled resource file format (.res): a list of typed, named, per-language blobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// A resource type or name: an ordinal, or a text kept in ASCII upper case for lookups that
// ignore case.
struct ResourceId {
    bool isOrdinal = true;
    uint16_t ordinal = 0;
    std::string name;

    bool operator==(const ResourceId&) const = default;
};

// One resource of a compiled file. `data` points into the file's bytes.
struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Reads every resource of the .res file `data`/`size` into `out`. The file must start with
// the format's empty marker entry and every header and blob must lie wholly inside it.
// Returns false, leaving `out` empty, on truncated or malformed data; nothing is read
// beyond `size`.
bool ParseResourceFile(const void* data, size_t size, std::vector<ResourceEntry>& out);

// The identifier a caller's LPCSTR stands for: an ordinal below 0x10000, "#123" as ordinal
// 123, otherwise a name, upper-cased like the stored ones.
ResourceId ResourceIdFromArg(const char* arg);

} // namespace qx
