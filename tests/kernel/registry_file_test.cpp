// The registry file: hand-written files, malformed files, reloading, and writers in parallel.
#include "RegistryFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests how registry functions treat the file behind them: its syntax, its errors, edits made from
// outside and concurrent use. Most tests write text straight to the file named by QX_REGISTRY and
// then look through the API, or change values through the API and then look at the disk. Calling
// reopenFromDisk between writing and checking moves the registry to a copy of the file, so the
// values read must have been saved and cannot come from memory. The concurrent tests create their
// key first, let processes or threads work on it, and check the outcome after all have ended.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n";

// The status goes to rc and the key stays null when the open fails, so callers can check both.
HKEY openMachine(const char* path, LSTATUS* rc) {
    HKEY key = nullptr;
    *rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key);
    return key;
}

} // namespace

TEST_F(RegistryTest, ReadsAHandWrittenFile) {
    // Mixes forms a person may write: a UTF-8 mark, CRLF, a comment, the default value @, spaces
    // around the equals sign, upper-case hex digits, a continued line and a key path in lower
    // case.
    writeText(m_regPath, std::string("\xef\xbb\xbf") +
                             "Windows Registry Editor Version 5.00\r\n"
                             "\r\n"
                             "; written by hand\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hand]\r\n"
                             "@=\"def\"\r\n"
                             "\"Path\"=\"C:\\\\dir \\\"q\\\"\"\r\n"
                             "\"N\" = dword:2A\r\n"
                             "\"Bin\"=hex:01,02,\\\r\n"
                             "  03,04\r\n"
                             "\"Str\"=hex(1):61,00,62,00,00,00\r\n"
                             "\r\n"
                             "[hkey_local_machine\\software\\hand\\Sub]\r\n");
    LSTATUS rc;
    HKEY key = openMachine("SOFTWARE\\Hand", &rc);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(queryText(key, nullptr), "def");
    EXPECT_EQ(queryText(key, "Path"), "C:\\dir \"q\"");
    // Stored as "N" and asked for as "n", as value names ignore case. dword:2A comes back as four
    // bytes, lowest first.
    EXPECT_EQ(query(key, "n"), (std::pair<DWORD, std::vector<BYTE>>{REG_DWORD, {0x2a, 0, 0, 0}}));
    EXPECT_EQ(query(key, "Bin"), (std::pair<DWORD, std::vector<BYTE>>{REG_BINARY, {1, 2, 3, 4}}));
    // The hex(1) bytes are UTF-16LE: 61,00 and 62,00 are a and b, then comes a two-byte
    // terminator. The 8-bit query returns them as plain text.
    EXPECT_EQ(queryText(key, "Str"), "ab");
    // The file spells this path in lower case; the open must match it to the mixed-case one.
    HKEY sub = openMachine("SOFTWARE\\Hand\\Sub", &rc);
    EXPECT_EQ(rc, ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(key);
}

// A UTF-16LE file (with its byte-order mark) of ASCII text; each '|' stands for the next of
// the raw byte strings spliced in.
std::string utf16File(const std::string& ascii, std::vector<std::string> raw = {}) {
    // An ASCII character becomes itself followed by a zero byte, its UTF-16LE form. The spliced
    // strings go in unchanged, which allows invalid units; at() throws if there are more bars than
    // strings.
    std::string out = "\xff\xfe";
    size_t next = 0;
    for (char c : ascii) {
        if (c == '|')
            out += raw.at(next++);
        else
            out += std::string{c, '\0'};
    }
    return out;
}

TEST_F(RegistryTest, MalformedFilesAreReportedAndKept) {
    struct Case {
        std::string content;
        size_t line;
    };
    const std::string h = kHeader;
    const std::string h16 =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n";
    // Some rows sit just past a limit: nine digits for a dword and a key name of 256 characters.
    // The bytes 00,d8 form the high surrogate D800, which is invalid before 41,00, an A. The raw
    // strings are given an explicit length because they begin with a zero byte, which would
    // otherwise end them.
    const std::vector<Case> cases = {
        {h + "\n\"outside\"=\"x\"\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"open=\"x\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"bad \\n escape\"\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"x\" trailing\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:xyz\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:123456789\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex:01,0g\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex:01,\\\n  02,\\\n", 4},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex(zz):01\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=text\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"\n", 3},
        {h + "[HKEY_NOWHERE\\A]\n", 2},
        {h + "[HKEY_LOCAL_MACHINE\\A\n", 2},
        {h + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 2},
        {h + "\n\n[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n", 4},
        {h + "[HKEY_LOCAL_MACHINE\\A]\ngarbage\n", 3},
        // Deletions: a root cannot go, and what follows a deleted key belongs to none.
        {h + "[-HKEY_LOCAL_MACHINE]\n", 2},
        {h + "[-HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"x\"\n", 3},
        // Text data under the 5.00 header are UTF-16LE, in a UTF-8 file too.
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"m\"=hex(7):61,00,00\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"m\"=hex(7):61,00,\\\n  00\n", 3},
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"e\"=hex(2):00,d8,41,00,00,00\n", 3},
        // An 8-bit file is UTF-8, and so are REGEDIT4's 8-bit text data.
        {h + "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"K\xf6zponti\"\n", 3},
        {"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"e\"=hex(2):f6,00\r\n", 4},
        // UTF-16 files: a truncated code unit, lone surrogates, a big-endian byte-order mark,
        // odd text data.
        {utf16File(h16 + "\"v\"=\"x\"\r\n") + "x", 5},
        {utf16File(h16 + "\"v\"=\"|\"\r\n", {std::string("\x00\xd8", 2)}), 4},
        {utf16File(h16 + "\"v\"=\"|x\"\r\n", {std::string("\x00\xdc", 2)}), 4},
        {"\xfe\xff" + utf16File(h16).substr(2), 1},
        {utf16File(h16 + "\"m\"=hex(7):61,00,62\r\n"), 4},
        // A missing header; a UTF-16 file without one.
        {"[HKEY_LOCAL_MACHINE\\A]\n", 1},
        {utf16File("[HKEY_LOCAL_MACHINE\\A]\r\n"), 1},
    };
    for (const Case& c : cases) {
        // The row's index, found from its address in the vector, gives each case a file of its
        // own; the loop must therefore iterate by reference.
        std::string file = m_dir.file("bad" + std::to_string(&c - cases.data()) + ".reg");
        writeText(file, c.content);
        setenv("QX_REGISTRY", file.c_str(), 1);

        testing::internal::CaptureStderr();
        LSTATUS rc;
        HKEY key = openMachine("A", &rc);
        EXPECT_EQ(rc, ERROR_BADDB) << c.content;
        EXPECT_EQ(key, nullptr);
        HKEY created = nullptr;
        // Creating and setting must fail too: a save at this point would replace content that
        // could not be read.
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &created, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_NONE, nullptr, 0), ERROR_BADDB);
        const std::string err = testing::internal::GetCapturedStderr();

        const std::string where = file + ":" + std::to_string(c.line) + ":";
        EXPECT_NE(err.find(where), std::string::npos) << c.content << "\nstderr: " << err;
        // First and last match at the same position mean one report, though three calls met the
        // bad file.
        EXPECT_EQ(err.find(where), err.rfind(where)) << "reported more than once: " << err;
        EXPECT_EQ(readText(file), c.content);
    }

    // Once repaired, the file is read again.
    writeText(m_regPath, cases.front().content);
    setenv("QX_REGISTRY", m_regPath.c_str(), 1);
    LSTATUS rc;
    testing::internal::CaptureStderr();
    openMachine("A", &rc);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, ERROR_BADDB);
    writeText(m_regPath, std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"ok\"\n");
    HKEY key = openMachine("A", &rc);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(queryText(key, "v"), "ok");
    RegCloseKey(key);
}

TEST_F(RegistryTest, SeesChangesMadeByOthersToTheFile) {
    HKEY key = create("SOFTWARE\\Live");
    ASSERT_EQ(setText(key, "v", "mine"), ERROR_SUCCESS);
    EXPECT_EQ(queryText(key, "v"), "mine");

    // Edited in place, as an editor saves it.
    writeText(m_regPath, std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Live]\n"
                                                "\"v\"=\"edited\"\n\"w\"=dword:00000001\n");
    // The handle was opened before the edit; the query must notice the changed file and find the
    // key in the new content.
    EXPECT_EQ(queryText(key, "v"), "edited");
    // A change now keeps the edit.
    ASSERT_EQ(setText(key, "x", "new"), ERROR_SUCCESS);
    // Reading from a copy proves that the edit and the new value were both saved, not just merged
    // in memory.
    reopenFromDisk();
    LSTATUS rc;
    HKEY fresh = openMachine("SOFTWARE\\Live", &rc);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(queryText(fresh, "v"), "edited");
    EXPECT_EQ(queryText(fresh, "x"), "new");
    EXPECT_EQ(query(fresh, "w").first, static_cast<DWORD>(REG_DWORD));
    RegCloseKey(fresh);

    // The whole key removed from the file: the open handle answers that its key is gone.
    writeText(m_regPath, kHeader);
    // The set must not bring the key back; the open that follows confirms that it is still absent.
    EXPECT_EQ(setText(key, "v", "x"), ERROR_KEY_DELETED);
    HKEY again = openMachine("SOFTWARE\\Live", &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(again, nullptr);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ParallelWritersInSeveralProcessesLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kWrites = 40;
    // Created before the fork, so the children only have to open it and compete over values alone.
    RegCloseKey(create("SOFTWARE\\Race"));
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child's exit code is its number of failed writes, at most 40, so 100 stands apart as
        // a failed open. It leaves through _exit and never returns into the test runner.
        if (pid == 0) {
            HKEY key = nullptr;
            int failures = 0;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Race", 0, KEY_ALL_ACCESS, &key) !=
                ERROR_SUCCESS)
                _exit(100);
            for (int i = 0; i < kWrites; ++i) {
                // No two writes share a name, so a save based on stale content shows up as a
                // missing value. The number identifies the writer: p2_7 holds 2007.
                std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
                DWORD value = static_cast<DWORD>(p * 1000 + i);
                if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&value), sizeof value) != 0)
                    ++failures;
            }
            _exit(failures);
        }
        children.push_back(pid);
    }
    // All the children must have ended before the copy is taken, or it could miss late writes.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    reopenFromDisk();
    LSTATUS rc;
    HKEY key = openMachine("SOFTWARE\\Race", &rc);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kWrites; ++i) {
            std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
            auto [type, data] = query(key, name.c_str());
            ASSERT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
            DWORD value = 0;
            std::memcpy(&value, data.data(), sizeof value);
            EXPECT_EQ(value, static_cast<DWORD>(p * 1000 + i));
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, ParallelWritersInOneProcessLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kWrites = 25;
    RegCloseKey(create("SOFTWARE\\Threads"));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            HKEY key = nullptr;
            // In a thread a failed ASSERT only leaves the lambda; the other threads go on and the
            // joins still happen.
            ASSERT_EQ(
                RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Threads", 0, KEY_ALL_ACCESS, &key),
                ERROR_SUCCESS);
            for (int i = 0; i < kWrites; ++i) {
                std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                EXPECT_EQ(setDword(key, name.c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
                // Each thread reads its own value back at once, while the others are saving, so a
                // reload must not lose it.
                EXPECT_EQ(query(key, name.c_str()).first, static_cast<DWORD>(REG_DWORD));
            }
            RegCloseKey(key);
        });
    }
    for (std::thread& t : threads)
        t.join();
    reopenFromDisk();
    LSTATUS rc;
    HKEY key = openMachine("SOFTWARE\\Threads", &rc);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    DWORD count = 0;
    char name[64];
    DWORD size = sizeof name;
    // The size goes in as the buffer's capacity and comes out as the name's length, so it is reset
    // for every call. Left at 4 after "t0_0", it would be too small for "t0_10" and end the loop
    // early.
    while (RegEnumValueA(key, count, name, &size, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS) {
        ++count;
        size = sizeof name;
    }
    // 4 threads with 25 distinct names each make 100 values.
    EXPECT_EQ(count, static_cast<DWORD>(kThreads * kWrites));
    RegCloseKey(key);
}

TEST_F(RegistryTest, ReadersNeverSeeAHalfWrittenFile) {
    HKEY key = create("SOFTWARE\\Atomic");
    const std::string big(60000, 'x'); // large enough that a save takes several writes
    ASSERT_EQ(setText(key, "big", big), ERROR_SUCCESS);
    // Set before the many saves, so that a save which puts a new file in place without copying the
    // mode is noticed at the end.
    ASSERT_EQ(chmod(m_regPath.c_str(), 0640), 0);

    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        HKEY k = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Atomic", 0, KEY_READ, &k) != 0)
            _exit(100);
        for (int i = 0; i < 300; ++i) {
            // Only the length is compared, as the letter changes with each save. A missing value
            // comes back as "<missing>", nine characters, and fails the same check.
            std::string v = queryText(k, "big");
            if (v.size() != big.size())
                _exit(1);
        }
        _exit(0);
    }
    // Runs while the child reads. Each save swaps the letter but keeps the length at 60000, so a
    // complete value has the same size at whatever moment it is read.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(setText(key, "big", std::string(big.size(), static_cast<char>('a' + i % 26))),
                  ERROR_SUCCESS);
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a reader saw a partial or missing value";

    // The save keeps the file's permissions and leaves no temporary file behind.
    struct stat st;
    ASSERT_EQ(stat(m_regPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The lock file stays beside the registry; a leftover temporary file would make a third entry.
    // Sorting gives the comparison a fixed order.
    EXPECT_EQ(names, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, DefaultLocationFollowsTheConfigurationFolder) {
    // SetUp has set this variable; with it gone, the location comes from XDG_CONFIG_HOME, where
    // the file is qx/registry.reg. The folder qx does not exist yet and has to be made by the
    // save.
    unsetenv("QX_REGISTRY");
    setenv("XDG_CONFIG_HOME", m_dir.path().c_str(), 1);
    HKEY key = create("SOFTWARE\\Default");
    ASSERT_EQ(setText(key, "v", "here"), ERROR_SUCCESS);
    RegCloseKey(key);
    unsetenv("XDG_CONFIG_HOME");
    // Decoded before the search because in a UTF-16 file zero bytes separate the letters and the
    // plain text would not be found.
    EXPECT_NE(decodeRegistryBytes(readText(m_dir.file("qx/registry.reg"))).find("\"v\"=\"here\""),
              std::string::npos);
}
