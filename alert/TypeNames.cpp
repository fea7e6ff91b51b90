// Reading the console's message-type names.
#include "TypeNames.h"

#include "ini_line.h"

#include <cstdlib>
#include <fstream>

namespace qx::alert {

// Finds the console's configuration file and lays the message-type names set there over the
// built-in ones. The loader starts from the full default lists and reads line by line, the latest
// section header choosing which list the entries change. A file that cannot be opened yields no
// lines, so the defaults come back as they were.
std::filesystem::path ConsoleConfigPath(const std::string& configured) {
    if (!configured.empty())
        return configured;
    if (const char* p = std::getenv("QX_CONSOLE_CONFIG"); p && *p)
        return p;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "qx" / "console.ini";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "qx" / "console.ini";
}

TypeNameLists LoadTypeNames(const std::filesystem::path& consoleConfig) {
    TypeNameLists lists;
    std::ifstream in(consoleConfig, std::ios::binary);
    qx::types::MessageTypeNames* target = nullptr;
    for (std::string raw; std::getline(in, raw);) {
        // The console checks its file; what it would refuse is passed over here.
        const qx::text::IniLine line = qx::text::ParseIniLine(raw);
        if (line.kind == qx::text::IniLine::Kind::Section) {
            target = line.name == "Message types en"   ? &lists.english
                     : line.name == "Message types hu" ? &lists.hungarian
                                                       : nullptr;
            continue;
        }
        if (!target || line.kind != qx::text::IniLine::Kind::Entry)
            continue;
        const std::string &key = line.name, &value = line.value;
        // The digit is the index: key "3" replaces entry 3, while "12" or an empty value is passed
        // over. A repeated key keeps its last value.
        if (key.size() == 1 && key[0] >= '0' && key[0] <= '9' && !value.empty())
            (*target)[static_cast<size_t>(key[0] - '0')] = value;
    }
    return lists;
}

} // namespace qx::alert
