// The nine message types: the names the console shows and the daemon writes into its mails, in
// English and Hungarian. Entry 0 heads the console's list; entries 1 to 9 are the types, type n
// having bit n - 1 of the "Message Type" mask.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qx::types {

constexpr int kTypeCount = 9;

using MessageTypeNames = std::array<std::string, kTypeCount + 1>;

// The built-in names (Hungarian when `hungarian`), which a configuration may override.
const MessageTypeNames& DefaultMessageTypes(bool hungarian);

// The type a word names: its number 1 to 9, or one of the names of either list, compared
// without regard to ASCII case. nullopt when it names none.
std::optional<int> FindMessageType(std::string_view word, const MessageTypeNames& english,
                                   const MessageTypeNames& hungarian);

} // namespace qx::types
