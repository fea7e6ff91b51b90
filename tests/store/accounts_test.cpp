// The account object: records round-trip, passwords never stored in the clear.
#include "StoreFixture.h"

#include <cstring>
#include <fcntl.h>
#include <vector>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests the account objects that a CQxCompMan hands out through OpenAccounts and takes back
// through CloseAccounts; records are written and read by number in between. Writing a password
// depends on a key file beside the store, named like it with ".key" added, so the tests also cover
// that file's mode, its creation by competing processes and its replacement when found empty. The
// base fixture gives each test a new folder, so a test starts with neither store nor key.
class AccountTest : public StoreTest {
protected:
    static ACCOUNTRECORD Record(const char* pszUser, const char* pszDomain,
                                const char* pszPassword) {
        // Zeroing the record clears dwReserved and the unused tail of each field. The copies are
        // unbounded, so the arguments must be shorter than their fields.
        ACCOUNTRECORD r{};
        std::strcpy(r.szUser, pszUser);
        std::strcpy(r.szDomain, pszDomain);
        std::strcpy(r.szPassword, pszPassword);
        return r;
    }
    // A file that cannot be opened gives an empty string, so the search of the "-wal" file also
    // holds when there is none.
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
    // A second party, opened after the first is gone, has to get the record from the store rather
    // than from the first one's memory.
    auto s = Party();
    CQxAccounts* pAccounts = nullptr;
    ASSERT_EQ(s->OpenAccounts(kAccounts, &pAccounts), 0);
    ACCOUNTRECORD r;
    // The 0x55 fill makes sure that the terminators and the zero in dwReserved come from
    // ReadAccount.
    std::memset(&r, 0x55, sizeof r);
    ASSERT_EQ(pAccounts->ReadAccount(7, &r), 0);
    EXPECT_STREQ(r.szUser, "jdoe");
    EXPECT_STREQ(r.szDomain, "CORP");
    EXPECT_STREQ(r.szPassword, "Pa55-w0rd-Sécret");
    EXPECT_EQ(r.dwReserved, 0u);
    EXPECT_EQ(pAccounts->ReadAccount(8, &r), COMP_E_NOTFOUND);
    // A failed read clears the record too; "jdoe" from the read before must not remain.
    EXPECT_STREQ(r.szUser, "");
    s->CloseAccounts(kAccounts, &pAccounts);

    // The party is still open here, so the write-ahead log has not been removed by a last close.
    // The search uses the ASCII part of the password, which does not depend on how "é" is encoded.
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
    // The same path as kAccounts in other letter case: path matching ignores case.
    ASSERT_EQ(s->OpenAccounts("local:\\SECURITY\\accounts", &pAccounts), 0);
    ACCOUNTRECORD r = Record("u", "d", "p");
    ASSERT_EQ(pAccounts->WriteAccount(1, &r), 0);
    // Fills the field to its last byte, leaving no terminator, which must be refused rather than
    // read past the end.
    std::memset(r.szPassword, 'x', sizeof r.szPassword);
    EXPECT_EQ(pAccounts->WriteAccount(1, &r), COMP_E_INVALIDARG);
    EXPECT_EQ(pAccounts->WriteAccount(1, nullptr), COMP_E_INVALIDARG);
    // A pointer that OpenAccounts did not hand out must be recognised and refused.
    CQxAccounts* pForeign = reinterpret_cast<CQxAccounts*>(&r);
    EXPECT_EQ(s->CloseAccounts(kAccounts, &pForeign), COMP_E_BADHANDLE);
    s->CloseAccounts(kAccounts, &pAccounts);

    // A key file that others may read is not used.
    auto other = Party();
    const std::string strKey = m_file + ".key";
    ASSERT_EQ(chmod(strKey.c_str(), 0644), 0);
    // Opening succeeds even with the unusable key file; the error appears at the first write that
    // needs the key.
    ASSERT_EQ(other->OpenAccounts(kAccounts, &pAccounts), 0);
    r = Record("u", "d", "p");
    EXPECT_EQ(pAccounts->WriteAccount(2, &r), COMP_E_CRYPTO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find(strKey), std::string::npos);
    other->CloseAccounts(kAccounts, &pAccounts);
}

TEST_F(AccountTest, PartiesOfManyProcessesCreateOneKeyAtFirstUse) {
    constexpr int kProcesses = 8;
    // The race is narrow: rounds enough that the old way of creating the key lost it.
    for (int nRound = 0; nRound < 60; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        // A new store name each round means a new key file, so the creation race is run again
        // every time.
        m_file = (m_dir / ("round" + std::to_string(nRound) + ".db")).string();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Each child must drop its own copy of the write end, or its read would wait
                // forever for the end of the pipe.
                close(fds[1]);
                char c;
                if (read(fds[0], &c, 1) != 0) // the start signal: the pipe's writer closes
                    _exit(10);
                CQxCompMan s(m_file.c_str());
                CQxAccounts* pAccounts = nullptr;
                if (s.OpenAccounts(kAccounts, &pAccounts) != 0)
                    _exit(11);
                const ACCOUNTRECORD r = Record("user", "dom", ("pw" + std::to_string(i)).c_str());
                const int32_t nResult = pAccounts->WriteAccount(static_cast<uint32_t>(i), &r);
                if (nResult != 0)
                    fprintf(stderr, "%s\n", CQxCompMan::LastErrorText());
                // The exit code names the failed step: 10 the start signal, 11 opening, 12
                // writing. The parent prints the raw wait status, in which 11 shows as 11 * 256 =
                // 2816. Leaving through _exit keeps the child out of the fixture's TearDown, which
                // would delete the shared folder.
                _exit(nResult == 0 ? 0 : 12);
            }
            children.push_back(pid);
        }
        close(fds[0]);
        // Closes the last write end and so releases all the waiting children at once.
        close(fds[1]);
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        auto s = Party();
        CQxAccounts* pAccounts = nullptr;
        ASSERT_EQ(s->OpenAccounts(kAccounts, &pAccounts), 0);
        // Every password must be readable by this one party. Had two processes each used a key of
        // their own, some of these reads would fail.
        for (int i = 0; i < kProcesses; ++i) {
            ACCOUNTRECORD r{};
            EXPECT_EQ(pAccounts->ReadAccount(static_cast<uint32_t>(i), &r), 0);
            EXPECT_EQ(std::string(r.szPassword), "pw" + std::to_string(i));
        }
        s->CloseAccounts(kAccounts, &pAccounts);
    }
}

TEST_F(AccountTest, AnEmptyKeyFileLeftByACrashIsReplacedOnlyWhenItIsOld) {
    struct Case {
        time_t nAge;
        int32_t nExpected;
    } cases[] = {{3600, 0}, {0, COMP_E_CRYPTO}};
    for (const Case& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.nAge));
        const std::string strKey = m_file + ".key";
        // In the second round this deletes the key made in the first, so that the O_EXCL open can
        // create an empty file again.
        std::filesystem::remove(strKey);
        const int fd = open(strKey.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // Sets access and modification time to nAge seconds ago: 3600 makes the empty file an hour
        // old, 0 makes it look just created, as if another party were still about to fill it.
        const timespec times[2] = {{time(nullptr) - c.nAge, 0}, {time(nullptr) - c.nAge, 0}};
        ASSERT_EQ(futimens(fd, times), 0);
        close(fd);
        auto s = Party();
        CQxAccounts* pAccounts = nullptr;
        ASSERT_EQ(s->OpenAccounts(kAccounts, &pAccounts), 0);
        const ACCOUNTRECORD r = Record("u", "d", "secret");
        EXPECT_EQ(pAccounts->WriteAccount(3, &r), c.nExpected) << CQxCompMan::LastErrorText();
        if (c.nExpected == 0) {
            ACCOUNTRECORD back{};
            EXPECT_EQ(pAccounts->ReadAccount(3, &back), 0);
            EXPECT_STREQ(back.szPassword, "secret");
            // The empty file has been replaced by a full key of 32 bytes.
            EXPECT_EQ(std::filesystem::file_size(strKey), 32u);
        }
        s->CloseAccounts(kAccounts, &pAccounts);
    }
}

} // namespace
