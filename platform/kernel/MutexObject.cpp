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
#include "MutexObject.h"

#include <sodium.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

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

std::mutex g_mutex; // guards g_named and the creation of named mutexes
std::map<std::string, std::weak_ptr<MutexObject>> g_named;

pid_t currentTid() {
    return gettid();
}

// The folder of named mutexes; made on first use, refused when another user owns it.
bool mutexFolder(std::string* folder) {
    bool perUser = false;
    if (const char* dir = std::getenv("QX_MUTEX_DIR"); dir && *dir) {
        *folder = dir;
    } else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
        *folder = std::string(run) + "/qx-mutex";
    } else {
        *folder = "/tmp/qx-mutex-" + std::to_string(geteuid());
        perUser = true;
    }
    if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "CreateMutexA: cannot create %s: %s\n", folder->c_str(),
                     std::strerror(errno));
        return false;
    }
    struct stat st;
    if (lstat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        (perUser && st.st_uid != geteuid())) {
        std::fprintf(stderr, "CreateMutexA: %s is not a folder of this user\n", folder->c_str());
        return false;
    }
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

std::string MutexObject::fileNameFor(const std::string& name) {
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
    if (m_shared) {
        munmap(m_block, sizeof(SharedMutexBlock));
        close(m_fd);
    } else if (m_block) {
        pthread_mutex_destroy(&m_block->mutex);
        delete m_block;
    }
}

std::shared_ptr<MutexObject> MutexObject::createUnnamed(bool own, DWORD* error) {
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

std::shared_ptr<MutexObject> MutexObject::openNamed(const std::string& name, bool create,
                                                    mode_t mode, bool own, bool* existed,
                                                    DWORD* error) {
    std::string folder;
    if (!mutexFolder(&folder)) {
        *error = ERROR_CANTOPEN;
        return nullptr;
    }
    std::string path = folder + "/" + fileNameFor(name);

    std::lock_guard lock(g_mutex);
    if (auto it = g_named.find(path); it != g_named.end()) {
        if (std::shared_ptr<MutexObject> live = it->second.lock()) {
            *existed = true;
            return live;
        }
    }

    // Create the file with exactly the requested permissions, or open the existing one.
    bool madeFile = false;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        if (create) {
            fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                madeFile = true;
                break;
            }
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
    if (nobodyHasIt && ftruncate(fd, sizeof(SharedMutexBlock)) != 0)
        return fail(ERROR_CANTOPEN);
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(SharedMutexBlock)))
        return fail(ERROR_INVALID_HANDLE);
    void* map = mmap(nullptr, sizeof(SharedMutexBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return fail(ERROR_CANTOPEN);
    auto* block = static_cast<SharedMutexBlock*>(map);
    if (nobodyHasIt) {
        std::memset(block, 0, sizeof *block);
        if (!initialiseMutex(&block->mutex, true)) {
            munmap(map, sizeof(SharedMutexBlock));
            return fail(ERROR_CANTOPEN);
        }
        block->magic = kMagic;
    } else if (block->magic != kMagic) {
        munmap(map, sizeof(SharedMutexBlock));
        return fail(ERROR_INVALID_HANDLE);
    }
    // From here on this process counts as having the mutex open.
    if (!flockRetry(fd, LOCK_SH)) {
        munmap(map, sizeof(SharedMutexBlock));
        return fail(ERROR_CANTOPEN);
    }
    object->m_block = block;
    // Taken before the guard is released, so no other process can take a new mutex first.
    if (nobodyHasIt && own)
        object->wait(0);
    lockGuardByte(fd, F_UNLCK);
    g_named[path] = object;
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
