// The message-type names as the console shows them: the built-in list, with the names the
// console's configuration file sets in its [Message types en] and [Message types hu] sections.
#pragma once

#include "MessageTypes.h"

#include <filesystem>
#include <string>

namespace qx::alert {

struct TypeNameLists {
    qx::types::MessageTypeNames english = qx::types::DefaultMessageTypes(false);
    qx::types::MessageTypeNames hungarian = qx::types::DefaultMessageTypes(true);
};

// `configured` when not empty; else the console's own: $QX_CONSOLE_CONFIG, else console.ini in
// $XDG_CONFIG_HOME/qx (else ~/.config/qx).
std::filesystem::path ConsoleConfigPath(const std::string& configured);

// The lists with the file's names; a missing or unreadable file, or a line that does not name
// a type, leaves the built-in name (the console itself reports a malformed file).
TypeNameLists LoadTypeNames(const std::filesystem::path& consoleConfig);

} // namespace qx::alert
