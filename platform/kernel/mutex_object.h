// A mutex kernel object: a robust, recursive pthread mutex, shared through a file when named.
#pragma once

#include "kernel_handles.h"

#include <atomic>
#include <memory>
#include <string>

#include <pthread.h>
#include <sys/types.h>

namespace qx::kernel {

// The layout of a mutex file; the magic tells a mutex file from any other file.
struct SharedMutexBlock {
    uint64_t magic;
    pthread_mutex_t mutex;
};

class MutexObject : public KernelObject {
public:
    ~MutexObject() override;

    // A mutex of this process only, owned by the calling thread when own is set.
    static std::shared_ptr<MutexObject> CreateUnnamed(bool own, DWORD* error);

    // The mutex of that name, created when nobody on the machine has it open (and create is
    // set). *existed tells whether someone had it open. A mutex this call creates gets the
    // file permission mode, and is owned by the calling thread when own is set.
    // Returns null with *error set (see CreateMutexA and OpenMutexA).
    static std::shared_ptr<MutexObject> OpenNamed(const std::string& name, bool create, mode_t mode,
                                                  bool own, bool* existed, DWORD* error);

    // WaitForSingleObject's answers: WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, WAIT_FAILED.
    DWORD wait(DWORD milliseconds);
    // False when the calling thread does not own the mutex.
    bool release();

    // The file name a mutex name is kept under: bytes outside [A-Za-z0-9_-] as %XX, long names
    // shortened with a hash of the whole name. Exposed for tests of the encoding.
    static std::string FileNameFor(const std::string& name);

private:
    MutexObject() = default;

    SharedMutexBlock* m_block = nullptr;
    bool m_shared = false;
    int m_fd = -1;      // named mutexes: holds a shared flock while this process has it open
    std::string m_path; // named mutexes: the file
    dev_t m_device = 0; // and its identity, to know the file again when reopened
    ino_t m_inode = 0;
    pid_t m_pid = 0; // the process that opened it
    // The thread of this process that owns the mutex (0: none here) and its depth. Written only
    // by the owner while it holds the mutex; read by any thread to refuse a non-owner.
    std::atomic<pid_t> m_ownerTid{0};
    unsigned m_depth = 0;
};

} // namespace qx::kernel
