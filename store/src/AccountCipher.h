// Encryption of account passwords with a key kept in a file only its owner may read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::store {

class AccountCipher {
public:
    AccountCipher() = default;
    AccountCipher(const AccountCipher&) = delete;
    AccountCipher& operator=(const AccountCipher&) = delete;
    ~AccountCipher(); // wipes the key

    // Loads the key from strKeyFile, creating it (mode 0600) when missing and bCreate is set
    // (*pbCreated then tells whether this call made it). A key file that others may read or
    // write, or that is not the owner's, is refused. 0, COMP_E_NOTFOUND (missing, not
    // created) or COMP_E_CRYPTO, with the reason in strError.
    int32_t Load(const std::string& strKeyFile, bool bCreate, std::string& strError,
                 bool* pbCreated = nullptr);

    // A fingerprint of the loaded key that tells keys apart without revealing them: a keyed
    // hash of a fixed text, with the key as the hash's key.
    std::string Fingerprint() const;

    // Encrypts strPlain; answers a fresh nonce and the cipher text. 0 or COMP_E_CRYPTO.
    int32_t Seal(const std::string& strPlain, std::vector<unsigned char>& vecNonce,
                 std::vector<unsigned char>& vecSecret) const;
    // Decrypts into pszOut of cbOut bytes, zero-terminated. 0 or COMP_E_CRYPTO (wrong key,
    // damaged text, or a password that does not fit).
    int32_t Open(const std::vector<unsigned char>& vecNonce,
                 const std::vector<unsigned char>& vecSecret, char* pszOut, size_t cbOut) const;

private:
    unsigned char m_key[32] = {};
    bool m_bLoaded = false;
};

} // namespace qx::store
