// Strict conversions between UTF-8 and UTF-16LE: malformed input is refused, never replaced.
// UTF-8 is read and written by the platform's one UTF-8 module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "utf8.h"

namespace qx::kernel {

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF). On failure *badOffset is the offset of the first byte of the bad sequence.
inline bool IsValidUtf8(std::string_view text, size_t* badOffset = nullptr) {
    return qx::text::utf8::IsValid(text, badOffset);
}

// Appends the UTF-16LE bytes of the UTF-8 text to out. False, with out unchanged, when the
// text is not well-formed UTF-8.
bool Utf8ToUtf16Le(std::string_view text, std::string& out);

// How a UTF-16LE byte string failed to decode.
enum class Utf16Fault { None, TruncatedUnit, LoneSurrogate };

// Appends the UTF-8 form of the UTF-16LE bytes to out. On failure out holds what decoded
// before the fault and *badOffset is the byte offset of the offending code unit.
Utf16Fault Utf16LeToUtf8(std::string_view bytes, std::string& out, size_t* badOffset = nullptr);

} // namespace qx::kernel
