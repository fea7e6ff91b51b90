// The one case folding of names, used wherever the platform or the settings store compares
// names without regard to case or orders them so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::text {

// The small letter of a capital among ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// (U+0400..U+042F), or the code point itself. A folded letter keeps its UTF-8 length.
uint32_t FoldCodePoint(uint32_t codePoint);

// `name` with each letter folded; a byte that does not start a well-formed sequence of at most
// two bytes is kept as it is, so the result has the same length. The settings store keys its
// database by this text: changing the rule reorders what is stored.
std::string FoldName(std::string_view name);

// The byte order of the folded texts, without building them: negative, 0 or positive.
int CompareFolded(std::string_view a, std::string_view b);

// Whether the two texts are equal once folded.
bool EqualsFolded(std::string_view a, std::string_view b);

// Whether folded `text` begins with folded `prefix`.
bool StartsWithFolded(std::string_view text, std::string_view prefix);

} // namespace qx::text
