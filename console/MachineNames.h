// The names of the machines the console manages: what a host, domain or workgroup name may
// be, and when two name the same machine.
#pragma once

#include <string>

namespace qx::console {

// A host name as DNS allows it: dot-separated labels of 1 to 63 letters, digits and hyphens,
// none beginning or ending with a hyphen, 253 characters in all at most.
bool IsHostName(const std::string& name);
// A domain or workgroup name: 1 to 253 letters, digits, dots, hyphens and underscores, not
// beginning or ending with a dot.
bool IsDomainName(const std::string& name);
// Whether two machine or domain names are the same, without regard to (ASCII) case, as the
// names of the network are.
bool SameName(const std::string& a, const std::string& b);

} // namespace qx::console
