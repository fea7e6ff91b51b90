// What a commit tells the server's listeners: one channel per component it changed, named by a
// hash of the component's key, with a payload of its number, its party and the key itself, so
// that a listener hears only commits to what it watches and skips its own and a hash's
// collisions without a query.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qx::store {

// The channel of a component's shared key: "qx_" and 16 hexadecimal digits of its hash.
std::string ChannelOf(std::string_view strSharedKey);

// Lower-case hexadecimal of bytes, and back (false on a malformed text).
std::string ToHex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string& out);

// A text array literal of words that need no quoting (hexadecimal digits, channel names).
std::string WordArray(const std::vector<std::string>& words);

// One commit's notice on a channel.
struct CommitNotice {
    int64_t nSeq = 0;
    int64_t nParty = 0;
    std::string strSharedKey;
};
// The payload "SEQ PARTY HEXKEY". false on anything else.
bool ParseNotice(std::string_view payload, CommitNotice& out);

} // namespace qx::store
