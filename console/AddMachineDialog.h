// File > Add machine...: the dialog that asks for a machine's name and its domain.
#pragma once

#include "ConsoleConfig.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace qx::console {

// Asks for a machine, owned by `owner`. OK hands the two names to `check`, which answers ""
// to accept them or the message that tells the user what is wrong (shown over the dialog,
// which stays). nullopt when the user cancels.
std::optional<RemoteMachine>
AskMachine(HWND owner, bool hungarian,
           const std::function<std::string(const RemoteMachine&)>& check);

} // namespace qx::console
