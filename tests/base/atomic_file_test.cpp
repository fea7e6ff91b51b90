// The one writer of whole files: what it leaves on disk after success and after failure.
#include "atomic_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using qx::base::AtomicWrite;
using qx::base::WriteFileAtomically;

// Gives each test a fresh folder of its own, so that `Entries` can show whether a write left
// anything beside its target.
class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` writes the final name over the X's, so this must be a writable array and not a
        // literal.
        char dir[] = "/tmp/qx-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override {
        // A test that stops early may leave the folder read-only, and then nothing in it could be
        // deleted.
        chmod(m_dir.c_str(), 0700);
        if (DIR* d = opendir(m_dir.c_str())) {
            // `unlink` does not remove folders, so a test that makes one must remove it itself, or
            // the `rmdir` below fails.
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    unlink((m_dir + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(m_dir.c_str());
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }
    // A file that cannot be opened reads as empty text.
    static std::string Text(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Follows links, keeps only the permission bits and answers 0 when there is no such file.
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static void Make(const std::string& path, const char* text, mode_t mode) {
        std::ofstream(path) << text;
        // The mode is set afterwards because the umask takes bits away when a file is created.
        chmod(path.c_str(), mode);
    }
    // Folders are counted as well as files.
    int Entries() const {
        int n = 0;
        if (DIR* d = opendir(m_dir.c_str())) {
            while (dirent* e = readdir(d))
                n += e->d_name[0] != '.';
            closedir(d);
        }
        return n;
    }
    std::string m_dir;
};

// The mode passed in applies only to a new file; an existing one keeps its own. "kept-0640" is
// written with 0600 and must still be 0640.
TEST_F(AtomicFileTest, ModeOfANewAndOfAnExistingFile) {
    struct Case {
        const char* name;
        bool exists;
        mode_t existingMode;
        mode_t newMode;
        mode_t expected;
    } cases[] = {
        {"new-private", false, 0, 0600, 0600},
        {"new-shared", false, 0, 0644, 0644},
        {"kept-0640", true, 0640, 0600, 0640},
        {"kept-0604", true, 0604, 0644, 0604},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        if (c.exists)
            Make(path, "old", c.existingMode);
        // The result is 0 or an errno value.
        EXPECT_EQ(WriteFileAtomically(path, "new text\n", c.newMode), 0) << c.name;
        EXPECT_EQ(Text(path), "new text\n") << c.name;
        EXPECT_EQ(Mode(path), c.expected) << c.name;
    }
    EXPECT_EQ(Entries(), 4); // no temporary file left beside them
}

// A rename onto the link's own path would replace the link by a plain file, so the writer has to
// resolve it first.
TEST_F(AtomicFileTest, ALinkKeepsPointingAtTheFileItNames) {
    Make(Path("real"), "old", 0640);
    ASSERT_EQ(symlink("real", Path("link").c_str()), 0);
    ASSERT_EQ(WriteFileAtomically(Path("link"), "through the link", 0600), 0);
    struct stat st {};
    // `lstat` looks at the link itself, where `stat` would follow it.
    ASSERT_EQ(lstat(Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Text(Path("real")), "through the link");
    EXPECT_EQ(Mode(Path("real")), 0640u);
}

TEST_F(AtomicFileTest, CreateOnlyLeavesAnExistingFileAsItIs) {
    EXPECT_EQ(WriteFileAtomically(Path("key"), "first", 0600, AtomicWrite::CreateOnly), 0);
    // With `CreateOnly` an existing file is an error, and the second text must not reach it.
    EXPECT_EQ(WriteFileAtomically(Path("key"), "second", 0600, AtomicWrite::CreateOnly), EEXIST);
    EXPECT_EQ(Text(Path("key")), "first");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    Make(Path("settings"), "old", 0600);
    // The rename fails after the temporary file was written: a folder stands at the path.
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    EXPECT_EQ(WriteFileAtomically(Path("folder"), "new", 0600), EISDIR);
    // A missing parent folder is reported and not created.
    EXPECT_EQ(WriteFileAtomically(m_dir + "/missing/settings", "new", 0600), ENOENT);
    if (geteuid() != 0) { // root may write into a read-only folder
        // The file itself stays writable; it is the folder that refuses the new temporary file.
        ASSERT_EQ(chmod(m_dir.c_str(), 0500), 0);
        EXPECT_EQ(WriteFileAtomically(Path("settings"), "new", 0600), EACCES);
        // Write permission has to be back before the inner folder can be removed below.
        chmod(m_dir.c_str(), 0700);
    }
    EXPECT_EQ(Text(Path("settings")), "old");
    // These are "settings" and "folder".
    EXPECT_EQ(Entries(), 2);
    rmdir(Path("folder").c_str());
}

} // namespace
