// The byte forms a registry file comes in: its encoding, header and line ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qx::kernel {

enum class RegEncoding {
    Utf16Le, // with its byte-order mark: the platform's editor exports this
    Utf8Bom, // UTF-8 with a byte-order mark
    Utf8,    // UTF-8 without one: the 8-bit code page, which on this platform is UTF-8
};

// The header decides how the hex data of text values are encoded: "Windows Registry Editor
// Version 5.00" stores them as UTF-16LE whatever the file's encoding, "REGEDIT4" as 8-bit text.
enum class RegHeader { Version5, Regedit4 };

// Everything a save must keep so that the file stays in the form it was read in.
struct RegFileForm {
    RegEncoding encoding = RegEncoding::Utf16Le;
    RegHeader header = RegHeader::Version5;
    bool crlf = true;
    bool operator==(const RegFileForm&) const = default;
};

// The form the platform's editor exports in: UTF-16LE, byte-order mark, 5.00, CRLF.
inline constexpr RegFileForm kEditorForm{};
// The form of files kept for hand editing: UTF-8 without byte-order mark, 5.00, LF.
inline constexpr RegFileForm kUtf8Form{RegEncoding::Utf8, RegHeader::Version5, false};

// Where and why a registry file could not be read or written.
struct RegParseError {
    size_t line = 0; // 1-based; 0 when no line is to blame
    std::string message;
};

// Takes the byte-order mark off the file's bytes and decodes them into UTF-8 text, setting
// *encoding. Malformed UTF-16 (a truncated code unit, a lone surrogate), a big-endian mark and
// bytes that are not UTF-8 in an 8-bit file are errors naming their line.
std::optional<RegParseError> DecodeRegistryFile(std::string_view bytes, RegEncoding* encoding,
                                                std::string* text);

// The file's bytes for UTF-8 text with LF line ends, in the encoding and line ends of form.
// The text must be well-formed UTF-8.
std::string EncodeRegistryFile(std::string_view text, const RegFileForm& form);

} // namespace qx::kernel
