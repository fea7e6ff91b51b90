// The one reading and writing of UTF-8 text: decoding, encoding, validation, character steps
// and whole-character cuts, and the gathering of a letter typed one byte at a time.
//
// A bad byte is read by one rule everywhere: the longest start of a well-formed sequence that
// the text holds (a lead byte with the continuation bytes that could still have completed it,
// or a single byte that can start nothing) is one character, decoded as U+FFFD. Such a
// character is never joined to its neighbours, never taken for a letter and never cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::text::utf8 {

// The character a bad byte stands for.
inline constexpr uint32_t kReplacement = 0xFFFD;

// Bytes in a sequence that starts with `lead`: 1 for ASCII and for a byte that starts none, 2 to
// 4 for a lead byte.
size_t SequenceLength(unsigned char lead);

// The code point of the well-formed character at `offset` (no overlong form, surrogate or code
// point past U+10FFFF), moving `offset` past it; false, with `offset` unchanged, at a bad byte
// or at the end.
bool TryDecode(std::string_view text, size_t& offset, uint32_t& codePoint);

// The code point of the character at `offset`, moving `offset` past it: a bad byte's character
// (one or more bytes, see above) is U+FFFD. `offset` must lie before the end.
uint32_t Decode(std::string_view text, size_t& offset);

// Writes the UTF-8 form of `codePoint` to `out` and answers its length, 1 to 4; a surrogate or
// a value past U+10FFFF is written as U+FFFD.
size_t Encode(uint32_t codePoint, char (&out)[4]);

// Appends the UTF-8 form of `codePoint`, as Encode writes it.
void Append(std::string& out, uint32_t codePoint);

// Whether `text` is well-formed throughout; on failure *badOffset is the first bad byte.
bool IsValid(std::string_view text, size_t* badOffset = nullptr);

// The byte offset of the character after the one starting at or containing `offset`; the
// text's size at its end.
size_t Next(std::string_view text, size_t offset);

// The start of the character holding the byte before `offset`; 0 at the start.
size_t Previous(std::string_view text, size_t offset);

// `offset` moved back to the start of the character it falls into (at most the text's size).
size_t FloorBoundary(std::string_view text, size_t offset);

// Number of characters in `text`.
size_t Count(std::string_view text);

// Byte offset of character `index`, the text's size when there are fewer characters.
size_t OffsetOfIndex(std::string_view text, size_t index);

// Character index of byte `offset` (rounded down to a character start).
size_t IndexOfOffset(std::string_view text, size_t offset);

// The length of the longest start of `text` of at most `maxBytes` bytes that ends on a
// character boundary.
size_t CutLength(std::string_view text, size_t maxBytes);

// What one typed byte completed: first `badCharacters` characters of bad bytes (each U+FFFD),
// then `letter`, the bytes of a whole well-formed letter, or empty.
struct TypedBytes {
    size_t badCharacters = 0;
    std::string letter;
};

// The bytes of one letter typed into an 8-bit window, which receives it one message a byte.
// The bytes read as the same characters as the text of those bytes would.
class LetterGatherer {
public:
    // Adds the next typed byte.
    TypedBytes Add(unsigned char byte);
    // Ends the letter begun: answers whether its bytes were a bad byte's character.
    bool Flush();
    // The bytes of a letter begun and not yet complete.
    const std::string& Pending() const { return m_pending; }

private:
    std::string m_pending;
};

} // namespace qx::text::utf8
