// Changes made outside the open page: by qxstore in another process, and by a second page in a
// second process applying the same item.
#include "PageHost.h"

#include <resource.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves it to the program to declare this; it hands the child the environment of the test.
extern char** environ;

namespace qx::test {
namespace {

// Starts a program with its output in a file; answers its process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& output) {
    // Only descriptor 1 is redirected, so the child's error output still goes where the test's own
    // does. The file is emptied first, which keeps text of an earlier run out of it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The pointers lead into the strings of args, which outlive the call. The closing null pointer
    // is required, as it is the only mark of the list's end.
    std::vector<char*> argv;
    for (const std::string& strArg : args)
        argv.push_back(const_cast<char*>(strArg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The first argument must be a path, since this call does not search PATH. It answers an error
    // number and not -1, hence the explicit reset of pid.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the process while the page's message loop runs; answers its exit code, or -1.
int Finish(PageHost& host, pid_t pid) {
    int status = 0;
    // WNOHANG makes each check return at once, so the page goes on handling messages while the
    // child runs. A blocking wait would freeze the page for that time.
    const bool bEnded = host.PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                       std::chrono::seconds(30));
    // The child is killed and then waited for, so that a hanging program neither outlives the test
    // nor remains as a zombie.
    if (!bEnded) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    // A child ended by a signal has no exit code and counts as -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// search for the expected line.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Answers the exit code of the tool, or -1 when it could not be started, did not end in time or
// was ended by a signal. Each call overwrites qxstore.out.
int QxstoreSet(PageHost& host, const char* pszItem, const char* pszValue) {
    const std::filesystem::path output = host.Console().Folder() / "qxstore.out";
    const pid_t pid = Spawn({QXTEST_QXSTORE, "--store", host.StoreFile(), "set", kSectionPath,
                             pszItem, pszValue, "--number"},
                            output);
    return pid < 0 ? -1 : Finish(host, pid);
}

TEST(OutsideTest, AChangeByQxstoreRefreshesTheOpenPage) {
    PageHost host;
    host.Seed({1, 0, 0, "alpha"});
    ASSERT_TRUE(host.Open());
    EXPECT_FALSE(host.Checked(IDC_DETAILED));
    ASSERT_EQ(QxstoreSet(host, "Detailed", "1"), 0);
    // The page learns of the change through its message loop some time after the tool has ended,
    // so the test has to pump until the box is ticked.
    EXPECT_TRUE(host.PumpUntil([&] { return host.Checked(IDC_DETAILED); }));
    EXPECT_TRUE(host.Boxes().empty()) << "nothing unsaved, nothing to tell";
    EXPECT_FALSE(host.Enabled(IDC_APPLY));
}

TEST(OutsideTest, AnOutsideChangeOverUnsavedChangesIsToldThenShown) {
    PageHost host;
    host.Seed({1, 0, 0, "alpha"});
    ASSERT_TRUE(host.Open());
    const HTREEITEM hFirst = host.TreeItems(IDC_TREE_MSGTYPES)[0];
    const POINT pt = host.StateIconPoint(IDC_TREE_MSGTYPES, hFirst);
    // The tick sets the page's first type without writing it, which is the unsaved change the
    // outside write collides with.
    host.Click(pt.x, pt.y);
    ASSERT_TRUE(host.Enabled(IDC_APPLY));

    // 256 is bit 8, so the ninth type, index 8 in the tree, must appear ticked after the refresh.
    ASSERT_EQ(QxstoreSet(host, "Message Type", "256"), 0);
    ASSERT_TRUE(host.PumpUntil([&] { return !host.Boxes().empty(); }));
    EXPECT_EQ(host.Boxes()[0].strText, "The data were modified from outside. I will refresh them!");
    EXPECT_TRUE(host.PumpUntil([&] {
        return host.StateImage(IDC_TREE_MSGTYPES, host.TreeItems(IDC_TREE_MSGTYPES)[8]) == 2;
    }));
    EXPECT_EQ(host.StateImage(IDC_TREE_MSGTYPES, hFirst), 1) << "the unsaved tick is dropped";
    EXPECT_FALSE(host.Enabled(IDC_APPLY));
    EXPECT_EQ(host.Boxes().size(), 1u);
}

// Two files in the shared folder keep the processes in step: the test waits for "ready" before it
// applies its address and creates "go" only when that address is in the store.
TEST(OutsideTest, TwoPagesInTwoProcessesNeverOverwriteEachOtherUnseen) {
    PageHost host;
    host.Seed({1, 0, 0, ""});
    ASSERT_TRUE(host.Open());
    const std::filesystem::path folder = host.Console().Folder();
    const pid_t peer = Spawn({QXTEST_PEER, host.StoreFile(), folder.string()}, folder / "peer.out");
    ASSERT_GT(peer, 0);
    ASSERT_TRUE(host.PumpUntil([&] { return std::filesystem::exists(folder / "ready"); },
                               std::chrono::seconds(20)));

    host.ClickControl(IDC_EDIT_ADDRESS);
    host.Type("parent@example.com");
    host.Key(VK_RETURN);
    host.ClickControl(IDC_APPLY);
    ASSERT_EQ(host.Text("Address"), "parent@example.com");
    std::ofstream(folder / "go") << "go\n";

    EXPECT_EQ(Finish(host, peer), 0);
    const std::string strPeer = ReadFile(folder / "peer.out");
    // The second page's write has to fail with a question instead of replacing the address stored
    // in the meantime.
    EXPECT_NE(strPeer.find("BOX:There was an error while writing the data! Do you want to try "
                           "it again?\n"),
              std::string::npos)
        << strPeer;
    EXPECT_NE(strPeer.find("TREE:parent@example.com\n"), std::string::npos)
        << "the second page shows what the store holds: " << strPeer;
    EXPECT_EQ(host.Text("Address"), "parent@example.com") << "never a silent overwrite";
}

} // namespace
} // namespace qx::test
