// A mutex kernel object: a robust, recursive pthread mutex, shared through a file when named.
//
// A named mutex is a file in the mutex folder holding a process-shared robust mutex, mapped by
// every process that has it open. The kernel marks a robust mutex whose owner died, so the next
// waiter gets it with WAIT_ABANDONED instead of waiting for ever.
//
// Each process that has the mutex open holds a shared flock on the file. A creator that can
// take the flock exclusively knows nobody has the mutex open, so it is a new mutex: the file is
// initialised afresh, as the platform creates a new object once every handle is closed.
// Creators serialise on an open-file-description lock on the file's first byte.
//
// When the last handle of a named mutex closes, the process gives up its flock, so the mutex
// is closed for every other process, but keeps the file open and mapped for a while: opening
// the same name again then only checks that the file is still the same and takes the flock
// again, instead of opening and mapping the file anew. Code that opens and closes a named
// mutex around every use would otherwise pay for the whole file setup each time.
#include "mutex_object.h"

#include <qx/diagnostics.h>

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::kernel {

namespace {

constexpr uint64_t kMagic = 0x3158544d5851ull; // "QMTX1" in little-endian bytes
constexpr size_t kMaxEncodedName = 200;
constexpr size_t kKeptPrefix = 100;

constexpr size_t kMaxLingering = 8;

// A named mutex file this process has closed but still has open and mapped, without its flock.
struct LingeringFile {
    std::string path;
    int fd;
    SharedMutexBlock* block;
    dev_t device;
    ino_t inode;
    pid_t pid; // a forked child shares its parent's file descriptions, flock included: it
               // opens the file anew
};

// Never destroyed: handles closed by static destructors still come here.
struct NamedTables {
    std::map<std::string, std::weak_ptr<MutexObject>> live;
    std::vector<LingeringFile> lingering; // oldest first
    std::string checkedFolder;            // the mutex folder last found usable
};

std::mutex g_mutex; // guards the tables and the creation of named mutexes

NamedTables& tables() {
    static NamedTables* t = new NamedTables;
    return *t;
}

void discard(const LingeringFile& file) {
    munmap(file.block, sizeof(SharedMutexBlock));
    close(file.fd);
}

// Takes the lingering file of that path when it is still the file at that path; -1 otherwise.
int takeLingering(const std::string& path, SharedMutexBlock** block, struct stat* st) {
    auto& lingering = tables().lingering;
    auto it = std::find_if(lingering.begin(), lingering.end(),
                           [&](const LingeringFile& f) { return f.path == path; });
    if (it == lingering.end())
        return -1;
    LingeringFile file = *it;
    lingering.erase(it);
    if (file.pid != getpid() || stat(path.c_str(), st) != 0 || st->st_dev != file.device ||
        st->st_ino != file.inode || st->st_size < static_cast<off_t>(sizeof(SharedMutexBlock))) {
        discard(file); // unmapping and closing leave the file's flock to whoever holds it
        return -1;
    }
    *block = file.block;
    return file.fd;
}

pid_t currentTid() {
    return gettid();
}

// The folder of named mutexes; made on first use, refused when another user owns it. A folder
// found usable before is not checked again unless recheck is set.
bool mutexFolder(std::string* folder, bool recheck) {
    bool perUser = false;
    if (const char* dir = std::getenv("QX_MUTEX_DIR"); dir && *dir) {
        *folder = dir;
    } else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
        *folder = std::string(run) + "/qx-mutex";
    } else {
        *folder = "/tmp/qx-mutex-" + std::to_string(geteuid());
        perUser = true;
    }
    if (!recheck && *folder == tables().checkedFolder)
        return true;
    if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
        qxLog(QXLOG_ERROR, "mutex", "CreateMutexA: cannot create %s: %s", folder->c_str(),
              std::strerror(errno));
        return false;
    }
    struct stat st;
    if (lstat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        (perUser && st.st_uid != geteuid())) {
        qxLog(QXLOG_ERROR, "mutex", "CreateMutexA: %s is not a folder of this user",
              folder->c_str());
        return false;
    }
    tables().checkedFolder = *folder;
    return true;
}

DWORD openError(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case ELOOP: // a symbolic link in place of a mutex file is not followed
        return ERROR_ACCESS_DENIED;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    default:
        return ERROR_CANTOPEN;
    }
}

bool lockGuardByte(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    while (fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool flockRetry(int fd, int op) {
    while (flock(fd, op) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool initialiseMutex(pthread_mutex_t* m, bool shared) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    bool ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutexattr_setpshared(&attr, shared ? PTHREAD_PROCESS_SHARED
                                                         : PTHREAD_PROCESS_PRIVATE) == 0 &&
              pthread_mutex_init(m, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

} // namespace

std::string MutexObject::FileNameFor(const std::string& name) {
    static const char* kHex = "0123456789abcdef";
    std::string encoded;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 15]);
        }
    }
    if (encoded.size() <= kMaxEncodedName)
        return encoded;
    // Too long for a file name: keep a readable start and make it unique with a hash.
    unsigned char hash[16];
    // BLAKE2b works before sodium_init(), which only picks a faster implementation.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(name.data()),
                       name.size(), nullptr, 0);
    std::string shortened = encoded.substr(0, kKeptPrefix);
    size_t pct = shortened.rfind('%');
    if (pct != std::string::npos && pct + 3 > shortened.size())
        shortened.resize(pct); // no cut %XX sequence
    shortened.push_back('~');
    for (unsigned char b : hash) {
        shortened.push_back(kHex[b >> 4]);
        shortened.push_back(kHex[b & 15]);
    }
    return shortened;
}

MutexObject::~MutexObject() {
    if (m_ownerTid.load(std::memory_order_relaxed) != 0) {
        // A thread of this process still owns it: its robust list points into the mapping,
        // which must therefore outlive the thread. Keep it (and the process's open mark).
        return;
    }
    if (m_shared && m_pid != getpid()) {
        // Inherited across a fork: the file description and its flock are the parent's too.
        munmap(m_block, sizeof(SharedMutexBlock));
        close(m_fd);
    } else if (m_shared) {
        // Closed for everybody else from here on; the file stays ready for a reopen.
        flockRetry(m_fd, LOCK_UN);
        std::lock_guard lock(g_mutex);
        auto& lingering = tables().lingering;
        if (lingering.size() == kMaxLingering) {
            discard(lingering.front());
            lingering.erase(lingering.begin());
        }
        lingering.push_back({m_path, m_fd, m_block, m_device, m_inode, m_pid});
    } else if (m_block) {
        pthread_mutex_destroy(&m_block->mutex);
        delete m_block;
    }
}

std::shared_ptr<MutexObject> MutexObject::CreateUnnamed(bool own, DWORD* error) {
    std::shared_ptr<MutexObject> object(new MutexObject());
    object->m_block = new SharedMutexBlock{kMagic, {}};
    if (!initialiseMutex(&object->m_block->mutex, false)) {
        delete object->m_block;
        object->m_block = nullptr;
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    if (own)
        object->wait(0);
    return object;
}

std::shared_ptr<MutexObject> MutexObject::OpenNamed(const std::string& name, bool create,
                                                    mode_t mode, bool own, bool* existed,
                                                    DWORD* error) {
    std::lock_guard lock(g_mutex);
    std::string folder;
    if (!mutexFolder(&folder, false)) {
        *error = ERROR_CANTOPEN;
        return nullptr;
    }
    std::string path = folder + "/" + FileNameFor(name);

    auto& live = tables().live;
    if (auto it = live.find(path); it != live.end()) {
        if (std::shared_ptr<MutexObject> object = it->second.lock()) {
            *existed = true;
            return object;
        }
    }

    struct stat st;
    SharedMutexBlock* mapped = nullptr;
    bool madeFile = false;
    int fd = takeLingering(path, &mapped, &st);
    // Create the file with exactly the requested permissions, or open the existing one. A
    // missing folder (removed since it was checked) is made again once.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        if (create) {
            fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                madeFile = true;
                break;
            }
            if (errno == ENOENT && attempt == 0 && mutexFolder(&folder, true))
                continue;
            if (errno != EEXIST)
                break;
        }
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && (errno != ENOENT || !create))
            break;
    }
    if (fd < 0) {
        *error = openError(errno);
        return nullptr;
    }
    if (madeFile && fchmod(fd, mode & 0777) != 0) {
        *error = openError(errno);
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }

    std::shared_ptr<MutexObject> object(new MutexObject());
    object->m_fd = fd;
    object->m_shared = true;

    auto fail = [&](DWORD code) -> std::shared_ptr<MutexObject> {
        *error = code;
        if (mapped)
            munmap(mapped, sizeof(SharedMutexBlock));
        object->m_block = nullptr;
        object->m_shared = false;
        close(fd);
        return nullptr;
    };

    if (!lockGuardByte(fd, F_WRLCK))
        return fail(ERROR_CANTOPEN);
    bool nobodyHasIt = flock(fd, LOCK_EX | LOCK_NB) == 0;
    *existed = !nobodyHasIt;
    if (nobodyHasIt && !create)
        return fail(ERROR_FILE_NOT_FOUND); // a leftover file, not an open mutex
    if (!mapped) {
        if (nobodyHasIt && ftruncate(fd, sizeof(SharedMutexBlock)) != 0)
            return fail(ERROR_CANTOPEN);
        if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(SharedMutexBlock)))
            return fail(ERROR_INVALID_HANDLE);
        void* map =
            mmap(nullptr, sizeof(SharedMutexBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED)
            return fail(ERROR_CANTOPEN);
        mapped = static_cast<SharedMutexBlock*>(map);
    }
    if (nobodyHasIt) {
        std::memset(mapped, 0, sizeof *mapped);
        if (!initialiseMutex(&mapped->mutex, true))
            return fail(ERROR_CANTOPEN);
        mapped->magic = kMagic;
    } else if (mapped->magic != kMagic) {
        return fail(ERROR_INVALID_HANDLE);
    }
    // From here on this process counts as having the mutex open.
    if (!flockRetry(fd, LOCK_SH))
        return fail(ERROR_CANTOPEN);
    object->m_block = mapped;
    object->m_path = path;
    object->m_device = st.st_dev;
    object->m_inode = st.st_ino;
    object->m_pid = getpid();
    // Taken before the guard is released, so no other process can take a new mutex first.
    if (nobodyHasIt && own)
        object->wait(0);
    lockGuardByte(fd, F_UNLCK);
    live[path] = object;
    return object;
}

DWORD MutexObject::wait(DWORD milliseconds) {
    pthread_mutex_t* m = &m_block->mutex;
    int rc;
    if (milliseconds == INFINITE) {
        rc = pthread_mutex_lock(m);
    } else if (milliseconds == 0) {
        rc = pthread_mutex_trylock(m);
    } else {
        // The realtime clock, as pthread_mutex_timedlock takes it; checking tools know this
        // call, which keeps the lock visible to them.
        timespec deadline;
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        do {
            rc = pthread_mutex_timedlock(m, &deadline);
        } while (rc == EINTR);
    }
    DWORD result;
    switch (rc) {
    case 0:
        result = WAIT_OBJECT_0;
        break;
    case EOWNERDEAD:
        // The previous owner died holding it; we own it now, and it stays usable.
        pthread_mutex_consistent(m);
        m_ownerTid.store(0, std::memory_order_relaxed);
        result = WAIT_ABANDONED;
        break;
    case EBUSY:
    case ETIMEDOUT:
        return WAIT_TIMEOUT;
    default:
        SetLastError(rc == EAGAIN ? ERROR_TOO_MANY_POSTS : ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    pid_t self = currentTid();
    if (m_ownerTid.load(std::memory_order_relaxed) == self) {
        ++m_depth;
    } else {
        m_ownerTid.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    return result;
}

bool MutexObject::release() {
    pid_t self = currentTid();
    if (m_ownerTid.load(std::memory_order_relaxed) != self)
        return false;
    if (--m_depth == 0)
        m_ownerTid.store(0, std::memory_order_relaxed);
    if (pthread_mutex_unlock(&m_block->mutex) != 0) {
        // The pthread mutex disagrees: restore what we knew.
        if (m_depth++ == 0)
            m_ownerTid.store(self, std::memory_order_relaxed);
        return false;
    }
    return true;
}

} // namespace qx::kernel
