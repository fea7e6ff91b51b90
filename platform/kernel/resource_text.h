// Conversion of the little-endian UTF-16 text of compiled resources to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qx {

// Converts `units` UTF-16LE code units at `le16` (no alignment needed) to UTF-8. An unpaired
// surrogate becomes U+FFFD, so the result is always valid UTF-8.
std::string Utf16LeToUtf8(const uint8_t* le16, size_t units);

// Utf16LeToUtf8 written straight into `buf` of `size` bytes: as many whole characters as fit in
// size - 1 bytes, then a zero. Returns the bytes written without the zero; 0 when size <= 0
// (nothing is written then).
int Utf16LeToUtf8Bounded(const uint8_t* le16, size_t units, char* buf, int size);

} // namespace qx
