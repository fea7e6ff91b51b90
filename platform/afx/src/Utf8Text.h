// Character helpers of the string class over the platform's one UTF-8 reading: character
// lengths, case of Latin letters.
#pragma once

#include <stddef.h>

namespace qx::afx {

// Length of the character at p, by the platform's UTF-8 rule (a bad byte's character counts
// whole). Never reads past a zero byte. 0 at the terminator.
int CharLength(const char* p);

// Whether the character of `len` bytes at p is one of the characters of `set`.
bool CharInSet(const char* p, int len, const char* set);

// Upper / lower case of a code point among ASCII and Latin (U+00C0..U+017F) letters whose case
// partner has the same UTF-8 length; any other code point is returned unchanged.
unsigned ToUpperCodePoint(unsigned cp);
unsigned ToLowerCodePoint(unsigned cp);

// Rewrites the `len` bytes at p with the case mapping applied to each character, in place
// (the mapping never changes a character's length).
void MapCase(char* p, size_t len, bool upper);

} // namespace qx::afx
