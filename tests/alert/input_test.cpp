// What the socket refuses, and who may use it.
#include "AlertHarness.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx::test::alert;

namespace {

// Talks to the daemon's socket with requests it has to refuse or cut, and as a second user. The
// fixture starts a daemon without a mail server, so accepted alerts can be read back from the
// local mail folder once the queue is empty. Malformed requests go through Refusal, which hands
// back the daemon's reason, and the status counts then show that nothing was stored.
class InputTest : public AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        WriteConfig("");
        Configure(true, 0x1FF, true, "ops@example.com");
        StartDaemon();
    }
    std::string Refusal(const std::string& line) {
        qx::alert::Client client;
        std::string error;
        EXPECT_TRUE(client.Connect(m_socket, error)) << error;
        // Sent as raw text, since some of the lines are not valid JSON and could not be passed as
        // a JSON object.
        std::optional<nlohmann::json> reply = client.CallRaw(line, error);
        if (!reply) {
            ADD_FAILURE() << error;
            return "";
        }
        EXPECT_FALSE(reply->value("ok", true)) << line;
        return reply->value("error", "");
    }
};

TEST_F(InputTest, BadRequestsAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::string line;
        const char* reason;
    };
    // In the raw strings \n and \r reach the daemon as JSON escapes and become line breaks only
    // when it parses them. 0x28 cannot follow the lead byte 0xC3, and 0xC0 0xAF spells "/" in two
    // bytes where UTF-8 allows only one.
    const Case cases[] = {
        {"unknown type number", R"({"op":"send","type":10,"subject":"x"})", "unknown message type"},
        {"unknown type name", R"({"op":"send","type":"Weather","subject":"x"})",
         "unknown message type"},
        {"no subject", R"({"op":"send","type":1})", "needs a subject"},
        {"LF in the subject", R"({"op":"send","type":1,"subject":"a\nBcc: x@y.z"})", "CR or LF"},
        {"CR in the subject", R"({"op":"send","type":1,"subject":"a\rb"})", "CR or LF"},
        {"LF in the source", R"({"op":"send","type":1,"subject":"a","source":"s\n"})", "CR or LF"},
        {"a number as subject", R"({"op":"send","type":1,"subject":5})", "must be text"},
        {"invalid UTF-8", "{\"op\":\"send\",\"type\":1,\"subject\":\"\xC3\x28\"}", "not UTF-8"},
        {"an over-long form", "{\"op\":\"send\",\"type\":1,\"subject\":\"\xC0\xAF\"}", "not UTF-8"},
        {"not JSON", "hello", "not a JSON object"},
        {"no op", R"({"type":1})", "no \"op\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Refusal(c.line).find(c.reason), std::string::npos);
    }
    nlohmann::json counts = Status()["counts"];
    for (const auto& c : counts)
        EXPECT_EQ(c["accepted"], 0) << "a refused alert was stored";
}

TEST_F(InputTest, DetailsOverTheCapAreCutWithANote) {
    // The cut falls at 65536 bytes, so 0xC3 would be the last byte kept and 0xA9 the first one
    // dropped. Dropping the whole letter keeps 65535 bytes, and 70000 - 65535 = 4465.
    std::string details(70000, 'd');
    details[65535] = '\xC3'; // a two-byte letter across the cut stays whole or goes whole
    details[65536] = '\xA9';
    ASSERT_TRUE(Send("1", "long", details).value("ok", false));
    WaitForQueueEmpty();
    std::string mail;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.file("data/Maildir/new")))
        mail = ParseMail(ReadText(e.path().string())).body;
    EXPECT_NE(mail.find("4465 more bytes of details were cut"), std::string::npos);
    EXPECT_EQ(mail.find('\xA9'), std::string::npos);
}

TEST_F(InputTest, TheSendersUserIsRecordedAndOthersAreRefused) {
    ASSERT_TRUE(Send("1", "from me").value("ok", false));
    WaitForQueueEmpty();
    std::string mail;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.file("data/Maildir/new")))
        mail = ParseMail(ReadText(e.path().string())).body;
    struct passwd* me = getpwuid(geteuid());
    ASSERT_NE(me, nullptr);
    EXPECT_NE(mail.find(std::string("user ") + me->pw_name), std::string::npos) << mail;

    struct stat st;
    ASSERT_EQ(stat(m_socket.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (geteuid() != 0)
        GTEST_SKIP() << "refusing another user needs a second user: run as root to test it";
    // Opened to everyone on the file system, the socket still answers only its user.
    ASSERT_EQ(chmod(m_dir.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(m_dir.file("data").c_str(), 0711), 0);
    ASSERT_EQ(chmod(m_socket.c_str(), 0666), 0);
    // A failed expectation in the child would not reach this process, so the child passes its
    // answer through a pipe and the parent checks it.
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    if (child == 0) {
        close(pipeFd[0]);
        // The group goes first: after setuid the process may no longer change it.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        qx::alert::Client client;
        std::string error, answer;
        if (client.Connect(m_socket, error)) {
            std::optional<nlohmann::json> reply =
                client.Call({{"op", "send"}, {"type", 1}, {"subject", "intruder"}}, error);
            answer = reply ? reply->dump() : error;
        } else
            answer = error;
        (void)!write(pipeFd[1], answer.data(), answer.size());
        // _exit leaves without unwinding, so the child's copies of the fixture and its folder are
        // not torn down.
        _exit(0);
    }
    // The read below sees the end only when no write end is left open, the parent's own included.
    close(pipeFd[1]);
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
        answer.append(buf, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(answer.find("may not send alerts"), std::string::npos) << answer;
    // Type 1 still counts only "from me".
    EXPECT_EQ(Status()["counts"][0]["accepted"], 1);
}

} // namespace
