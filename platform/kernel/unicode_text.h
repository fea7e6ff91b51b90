// Strict conversions between UTF-8 and UTF-16LE: malformed input is refused, never replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::kernel {

// Appends the UTF-8 form of a code point below U+110000.
void appendUtf8(std::string& out, uint32_t cp);

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF). On failure *badOffset is the offset of the first byte of the bad sequence.
bool isValidUtf8(std::string_view text, size_t* badOffset = nullptr);

// Appends the UTF-16LE bytes of the UTF-8 text to out. False, with out unchanged, when the
// text is not well-formed UTF-8.
bool utf8ToUtf16Le(std::string_view text, std::string& out);

// How a UTF-16LE byte string failed to decode.
enum class Utf16Fault { None, TruncatedUnit, LoneSurrogate };

// Appends the UTF-8 form of the UTF-16LE bytes to out. On failure out holds what decoded
// before the fault and *badOffset is the byte offset of the offending code unit.
Utf16Fault utf16LeToUtf8(std::string_view bytes, std::string& out, size_t* badOffset = nullptr);

} // namespace qx::kernel
