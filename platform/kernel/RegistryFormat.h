// Reading and writing the registry's text file format.
#pragma once

#include "RegistryTree.h"

#include <optional>
#include <string>
#include <string_view>

namespace qx::kernel {

inline constexpr std::string_view kRegistryHeader = "Windows Registry Editor Version 5.00";

// Where and why a registry text could not be read.
struct RegParseError {
    size_t line = 0; // 1-based
    std::string message;
};

// Reads a registry text (UTF-8, optionally with a byte-order mark, LF or CRLF lines) into tree,
// which should be empty. An empty text is an empty registry. Returns the first syntax error,
// or nothing on success; on error the tree holds whatever was read before it.
std::optional<RegParseError> parseRegistry(std::string_view text, RegistryTree& tree);

// Writes the tree in the same format; parseRegistry reads it back to an equal tree.
std::string formatRegistry(const RegistryTree& tree);

// Adds the terminator that text types must end with; other data stay as they are.
void terminateText(DWORD type, std::vector<BYTE>& data);

} // namespace qx::kernel
