// An INI file of sections and entries: read whole, changed in memory, replaced atomically.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qx::afx {

class ProfileFile {
public:
    // Reads `path`; a missing file is an empty profile. Lines that are neither a section
    // header, an entry nor a comment are kept as they are.
    explicit ProfileFile(std::string path);

    // The value of section/entry, names compared without regard to ASCII case.
    std::optional<std::string> Get(const std::string& section, const std::string& entry) const;
    // Sets (value), removes (no value) an entry, or removes a whole section (no entry).
    void Set(const std::string& section, const std::optional<std::string>& entry,
             const std::optional<std::string>& value);
    // Writes the profile to a temporary file beside it and renames that over the file, so
    // that a crash leaves either the old or the new contents. Creates missing folders.
    // Returns false, with errno's reason in *error, when that fails.
    bool Save(std::string* error) const;

private:
    struct Line {
        std::string text;  // the line as stored, for lines that are not entries
        std::string key;   // entry name, empty for other lines
        std::string value; // entry value
    };
    struct Section {
        std::string name; // empty for the lines before the first section header
        std::vector<Line> lines;
    };

    Section* Find(const std::string& name);
    const Section* Find(const std::string& name) const;

    std::string m_path;
    std::vector<Section> m_sections;
};

// An exclusive lock on the lock file beside a profile, held for one read-change-write cycle,
// so that two processes changing the same profile never lose each other's change. Without a
// usable lock file the cycle goes on unlocked (the profile itself may still be writable).
class ProfileLock {
public:
    explicit ProfileLock(const std::string& path);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

private:
    int m_fd;
};

} // namespace qx::afx
