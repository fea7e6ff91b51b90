// The outbox keeps finished mails for a while and then lets them go, keeping its counts.
#include "AlertHarness.h"
#include "Outbox.h"

using namespace qx::alert;

namespace {

TEST(Outbox, PruningDropsOldFinishedMailsButNotWaitingOnesOrTheCounts) {
    qx::test::alert::TempFolder dir;
    Outbox box;
    std::string error;
    ASSERT_TRUE(box.Open(dir.file("outbox.db"), error)) << error;
    NotifierSettings settings;
    settings.loaded = settings.enabled = true;
    settings.mask = 0x1FF;
    settings.addresses = {"ops@example.com"};
    // The callback holds `settings` by reference, so `settings` must outlive its calls; `Stop` at
    // the end comes before it goes out of scope.
    box.Start([&] { return settings; }, nullptr);
    Alert old{1, "old", "", "t", "", 1000};
    ASSERT_TRUE(box.Accept(old).ok);
    // The mail is made before the second alert is accepted, so it can take only "old".
    const int64_t mail = box.CreateMail("ops@example.com", 1, 2000);
    ASSERT_NE(mail, 0);
    box.MarkSent(mail, "250 ok", 3000);
    // Its time, 1500, is earlier than the sending at 3000, so age alone would not spare it.
    Alert waiting{1, "waiting", "", "t", "", 1500};
    ASSERT_TRUE(box.Accept(waiting).ok);

    // 10000 lies after every time used so far.
    box.Prune(10000);
    OutboxStatus s = box.Status();
    EXPECT_EQ(s.sentMails, 0);
    EXPECT_EQ(s.waitingAlerts, 1) << "an alert no mail has taken yet stays";
    // The count still includes the alert that went with its mail.
    EXPECT_EQ(s.accepted[1], 2);
    const int64_t next = box.CreateMail("ops@example.com", 1, 20000);
    ASSERT_NE(next, 0);
    std::vector<StoredAlert> listed = box.MailAlerts(next, 10);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].alert.subject, "waiting");
    box.Stop();
}

} // namespace
