// The one writer of whole files: the profile, the registry file and the store's key file.
#include "atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::base {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write to `path` replaces: the target of a symbolic link, else the path itself.
std::string TargetOf(const std::string& path) {
    std::string target = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        free(real);
    }
    return target;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A rename or link is on disk only once the folder that holds it is.
int SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int rc = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return rc;
}

} // namespace

int WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t newMode,
                        AtomicWrite how) {
    const std::string target = TargetOf(path);
    mode_t mode = newMode & 07777;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        if (how == AtomicWrite::CreateOnly)
            return EEXIST;
        mode = st.st_mode & 07777;
    }

    // A name of its own for each writer, so that two writers never share a temporary file.
    std::string temp = target + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int rc = 0;
    if (fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0)
        rc = errno;
    if (close(fd) != 0 && rc == 0)
        rc = errno;
    if (rc == 0) {
        if (how == AtomicWrite::Replace)
            rc = rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
        else
            rc = link(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
    }
    // After a rename the temporary name is gone; after a link or a failure it is removed.
    if (how == AtomicWrite::CreateOnly || rc != 0)
        unlink(temp.c_str());
    if (rc != 0)
        return rc;
    return SyncFolder(FolderOf(target));
}

} // namespace qx::base
