// Reading the console's message-type names.
#include "TypeNames.h"

#include <cstdlib>
#include <fstream>

namespace qx::alert {

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

} // namespace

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
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            std::string section = Trim(line.substr(1, line.size() - 2));
            target = section == "Message types en"   ? &lists.english
                     : section == "Message types hu" ? &lists.hungarian
                                                     : nullptr;
            continue;
        }
        size_t eq = line.find('=');
        if (!target || eq == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key.size() == 1 && key[0] >= '0' && key[0] <= '9' && !value.empty())
            (*target)[static_cast<size_t>(key[0] - '0')] = value;
    }
    return lists;
}

} // namespace qx::alert
