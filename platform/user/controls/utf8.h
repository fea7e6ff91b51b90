// Character boundaries of UTF-8 text, for controls that move a caret over whole characters.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::controls::utf8 {

// The byte offset of the character after the one starting at or containing `offset`; the
// text's size at its end. A malformed byte counts as one character.
QX_EXPORT size_t Next(std::string_view text, size_t offset);

// The start of the character holding the byte before `offset`; 0 at the start.
QX_EXPORT size_t Previous(std::string_view text, size_t offset);

// `offset` moved back to the start of the character it falls into (at most the text's size).
QX_EXPORT size_t FloorBoundary(std::string_view text, size_t offset);

// Number of characters in `text`.
QX_EXPORT size_t Count(std::string_view text);

// Byte offset of character `index`, the text's size when there are fewer characters.
QX_EXPORT size_t OffsetOfIndex(std::string_view text, size_t index);

// Character index of byte `offset` (rounded down to a character start).
QX_EXPORT size_t IndexOfOffset(std::string_view text, size_t offset);

// Appends the UTF-8 form of `codePoint` to `out`; a surrogate or a value past U+10FFFF
// appends U+FFFD.
QX_EXPORT void Append(std::string& out, uint32_t codePoint);

// Bytes in a sequence that starts with `lead`: 1 for ASCII and stray bytes, 2 to 4 for leads.
QX_EXPORT size_t SequenceLength(unsigned char lead);

// The code point of the character starting at `offset`, moving `offset` past it; a malformed
// byte stands for itself and is passed alone.
QX_EXPORT uint32_t Decode(std::string_view text, size_t& offset);

} // namespace qx::controls::utf8
