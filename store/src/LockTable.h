// Component locks shared between processes: byte-range locks of one open file description.
#pragma once

#include <cstdint>
#include <string>

namespace qx::store {

// One party's handle on the lock file beside the database. Each component key maps to one byte
// of the file; the kernel keeps the locks per open file description, so two parties of one
// process exclude each other like two processes, and a dead party's locks go with it.
class LockTable {
public:
    LockTable() = default;
    LockTable(const LockTable&) = delete;
    LockTable& operator=(const LockTable&) = delete;
    ~LockTable();

    // Opens (creating) strFile. 0 or COMP_E_IO with the reason in strError.
    int32_t Open(const std::string& strFile, std::string& strError);
    // Takes, upgrades or downgrades the lock of strKey without waiting: bExclusive false shared.
    // 0, COMP_E_LOCKED another party holds a conflicting lock, or COMP_E_IO.
    int32_t Acquire(const std::string& strKey, bool bExclusive);
    // Releases the lock of strKey.
    void Release(const std::string& strKey);

private:
    int m_fd = -1;
};

} // namespace qx::store
