// Component locks shared between processes: byte-range locks of one open file description.
#include "LockTable.h"

#include "QXCompM.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qx::store {

namespace {

// FNV-1a over the key, kept within the positive range of a file offset. Two keys that share a
// byte would only make their locks exclude each other, never let a conflict pass.
off_t OffsetOf(const std::string& strKey) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : strKey) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return static_cast<off_t>(h & 0x3FFFFFFFFFFFFFFFull);
}

int SetLock(int fd, const std::string& strKey, short nType) {
    struct flock fl {};
    fl.l_type = nType;
    fl.l_whence = SEEK_SET;
    fl.l_start = OffsetOf(strKey);
    fl.l_len = 1;
    int nRc;
    do {
        nRc = fcntl(fd, F_OFD_SETLK, &fl);
    } while (nRc != 0 && errno == EINTR);
    return nRc;
}

} // namespace

LockTable::~LockTable() {
    if (m_fd >= 0)
        close(m_fd);
}

int32_t LockTable::Open(const std::string& strFile, std::string& strError) {
    m_fd = open(strFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        strError = "lock file " + strFile + ": " + std::strerror(errno);
        return COMP_E_IO;
    }
    return 0;
}

int32_t LockTable::Acquire(const std::string& strKey, bool bExclusive) {
    if (SetLock(m_fd, strKey, bExclusive ? F_WRLCK : F_RDLCK) == 0)
        return 0;
    return errno == EAGAIN || errno == EACCES ? COMP_E_LOCKED : COMP_E_IO;
}

void LockTable::Release(const std::string& strKey) {
    SetLock(m_fd, strKey, F_UNLCK);
}

} // namespace qx::store
