// The random access token of one start, and its check in constant time.
#pragma once

#include <string>
#include <string_view>

namespace qx::web {

// 128 random bits from the system's generator, as 32 lowercase hex digits.
std::string NewAccessToken();
// Whether `given` equals `token`, in time that does not depend on where they differ.
bool TokenMatches(std::string_view token, std::string_view given);

} // namespace qx::web
