// Mutexes: names shared across processes, ownership per thread, waits, abandonment, file names.
#include "TempDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exercises the Win32 mutex calls across handles, threads and forked processes. The fixture points
// QX_MUTEX_DIR at a fresh folder, where each named mutex appears as a file, so tests can inspect
// names, permissions and locks directly. Holder keeps a mutex owned in a child process until told
// to let go, while inChild runs one check in a child and brings its answer back as an exit code.
// With a Holder the order matters: start, then holding to be sure the child owns the mutex, then
// finish or a kill followed by waitpid.
class MutexTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("QX_MUTEX_DIR", m_dir.path().c_str(), 1); }
    void TearDown() override { unsetenv("QX_MUTEX_DIR"); }

    // Sorted because directory iteration has no defined order.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_dir;
};

// A child process that takes the named mutex, reports through a pipe, and then waits for
// a byte before it releases the mutex and exits.
struct Holder {
    // With the defaults of -1, a Holder whose pipes could not be made reports failure from
    // holding(), as read on descriptor -1 fails.
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;

    // Returns as soon as the child is forked, before it owns anything; callers must wait for
    // holding(). One pipe carries the go-ahead down to the child, the other carries its report up.
    static Holder start(const char* name) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0)
            return {};
        pid_t pid = fork();
        if (pid == 0) {
            // Each side closes the ends it does not use. If the child kept its copy of the write
            // end, its read below would never see end of file after the parent closed the pipe.
            close(down[1]);
            close(up[0]);
            HANDLE h = CreateMutexA(nullptr, FALSE, name);
            // Only a plain WAIT_OBJECT_0 counts as holding; an abandoned mutex is reported as 'n'
            // as well.
            char c = (h && WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0) ? 'y' : 'n';
            if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) != 1)
                _exit(2);
            // _exit skips the exit handlers and static destructors copied from the test runner.
            // The codes are 0 for released, 1 for a failed release and 2 for a broken pipe.
            _exit(ReleaseMutex(h) ? 0 : 1);
        }
        close(down[0]);
        close(up[1]);
        // The object is built directly in the caller. A copy would have a second destructor
        // closing the same descriptors.
        return Holder{pid, down[1], up[0]};
    }
    // Blocks until the child reports. It consumes the only byte the child sends, so it can be
    // called once per Holder; if the child dies first, the read meets end of file and the answer
    // is false.
    bool holding() const {
        char c = 0;
        return read(fromChild, &c, 1) == 1 && c == 'y';
    }
    // Lets the child go on, waits for it to end and returns its exit code, or -1 if it did not
    // exit normally. It reaps the child, so it works only once and not after a test has called
    // waitpid itself.
    int finish() {
        char c = 'x';
        int status = -1;
        if (write(toChild, &c, 1) != 1 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
    // Closing the pipe ends the child's read, but the child is not waited for here; that is left
    // to finish() or the test's own waitpid.
    ~Holder() {
        close(toChild);
        close(fromChild);
    }
};

// Runs check in a child process; its answer is the child's exit code (0 for success).
int inChild(int (*check)(const char* name), const char* name) {
    pid_t pid = fork();
    // The check answers with a code because a failed EXPECT in the child would be recorded only in
    // the child's copy of the test state.
    if (pid == 0)
        _exit(check(name));
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// 0 when the name is open and owned elsewhere; 1 when it is not open, 2 when it is free.
int OwnedElsewhere(const char* name) {
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (!h)
        return 1;
    // A zero timeout asks without blocking. Any result other than a timeout, an abandoned mutex
    // included, counts as 2. The handle needs no close, since the process exits right after.
    return WaitForSingleObject(h, 0) == WAIT_TIMEOUT ? 0 : 2;
}

// 0 when nobody has the name open: OpenMutexA fails and CreateMutexA makes a new mutex.
int ClosedEverywhere(const char* name) {
    // The last error is read only when the open failed, so it belongs to that failure.
    if (OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name) || GetLastError() != ERROR_FILE_NOT_FOUND)
        return 1;
    // CreateMutexA also succeeds for an existing name, so the last error decides. The failed open
    // left ERROR_FILE_NOT_FOUND behind, so a success code here was set by this call.
    HANDLE h = CreateMutexA(nullptr, FALSE, name);
    return h && GetLastError() == ERROR_SUCCESS ? 0 : 2;
}

// Runs full cycles of create, take, release and close. A failed ASSERT leaves only this helper,
// and it requires the void return type.
void OpenAndClose(const char* name, int times) {
    for (int i = 0; i < times; ++i) {
        HANDLE h = CreateMutexA(nullptr, FALSE, name);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(WaitForSingleObject(h, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
        ASSERT_TRUE(ReleaseMutex(h));
        ASSERT_TRUE(CloseHandle(h));
    }
}

} // namespace

TEST_F(MutexTest, SecondCreateOpensTheSameMutex) {
    HANDLE first = CreateMutexA(nullptr, FALSE, "QXViewFormInitingMutex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Both calls return a valid handle; only the last error tells an opened mutex from a new one.
    HANDLE second = CreateMutexA(nullptr, FALSE, "QXViewFormInitingMutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Global\\QXViewFormInitingMutex");
    ASSERT_NE(opened, nullptr);

    // One object behind all three handles: owned through one, others see it owned.
    ASSERT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The wait must come from another thread: the owner's own wait would succeed, because
    // ownership is recursive.
    std::thread([&] {
        EXPECT_EQ(WaitForSingleObject(opened, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }).join();
    // Taken through the first handle and released through the second: ownership belongs to the
    // thread and the mutex, not to a handle.
    EXPECT_TRUE(ReleaseMutex(second));

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_FALSE(CloseHandle(opened));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Once nobody has it open, the name is free again.
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "QXViewFormInitingMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // TRUE makes the creating thread the owner at once, which is why it can release without a
    // wait.
    HANDLE fresh = CreateMutexA(nullptr, TRUE, "QXViewFormInitingMutex");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(ReleaseMutex(fresh));
    CloseHandle(fresh);
}

TEST_F(MutexTest, OwnershipIsPerThreadAndRecursive) {
    // Runs once with a name and once without, since both kinds must follow the same rules. The
    // cast gives both list elements one type, without which the loop would not compile.
    for (const char* name : {"recursive", static_cast<const char*>(nullptr)}) {
        HANDLE h = CreateMutexA(nullptr, TRUE, name);
        ASSERT_NE(h, nullptr);
        // Creation as owner counts once and the two waits add two, so three releases are needed;
        // the fourth, below, fails with ERROR_NOT_OWNER.
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(WaitForSingleObject(h, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));

        std::thread([&] {
            EXPECT_FALSE(ReleaseMutex(h));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
            EXPECT_EQ(WaitForSingleObject(h, 30), static_cast<DWORD>(WAIT_TIMEOUT));
        }).join();

        EXPECT_TRUE(ReleaseMutex(h));
        EXPECT_TRUE(ReleaseMutex(h));
        // Still held once: another thread must still wait.
        std::thread([&] {
            EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        }).join();
        EXPECT_TRUE(ReleaseMutex(h));
        EXPECT_FALSE(ReleaseMutex(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

        // After the last release another thread can take it. That thread must release it before it
        // ends, or the mutex would count as abandoned.
        std::thread([&] {
            EXPECT_EQ(WaitForSingleObject(h, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
            EXPECT_TRUE(ReleaseMutex(h));
        }).join();
        CloseHandle(h);
    }
}

TEST_F(MutexTest, ThreadThatEndsHoldingItAbandonsIt) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer takes a mutex whose owner thread ended for still owned";
#endif
    HANDLE h = CreateMutexA(nullptr, FALSE, "abandoned-by-thread");
    ASSERT_NE(h, nullptr);
    // The thread ends without a release, and the join makes sure it has ended before the next
    // wait.
    std::thread([&] {
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    }).join();
    // WAIT_ABANDONED still grants ownership, so a release is due as after any successful wait.
    EXPECT_EQ(WaitForSingleObject(h, 1000), static_cast<DWORD>(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
}

TEST_F(MutexTest, SharedWithAnotherProcess) {
    HANDLE h = CreateMutexA(nullptr, FALSE, "shared");
    ASSERT_NE(h, nullptr);
    Holder holder = Holder::start("shared");
    // Without this wait for the child's report, the parent could take the mutex first and the
    // timeouts below would not occur.
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(WaitForSingleObject(h, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // Exit code 0 means the child released the mutex itself, so the next wait reports
    // WAIT_OBJECT_0 and not an abandoned mutex.
    EXPECT_EQ(holder.finish(), 0);
    EXPECT_EQ(WaitForSingleObject(h, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
}

TEST_F(MutexTest, KilledHolderLeavesItToTheNextWaiter) {
    HANDLE h = CreateMutexA(nullptr, FALSE, "killed");
    ASSERT_NE(h, nullptr);
    Holder holder = Holder::start("killed");
    ASSERT_TRUE(holder.holding());

    // Written by the waiter thread and read here only after the join, so no further
    // synchronization is needed.
    DWORD result = WAIT_FAILED;
    BOOL released = FALSE;
    std::thread waiter([&] {
        result = WaitForSingleObject(h, INFINITE);
        released = ReleaseMutex(h);
    });
    usleep(20000); // let the waiter block first
    ASSERT_EQ(kill(holder.pid, SIGKILL), 0);
    int status = 0;
    // Reaped directly, because finish() would first write to a pipe with no reader left, which
    // raises SIGPIPE.
    ASSERT_EQ(waitpid(holder.pid, &status, 0), holder.pid);
    waiter.join();
    EXPECT_EQ(result, static_cast<DWORD>(WAIT_ABANDONED));
    EXPECT_TRUE(released);

    // Abandonment is reported once; afterwards the mutex works as before.
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
}

TEST_F(MutexTest, NamesStayInsideTheFolder) {
    // The two long names differ only in character 201, so simply cutting them to a shorter common
    // length would make them collide.
    const std::string longA = std::string(200, 'a') + "1";
    const std::string longB = std::string(200, 'a') + "2";
    // Each name must map to its own file. "a/b" and "a%2fb" would meet if a slash were escaped as
    // %2f while the percent sign was left alone. The last entry has the greatest accepted length,
    // and escaping its bytes would make it longer still.
    const std::vector<std::string> names = {"../escape",
                                            "..",
                                            ".",
                                            "a/b",
                                            "a%2fb",
                                            "/etc/passwd",
                                            "K\xc3\xb6zponti",
                                            longA,
                                            longB,
                                            std::string(MAX_PATH, '\xc3')};
    std::vector<HANDLE> handles;
    for (const std::string& name : names) {
        HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
        ASSERT_NE(h, nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << name << " collided";
        // The handles stay open until the end, so that a later name mapped to the same file would
        // report ERROR_ALREADY_EXISTS.
        handles.push_back(h);
    }
    std::vector<std::string> files = filesInFolder();
    EXPECT_EQ(files.size(), names.size());
    for (const std::string& f : files) {
        EXPECT_LE(f.size(), 255u);
        EXPECT_EQ(f.find('/'), std::string::npos);
        EXPECT_NE(f[0], '.') << f;
    }
    // Joined to the folder unchanged, "../escape" would create this file next to it.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(m_dir.path()).parent_path() / "escape"));

    // One character more than MAX_PATH is refused, while exactly MAX_PATH was accepted above.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, std::string(MAX_PATH + 1, 'x').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    for (HANDLE h : handles)
        CloseHandle(h);
}

TEST_F(MutexTest, SecurityAttributesSetThePermissions) {
    struct Case {
        const char* name;
        const unsigned* mode;
        unsigned expected;
    };
    const unsigned shared = 0660, readable = 0640;
    // The security descriptor pointer refers to an unsigned holding the file mode, and null means
    // 0600. The match is exact: a umask of 022 alone would turn 0660 into 0640 and fail the second
    // row.
    for (const Case& c : {Case{"perm-default", nullptr, 0600}, Case{"perm-shared", &shared, 0660},
                          Case{"perm-readable", &readable, 0640}}) {
        SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), const_cast<unsigned*>(c.mode), FALSE};
        HANDLE h = CreateMutexA(&sa, FALSE, c.name);
        ASSERT_NE(h, nullptr);
        struct stat st;
        ASSERT_EQ(stat(m_dir.file(c.name).c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 0777, c.expected) << c.name;
        CloseHandle(h);
    }
}

TEST_F(MutexTest, BadHandlesFailTheWait) {
    HANDLE h = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(h));
    // Covers null, a handle already closed, the invalid value and an arbitrary number; each must
    // be refused with an error.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), h, INVALID_HANDLE_VALUE,
                       reinterpret_cast<HANDLE>(uintptr_t{0x40})}) {
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ReleaseMutex(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

// A name opened and closed again and again, as a caller that opens the mutex around every use
// does: each open is the system-wide mutex, and each close really closes it for other processes.
TEST_F(MutexTest, OpenedAndClosedAgainStaysSystemWide) {
    const char* name = "reopened";
    OpenAndClose(name, 3);
    EXPECT_EQ(inChild(ClosedEverywhere, name), 0);

    // Two handles in this process are one mutex, and it excludes another process.
    HANDLE first = CreateMutexA(nullptr, FALSE, name);
    HANDLE second = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The child is forked from the owning thread, yet it must not pass for the owner: its wait has
    // to time out.
    EXPECT_EQ(inChild(OwnedElsewhere, name), 0);
    EXPECT_TRUE(ReleaseMutex(second));
    CloseHandle(first);
    CloseHandle(second);

    // Another process holds it while this one reopens it.
    {
        Holder holder = Holder::start(name);
        ASSERT_TRUE(holder.holding());
        HANDLE h = CreateMutexA(nullptr, FALSE, name);
        ASSERT_NE(h, nullptr);
        // This process had closed the name, but the child still has it open, so the mutex already
        // exists.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(holder.finish(), 0);
        EXPECT_EQ(WaitForSingleObject(h, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_TRUE(ReleaseMutex(h));
        CloseHandle(h);
    }

    // A holder killed while this process had the name closed: the name is new again.
    OpenAndClose(name, 1);
    {
        Holder holder = Holder::start(name);
        ASSERT_TRUE(holder.holding());
        ASSERT_EQ(kill(holder.pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(holder.pid, &status, 0), holder.pid);
    }
    // In KilledHolderLeavesItToTheNextWaiter the parent kept a handle and saw WAIT_ABANDONED. Here
    // the dead child was the last user, so the mutex is created anew and nothing is reported as
    // abandoned.
    HANDLE fresh = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(ReleaseMutex(fresh));
    CloseHandle(fresh);

    // The file removed, or the whole folder, while this process had the name closed: the next
    // open makes a new file that other processes find.
    for (bool wholeFolder : {false, true}) {
        OpenAndClose(name, 1);
        if (wholeFolder)
            std::filesystem::remove_all(m_dir.path());
        else
            std::filesystem::remove(m_dir.file(name));
        HANDLE h = CreateMutexA(nullptr, FALSE, name);
        ASSERT_NE(h, nullptr) << wholeFolder;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        // On the second pass the folder is gone too, so the create has to make the folder as well
        // as the file.
        EXPECT_TRUE(std::filesystem::exists(m_dir.file(name)));
        ASSERT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(inChild(OwnedElsewhere, name), 0) << wholeFolder;
        EXPECT_TRUE(ReleaseMutex(h));
        CloseHandle(h);
    }
}

// A forked child that closes a handle it inherited leaves the mutex open for this process: what
// another process would find is the file's lock, which parent and child share.
TEST_F(MutexTest, ChildClosingAnInheritedHandleLeavesItOpen) {
    HANDLE h = CreateMutexA(nullptr, FALSE, "inherited");
    ASSERT_NE(h, nullptr);
    // Static because the lambda must convert to a plain function pointer and so cannot capture a
    // local variable.
    static HANDLE s_inherited;
    s_inherited = h;
    EXPECT_EQ(inChild([](const char*) { return CloseHandle(s_inherited) ? 0 : 1; }, nullptr), 0);
    // A flock lock belongs to the open file description, so a separate open of the file conflicts
    // with the mutex's own lock even within one process.
    int fd = open(m_dir.file("inherited").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock must be refused. An explicit unlock through the child's inherited descriptor would
    // have dropped it for the parent as well.
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "the name looks closed to other processes";
    close(fd);
    CloseHandle(h);
}
