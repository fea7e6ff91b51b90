// The account object: records round-trip, passwords never stored in the clear.
#include "StoreFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

class AccountTest : public StoreTest {
protected:
    static ACCOUNTRECORD Record(const char* pszUser, const char* pszDomain,
                                const char* pszPassword) {
        ACCOUNTRECORD r{};
        std::strcpy(r.szUser, pszUser);
        std::strcpy(r.szDomain, pszDomain);
        std::strcpy(r.szPassword, pszPassword);
        return r;
    }
    std::string FileBytes(const std::string& strFile) {
        std::ifstream in(strFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static constexpr const char* kAccounts = "Local:\\Security\\Accounts";
};

TEST_F(AccountTest, RecordsRoundTripWithTheirPasswordsEncrypted) {
    {
        auto s = Party();
        CQxAccounts* pAccounts = nullptr;
        ASSERT_EQ(s->OpenAccounts(kAccounts, &pAccounts), 0);
        ASSERT_NE(pAccounts, nullptr);
        const ACCOUNTRECORD r = Record("jdoe", "CORP", "Pa55-w0rd-Sécret");
        ASSERT_EQ(pAccounts->WriteAccount(7, &r), 0);
        ASSERT_EQ(s->CloseAccounts(kAccounts, &pAccounts), 0);
        EXPECT_EQ(pAccounts, nullptr);
    }
    auto s = Party();
    CQxAccounts* pAccounts = nullptr;
    ASSERT_EQ(s->OpenAccounts(kAccounts, &pAccounts), 0);
    ACCOUNTRECORD r;
    std::memset(&r, 0x55, sizeof r);
    ASSERT_EQ(pAccounts->ReadAccount(7, &r), 0);
    EXPECT_STREQ(r.szUser, "jdoe");
    EXPECT_STREQ(r.szDomain, "CORP");
    EXPECT_STREQ(r.szPassword, "Pa55-w0rd-Sécret");
    EXPECT_EQ(r.dwReserved, 0u);
    EXPECT_EQ(pAccounts->ReadAccount(8, &r), COMP_E_NOTFOUND);
    EXPECT_STREQ(r.szUser, "");
    s->CloseAccounts(kAccounts, &pAccounts);

    for (const char* pszSuffix : {"", "-wal"})
        EXPECT_EQ(FileBytes(m_file + pszSuffix).find("Pa55-w0rd"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat((m_file + ".key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AccountTest, BadPathsRecordsAndKeysAreRefused) {
    auto s = Party();
    CQxAccounts* pAccounts = nullptr;
    EXPECT_EQ(s->OpenAccounts("Local:\\Security", &pAccounts), COMP_E_BADPATH);
    EXPECT_EQ(s->OpenAccounts(kMail, &pAccounts), COMP_E_BADPATH);
    EXPECT_EQ(pAccounts, nullptr);
    ASSERT_EQ(s->OpenAccounts("local:\\SECURITY\\accounts", &pAccounts), 0);
    ACCOUNTRECORD r = Record("u", "d", "p");
    ASSERT_EQ(pAccounts->WriteAccount(1, &r), 0);
    std::memset(r.szPassword, 'x', sizeof r.szPassword);
    EXPECT_EQ(pAccounts->WriteAccount(1, &r), COMP_E_INVALIDARG);
    EXPECT_EQ(pAccounts->WriteAccount(1, nullptr), COMP_E_INVALIDARG);
    CQxAccounts* pForeign = reinterpret_cast<CQxAccounts*>(&r);
    EXPECT_EQ(s->CloseAccounts(kAccounts, &pForeign), COMP_E_BADHANDLE);
    s->CloseAccounts(kAccounts, &pAccounts);

    // A key file that others may read is not used.
    auto other = Party();
    const std::string strKey = m_file + ".key";
    ASSERT_EQ(chmod(strKey.c_str(), 0644), 0);
    ASSERT_EQ(other->OpenAccounts(kAccounts, &pAccounts), 0);
    r = Record("u", "d", "p");
    EXPECT_EQ(pAccounts->WriteAccount(2, &r), COMP_E_CRYPTO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find(strKey), std::string::npos);
    other->CloseAccounts(kAccounts, &pAccounts);
}

} // namespace
