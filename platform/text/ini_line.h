// One line of the project's INI-style files: blank lines and comments, "[Section]" headers and
// "NAME = VALUE" entries, each trimmed.
#pragma once

#include <string>

namespace qx::text {

// `s` without the spaces, tabs and carriage returns at either end.
std::string TrimSpaces(const std::string& s);

struct IniLine {
    enum class Kind {
        Nothing,   // blank, or a comment ('#' or ';' first)
        Section,   // "[name]": `name`
        Entry,     // "name = value"
        Malformed, // `why` says what is wrong
    };
    Kind kind = Kind::Nothing;
    std::string name;
    std::string value;
    std::string why;
};

// Reads one line (a trailing carriage return is dropped with the other spaces).
IniLine ParseIniLine(const std::string& raw);

} // namespace qx::text
