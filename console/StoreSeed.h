// First run: the MailNotifier section of each target as an installer leaves it.
#pragma once

#include <string>
#include <vector>

namespace qx::console {

// Creates the items of `sectionPath` ("#rights" 0, "Enabled" 0, "Message Type" 0,
// "Detailed" 0, "Address" empty) that do not exist yet, in one transaction of the store at
// $QX_STORE; stored values are never written over. False with `error` when the store cannot
// be written (a section locked by another party is left alone and counts as done).
bool SeedSection(const std::string& sectionPath, std::string& error);

} // namespace qx::console
