// The history entries of the transaction a party is writing, with who writes them.
#include "HistoryRecorder.h"

#include "QXCompM.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qx::store {

namespace {

// Collects history entries while a transaction is being written and hands them to the database in
// one go. Machine, user and program are determined once, when the recorder is constructed, and
// copied into each entry. Item, DisplayName and Account each add one pending entry with the old
// and new values as text. Flush then stamps the pending entries with the commit's revision and
// appends them.
std::string MachineName() {
    const char* pszHost = std::getenv("QX_HOST");
    if (pszHost && *pszHost)
        return pszHost;
    char szHost[256] = {};
    // The size passed is one less than the zeroed buffer, so a truncated name still ends in a null
    // byte.
    if (gethostname(szHost, sizeof szHost - 1) != 0 || !szHost[0])
        return "localhost";
    std::string strHost = szHost;
    // Keeps the part before the first dot: "db1.lan" becomes "db1". Without a dot, find gives npos
    // and the whole name stays.
    return strHost.substr(0, strHost.find('.'));
}

std::string UserName() {
    char buf[4096];
    passwd pw{};
    passwd* pResult = nullptr;
    // The effective user counts, not the real one. pw_name points into buf, so it is returned as a
    // copy. A user without a passwd entry is not an error for getpwuid_r, hence the check of
    // pResult.
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &pResult) == 0 && pResult && pw.pw_name)
        return pw.pw_name;
    return "uid " + std::to_string(geteuid());
}

std::string ValueText(const ItemValue& v) {
    return v.dwType == COMP_TYPE_NUMBER ? std::to_string(v.dwNumber) : v.strText;
}

std::string AccountName(const AccountRow& row) {
    return row.strDomain.empty() ? row.strUser : row.strDomain + "\\" + row.strUser;
}

} // namespace

HistoryRecorder::HistoryRecorder()
    : m_strMachine(MachineName()), m_strUser(UserName()),
      m_strProgram(program_invocation_short_name) {}

// The reference points into m_vecPending and holds only until the next Add, which may move the
// entries.
HistoryEntry& HistoryRecorder::Add(const std::string& strCompKey, const std::string& strItemKey,
                                   const std::string& strItem, HistoryKind kind) {
    HistoryEntry& e = m_vecPending.emplace_back();
    e.strMachine = m_strMachine;
    e.strUser = m_strUser;
    e.strProgram = m_strProgram;
    e.strCompKey = strCompKey;
    e.strItemKey = strItemKey;
    e.strItem = strItem;
    e.kind = kind;
    return e;
}

void HistoryRecorder::Item(const std::string& strCompKey, const std::string& strItemKey,
                           bool bWasThere, const ItemValue& before, bool bExists,
                           const ItemValue& after) {
    // Existence afterwards is tested first, so whatever does not exist after the change counts as
    // deleted.
    const HistoryKind kind = !bExists    ? HistoryKind::Deleted
                             : bWasThere ? HistoryKind::Changed
                                         : HistoryKind::Created;
    // A deleted item has its spelling only in the before value.
    HistoryEntry& e = Add(strCompKey, strItemKey, (bExists ? after : before).strName, kind);
    // A side that did not exist keeps type 0 and empty text, which tells it from an existing empty
    // value.
    if (bWasThere) {
        e.dwOldType = before.dwType;
        e.strOld = ValueText(before);
    }
    if (bExists) {
        e.dwNewType = after.dwType;
        e.strNew = ValueText(after);
    }
}

void HistoryRecorder::DisplayName(const std::string& strCompKey, const std::string& strItemKey,
                                  const std::string& strItem, const std::string* pOld,
                                  const std::string* pNew) {
    HistoryEntry& e = Add(strCompKey, strItemKey, strItem, HistoryKind::DisplayName);
    if (pOld) {
        e.dwOldType = COMP_TYPE_TEXT;
        e.strOld = *pOld;
    }
    if (pNew) {
        e.dwNewType = COMP_TYPE_TEXT;
        e.strNew = *pNew;
    }
}

void HistoryRecorder::Account(const std::string& strRootKey, uint32_t dwId, const AccountRow* pOld,
                              const AccountRow& now, bool bPasswordChanged) {
    // Accounts have no item of their own, so the id serves as one: id 7 gives item key "7" and
    // item "Account 7".
    HistoryEntry& e = Add(strRootKey + "\\security\\accounts", std::to_string(dwId),
                          "Account " + std::to_string(dwId), HistoryKind::Account);
    if (pOld) {
        e.dwOldType = COMP_TYPE_TEXT;
        e.strOld = AccountName(*pOld);
    }
    e.dwNewType = COMP_TYPE_TEXT;
    e.strNew = AccountName(now) + (bPasswordChanged ? "; password changed" : "");
}

int32_t HistoryRecorder::Flush(Backend& db, int64_t nRevision) {
    std::vector<HistoryEntry> entries;
    // The swap empties the pending list before the append, so the entries are forgotten even if it
    // fails and cannot slip into a later commit.
    entries.swap(m_vecPending);
    // The digest covers the revision, so it has to be set before the entries are hashed.
    for (HistoryEntry& e : entries)
        e.nRevision = nRevision;
    return db.AppendHistory(entries);
}

} // namespace qx::store
