// INI files of the application profile.
#include "ProfileFile.h"

#include "atomic_file.h"
#include "casefold.h"
#include "ini_line.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace qx::afx {

namespace {

// Holds an INI file in memory as a list of sections, each a list of lines, and writes that whole
// list back. The constructor fills the list, Get and Set work on memory alone, and Save puts the
// result on disk. Section 0 is unnamed and holds what stands before the first header, so name
// searches start at section 1. A change needs its ProfileLock taken before the ProfileFile is
// constructed and kept until Save returns, or the file may change between the read and the write.
bool SameName(const std::string& a, const std::string& b) {
    return qx::text::EqualsFolded(a, b);
}

// Creates every missing folder above `path`.
void MakeParents(const std::string& path) {
    // Starting at 1 skips a leading slash: "/a/b/c.ini" makes "/a", then "/a/b". Results are
    // ignored because a folder that exists also fails; a real failure shows when the file is
    // opened or written.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        mkdir(path.substr(0, pos).c_str(), 0700);
}

} // namespace

ProfileFile::ProfileFile(std::string path) : m_path(std::move(path)) {
    m_sections.push_back({});
    std::ifstream in(m_path);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line = qx::text::TrimSpaces(raw);
        // The size test comes first because an empty line has no front or back.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            m_sections.push_back({qx::text::TrimSpaces(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        size_t eq = line.find('=');
        // An entry needs a name before the first '=', since an empty key marks a line that is not
        // an entry. "a=b=c" gives key "a" and value "b=c"; "=c" is kept as raw text.
        if (eq != std::string::npos && eq > 0 && line[0] != ';')
            m_sections.back().lines.push_back({"", qx::text::TrimSpaces(line.substr(0, eq)),
                                               qx::text::TrimSpaces(line.substr(eq + 1))});
        else
            m_sections.back().lines.push_back({raw, "", ""});
    }
}

ProfileFile::Section* ProfileFile::Find(const std::string& name) {
    // With duplicate section names the first one answers; later ones are kept and saved but not
    // reached.
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (SameName(m_sections[i].name, name))
            return &m_sections[i];
    return nullptr;
}

const ProfileFile::Section* ProfileFile::Find(const std::string& name) const {
    return const_cast<ProfileFile*>(this)->Find(name);
}

std::optional<std::string> ProfileFile::Get(const std::string& section,
                                            const std::string& entry) const {
    const Section* s = Find(section);
    if (s == nullptr)
        return std::nullopt;
    for (const Line& l : s->lines)
        if (!l.key.empty() && SameName(l.key, entry))
            return l.value;
    return std::nullopt;
}

void ProfileFile::Set(const std::string& section, const std::optional<std::string>& entry,
                      const std::optional<std::string>& value) {
    Section* s = Find(section);
    if (!entry) {
        // Find returns a pointer into the vector, so subtracting its start gives the index to
        // erase.
        if (s != nullptr)
            m_sections.erase(m_sections.begin() + (s - m_sections.data()));
        return;
    }
    if (s == nullptr) {
        // Removing an entry from a section that does not exist must not create the section.
        if (!value)
            return;
        m_sections.push_back({section, {}});
        // The pointer is taken after push_back, which may move the sections.
        s = &m_sections.back();
    }
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.empty() && SameName(it->key, *entry)) {
            if (value)
                it->value = *value;
            else
                s->lines.erase(it);
            // Leaving at once matters after the erase, which invalidates the iterator.
            return;
        }
    }
    if (value)
        s->lines.push_back({"", *entry, *value});
}

bool ProfileFile::Save(std::string* error) const {
    std::ostringstream out;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        if (i > 0)
            out << '[' << s.name << "]\n";
        // Entries are rebuilt from key and value, so "a = 1" is saved as "a=1"; other lines go out
        // as they were read.
        for (const Line& l : s.lines)
            out << (l.key.empty() ? l.text : l.key + "=" + l.value) << '\n';
    }
    std::string text = out.str();
    MakeParents(m_path);
    // A new profile is the user's own; a profile that exists keeps the mode it has.
    if (int rc = qx::base::WriteFileAtomically(m_path, text, 0600); rc != 0) {
        *error = strerror(rc);
        return false;
    }
    return true;
}

ProfileLock::ProfileLock(const std::string& path) {
    MakeParents(path);
    // The lock sits on a file of its own because Save renames a new file over the profile, and a
    // lock on the profile would stay with the replaced one.
    m_fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
        // A signal can interrupt the wait, which then starts again; another error ends it without
        // the lock.
        while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

ProfileLock::~ProfileLock() {
    // Closing the descriptor releases the lock; the lock file itself stays.
    if (m_fd >= 0)
        close(m_fd);
}

} // namespace qx::afx
