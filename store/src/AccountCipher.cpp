// Encryption of account passwords with a key kept in a file only its owner may read.
#include "AccountCipher.h"

#include "QXCompM.h"
#include "atomic_file.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ctime>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::store {

static_assert(crypto_secretbox_KEYBYTES == 32, "key size");

AccountCipher::~AccountCipher() {
    sodium_memzero(m_key, sizeof m_key);
}

namespace {

// An empty key file this old was left by a crash between creating and writing it (a writer
// that is still at work writes within microseconds of creating the file).
constexpr time_t kStaleEmptySeconds = 10;

std::string DirectoryOf(const std::string& strFile) {
    const size_t nSlash = strFile.rfind('/');
    return nSlash == std::string::npos ? "." : strFile.substr(0, nSlash + 1);
}

// Whether st is a key file only this user may read and write.
bool Private(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Creates the key file, complete or not at all: the key is written whole beside it and linked
// into place, so that a party that loses the race reads the winner's whole key. bReplaceEmpty:
// an empty file left by a crash is replaced, under a lock on the directory so that two parties
// do not both replace it.
int32_t CreateKeyFile(const std::string& strKeyFile, bool bReplaceEmpty, std::string& strError,
                      bool* pbCreated) {
    const std::string strDir = DirectoryOf(strKeyFile);
    int fdDir = -1;
    if (bReplaceEmpty) {
        fdDir = open(strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0 || flock(fdDir, LOCK_EX) != 0) {
            if (fdDir >= 0)
                close(fdDir);
            strError = "account key " + strKeyFile + ": " + std::strerror(errno);
            return COMP_E_CRYPTO;
        }
        struct stat st {};
        // Another party may have replaced it while this one waited for the lock.
        if (lstat(strKeyFile.c_str(), &st) != 0 || st.st_size != 0) {
            close(fdDir);
            return 0;
        }
    }
    // An empty file left by a crash goes first, so that the new key gets the key's own mode.
    if (bReplaceEmpty)
        unlink(strKeyFile.c_str());
    unsigned char key[32];
    randombytes_buf(key, sizeof key);
    const int nError = qx::base::WriteFileAtomically(
        strKeyFile, std::string_view(reinterpret_cast<const char*>(key), sizeof key), 0600,
        qx::base::AtomicWrite::CreateOnly);
    sodium_memzero(key, sizeof key);
    int32_t nResult = 0;
    if (nError != 0 && nError != EEXIST) {
        strError =
            "account key " + strKeyFile + ": cannot be written (" + std::strerror(nError) + ")";
        nResult = COMP_E_CRYPTO;
    }
    // A file that was there already means another party won the race: its key is the one.
    const bool bCreated = nError == 0;
    if (pbCreated)
        *pbCreated = bCreated;
    if (fdDir >= 0)
        close(fdDir);
    return nResult;
}

} // namespace

int32_t AccountCipher::Load(const std::string& strKeyFile, bool bCreate, std::string& strError,
                            bool* pbCreated) {
    if (pbCreated)
        *pbCreated = false;
    if (sodium_init() < 0) {
        strError = "account key: the cryptography library does not start";
        return COMP_E_CRYPTO;
    }
    struct stat st {};
    const bool bMissing = lstat(strKeyFile.c_str(), &st) != 0 && errno == ENOENT;
    const bool bCrashLeftover = !bMissing && Private(st) && st.st_size == 0 &&
                                st.st_mtime + kStaleEmptySeconds <= time(nullptr);
    if ((bMissing || bCrashLeftover) && !bCreate) {
        strError = "account key " + strKeyFile + ": there is none";
        return COMP_E_NOTFOUND;
    }
    if (bMissing || bCrashLeftover) {
        const int32_t nResult = CreateKeyFile(strKeyFile, bCrashLeftover, strError, pbCreated);
        if (nResult != 0)
            return nResult;
    }
    const int fd = open(strKeyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        strError = "account key " + strKeyFile + ": " + std::strerror(errno);
        return COMP_E_CRYPTO;
    }
    if (fstat(fd, &st) != 0 || !Private(st)) {
        close(fd);
        strError = "account key " + strKeyFile +
                   ": refused, the file must belong to this user and be readable by no one else";
        return COMP_E_CRYPTO;
    }
    const ssize_t n = read(fd, m_key, sizeof m_key);
    close(fd);
    if (n != static_cast<ssize_t>(sizeof m_key)) {
        sodium_memzero(m_key, sizeof m_key);
        strError = "account key " + strKeyFile + ": damaged (wrong length)";
        return COMP_E_CRYPTO;
    }
    m_bLoaded = true;
    return 0;
}

std::string AccountCipher::Fingerprint() const {
    static const char kLabel[] = "settings store account key fingerprint";
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(kLabel),
                       sizeof kLabel - 1, m_key, sizeof m_key);
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

int32_t AccountCipher::Seal(const std::string& strPlain, std::vector<unsigned char>& vecNonce,
                            std::vector<unsigned char>& vecSecret) const {
    if (!m_bLoaded)
        return COMP_E_CRYPTO;
    vecNonce.resize(crypto_secretbox_NONCEBYTES);
    randombytes_buf(vecNonce.data(), vecNonce.size());
    vecSecret.resize(strPlain.size() + crypto_secretbox_MACBYTES);
    crypto_secretbox_easy(vecSecret.data(), reinterpret_cast<const unsigned char*>(strPlain.data()),
                          strPlain.size(), vecNonce.data(), m_key);
    return 0;
}

int32_t AccountCipher::Open(const std::vector<unsigned char>& vecNonce,
                            const std::vector<unsigned char>& vecSecret, char* pszOut,
                            size_t cbOut) const {
    if (!m_bLoaded || vecNonce.size() != crypto_secretbox_NONCEBYTES ||
        vecSecret.size() < crypto_secretbox_MACBYTES ||
        vecSecret.size() - crypto_secretbox_MACBYTES >= cbOut)
        return COMP_E_CRYPTO;
    const size_t nPlain = vecSecret.size() - crypto_secretbox_MACBYTES;
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(pszOut), vecSecret.data(),
                                   vecSecret.size(), vecNonce.data(), m_key) != 0) {
        sodium_memzero(pszOut, cbOut);
        return COMP_E_CRYPTO;
    }
    pszOut[nPlain] = '\0';
    return 0;
}

} // namespace qx::store
