// Access tokens from libsodium's generator.
#include "access_token.h"

#include <sodium.h>

namespace qx::web {

// Makes a token from 16 random bytes as hex, empty when libsodium cannot start, and compares
// tokens.
std::string NewAccessToken() {
    if (sodium_init() < 0)
        return {};
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

bool TokenMatches(std::string_view token, std::string_view given) {
    // An empty token, as left by a failed start, matches nothing, not even empty input.
    if (token.empty() || given.size() != token.size())
        return false;
    return sodium_memcmp(token.data(), given.data(), token.size()) == 0;
}

} // namespace qx::web
