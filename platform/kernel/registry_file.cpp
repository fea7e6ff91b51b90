// The registry file: where it is, reloading it when it changed, and saving it safely.
#include "registry_file.h"

#include "registry_format.h"

#include "atomic_file.h"

#include <qx/diagnostics.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <strings.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::kernel {

namespace {

// A file larger than this is not a registry anyone wrote by hand or through this API.
constexpr off_t kMaxFileBytes = 512LL * 1024 * 1024;
constexpr const char* kLogPart = "registry";

// Tries $HOME, then the user database, then /tmp, so the result is never an empty path from an
// unset or empty $HOME.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". Both "/" and "." are their own parents,
// which is what ends the recursion in makeFolders.
std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the folder and its missing parents (owner-only, as a per-user configuration folder).
bool makeFolders(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = parentOf(folder);
    if (parent != folder && !makeFolders(parent))
        return false;
    // EEXIST counts as success because another process may create the folder between the stat
    // above and this call.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Splits failures into those of permission, including a read-only file system, and all others,
// which become a general I/O failure.
LSTATUS errnoStatus(int err) {
    return (err == EACCES || err == EPERM || err == EROFS) ? ERROR_ACCESS_DENIED
                                                           : ERROR_REGISTRY_IO_FAILED;
}

LSTATUS ioFailure(const char* what, const std::string& path) {
    int err = errno;
    qxLog(QXLOG_ERROR, kLogPart, "cannot %s %s: %s", what, path.c_str(), std::strerror(err));
    return errnoStatus(err);
}

// Holds an exclusive flock on a file for the lifetime of the object.
class FileLock {
public:
    LSTATUS acquire(const std::string& path) {
        // Close-on-exec matters for the lock: a program started meanwhile would otherwise inherit
        // the descriptor and keep the flock held after this object closes its own.
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return ioFailure("open the lock file", path);
        // Waits until the lock is free; a signal only restarts the wait. There is no explicit
        // unlock: closing the descriptor in the destructor releases it, also when acquire failed
        // after opening.
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR)
                return ioFailure("lock", path);
        }
        return ERROR_SUCCESS;
    }
    ~FileLock() {
        if (m_fd >= 0)
            close(m_fd);
    }

private:
    int m_fd = -1;
};

} // namespace

RegFileForm NewFileForm() {
    const char* encoding = std::getenv("QX_REGISTRY_ENCODING");
    if (!encoding || !*encoding || strcasecmp(encoding, "utf-16") == 0)
        return kEditorForm;
    if (strcasecmp(encoding, "utf-8") == 0)
        return kUtf8Form;
    qxLog(QXLOG_WARNING, kLogPart,
          "QX_REGISTRY_ENCODING=%s is neither utf-16 nor utf-8; new files are written as UTF-16",
          encoding);
    return kEditorForm;
}

std::string RegistryPath() {
    if (const char* path = std::getenv("QX_REGISTRY"); path && *path)
        return path;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/qx/registry.reg";
    return homeFolder() + "/.config/qx/registry.reg";
}

RegistryFile::Signature RegistryFile::SignatureOf(const struct stat& st) {
    return Signature{true,
                     st.st_dev,
                     st.st_ino,
                     st.st_size,
                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                     st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

// Takes no lock: save replaces the file by rename, so a reader opens either the whole old version
// or the whole new one. A later load replaces the contents of the tree, so the callback should not
// keep pointers into it.
LSTATUS RegistryFile::read(const std::function<LSTATUS(const RegistryTree&)>& read) {
    LSTATUS rc = refresh();
    return rc == ERROR_SUCCESS ? read(m_tree) : rc;
}

LSTATUS RegistryFile::write(const std::function<LSTATUS(RegistryTree&, bool& changed)>& change) {
    std::string path = RegistryPath();
    if (!makeFolders(parentOf(path)))
        return ioFailure("create the folder of", path);
    FileLock lock;
    if (LSTATUS rc = lock.acquire(path + ".lock"); rc != ERROR_SUCCESS)
        return rc;
    if (LSTATUS rc = refresh(); rc != ERROR_SUCCESS)
        return rc;
    bool changed = false;
    LSTATUS rc = change(m_tree, changed);
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    rc = save();
    if (rc != ERROR_SUCCESS)
        m_loaded = false; // the tree holds a change the file does not: reload next time
    return rc;
}

FILETIME RegistryFile::LastWriteTime() const {
    // 100-ns intervals between 1601-01-01 and 1970-01-01.
    constexpr unsigned long long kEpochDelta = 116444736000000000ULL;
    unsigned long long t = 0;
    if (m_sig.exists && m_sig.mtimeNs > 0)
        t = kEpochDelta + static_cast<unsigned long long>(m_sig.mtimeNs) / 100;
    return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

unsigned long long RegistryFile::contentsVersion() {
    return refresh() == ERROR_SUCCESS ? m_version : 0;
}

LSTATUS RegistryFile::refresh() {
    std::string path = RegistryPath();
    if (path != m_path) {
        m_path = path;
        m_loaded = false;
        m_hasReported = false;
    }
    Signature sig;
    struct stat st;
    if (stat(m_path.c_str(), &st) == 0) {
        sig = SignatureOf(st);
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return ioFailure("read", m_path);
    }
    if (m_loaded && sig == m_sig)
        return m_state;
    return load(sig);
}

LSTATUS RegistryFile::load(const Signature& sig) {
    RegistryTree tree;
    RegFileForm form = NewFileForm();
    std::optional<RegParseError> error;
    if (sig.exists) {
        if (sig.size > kMaxFileBytes) {
            error = RegParseError{0, "the file is larger than 512 MiB"};
        } else {
            int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return ioFailure("read", m_path);
            std::string text;
            char buf[65536];
            ssize_t n;
            while ((n = ::read(fd, buf, sizeof buf)) != 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    LSTATUS rc = ioFailure("read", m_path);
                    close(fd);
                    return rc;
                }
                if (text.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxFileBytes))
                    break;
                text.append(buf, static_cast<size_t>(n));
            }
            close(fd);
            error = ParseRegistry(text, tree, &form);
        }
    }
    m_loaded = true;
    m_sig = sig;
    ++m_version;
    if (error) {
        m_state = ERROR_BADDB;
        if (!m_hasReported || !(m_reported == sig)) {
            qxLog(QXLOG_ERROR, kLogPart,
                  "%s:%zu: %s; the file is left as it is and the registry cannot be used until "
                  "it is repaired",
                  m_path.c_str(), error->line, error->message.c_str());
            m_reported = sig;
            m_hasReported = true;
        }
        m_tree = RegistryTree();
        return m_state;
    }
    m_state = ERROR_SUCCESS;
    m_tree = std::move(tree);
    m_form = form;
    return m_state;
}

LSTATUS RegistryFile::save() {
    // Nothing is written when some text cannot be represented in the file.
    std::string text;
    if (auto error = FormatRegistry(m_tree, m_form, &text)) {
        qxLog(QXLOG_ERROR, kLogPart, "cannot write %s: %s; the file is left as it is",
              m_path.c_str(), error->c_str());
        return ERROR_NO_UNICODE_TRANSLATION;
    }
    // A new registry file is the user's own; one that exists keeps its mode, and a symbolic
    // link keeps pointing at the file it names.
    if (int err = qx::base::WriteFileAtomically(m_path, text, 0600); err != 0) {
        errno = err;
        return ioFailure("write", m_path);
    }
    struct stat st;
    // Adopt the saved file as the loaded version, so the next call need not read it back.
    if (stat(m_path.c_str(), &st) == 0) {
        m_sig = SignatureOf(st);
        ++m_version;
        m_state = ERROR_SUCCESS;
        m_loaded = true;
    } else {
        m_loaded = false;
    }
    return ERROR_SUCCESS;
}

} // namespace qx::kernel
