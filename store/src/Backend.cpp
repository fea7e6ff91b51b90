// The choice of backend by the store's address, and what backends share.
#include "Backend.h"
#include "PgBackend.h"
#include "PgChangeLog.h"
#include "StoreDb.h"

#include "QXCompM.h"

#include <cctype>

namespace qx::store {

// A backend that keeps no record answers as a store does in which no key has been recorded yet.
int32_t Backend::GetKeyFingerprint(std::string&) {
    return COMP_E_NOTFOUND;
}

// Accepts whatever key it is given, having no record to compare it with. A backend whose
// RecordsKeyFingerprint answers true must override this, or WriteAccount's check would pass for
// every key.
int32_t Backend::ClaimKeyFingerprint(const std::string&) {
    return 0;
}

bool IsServerAddress(const std::string& strAddress) {
    if (strAddress.rfind("postgresql://", 0) == 0 || strAddress.rfind("postgres://", 0) == 0)
        return true;
    // A connection string of keyword=value pairs begins with one of libpq's keywords.
    static const char* const kKeywords[] = {"host",
                                            "hostaddr",
                                            "port",
                                            "dbname",
                                            "user",
                                            "password",
                                            "service",
                                            "passfile",
                                            "sslmode",
                                            "options",
                                            "application_name",
                                            "connect_timeout"};
    size_t i = 0;
    while (i < strAddress.size() && std::isspace(static_cast<unsigned char>(strAddress[i])))
        ++i;
    for (const char* pszKeyword : kKeywords) {
        const std::string strKeyword = pszKeyword;
        if (strAddress.compare(i, strKeyword.size(), strKeyword) != 0)
            continue;
        // The keyword counts only when '=' follows, with or without blanks: "host = db" is a
        // server, "hosts.db" a file. "hostaddr=..." fails at "host", because 'a' follows, and
        // matches at its own entry.
        size_t j = i + strKeyword.size();
        while (j < strAddress.size() && std::isspace(static_cast<unsigned char>(strAddress[j])))
            ++j;
        if (j < strAddress.size() && strAddress[j] == '=')
            return true;
    }
    return false;
}

int32_t Backend::ReplaceItem(const std::string& strComp, const std::string& strKey,
                             const ItemValue* pSeen, const ItemValue* pNew) {
    ItemValue now;
    const int32_t nRead = GetItem(strComp, strKey, now);
    if (nRead != 0 && nRead != COMP_E_NOTFOUND)
        return nRead;
    // Presence must agree first: a row where pSeen is null, or no row where it is not, is a
    // conflict. The value comparison ignores strName, so a row that differs only in spelling still
    // matches.
    if ((nRead == 0) != (pSeen != nullptr) || (pSeen && !(now == *pSeen)))
        return COMP_E_CONFLICT;
    if (pNew)
        return PutItem(strComp, strKey, *pNew);
    // With both pointers null and no row stored there is nothing to remove, which is success.
    return pSeen ? DeleteItem(strComp, strKey) : 0;
}

std::unique_ptr<Backend> CreateBackend(const std::string& strAddress, const MachineNames& names) {
    if (IsServerAddress(strAddress))
        return std::make_unique<PgBackend>(strAddress, names);
    return std::make_unique<StoreDb>(strAddress);
}

int32_t PgBackend::OpenChangeLog(int64_t nParty, std::unique_ptr<ChangeLog>& pLog,
                                 std::string& strError) {
    // pLog is set only once Start has succeeded. On failure the new log is destroyed here and the
    // caller's pointer keeps what it held.
    auto pPgLog = std::make_unique<PgChangeLog>(m_strConninfo, m_names, nParty);
    const int32_t nResult = pPgLog->Start(strError);
    if (nResult == 0)
        pLog = std::move(pPgLog);
    return nResult;
}

} // namespace qx::store
