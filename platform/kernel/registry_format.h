// Reading and writing the registry's text file format.
#pragma once

#include "registry_encoding.h"
#include "registry_tree.h"

#include <optional>
#include <string>
#include <string_view>

namespace qx::kernel {

inline constexpr std::string_view kRegistryHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRegedit4Header = "REGEDIT4";

// Reads the bytes of a registry file (any RegEncoding, either header, LF or CRLF lines, ';'
// comments, hex lists continued with a trailing backslash, "[-key]" and "name"=- deletions)
// into tree, which should be empty, and sets *form to the form the file is in. A file without
// any bytes is an empty registry in the form *form holds on entry. Returns the first error,
// or nothing on success; on error the tree holds whatever was read before it.
std::optional<RegParseError> ParseRegistry(std::string_view bytes, RegistryTree& tree,
                                           RegFileForm* form);

// Writes the tree as the bytes of a file in form; ParseRegistry reads them back to an equal
// tree in the same form. Fails, leaving *bytes alone, when a name or text is not UTF-8 and so
// cannot be represented; the message names the key and value.
std::optional<std::string> FormatRegistry(const RegistryTree& tree, const RegFileForm& form,
                                          std::string* bytes);

// Adds the terminator that text types must end with; other data stay as they are.
void TerminateText(DWORD type, std::vector<BYTE>& data);

} // namespace qx::kernel
