// One run of a prepared statement of the embedded store, shared by its tables' code.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>

namespace qx::store {

// One run of a cached statement: binds its parameters, steps it, and resets it when the
// operation that used it ends. A parameter that cannot be bound (a value over the database's
// size limit) is not left out: the first failed bind is what every step answers, so the
// statement never runs with a missing value.
class Use {
public:
    explicit Use(sqlite3_stmt* p) : m_p(p) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() {
        if (m_p) {
            sqlite3_reset(m_p);
            sqlite3_clear_bindings(m_p);
        }
    }
    void Text(int i, const std::string& s) {
        if (s.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
            Check(SQLITE_TOOBIG);
        else
            Check(
                sqlite3_bind_text(m_p, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
    }
    void Blob(int i, const void* pData, size_t cb) {
        if (cb > static_cast<size_t>(std::numeric_limits<int>::max()))
            Check(SQLITE_TOOBIG);
        else
            Check(sqlite3_bind_blob(m_p, i, pData, static_cast<int>(cb), SQLITE_TRANSIENT));
    }
    void Int64(int i, int64_t n) { Check(sqlite3_bind_int64(m_p, i, n)); }
    // SQLITE_ROW, SQLITE_DONE, or the failure of a bind or of the step.
    int Step() { return m_nBindRc != SQLITE_OK ? m_nBindRc : sqlite3_step(m_p); }

private:
    void Check(int nRc) {
        if (m_nBindRc == SQLITE_OK)
            m_nBindRc = nRc;
    }
    sqlite3_stmt* m_p;
    int m_nBindRc = SQLITE_OK;
};

} // namespace qx::store
