// One SQLite connection to the store's database: schema, prepared statements, row access.
#pragma once

#include "ChangeLog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qxstore {

// An item as stored.
struct ItemValue {
    std::string strName; // as spelled
    uint32_t dwType = 0;
    uint32_t dwNumber = 0;
    std::string strText;
    bool operator==(const ItemValue& o) const {
        return dwType == o.dwType && dwNumber == o.dwNumber && strText == o.strText;
    }
};

// A prepared statement, reset when the scope that used it ends.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* p) : m_p(p) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();
    sqlite3_stmt* Get() const { return m_p; }
    void Reset(sqlite3_stmt* p);

private:
    sqlite3_stmt* m_p = nullptr;
};

class StoreDb : public ChangeLog {
public:
    StoreDb() = default;
    StoreDb(const StoreDb&) = delete;
    StoreDb& operator=(const StoreDb&) = delete;
    ~StoreDb() override;

    // Opens (creating the file and its schema when missing) the database at strFile.
    // 0 or COMP_E_IO with the reason in strError.
    int32_t Open(const std::string& strFile, std::string& strError);

    // Transactions. 0 or COMP_E_IO / COMP_E_LOCKED (another connection keeps the database busy).
    int32_t BeginRead();
    int32_t BeginWrite();
    int32_t Commit();
    void Rollback();

    // Item rows. GetItem: 0, COMP_E_NOTFOUND or COMP_E_IO.
    int32_t GetItem(const std::string& strComp, const std::string& strKey, ItemValue& out);
    int32_t PutItem(const std::string& strComp, const std::string& strKey, const ItemValue& v);
    int32_t DeleteItem(const std::string& strComp, const std::string& strKey);
    int32_t ListItems(const std::string& strComp, std::vector<std::string>& out);

    // Components: every level of a path is registered so that sub-entries can be listed.
    int32_t EnsureComponent(const std::string& strKey, const std::string& strParent,
                            const std::string& strName);
    int32_t ListSubEntries(const std::string& strParent, std::vector<std::string>& out);

    // Display names of items.
    int32_t GetDisplayName(const std::string& strComp, const std::string& strKey, std::string& out);
    int32_t SetDisplayName(const std::string& strComp, const std::string& strKey,
                           const std::string* pName);

    // Accounts: the password only ever as nonce and cipher text.
    struct AccountRow {
        std::string strUser, strDomain;
        std::vector<unsigned char> vecNonce, vecSecret;
    };
    int32_t GetAccount(const std::string& strRoot, uint32_t dwId, AccountRow& out);
    int32_t PutAccount(const std::string& strRoot, uint32_t dwId, const AccountRow& row);
    int32_t AccountIdAt(const std::string& strRoot, uint32_t nIndex, uint32_t& dwId);

    // Notification log.
    // Logs the changes of one commit under one sequence number.
    int32_t AppendChanges(int64_t nParty, const std::vector<ChangeRow>& rows);
    int32_t ChangesAfter(int64_t nSeq, std::vector<ChangeRow>& out) override;
    int32_t LastChange(int64_t& nSeq) override;
    int32_t OldestChange(int64_t& nSeq) override;
    // Drops log entries older than the age in seconds, at most a few per call so that every
    // commit may prune at a bounded cost; the newest entry always stays.
    int32_t PruneChanges(int64_t nAgeSeconds);
    int32_t DataVersion(int64_t& nVersion) override;

    // The message of the last failure on this connection, kept from the moment it happened so
    // that a rollback afterwards does not replace it.
    std::string ErrorText() const override;

private:
    // Sets the journal mode and durability and creates or checks the schema.
    int32_t Initialise(const std::string& strFile, std::string& strError);
    // Whether the file is empty or already a store; another program's database is not ours to
    // change. 0, COMP_E_IO with strError, or COMP_E_LOCKED.
    // bMarked: the file carries the store's mark already.
    int32_t CheckOwnership(const std::string& strFile, std::string& strError, bool& bMarked);
    int32_t Exec(const char* pszSql);
    sqlite3_stmt* Prepare(Statement& slot, const char* pszSql);
    // Runs a statement that answers one row of one integer.
    int32_t QueryInt64(Statement& slot, const char* pszSql, int64_t& nValue);
    // Runs a statement with one text parameter that answers a column of names, in its order.
    int32_t QueryNames(Statement& slot, const char* pszSql, const std::string& strKey,
                       std::vector<std::string>& out);
    int32_t Fail(int nRc);

    sqlite3* m_db = nullptr;
    Statement m_begin, m_beginWrite, m_commit, m_rollback;
    Statement m_getItem, m_putItem, m_delItem, m_listItems;
    Statement m_ensureComp, m_listSub;
    Statement m_getName, m_putName, m_delName;
    Statement m_getAccount, m_putAccount, m_accountAt;
    Statement m_appendChange, m_changesAfter, m_lastChange, m_oldestChange, m_prune, m_dataVersion;
    std::string m_strError;
};

} // namespace qxstore
