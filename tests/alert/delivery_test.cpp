// The daemon against a real mail server: the stored settings decide what is sent, a changed
// address list applies to the next alert, a mail server that is down loses nothing, refused
// mail is reported, and the account comes from the store.
#include "AlertHarness.h"

#include "QXCompM.h"

#include <set>
#include <signal.h>

using namespace qx::test::alert;

namespace {

// Sends alerts through a running qxalertd to a mail server on loopback and checks what arrives and
// what the daemon reports. The fixture starts the server first, because its port has to be in the
// configuration before the daemon reads it. A test then writes the configuration, stores the
// settings, starts the daemon and sends, and waits on the queue or on the mails before it looks.
// Tests that need an account or plain text restart the server on a new port, so they write the
// configuration afterwards.
class DeliveryTest : public AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        m_smtp.Start();
    }
    // The folder sits inside m_dir, a base class member, so it is constructed before the server
    // and destroyed after it.
    SmtpServer m_smtp{m_dir.file("smtp")};
};

TEST_F(DeliveryTest, TheStoredSettingsDecideWhatIsSent) {
    struct Case {
        const char* what;
        bool enabled;
        uint32_t mask;
        int type;
        bool mailed;
    };
    // Type t is chosen by bit t - 1 of the mask: type 9 needs 0x100, type 5 needs 0x010, and 0x1EF
    // is 0x1FF without that bit. 0xFFFFFE00 sets only bits 9 to 31, so type 2, which needs 0x002,
    // stays unchosen.
    const Case cases[] = {
        {"mail notifying off", false, 0x1FF, 1, false},
        {"on, type 1 chosen", true, 0x001, 1, true},
        {"on, type 1 not chosen", true, 0x1FE, 1, false},
        {"on, type 9 by bit 8", true, 0x100, 9, true},
        {"on, type 5 by bit 4", true, 0x010, 5, true},
        {"on, type 5 without bit 4", true, 0x1EF, 5, false},
        {"bits past the ninth change nothing", true, 0xFFFFFE00u, 2, false},
    };
    WriteConfig(ServerMail(m_smtp.Port()));
    Configure(false, 0, false, "ops@example.com");
    StartDaemon();
    size_t expected = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.enabled, c.mask, false, "ops@example.com");
        // The daemon is already running, so without this wait the alert could still be judged by
        // the previous row's settings.
        WaitForSettings([&](const nlohmann::json& s) {
            return s["enabled"] == c.enabled && s["message type"] == c.mask;
        });
        const std::string subject = "case " + std::to_string(++n);
        nlohmann::json reply = Send(std::to_string(c.type), subject);
        ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
        // An alert that is not chosen is still answered with ok; only its recipient count is 0.
        EXPECT_EQ(reply.value("recipients", 0), c.mailed ? 1 : 0);
        // A row that mails nothing gives no mail to wait for, so the empty queue is what shows
        // that none is still on its way. The expected total runs 0, 1, 1, 2, 3, 3, 3 over the
        // rows.
        WaitForQueueEmpty();
        expected += c.mailed ? 1 : 0;
        std::vector<ReceivedMail> mails = m_smtp.Mails();
        ASSERT_EQ(mails.size(), expected);
        if (c.mailed) {
            EXPECT_NE(mails.back().headers["Subject"].find(subject), std::string::npos);
            EXPECT_TRUE(mails.back().tls);
        }
    }
}

TEST_F(DeliveryTest, DetailsGoIntoTheMailOnlyWhenDetailedIsOn) {
    WriteConfig(ServerMail(m_smtp.Port()));
    for (bool detailed : {true, false}) {
        SCOPED_TRACE(detailed ? "Detailed 1" : "Detailed 0");
        Configure(true, 0x1FF, detailed, "ops@example.com");
        // The first pass starts the daemon; the second changes Detailed under the running one.
        if (!m_daemon.Running())
            StartDaemon();
        WaitForSettings([&](const nlohmann::json& s) { return s["detailed"] == detailed; });
        const size_t before = m_smtp.Mails().size();
        ASSERT_TRUE(Send("Errors", "disk error", "sector 7 unreadable").value("ok", false));
        std::vector<ReceivedMail> mails = m_smtp.WaitForMails(before + 1);
        ASSERT_EQ(mails.size(), before + 1);
        EXPECT_EQ(mails.back().body.find("sector 7 unreadable") != std::string::npos, detailed)
            << mails.back().body;
        EXPECT_NE(mails.back().body.find("disk error"), std::string::npos);
    }
}

TEST_F(DeliveryTest, AChangedAddressListAppliesToTheNextAlertAndSkipsWhatIsNoMailbox) {
    WriteConfig(ServerMail(m_smtp.Port()));
    Configure(true, 0x1FF, false, "first@example.com");
    StartDaemon();
    ASSERT_TRUE(Send("1", "before").value("ok", false));
    ASSERT_EQ(m_smtp.WaitForMails(1).size(), 1u);

    // The page's separators: runs of blanks and semicolons; "not a mailbox" is one address.
    SetText("Address", " second@example.com;;  not a mailbox ;third@example.org");
    // The old list had one address, so a count of two can only be the new one, with the unusable
    // entry left out.
    WaitForSettings([](const nlohmann::json& s) { return s["addresses"].size() == 2; });
    nlohmann::json status = Status();
    ASSERT_EQ(status["settings"]["skipped addresses"].size(), 1u);
    EXPECT_EQ(status["settings"]["skipped addresses"][0]["address"], "not a mailbox");
    ASSERT_TRUE(Send("1", "after").value("ok", false));
    std::vector<ReceivedMail> mails = m_smtp.WaitForMails(3);
    ASSERT_EQ(mails.size(), 3u);
    std::set<std::string> to;
    // Index 0 is the mail sent before the change. The other two may come in either order, hence
    // the set.
    for (size_t i = 1; i < mails.size(); ++i) {
        to.insert(mails[i].envelopeTo);
        EXPECT_NE(mails[i].headers["Subject"].find("after"), std::string::npos);
    }
    EXPECT_EQ(to, (std::set<std::string>{"second@example.com", "third@example.org"}));
    EXPECT_NE(m_daemon.Log().find("\"not a mailbox\" is skipped"), std::string::npos);
}

TEST_F(DeliveryTest, AlertsSentWhileTheServerIsDownAreAllDeliveredOnceAfterIt) {
    // Read before Stop, because the server has to come back on the port the configuration names.
    const int port = m_smtp.Port();
    // The limit of 1000 lies above the 100 alerts, so each subject is written out in a mail and
    // can be counted.
    WriteConfig(ServerMail(port), "Group window = 200ms\nRate interval = 0\nList at most = 1000\n");
    Configure(true, 0x1FF, false, "ops@example.com");
    m_smtp.Stop();
    StartDaemon();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(Send("Warnings", "alert #" + std::to_string(i) + "#").value("ok", false));
    // Makes sure an attempt really failed during the outage before the server returns.
    ASSERT_TRUE(WaitFor([&] { return Status()["queue"].contains("last error"); }))
        << "no attempt failed while the server was down";
    m_smtp.Start(port);
    WaitForQueueEmpty();
    std::map<int, int> seen;
    std::string body;
    for (const ReceivedMail& m : m_smtp.Mails())
        body += m.body;
    // "alert #" is 7 characters, so stoi starts at the number and stops at the closing #: "alert
    // #42#" counts for 42. Moving on by one keeps the search from finding the same place again.
    for (size_t at = 0; (at = body.find("alert #", at)) != std::string::npos; ++at)
        ++seen[std::stoi(body.substr(at + 7))];
    ASSERT_EQ(seen.size(), 100u);
    for (const auto& [n, count] : seen)
        EXPECT_EQ(count, 1) << "alert " << n;
    EXPECT_LT(m_smtp.Mails().size(), 100u) << "the alerts were not grouped";
}

TEST_F(DeliveryTest, AMailTheServerRefusesIsMarkedFailedAndTheOthersStillGo) {
    WriteConfig(ServerMail(m_smtp.Port()));
    Configure(true, 0x1FF, false, "rejected@example.com; ok@example.com");
    StartDaemon();
    ASSERT_TRUE(Send("1", "one").value("ok", false));
    // The queue empties only if the refused mail is given up rather than tried again and again.
    WaitForQueueEmpty();
    std::vector<ReceivedMail> mails = m_smtp.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].envelopeTo, "ok@example.com");
    nlohmann::json status = Status();
    ASSERT_EQ(status["failures"].size(), 1u);
    EXPECT_EQ(status["failures"][0]["address"], "rejected@example.com");
    EXPECT_NE(status["failures"][0]["error"].get<std::string>().find("550"), std::string::npos)
        << status["failures"].dump();
}

TEST_F(DeliveryTest, TheServerAccountComesFromTheStoreAndTestPrintsTheAnswer) {
    m_smtp.Stop();
    m_smtp.Start(0, true, "mailer:s3cret pass");
    {
        CQxCompMan store;
        CQxAccounts* accounts = nullptr;
        ASSERT_EQ(store.OpenAccounts("Local:\\Security\\Accounts", &accounts), 0);
        ACCOUNTRECORD record{};
        std::strcpy(record.szUser, "mailer");
        std::strcpy(record.szPassword, "s3cret pass");
        ASSERT_EQ(accounts->WriteAccount(7, &record), 0);
        store.CloseAccounts("Local:\\Security\\Accounts", &accounts);
    }
    WriteConfig(ServerMail(m_smtp.Port()) + "Account = 7\n");
    Configure(true, 0x1FF, false, "ops@example.com");
    StartDaemon();
    std::string out;
    EXPECT_EQ(
        RunProgram({BuildDir() + "/alert/qxalert", "test", "--to", "admin@example.com"}, &out), 0)
        << out;
    EXPECT_NE(out.find("admin@example.com: sent: 250"), std::string::npos) << out;
    std::vector<ReceivedMail> mails = m_smtp.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].envelopeTo, "admin@example.com");
    EXPECT_EQ(ReadText(m_config).find("s3cret"), std::string::npos);
    EXPECT_EQ(m_daemon.Log().find("s3cret"), std::string::npos);
}

TEST_F(DeliveryTest, WithoutTheAccountTheServerRefusesAndTestSaysSo) {
    m_smtp.Stop();
    m_smtp.Start(0, true, "mailer:pw");
    WriteConfig(ServerMail(m_smtp.Port()));
    Configure(true, 0x1FF, false, "ops@example.com");
    StartDaemon();
    std::string out;
    EXPECT_EQ(RunProgram({BuildDir() + "/alert/qxalert", "test"}, &out), 1);
    EXPECT_NE(out.find("ops@example.com: failed"), std::string::npos) << out;
}

TEST_F(DeliveryTest, AServerWithoutStartTlsIsRefusedUnlessTlsIsOff) {
    m_smtp.Stop();
    m_smtp.Start(0, false);
    for (bool required : {true, false}) {
        SCOPED_TRACE(required ? "TLS required" : "TLS off");
        // The second pass needs a new daemon for the new configuration, and SIGTERM must end the
        // old one with exit code 0.
        if (m_daemon.Running()) {
            m_daemon.Kill(SIGTERM);
            ASSERT_EQ(m_daemon.Wait(), 0) << m_daemon.Log();
        }
        WriteConfig(ServerMail(m_smtp.Port()) + (required ? "" : "TLS = off\n"));
        Configure(true, 0x1FF, false, "ops@example.com");
        StartDaemon();
        nlohmann::json reply = Call({{"op", "test"}});
        // Should "ok" be absent it reads as true, so the first pass succeeds only on an explicit
        // refusal.
        EXPECT_EQ(reply.value("ok", true), !required) << reply.dump();
    }
    ASSERT_EQ(m_smtp.Mails().size(), 1u);
    EXPECT_FALSE(m_smtp.Mails()[0].tls);
}

} // namespace
