// Checking machine and domain names.
#include "MachineNames.h"

namespace qx::console {

namespace {

// Decides by plain ASCII rules whether a text can be a host or domain name and whether two names
// match apart from case. The helpers compare character ranges directly, so the locale has no
// influence.
bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool IsHostName(const std::string& name) {
    if (name.empty() || name.size() > 253)
        return false;
    size_t start = 0;
    for (;;) {
        size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        const size_t length = end - start;
        // The empty label is tested first, since the two hyphen checks need at least one
        // character. It catches "a..b" and a dot at either end: in "a." the second label starts at
        // 2, the size, and has length 0.
        if (length == 0 || length > 63 || name[start] == '-' || name[end - 1] == '-')
            return false;
        for (size_t i = start; i < end; ++i)
            if (!IsAlnum(name[i]) && name[i] != '-')
                return false;
        if (end == name.size())
            return true;
        start = end + 1;
    }
}

bool IsDomainName(const std::string& name) {
    if (name.empty() || name.size() > 253 || name.front() == '.' || name.back() == '.')
        return false;
    for (char c : name)
        if (!IsAlnum(c) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

} // namespace qx::console
