// A small RAII layer over SQLite: one connection, prepared statements with typed binds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qx::alert {

class Db {
public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating) the file in WAL mode, waiting up to 5 s for another connection's write.
    // `syncEachCommit`: every commit is on disk when it returns; otherwise a commit survives a
    // crash of the process and reaches the disk with the next synced commit or checkpoint.
    // False with `error`.
    bool Open(const std::string& path, std::string& error, bool syncEachCommit = true);
    // Runs statements without results. False with `error`.
    bool Exec(const char* sql, std::string& error);
    std::string Error() const;
    sqlite3* Handle() const { return m_db; }
    int64_t LastId() const;

private:
    sqlite3* m_db = nullptr;
};

class Stmt {
public:
    Stmt(Db& db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool Valid() const { return m_stmt != nullptr; }
    Stmt& Bind(int index, int64_t value);
    Stmt& Bind(int index, std::string_view text);
    Stmt& BindNull(int index);
    // One step: true while a row is there; `Done` tells a finished statement from a failure.
    bool Step();
    bool Done() const { return m_done; }
    // Runs the statement to its end and resets it; false on failure.
    bool Run();
    void Reset();
    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
};

// A transaction begun IMMEDIATE (taking the write lock at once), rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    bool Ok() const { return m_open; }
    bool Commit(std::string& error);

private:
    Db& m_db;
    bool m_open = false;
};

} // namespace qx::alert
