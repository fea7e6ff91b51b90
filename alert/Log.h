// The daemon's log: one line a message on standard error, which the service manager keeps.
#pragma once

#include <string>

namespace qxalert {

void Log(const std::string& message);

} // namespace qxalert
