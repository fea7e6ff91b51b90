// The account object: account records with their passwords encrypted at rest.
#include "CompManImpl.h"

#include <sodium.h>

#include <cstring>
#include <unistd.h>

using namespace qx::store;

namespace {

// A field of the record as a text, or false when it has no terminator within its bytes.
bool FieldText(const char (&field)[1024], std::string& out) {
    // The search stops at the end of the field, so an unterminated one is never read past. The
    // longest text accepted is 1023 bytes; 1024 bytes without a zero are refused.
    const size_t n = strnlen(field, sizeof field);
    if (n == sizeof field)
        return false;
    out.assign(field, n);
    return true;
}

} // namespace

CQxAccounts::CQxAccounts(CQxCompMan* pOwner, std::string strRootKey)
    : m_pOwner(pOwner), m_strRootKey(std::move(strRootKey)) {}

CQxAccounts::~CQxAccounts() = default;

// Reading and writing go through Impl because they need the cipher and, for writes, the history,
// which the owner's handles share under one mutex.
int32_t CQxAccounts::ReadAccount(uint32_t dwId, ACCOUNTRECORD* pRecord) {
    return m_pOwner->m_pImpl->ReadAccount(m_strRootKey, dwId, pRecord);
}

int32_t CQxAccounts::WriteAccount(uint32_t dwId, const ACCOUNTRECORD* pRecord) {
    return m_pOwner->m_pImpl->WriteAccount(m_strRootKey, dwId, pRecord);
}

int32_t CQxAccounts::FindAccount(uint32_t nIndex, uint32_t* pdwId) {
    ClearError();
    if (!pdwId)
        return SetError(COMP_E_INVALIDARG, "find account");
    CQxCompMan::Impl& impl = *m_pOwner->m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    int32_t nResult = impl.EnsureOpen();
    if (nResult != 0)
        return nResult;
    nResult = impl.m_pDb->AccountIdAt(m_strRootKey, nIndex, *pdwId);
    // Running out of accounts is the normal end of stepping nIndex upwards, so COMP_E_NOMOREITEMS
    // is passed on without an error text.
    return nResult != 0 && nResult != COMP_E_NOMOREITEMS
               ? impl.Failed(nResult, "find account " + std::to_string(nIndex))
               : nResult;
}

// Reads the names without touching the cipher, so it works on a machine that has no account key.
// szPassword stays zero.
int32_t CQxAccounts::ReadAccountNames(uint32_t dwId, ACCOUNTRECORD* pRecord) {
    ClearError();
    const std::string strWhat = "read account " + std::to_string(dwId);
    if (!pRecord)
        return SetError(COMP_E_INVALIDARG, strWhat);
    // Cleared before anything can fail, so that a caller who ignores the result finds no leftovers
    // of an earlier record.
    std::memset(pRecord, 0, sizeof *pRecord);
    CQxCompMan::Impl& impl = *m_pOwner->m_pImpl;
    std::lock_guard<std::mutex> lock(impl.m_mutex);
    int32_t nResult = impl.EnsureOpen();
    if (nResult != 0)
        return nResult;
    AccountRow row;
    nResult = impl.m_pDb->GetAccount(m_strRootKey, dwId, row);
    // The terminator needs a byte too, hence >=: 1023 bytes fit a field of 1024, 1024 do not. A
    // longer name is refused, not cut.
    if (nResult == 0 && (row.strUser.size() >= sizeof pRecord->szUser ||
                         row.strDomain.size() >= sizeof pRecord->szDomain))
        nResult = COMP_E_IO;
    if (nResult != 0)
        return impl.Failed(nResult, strWhat);
    std::memcpy(pRecord->szUser, row.strUser.c_str(), row.strUser.size() + 1);
    std::memcpy(pRecord->szDomain, row.strDomain.c_str(), row.strDomain.size() + 1);
    return 0;
}

int32_t CQxCompMan::OpenAccounts(const char* pszPath, CQxAccounts** ppAccounts) {
    ClearError();
    const std::string strWhat = "open accounts " + Describe(pszPath, nullptr);
    if (!ppAccounts)
        return SetError(COMP_E_INVALIDARG, strWhat);
    *ppAccounts = nullptr;
    StorePath path;
    int32_t nResult = ParsePath(pszPath, m_pImpl->m_names, path);
    // Only this one path leads to accounts. Both parts are compared folded, and a longer or
    // shorter path is refused.
    if (nResult == 0 && (path.vecParts.size() != 2 || FoldName(path.vecParts[0]) != "security" ||
                         FoldName(path.vecParts[1]) != "accounts"))
        nResult = COMP_E_BADPATH;
    if (nResult != 0)
        return SetError(nResult, strWhat);
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    if ((nResult = m_pImpl->EnsureOpen()) != 0)
        return nResult;
    std::unique_ptr<CQxAccounts> pAccounts(new CQxAccounts(this, path.strRootKey));
    *ppAccounts = pAccounts.get();
    // The map owns the object and the caller only borrows it. Its key is the object's own address,
    // by which CloseAccounts finds it; std::move is a mere cast here, so get() still sees the
    // pointer whatever the order of the arguments.
    m_pImpl->m_accounts.emplace(pAccounts.get(), std::move(pAccounts));
    return 0;
}

int32_t CQxCompMan::CloseAccounts(const char* /*pszPath*/, CQxAccounts** ppAccounts) {
    ClearError();
    if (!ppAccounts)
        return SetError(COMP_E_INVALIDARG, "close accounts");
    std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
    // The pointer is looked up as a key and not dereferenced, so null, or a handle this store did
    // not give out, answers COMP_E_BADHANDLE.
    auto it = m_pImpl->m_accounts.find(*ppAccounts);
    if (it == m_pImpl->m_accounts.end())
        return SetError(COMP_E_BADHANDLE, "close accounts");
    // This destroys the object. Only the caller's variable is set to null; other copies of the
    // pointer dangle from here on.
    m_pImpl->m_accounts.erase(it);
    *ppAccounts = nullptr;
    return 0;
}

// Loads the key once and keeps it for later calls. m_pCipher is set only on success, so a failed
// attempt is repeated by the next call. The caller holds m_mutex and has the database open.
int32_t CQxCompMan::Impl::EnsureCipher(bool bWrite) {
    if (m_pCipher)
        return 0;
    const std::string strKeyFile = m_pDb->KeyFile();
    auto pCipher = std::make_unique<AccountCipher>();
    std::string strError;
    if (!m_pDb->RecordsKeyFingerprint()) {
        // A store file's key is created when missing, even when bWrite is false.
        if (pCipher->Load(strKeyFile, true, strError) != 0)
            return SetError(COMP_E_CRYPTO, strError);
        m_pCipher = std::move(pCipher);
        return 0;
    }
    // One key per deployment: a machine never makes a second one, which would split the
    // deployment's passwords for ever.
    std::string strRecorded;
    int32_t nResult = m_pDb->GetKeyFingerprint(strRecorded);
    if (nResult != 0 && nResult != COMP_E_NOTFOUND)
        return Failed(nResult, "account key");
    const bool bRecorded = nResult == 0;
    const std::string strCopy = "; copy the deployment's key file (from a machine that reads its "
                                "accounts) to " +
                                strKeyFile;
    bool bCreated = false;
    // A key is made only for a write while none is recorded. With a record, a missing file is an
    // error that asks for a copy; without one, a read answers COMP_E_NOTFOUND, which ReadAccount
    // handles itself.
    nResult = pCipher->Load(strKeyFile, bWrite && !bRecorded, strError, &bCreated);
    if (nResult == COMP_E_NOTFOUND && bRecorded)
        return SetError(COMP_E_CRYPTO, strError + strCopy);
    if (nResult == COMP_E_NOTFOUND)
        return SetError(COMP_E_NOTFOUND, strError);
    if (nResult != 0)
        return SetError(COMP_E_CRYPTO, strError);
    if (bRecorded && pCipher->Fingerprint() != strRecorded)
        return SetError(COMP_E_CRYPTO, "account key " + strKeyFile +
                                           ": not the deployment's key, which the server "
                                           "records" +
                                           strCopy);
    // Remembered so that WriteAccount can remove the file again if another machine's key is
    // recorded first.
    m_bCreatedKey = bCreated;
    m_pCipher = std::move(pCipher);
    return 0;
}

int32_t CQxCompMan::Impl::ReadAccount(const std::string& strRoot, uint32_t dwId,
                                      ACCOUNTRECORD* pRecord) {
    ClearError();
    const std::string strWhat = "read account " + std::to_string(dwId);
    if (!pRecord)
        return SetError(COMP_E_INVALIDARG, strWhat);
    std::memset(pRecord, 0, sizeof *pRecord);
    std::lock_guard<std::mutex> lock(m_mutex);
    int32_t nResult = EnsureOpen();
    if (nResult != 0)
        return nResult;
    // A missing key is not yet the answer: the row is looked up first, so that an account that
    // does not exist is reported as such and not as a key problem.
    const int32_t nCipher = EnsureCipher(false);
    if (nCipher != 0 && nCipher != COMP_E_NOTFOUND)
        return nCipher;
    // Kept now, before later calls can replace the error text.
    const std::string strNoKey = CQxCompMan::LastErrorText();
    AccountRow row;
    nResult = m_pDb->GetAccount(strRoot, dwId, row);
    if (nResult != 0)
        return Failed(nResult, strWhat);
    // Without a key, an account that exists cannot be read.
    if (nCipher != 0)
        return SetError(COMP_E_CRYPTO, strWhat + ": " + strNoKey);
    // The names are checked before the password is decrypted straight into the caller's record.
    // Open refuses a password that leaves no room for its terminator, and a failure of either kind
    // wipes the record.
    if (row.strUser.size() >= sizeof pRecord->szUser ||
        row.strDomain.size() >= sizeof pRecord->szDomain ||
        m_pCipher->Open(row.vecNonce, row.vecSecret, pRecord->szPassword,
                        sizeof pRecord->szPassword) != 0) {
        sodium_memzero(pRecord, sizeof *pRecord);
        return SetError(COMP_E_CRYPTO, strWhat + ": the stored password does not decrypt");
    }
    std::memcpy(pRecord->szUser, row.strUser.c_str(), row.strUser.size() + 1);
    std::memcpy(pRecord->szDomain, row.strDomain.c_str(), row.strDomain.size() + 1);
    return 0;
}

int32_t CQxCompMan::Impl::WriteAccount(const std::string& strRoot, uint32_t dwId,
                                       const ACCOUNTRECORD* pRecord) {
    ClearError();
    const std::string strWhat = "write account " + std::to_string(dwId);
    AccountRow row;
    std::string strPassword;
    if (!pRecord || !FieldText(pRecord->szUser, row.strUser) ||
        !FieldText(pRecord->szDomain, row.strDomain) ||
        !FieldText(pRecord->szPassword, strPassword))
        return SetError(COMP_E_INVALIDARG, strWhat);
    std::lock_guard<std::mutex> lock(m_mutex);
    int32_t nResult = EnsureOpen();
    if (nResult == 0)
        nResult = EnsureCipher(true);
    if (nResult == 0)
        nResult = m_pCipher->Seal(strPassword, row.vecNonce, row.vecSecret);
    // Whether the password changes is all the history learns of it.
    bool bPasswordChanged = true;
    AccountRow stored;
    // A new account, or a stored password that this key does not open, leaves bPasswordChanged
    // true. Only an old password that decrypts to the same text clears it.
    if (nResult == 0 && m_pDb->GetAccount(strRoot, dwId, stored) == 0) {
        char szOld[sizeof pRecord->szPassword];
        if (m_pCipher->Open(stored.vecNonce, stored.vecSecret, szOld, sizeof szOld) == 0)
            bPasswordChanged = strPassword != szOld;
        sodium_memzero(szOld, sizeof szOld);
    }
    // The plain password is wiped before the result is looked at, so that the failing paths wipe
    // it too. From here on only the nonce and cipher text are carried.
    sodium_memzero(strPassword.data(), strPassword.size());
    if (nResult != 0)
        return nResult;
    // The account's row, with its history entry: whether the password changed is all the
    // history learns of it.
    auto fnPut = [strRoot, dwId, row, bPasswordChanged, &history = m_history](Backend& db) {
        AccountRow old;
        int32_t n = db.GetAccount(strRoot, dwId, old);
        if (n != 0 && n != COMP_E_NOTFOUND)
            return n;
        const bool bExisted = n == 0;
        n = db.PutAccount(strRoot, dwId, row);
        // Entered only after the row was written, so a failed write leaves no history entry.
        if (n == 0)
            history.Account(strRoot, dwId, bExisted ? &old : nullptr, row, bPasswordChanged);
        return n;
    };
    if (!m_pDb->RecordsKeyFingerprint()) {
        nResult = WriteRow(std::move(fnPut));
        return nResult != 0 ? SetError(nResult, strWhat + ": " + m_pDb->ErrorText()) : 0;
    }
    // The key's fingerprint is recorded, or checked, in the transaction that writes the
    // account, so that no account is ever written under a key the deployment does not use.
    const std::string strFingerprint = m_pCipher->Fingerprint();
    auto fnRow = [this, strFingerprint, fnPut = std::move(fnPut)](Backend& db) {
        int32_t n = db.ClaimKeyFingerprint(strFingerprint);
        if (n == COMP_E_CRYPTO) {
            // Another machine recorded its key first: the one this party made is no one's.
            if (m_bCreatedKey)
                unlink(db.KeyFile().c_str());
            // Without the cipher the next call goes through EnsureCipher again and meets the
            // recorded fingerprint, instead of going on with the refused key.
            m_pCipher.reset();
            m_bCreatedKey = false;
        }
        if (n == 0)
            n = fnPut(db);
        return n;
    };
    // Inside a lock the row waits for the unlock's commit; alone it is committed now.
    const bool bDeferred = m_bInTransaction;
    nResult = WriteRow(std::move(fnRow));
    if (nResult == 0) {
        // Once committed, the key is the deployment's and its file must stay. A deferred row has
        // not claimed it yet, so the flag is kept for fnRow to see.
        if (!bDeferred)
            m_bCreatedKey = false;
        return 0;
    }
    return SetError(nResult, strWhat + ": " + m_pDb->ErrorText() +
                                 (nResult == COMP_E_CRYPTO
                                      ? "; copy the deployment's key file to " + m_pDb->KeyFile()
                                      : std::string()));
}
