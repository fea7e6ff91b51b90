// Splitting a line of an INI-style file.
#include "ini_line.h"

namespace qx::text {

std::string TrimSpaces(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

IniLine ParseIniLine(const std::string& raw) {
    IniLine out;
    const std::string line = TrimSpaces(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';')
        return out;
    if (line[0] == '[') {
        if (line.back() != ']') {
            out.kind = IniLine::Kind::Malformed;
            out.why = "a section header must end with ']'";
            return out;
        }
        out.kind = IniLine::Kind::Section;
        out.name = TrimSpaces(line.substr(1, line.size() - 2));
        return out;
    }
    const size_t eq = line.find('=');
    out.kind = IniLine::Kind::Malformed;
    if (eq == std::string::npos) {
        out.why = "expected NAME = VALUE";
        return out;
    }
    out.name = TrimSpaces(line.substr(0, eq));
    if (out.name.empty()) {
        out.why = "the name before '=' is empty";
        return out;
    }
    out.kind = IniLine::Kind::Entry;
    out.value = TrimSpaces(line.substr(eq + 1));
    return out;
}

} // namespace qx::text
