// The daemon's log: one line a message on standard error, which the service manager keeps.
#pragma once

#include <string>

namespace qx::alert {

void Log(const std::string& message);

} // namespace qx::alert
