// SQLite connections, statements and transactions.
#include "Sqlite.h"

#include <sqlite3.h>

namespace qx::alert {

// Wraps the SQLite C API in objects whose destructors release what they hold: a connection, a
// prepared statement, an open transaction. The connection is opened first; statements and
// transactions work through it, and a transaction must end before it because its destructor may
// still run a ROLLBACK there. A statement is bound, then stepped row by row or run to its end.
// Parameters count from 1, result columns from 0.
Db::~Db() {
    if (m_db)
        sqlite3_close_v2(m_db);
}

bool Db::Open(const std::string& path, std::string& error, bool syncEachCommit) {
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = path + ": " + (m_db ? sqlite3_errmsg(m_db) : "cannot open");
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    // WAL with FULL syncs the log at every commit: a commit that answered is on disk.
    if (!Exec(syncEachCommit ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                             : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
              error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool Db::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::string Db::Error() const {
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

int64_t Db::LastId() const {
    return sqlite3_last_insert_rowid(m_db);
}

Stmt::Stmt(Db& db, const char* sql) {
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        m_stmt = nullptr;
}

Stmt::~Stmt() {
    sqlite3_finalize(m_stmt);
}

Stmt& Stmt::Bind(int index, int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Stmt& Stmt::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::BindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Stmt::Step() {
    if (!m_stmt)
        return false;
    int rc = sqlite3_step(m_stmt);
    // A row or an error both leave this false, so after Step returns false it separates a normal
    // end from a failure.
    m_done = rc == SQLITE_DONE;
    return rc == SQLITE_ROW;
}

bool Stmt::Run() {
    while (Step()) {
    }
    bool ok = m_done;
    Reset();
    return ok;
}

void Stmt::Reset() {
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // sqlite3_reset keeps the bindings; clearing them makes a parameter that is not bound
        // again NULL instead of the previous value.
        sqlite3_clear_bindings(m_stmt);
    }
}

int64_t Stmt::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Stmt::Text(int column) const {
    const unsigned char* p = sqlite3_column_text(m_stmt, column);
    // The length comes from SQLite, so text with a zero byte inside stays whole. NULL and empty
    // text both give an empty string; IsNull tells them apart.
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)))
             : std::string();
}

bool Stmt::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::Transaction(Db& db) : m_db(db) {
    std::string error;
    m_open = m_db.Exec("BEGIN IMMEDIATE", error);
}

Transaction::~Transaction() {
    if (m_open) {
        std::string error;
        m_db.Exec("ROLLBACK", error);
    }
}

bool Transaction::Commit(std::string& error) {
    if (!m_open) {
        error = m_db.Error();
        return false;
    }
    // Cleared first so that the destructor does not roll back a second time. A COMMIT that fails
    // can leave the transaction open, hence the ROLLBACK below, whose own message is dropped to
    // keep the COMMIT's.
    m_open = false;
    if (m_db.Exec("COMMIT", error))
        return true;
    std::string ignored;
    m_db.Exec("ROLLBACK", ignored);
    return false;
}

} // namespace qx::alert
