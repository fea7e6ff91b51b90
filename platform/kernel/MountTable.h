// The network form of a path, from the mount table of the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qx::kernel {

// "\\server\share\rest" for the absolute, normalised path when the mount that holds it (the
// longest mount point in mountinfo, the text of /proc/self/mountinfo) is an NFS or CIFS/SMB
// mount; nullopt for a local file system or a source of another shape.
std::optional<std::string> UniversalNameFromMounts(const std::string& path,
                                                   std::string_view mountinfo);

} // namespace qx::kernel
