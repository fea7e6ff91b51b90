// A fresh store, a file in a temporary folder or a database on the test's own server, with
// helpers to write and read items in one line and to run qxstore.
#pragma once

#include "PgServer.h"
#include "QXCompM.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

constexpr const char* kMail = "Local:\\MailNotifier";

struct Event {
    std::string strPath, strItem;
    uint32_t dwP3, dwP4, dwP5;
};

// Collects the callbacks of one registration.
struct Collector {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Event> events;

    static int32_t Callback(const char* pszPath, const char* pszItem, uint32_t p3, uint32_t p4,
                            uint32_t p5, void* pContext) {
        auto* p = static_cast<Collector*>(pContext);
        {
            std::lock_guard<std::mutex> lock(p->mutex);
            p->events.push_back({pszPath, pszItem, p3, p4, p5});
        }
        p->cv.notify_all();
        return 0;
    }
    // Waits for at least n events (the limit only stops a broken build from hanging).
    std::vector<Event> WaitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return events.size() >= n; });
        return events;
    }
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szTemplate[] = "/tmp/qxstore-test-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_dir = szTemplate;
        m_file = (m_dir / "store.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::unique_ptr<CQxCompMan> Party() { return std::make_unique<CQxCompMan>(m_file.c_str()); }

    static int32_t SetNumber(CQxCompMan& s, const char* pszPath, const char* pszItem, uint32_t dw) {
        return s.ChkUpdateItem(pszPath, pszItem, COMP_TYPE_NUMBER, &dw, 4, nullptr, 0);
    }
    static int32_t SetText(CQxCompMan& s, const char* pszPath, const char* pszItem,
                           const std::string& str) {
        return s.ChkUpdateItem(pszPath, pszItem, COMP_TYPE_TEXT, str.c_str(),
                               static_cast<uint32_t>(str.size() + 1), nullptr, 0);
    }
    // The number, or -1 when the read fails.
    static int64_t GetNumber(CQxCompMan& s, const char* pszPath, const char* pszItem) {
        uint32_t dw = 0, cb = 4;
        return s.ReadItem(pszPath, pszItem, COMP_TYPE_NUMBER, &dw, &cb) == 0 ? int64_t{dw} : -1;
    }
    // The text, or "<error N>".
    static std::string GetText(CQxCompMan& s, const char* pszPath, const char* pszItem) {
        char sz[COMP_MAX_PATH];
        uint32_t cb = sizeof sz;
        const int32_t n = s.ReadItem(pszPath, pszItem, COMP_TYPE_TEXT, sz, &cb);
        return n == 0 ? std::string(sz) : "<error " + std::to_string(n) + ">";
    }

    // Fills the store with items over many pages, then overwrites every page after the
    // schema's own with garbage: the file opens, but reading its items fails.
    void DamageItemPages() {
        {
            auto s = Party();
            ASSERT_EQ(s->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(SetText(*s, kMail, ("Item " + std::to_string(i)).c_str(),
                                  std::string(200, 'v')),
                          0);
            ASSERT_EQ(s->UnlockComponent(kMail), 0);
        }
        const auto nSize = std::filesystem::file_size(m_file);
        constexpr std::streamoff nFirstDamaged = 8 * 4096;
        ASSERT_GT(static_cast<std::streamoff>(nSize), nFirstDamaged + 4096);
        std::fstream f(m_file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(nFirstDamaged);
        const std::string strGarbage(static_cast<size_t>(nSize) - nFirstDamaged, '\x5a');
        f.write(strGarbage.data(), static_cast<std::streamsize>(strGarbage.size()));
    }

    // Overwrites the page of the store's own bookkeeping table (its schema version) with
    // garbage: the file is found, but opening it reads a damaged page.
    void DamageMetaPage() {
        ASSERT_EQ(SetNumber(*Party(), kMail, "Enabled", 1), 0);
        sqlite3* db = nullptr;
        sqlite3_stmt* p = nullptr;
        int nPage = 0, nPageSize = 0;
        ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
                                     "FROM sqlite_master WHERE name = 'meta'",
                                     -1, &p, nullptr),
                  SQLITE_OK);
        if (sqlite3_step(p) == SQLITE_ROW) {
            nPage = sqlite3_column_int(p, 0);
            nPageSize = sqlite3_column_int(p, 1);
        }
        sqlite3_finalize(p);
        sqlite3_close(db);
        ASSERT_GT(nPage, 1);
        std::fstream f(m_file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(nPage - 1) * nPageSize);
        const std::string strGarbage(static_cast<size_t>(nPageSize), '\x5a');
        f.write(strGarbage.data(), static_cast<std::streamsize>(strGarbage.size()));
    }

    struct Run {
        int nExit = -1;
        std::string strOut, strErr;
    };

    std::string Slurp(const std::string& strFile) {
        std::ifstream in(strFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Starts qxstore --store STORE args... (STORE the fixture's own unless given), with its
    // output in two files of the fixture.
    pid_t Start(const std::vector<std::string>& args, const std::string& strTag,
                const std::string& strStore = std::string()) {
        const std::string strTool = QXSTORE_TOOL;
        std::vector<std::string> all = {strTool, "--store", strStore.empty() ? m_file : strStore};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : all)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string strOut = (m_dir / (strTag + ".out")).string();
        const std::string strErr = (m_dir / (strTag + ".err")).string();
        posix_spawn_file_actions_addopen(&actions, 1, strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, strTool.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    Run Finish(pid_t pid, const std::string& strTag) {
        Run r;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            r.nExit = WEXITSTATUS(status);
        r.strOut = Slurp((m_dir / (strTag + ".out")).string());
        r.strErr = Slurp((m_dir / (strTag + ".err")).string());
        return r;
    }
    Run Tool(const std::vector<std::string>& args, const std::string& strStore = std::string()) {
        return Finish(Start(args, "run", strStore), "run");
    }
    // Waits until the started command has written text to its standard error.
    void WaitForErr(const std::string& strTag, const std::string& strText) {
        for (int i = 0; i < 1000 && Slurp((m_dir / (strTag + ".err")).string()).find(strText) ==
                                        std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Points the fixture at a fresh database of the process's own server, or skips the test
    // where there is none.
    void UseServer() {
        PgServer* pServer = PgServer::Get();
        if (!pServer)
            GTEST_SKIP() << PgServer::Why();
        m_file = pServer->NewDatabase();
        // One key for every party of the test, in its folder.
        setenv("QX_STORE_KEY", (m_dir / "server.key").c_str(), 1);
    }
    std::filesystem::path m_dir;
    std::string m_file; // the store's address
};

// The store's two backends, for tests that hold for both.
enum class Backend { File, Server };

class BackendTest : public StoreTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (GetParam() == Backend::Server)
            UseServer();
    }
    // Another empty store of the same backend.
    std::string OtherStore() {
        return GetParam() == Backend::Server ? PgServer::Get()->NewDatabase()
                                             : (m_dir / "other.db").string();
    }
};

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::File ? "File" : "Server";
}

// Runs a suite of BackendTest over both backends.
#define QX_STORE_BACKENDS(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(Backend::File, Backend::Server),   \
                             BackendName)
