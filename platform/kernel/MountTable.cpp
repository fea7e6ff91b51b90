// The network form of a path, from the mount table of the process.
#include "MountTable.h"

#include <sstream>
#include <vector>

namespace qx::kernel {

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash, and a first digit of at most 3 keeps the
        // value within a byte: \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space. Any other backslash is
        // copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

struct Mount {
    std::string point;
    std::string fsType;
    std::string source;
};

std::vector<Mount> ParseMounts(std::string_view mountinfo) {
    std::vector<Mount> mounts;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string f; fields >> f;)
            parts.push_back(f);
        // id parent major:minor root point options [optional...] - type source superoptions
        size_t dash = 6;
        // The number of optional fields varies, so the fields after the separator are found
        // relative to it. The search starts past the options, so a "-" in an earlier field is not
        // taken for it.
        while (dash < parts.size() && parts[dash] != "-")
            ++dash;
        // A line without a separator leaves dash at or past the end, so this test drops it too.
        if (parts.size() < 5 || dash + 2 >= parts.size())
            continue;
        // Unescaping waits until the line is split; done earlier, a space within a mount point
        // would break it into two fields.
        mounts.push_back({Unescape(parts[4]), parts[dash + 1], Unescape(parts[dash + 2])});
    }
    return mounts;
}

bool IsUnder(const std::string& path, const std::string& point) {
    if (point == "/")
        return true;
    // The next character must end a component: "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab". A path
    // shorter than the point already fails the compare, so the index stays in range.
    return path.compare(0, point.size(), point) == 0 &&
           (path.size() == point.size() || path[point.size()] == '/');
}

// "server" and "share" of an NFS ("server:/export/dir") or CIFS ("//server/share") source.
std::optional<std::string> NetworkRoot(const Mount& mount) {
    std::string server, share;
    if (mount.fsType == "nfs" || mount.fsType == "nfs4") {
        const size_t colon = mount.source.find(':');
        if (colon == std::string::npos || colon == 0)
            return std::nullopt;
        server = mount.source.substr(0, colon);
        share = mount.source.substr(colon + 1);
    } else if (mount.fsType == "cifs" || mount.fsType == "smb3" || mount.fsType == "smbfs") {
        if (mount.source.rfind("//", 0) != 0)
            return std::nullopt;
        const size_t slash = mount.source.find('/', 2);
        server = mount.source.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        share = slash == std::string::npos ? "" : mount.source.substr(slash);
    } else {
        return std::nullopt;
    }
    while (!share.empty() && share.front() == '/')
        share.erase(0, 1);
    while (!share.empty() && share.back() == '/')
        share.pop_back();
    // An export of "/" is empty once its slashes are trimmed, so "server:/" has no network form.
    if (server.empty() || share.empty())
        return std::nullopt;
    return "\\\\" + server + "\\" + share;
}

} // namespace

std::optional<std::string> UniversalNameFromMounts(const std::string& path,
                                                   std::string_view mountinfo) {
    const Mount* pBest = nullptr;
    const std::vector<Mount> mounts = ParseMounts(mountinfo);
    // The last of equal mount points is the one on top.
    for (const Mount& m : mounts)
        if (IsUnder(path, m.point) && (!pBest || m.point.size() >= pBest->point.size()))
            pBest = &m;
    if (!pBest)
        return std::nullopt;
    // Only the innermost mount counts: a local file system mounted below a network share gives
    // nullopt, not the name of the outer share.
    std::optional<std::string> root = NetworkRoot(*pBest);
    if (!root)
        return std::nullopt;
    std::string rest = pBest->point == "/" ? path.substr(1) : path.substr(pBest->point.size());
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    std::string name = *root;
    if (!rest.empty())
        name += "\\" + rest;
    // This also converts slashes inside the share: "/mnt/d/a/b" on "srv:/export/dir" mounted at
    // "/mnt/d" becomes "\\srv\export\dir\a\b".
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}

} // namespace qx::kernel
