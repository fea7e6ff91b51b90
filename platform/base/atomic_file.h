// Writing a whole file so that a reader, or the machine after a crash, finds either the old
// contents or the new, never a mix.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qx::base {

enum class AtomicWrite {
    Replace,    // the new contents replace an existing file
    CreateOnly, // an existing file is left as it is and the write answers EEXIST
};

// Writes `bytes` to `path` through a temporary file in the same folder: write, flush to disk,
// rename (or link, for CreateOnly) into place, flush the folder. A path that is a symbolic link
// replaces the file the link points to. An existing file keeps its permission bits; a new one
// gets `newMode`. Answers 0, or the errno value of the step that failed; on failure the file
// at `path` is as it was and no temporary file is left behind.
int WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t newMode,
                        AtomicWrite how = AtomicWrite::Replace);

} // namespace qx::base
