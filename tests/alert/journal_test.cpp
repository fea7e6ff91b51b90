// The journal source on journal files the test writes with systemd-journal-remote: the default
// rules map entries to the nine types, and the position survives a restart, so nothing written
// before the first start, nor anything already sent, is mailed again.
#include "AlertHarness.h"

#include <signal.h>

using namespace qx::test::alert;

namespace {

// Writes journal files itself and checks which entries the daemon mails and under which type.
// SetUp points the daemon at a private journal directory, Append adds entries to the one file
// there, and MailedSubjects reads the results back from the local mail folder. Order matters: on a
// first start the daemon has to be following the journal before the entries meant to be mailed are
// appended, since older ones are skipped.
class JournalTest : public AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        if (!std::filesystem::exists(kRemote))
            GTEST_SKIP() << kRemote << " is missing (package systemd-journal-remote)";
        std::filesystem::create_directories(m_dir.file("journal"));
        WriteConfig("", "Group window = 0\nRate interval = 0\n",
                    "[Journal]\nEnabled = yes\nDirectory = " + m_dir.file("journal") + "\n");
        // The base configuration turns the journal off; this file's own section replaces it.
        std::string text = ReadText(m_config);
        // The text removed is 23 characters long: 9 for [Journal], 12 for Enabled = no and two
        // line ends. If WriteConfig worded it differently, find would fail and erase would throw.
        text.erase(text.find("[Journal]\nEnabled = no\n"), 23);
        WriteText(m_config, text);
        Configure(true, 0x1FF, true, "ops@example.com");
    }
    // Appends entries (blocks of FIELD=VALUE lines) to the test's journal file.
    void Append(const std::vector<std::string>& entries) {
        std::string text;
        for (const std::string& e : entries) {
            // Kept in a member so that times go on rising from one Append to the next, one second
            // per entry.
            ++m_clock;
            text +=
                "__REALTIME_TIMESTAMP=" + std::to_string(1799046000000000LL + m_clock * 1000000) +
                "\n__MONOTONIC_TIMESTAMP=" + std::to_string(m_clock * 1000) +
                "\n_BOOT_ID=0123456789abcdef0123456789abcdef\n_HOSTNAME=h1\n" + e + "\n\n";
        }
        const std::string file = m_dir.file("entries.export");
        WriteText(file, text);
        ASSERT_EQ(RunProgram({kRemote, "-o", m_dir.file("journal/remote.journal"), file}), 0);
    }
    std::map<std::string, std::string> MailedSubjects() {
        std::map<std::string, std::string> subjects; // message -> type in brackets
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator(m_dir.file("data/Maildir/new"), ec)) {
            std::string s = ParseMail(ReadText(e.path().string())).headers["Subject"];
            // For "[Errors] alerthost: disk failure on sda" close is 7: characters 1 to 6 are the
            // type, and the message starts at 7 + 13 = 20.
            size_t close = s.find("] alerthost: ");
            subjects[s.substr(close + 13)] = s.substr(1, close - 1);
        }
        return subjects;
    }
    void WaitFollowing() {
        ASSERT_TRUE(WaitFor([&] {
            return Status()["sources"]["journal"].value("state", "").rfind("following", 0) == 0;
        })) << Status()["sources"].dump();
    }
    static constexpr const char* kRemote = "/lib/systemd/systemd-journal-remote";
    long long m_clock = 0;
};

TEST_F(JournalTest, EntriesMapToTypesByTheRulesAndThePositionSurvivesARestart) {
    // Priority 3 would make this an Errors mail, so only its age keeps it out.
    Append({"MESSAGE=old error before the first start\nPRIORITY=3"});
    StartDaemon();
    WaitFollowing();
    Append({"MESSAGE=disk failure on sda\nPRIORITY=3", "MESSAGE=just information\nPRIORITY=6",
            "MESSAGE=Failed password for root\nPRIORITY=6\nSYSLOG_FACILITY=10",
            "MESSAGE=Started backup.service.\nPRIORITY=6\n"
            "MESSAGE_ID=39f53479d3a045ac8e11786248231fbf",
            "MESSAGE=fan speed low\nPRIORITY=4"});
    std::map<std::string, std::string> expected = {
        {"disk failure on sda", "Errors"},
        {"Failed password for root", "Security audit"},
        {"Started backup.service.", "Service start and stop"},
        {"fan speed low", "Warnings"},
    };
    ASSERT_TRUE(WaitFor([&] { return MailedSubjects().size() >= expected.size(); }))
        << m_daemon.Log();
    WaitForQueueEmpty();
    // Equality also catches mails too many, such as one for the plain priority 6 entry.
    EXPECT_EQ(MailedSubjects(), expected);

    m_daemon.Kill(SIGTERM);
    ASSERT_EQ(m_daemon.Wait(), 0) << m_daemon.Log();
    Append({"MESSAGE=written while the daemon was down\nPRIORITY=2"});
    StartDaemon();
    expected["written while the daemon was down"] = "Errors";
    ASSERT_TRUE(WaitFor([&] { return MailedSubjects().size() >= expected.size(); }));
    WaitForQueueEmpty();
    EXPECT_EQ(MailedSubjects(), expected);
    // MailedSubjects is keyed by message and would hide a repeat; the count for type 1 does not.
    // The two are the disk failure and the entry written while the daemon was down.
    EXPECT_EQ(Status()["counts"][0]["accepted"], 2) << "an entry was sent twice";
}

} // namespace
