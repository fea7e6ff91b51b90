// Damaged, missing and failing databases: clear errors, nothing overwritten, nothing half-written.
#include "StoreFixture.h"

#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Each test puts a store into a bad state, such as foreign bytes, a newer schema, damaged pages or
// a commit that cannot reach the disk, then uses it through CQxCompMan and checks both the
// returned code and the text of LastErrorText. Where the file must survive untouched, its bytes
// are read before and after and compared. Tests that need a lower privilege or a resource limit
// fork, since both would stay with the test process; the child reports through its exit code,
// where 0 is success and 10 to 12 tell which step failed.
class FaultTest : public StoreTest {
protected:
    std::string FileBytes(const std::string& strFile) {
        std::ifstream in(strFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FaultTest, ACorruptDatabaseIsReportedAndLeftAsItWas) {
    const std::string strGarbage(8192, '\x5a');
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
    // before the party opens the file. They lack the header string of an SQLite database.
    std::ofstream(m_file, std::ios::binary) << strGarbage;
    auto s = Party();
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 1), COMP_E_IO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find(m_file), std::string::npos);
    uint32_t dw = 0, cb = 4;
    EXPECT_EQ(s->ReadItem(kMail, "Enabled", COMP_TYPE_NUMBER, &dw, &cb), COMP_E_IO);
    EXPECT_EQ(s->LockComponent(kMail, COMP_LOCK_READ, 0xFFFFFFFF), COMP_E_IO);
    EXPECT_EQ(FileBytes(m_file), strGarbage);
}

TEST_F(FaultTest, AReadOnlyDatabaseIsReportedAndLeftAsItWas) {
    {
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    }
    const std::string strBefore = FileBytes(m_file);
    // The superuser writes any file, so the store is opened by an unprivileged child instead.
    const bool bRoot = geteuid() == 0;
    // mkdtemp makes the folder with mode 0700, which the child could not enter after giving up
    // root; 0755 lets it reach the file, which root still owns. Without root, taking the write
    // bits off the file is enough.
    if (bRoot)
        ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    else
        ASSERT_EQ(chmod(m_file.c_str(), 0444), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        if (bRoot && setuid(65534) != 0)
            _exit(10);
        // The child opens its own store only after setuid, so the file is opened with the lowered
        // rights. It leaves by _exit, which skips the exit handlers and the buffered output copied
        // from the parent.
        CQxCompMan s(m_file.c_str());
        if (SetNumber(s, kMail, "Enabled", 2) != COMP_E_IO)
            _exit(11);
        _exit(std::string(CQxCompMan::LastErrorText()).find("read-only") != std::string::npos ? 0
                                                                                              : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FileBytes(m_file), strBefore);
    chmod(m_file.c_str(), 0644);
}

TEST_F(FaultTest, ADatabaseOfANewerSchemaIsReportedAndLeftAsItWas) {
    {
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
    // An UPDATE that matches no row also returns SQLITE_OK, so it is the "schema version 2" text
    // checked below that proves the row was changed.
    EXPECT_EQ(sqlite3_exec(db, "UPDATE meta SET value=2 WHERE key='schema_version'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The close has to come before the bytes are read: in WAL mode the last connection to close
    // copies the log into the main file, and an earlier copy could lack the update.
    sqlite3_close(db);
    const std::string strBefore = FileBytes(m_file);
    auto s = Party();
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 2), COMP_E_IO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("schema version 2"), std::string::npos)
        << CQxCompMan::LastErrorText();
    // GetNumber answers -1 for a failed read, so the stored 1 must not come through either.
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), -1);
    EXPECT_EQ(FileBytes(m_file), strBefore);
}

TEST_F(FaultTest, AMissingDirectoryIsReportedAndNotCreated) {
    const std::string strFile = (m_dir / "absent" / "store.db").string();
    CQxCompMan s(strFile.c_str());
    EXPECT_EQ(SetNumber(s, kMail, "Enabled", 1), COMP_E_IO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("does not exist"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "absent"));
}

TEST_F(FaultTest, WithNoStoreNamedANewAccountsDataFolderIsMadeForIt) {
    // A home without ~/.local, as a new account has, and nothing naming the store; the
    // environment is put back for the tests after this one.
    struct SavedEnv {
        std::vector<std::pair<std::string, std::optional<std::string>>> vars;
        explicit SavedEnv(std::initializer_list<const char*> names) {
            for (const char* n : names) {
                const char* v = getenv(n);
                // The value is copied because later setenv calls may invalidate the pointer from
                // getenv; nullopt keeps an unset variable apart from an empty one.
                vars.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
            }
        }
        // Runs also when an ASSERT leaves the test early.
        ~SavedEnv() {
            for (const auto& [n, v] : vars)
                v ? setenv(n.c_str(), v->c_str(), 1) : unsetenv(n.c_str());
        }
    } saved{"HOME", "XDG_DATA_HOME", "QX_STORE"};
    const std::filesystem::path home = m_dir / "home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("QX_STORE");
    // Constructed only after the environment is changed, since the store's path is worked out from
    // it.
    CQxCompMan s;
    EXPECT_EQ(std::string(s.StoreFile()), (home / ".local/share/qx/store.db").string());
    EXPECT_EQ(SetNumber(s, kMail, "Enabled", 1), 0) << CQxCompMan::LastErrorText();
    struct stat st {};
    ASSERT_EQ(stat((home / ".local/share/qx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the store's own folder is the user's alone";
}

TEST_F(FaultTest, AFailingCommitWritesNothingAndAnswersTheIoCode) {
    {
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    }
    // The child may not grow any file past a small limit, so the commit's log write fails.
    const pid_t pid = fork();
    if (pid == 0) {
        // By default SIGXFSZ kills the process; ignored, it lets the write past the limit fail
        // with an error that the store can report.
        signal(SIGXFSZ, SIG_IGN);
        CQxCompMan s(m_file.c_str());
        // This read opens the store while file sizes are still unlimited, so that the failure
        // falls on the commit and not on the opening.
        if (GetNumber(s, kMail, "Enabled") != 1)
            _exit(10);
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The text is 1048576 characters against a limit of 262144 bytes. The writes inside the
        // section must still answer 0; the error is due at UnlockComponent.
        if (s.LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF) != 0 ||
            SetNumber(s, kMail, "Enabled", 2) != 0 ||
            SetText(s, kMail, "Address", std::string(1 << 20, 'a')) != 0)
            _exit(11);
        _exit(s.UnlockComponent(kMail) == COMP_E_IO ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto s = Party();
    // The small number shared a section with the large text, so it must be undone too: 1, not 2.
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 1);
    uint32_t cb = 0;
    EXPECT_EQ(s->ReadItem(kMail, "Address", COMP_TYPE_TEXT, nullptr, &cb), COMP_E_NOTFOUND);
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 3), 0);
}

TEST_F(FaultTest, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas) {
    const char* const cases[] = {
        "CREATE TABLE notes(x); INSERT INTO notes VALUES('keep me');",
        // The store's own table names under another program's mark are not the store's.
        "PRAGMA application_id=7; CREATE TABLE meta(key TEXT PRIMARY KEY, value);"
        "INSERT INTO meta VALUES('schema_version', 1);",
    };
    for (const char* pszSql : cases) {
        SCOPED_TRACE(pszSql);
        // Clears the previous case's file, so that the CREATE TABLE statements start on an empty
        // database.
        std::filesystem::remove(m_file);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, pszSql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const std::string strBefore = FileBytes(m_file);
        auto s = Party();
        EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 1), COMP_E_IO);
        EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("another program's database"),
                  std::string::npos)
            << CQxCompMan::LastErrorText();
        // The party is destroyed first, so the comparison also covers anything written while it
        // closes.
        s.reset();
        EXPECT_EQ(FileBytes(m_file), strBefore);
        EXPECT_FALSE(std::filesystem::exists(m_file + "-wal")) << "journal mode switched";
    }
}

TEST_F(FaultTest, AStoreFromBeforeTheMarkIsStillOpened) {
    {
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
    // Zero is the application_id of a database that was never marked. With the store's own tables
    // it is accepted, while the previous test has zero with a foreign table, and 7 with a meta
    // table, both refused.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA application_id=0", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto s = Party();
    EXPECT_EQ(GetNumber(*s, kMail, "Enabled"), 1) << CQxCompMan::LastErrorText();
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 2), 0);
}

TEST_F(FaultTest, APageDamagedAtOpenReportsTheDatabasesReason) {
    DamageMetaPage();
    auto s = Party();
    EXPECT_EQ(SetNumber(*s, kMail, "Enabled", 2), COMP_E_IO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("malformed"), std::string::npos)
        << CQxCompMan::LastErrorText();
    // The same damage seen through the command line: the tool must pass the reason on to standard
    // error and exit with 4.
    const Run r = Tool({"export"});
    EXPECT_EQ(r.nExit, 4);
    EXPECT_NE(r.strErr.find("malformed"), std::string::npos) << r.strErr;
}

TEST_F(FaultTest, ADamagedFileReportsTheDatabasesReason) {
    DamageItemPages();
    auto s = Party();
    // Here the opening pages are intact and the garbage starts at byte 32768, so the error comes
    // from reaching the items, for a write as well as for the read below.
    EXPECT_EQ(SetNumber(*s, kMail, "Item 7", 1), COMP_E_IO);
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("malformed"), std::string::npos)
        << CQxCompMan::LastErrorText();
    EXPECT_EQ(GetText(*s, kMail, "Item 299"), "<error " + std::to_string(COMP_E_IO) + ">");
    EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find("malformed"), std::string::npos)
        << CQxCompMan::LastErrorText();
}

} // namespace
