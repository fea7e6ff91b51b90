// What the outbox promises: an acknowledged alert survives the daemon's SIGKILL and is
// delivered after the restart, every attempt of a mail carries the same Message-ID, bursts are
// grouped and rate-limited, and without a mail server the mails land in the local mail folder.
#include "AlertHarness.h"

#include <atomic>
#include <set>
#include <signal.h>
#include <thread>

using namespace qx::test::alert;

namespace {

// Puts the daemon through kills, outages and bursts and checks that the alerts it acknowledged
// still come out. Without a server in the configuration the mails are files, and MaildirMails
// reads them back in no particular order; the Message-ID test uses a real server instead. Tests
// that restart the daemon reap the old process with Wait before StartDaemon and keep the same data
// folder, so the new daemon works on what the old one stored.
std::vector<ReceivedMail> MaildirMails(const std::string& folder) {
    std::vector<ReceivedMail> mails;
    // A missing folder gives an empty list here, so callers can poll before the first mail exists.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder + "/new", ec)) {
        mails.push_back(ParseMail(ReadText(e.path().string())));
        mails.back().file = e.path().string();
    }
    return mails;
}

TEST_F(AlertTest, EveryAcknowledgedAlertIsDeliveredAfterTheDaemonIsKilledInABurst) {
    // Above the 8 * 400 = 3200 alerts that could be sent, so that no subject is left out of a
    // mail's list.
    WriteConfig("", "Group window = 0\nRate interval = 0\nList at most = 10000\n");
    Configure(true, 0x1FF, false, "ops@example.com");
    StartDaemon();
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t)
        senders.emplace_back([&, t] {
            qx::alert::Client client;
            std::string error;
            if (!client.Connect(m_socket, error))
                return;
            for (int i = 0; i < 400; ++i) {
                const std::string subject =
                    "burst " + std::to_string(t) + "-" + std::to_string(i) + ".";
                std::optional<nlohmann::json> reply =
                    client.Call({{"op", "send"}, {"type", 2}, {"subject", subject}}, error, 5000);
                // The kill ends the thread here. A subject without an answer stays out of the set,
                // because whether it was stored is unknown.
                if (!reply || !reply->value("ok", false))
                    return;
                ++sent;
                std::lock_guard<std::mutex> lock(mutex);
                acknowledged.insert(subject);
            }
        });
    // 300 of a possible 3200, so the kill is meant to land while the senders are still busy.
    ASSERT_TRUE(WaitFor([&] { return sent.load() >= 300; }));
    m_daemon.Kill(SIGKILL);
    EXPECT_EQ(m_daemon.Wait(), 128 + SIGKILL);
    for (std::thread& t : senders)
        t.join();
    // The threads are joined, so the set can be read without the lock.
    ASSERT_GE(acknowledged.size(), 300u);

    StartDaemon();
    WaitForQueueEmpty();
    std::string all;
    std::set<std::string> ids;
    for (const ReceivedMail& m : MaildirMails(m_dir.file("data/Maildir"))) {
        all += m.body;
        ids.insert(m.headers.at("Message-ID"));
    }
    size_t missing = 0;
    // The final point and the line end make the match exact: "burst 1-2." is not found inside
    // "burst 1-20.". A repeated alert is not counted here, only a missing one.
    for (const std::string& subject : acknowledged)
        if (all.find(subject + "\n") == std::string::npos)
            ++missing;
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged alerts";
}

TEST_F(AlertTest, AMailRepeatedAfterAFailedAttemptKeepsItsMessageId) {
    TempFolder serverFolder;
    SmtpServer smtp(serverFolder.path());
    // Started only to learn a free port; once stopped, it leaves the configuration pointing where
    // nobody answers.
    smtp.Start();
    const int port = smtp.Port();
    smtp.Stop();
    WriteConfig(ServerMail(port));
    Configure(true, 0x1FF, false, "ops@example.com");
    StartDaemon();
    ASSERT_TRUE(Send("1", "first").value("ok", false));
    // A failed attempt shows that the mail had been made before the kill.
    ASSERT_TRUE(WaitFor([&] { return Status()["queue"].contains("last error"); }));
    // Restarted meanwhile: the mail made before the restart goes out under the same id.
    m_daemon.Kill(SIGKILL);
    m_daemon.Wait();
    smtp.Start(port);
    StartDaemon();
    std::vector<ReceivedMail> mails = smtp.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    // Only the start of the id is compared; what follows the third point is left open.
    EXPECT_EQ(mails[0].headers["Message-ID"].rfind("<alert.1.1.", 0), 0u)
        << mails[0].headers["Message-ID"];
}

TEST_F(AlertTest, ABurstOfOneTypeBecomesAFewMailsThatCountWhatTheyDoNotList) {
    // The window collects the burst, and the hour keeps a second mail of the same type and address
    // from following during the test.
    WriteConfig("", "Group window = 300ms\nRate interval = 1h\nList at most = 5\n");
    Configure(true, 0x1FF, true, "ops@example.com; second@example.com");
    StartDaemon();
    qx::alert::Client client;
    std::string error;
    ASSERT_TRUE(client.Connect(m_socket, error)) << error;
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(
            client
                .Call({{"op", "send"}, {"type", "Errors"}, {"subject", "e" + std::to_string(i)}},
                      error)
                ->value("ok", false));
    ASSERT_TRUE(Send("Backup", "backup done").value("ok", false));
    std::vector<ReceivedMail> mails;
    ASSERT_TRUE(WaitFor([&] {
        mails = MaildirMails(m_dir.file("data/Maildir"));
        return mails.size() >= 4;
    }));
    // One mail per address and type; the hour's rate limit holds back anything later.
    std::map<std::string, int> perKey;
    int64_t counted = 0;
    for (const ReceivedMail& m : mails) {
        // "[Errors]" and "[Backup]" are both 8 characters long, so the key tells apart address and
        // type.
        ++perKey[m.envelopeTo + m.headers.at("To") + m.headers.at("Subject").substr(0, 8)];
        if (m.headers.at("Subject").rfind("[Errors]", 0) == 0) {
            EXPECT_NE(m.body.find("1. "), std::string::npos);
            EXPECT_EQ(m.body.find("6. "), std::string::npos) << "more than five listed";
            size_t more = m.body.find("and ");
            ASSERT_NE(more, std::string::npos) << m.body;
            // The number after "and " is what the mail does not list, and 5 are listed: "and 95"
            // stands for 100 alerts.
            counted += std::stoll(m.body.substr(more + 4)) + 5;
        }
    }
    EXPECT_EQ(mails.size(), 4u);
    for (const auto& [key, n] : perKey)
        EXPECT_EQ(n, 1) << key;
    // What came after the first mail waits for the next, which the hour holds back.
    EXPECT_EQ(counted + Status()["queue"]["waiting alerts"].get<int64_t>(), 2 * 400);
}

TEST_F(AlertTest, WithoutAMailServerMailsLandInTheLocalMailFolder) {
    WriteConfig("");
    Configure(true, 0x1FF, true, "ops@example.com");
    StartDaemon();
    nlohmann::json status = Status();
    EXPECT_EQ(status["delivery"]["mail folder"], m_dir.file("data/Maildir"));
    std::string out;
    ASSERT_EQ(RunProgram({BuildDir() + "/alert/qxalert", "status"}, &out), 0);
    EXPECT_NE(out.find("no mail server is configured; mails are written to the local mail folder " +
                       m_dir.file("data/Maildir")),
              std::string::npos)
        << out;
    ASSERT_TRUE(Send("Disk space", "Lemez megtelt: ő", "/var 97%").value("ok", false));
    WaitForQueueEmpty();
    std::vector<ReceivedMail> mails = MaildirMails(m_dir.file("data/Maildir"));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].headers["Subject"], "[Disk space] alerthost: Lemez megtelt: ő");
    EXPECT_NE(mails[0].body.find("/var 97%"), std::string::npos);
    // Looks at the file itself, since the parsed body has LF line ends anyway.
    EXPECT_EQ(ReadText(mails[0].file).find('\r'), std::string::npos);
}

// A first run: no address on the page yet. Without a mail server the test mail still shows in
// the local mail folder, addressed to this user here; with a server there is nobody to send to.
TEST_F(AlertTest, ATestWithoutAStoredAddressGoesToTheLocalFolderOnlyWithoutAServer) {
    WriteConfig("");
    Configure(true, 0x1FF, false, "");
    StartDaemon();
    nlohmann::json reply = Call({{"op", "test"}});
    ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
    EXPECT_NE(reply.value("note", "").find("@localhost"), std::string::npos) << reply.dump();
    // Read without a wait, so the reply to a test must come only after the mail is written.
    std::vector<ReceivedMail> mails = MaildirMails(m_dir.file("data/Maildir"));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].headers["To"].find("@localhost"), std::string::npos);

    m_daemon.Kill(SIGTERM);
    ASSERT_EQ(m_daemon.Wait(), 0) << m_daemon.Log();
    WriteConfig("Server = smtp://127.0.0.1:1\n");
    StartDaemon();
    reply = Call({{"op", "test"}});
    EXPECT_FALSE(reply.value("ok", true)) << reply.dump();
    // The reason has to be the missing address, not a failed connection to the server named above.
    EXPECT_EQ(reply.value("reason", ""), "no address") << reply.dump();
}

} // namespace
