// Encryption of account passwords with a key kept in a file only its owner may read.
#include "AccountCipher.h"

#include "QXCompM.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxstore {

static_assert(crypto_secretbox_KEYBYTES == 32, "key size");

AccountCipher::~AccountCipher() {
    sodium_memzero(m_key, sizeof m_key);
}

int32_t AccountCipher::Load(const std::string& strKeyFile, std::string& strError) {
    if (sodium_init() < 0) {
        strError = "account key: the cryptography library does not start";
        return COMP_E_CRYPTO;
    }
    int fd = open(strKeyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        unsigned char key[sizeof m_key];
        randombytes_buf(key, sizeof key);
        const int fdNew =
            open(strKeyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        const bool bWritten = fdNew >= 0 &&
                              write(fdNew, key, sizeof key) == static_cast<ssize_t>(sizeof key) &&
                              fsync(fdNew) == 0;
        sodium_memzero(key, sizeof key);
        if (fdNew >= 0)
            close(fdNew);
        if (!bWritten && fdNew >= 0) {
            unlink(strKeyFile.c_str());
            strError = "account key " + strKeyFile + ": cannot be written";
            return COMP_E_CRYPTO;
        }
        // Created now, or by another party a moment ago: read whichever file is there.
        fd = open(strKeyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        strError = "account key " + strKeyFile + ": " + std::strerror(errno);
        return COMP_E_CRYPTO;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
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

} // namespace qxstore
