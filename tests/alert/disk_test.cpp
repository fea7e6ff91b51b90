// The disk-space watcher: one alert per crossing of the threshold, re-armed only below it by
// the hysteresis, remembered across a restart; and in the daemon, a Disk space mail.
#include "AlertHarness.h"
#include "DiskWatcher.h"

#include <deque>

using namespace qx::test::alert;
using namespace qx::alert;

namespace {

// Drives a DiskWatcher with made-up readings, then lets a daemon watch a real file system. In the
// first test the hooks stand in for the outbox: alerts collect in a vector and the watcher's state
// in a map, which is all that a second watcher on the same hooks can learn from. The second test
// sets the threshold to 1% so that an ordinary disk already counts as full.
TEST(DiskWatcher, OneAlertPerCrossingWithHysteresisAndAcrossARestart) {
    AlertConfig config = AlertConfig::Defaults();
    config.diskMounts = {"/data"};
    config.diskThreshold = 90;
    config.diskHysteresis = 5;
    std::map<std::string, std::string> meta; // what the outbox keeps
    std::vector<Alert> alerts;
    std::deque<unsigned> readings;
    DiskWatcherHooks hooks{[&](Alert a, MetaValues values) {
                               alerts.push_back(a);
                               for (auto& [k, v] : values)
                                   meta[k] = v;
                               return true;
                           },
                           [&](const std::string& k) { return meta[k]; },
                           [&](const std::string& k, const std::string& v) { meta[k] = v; }};
    // Each call uses up one reading, and front() on an empty deque is undefined, so a reading has
    // to be pushed before each Check.
    auto usage = [&](const std::string&, std::string&) -> std::optional<unsigned> {
        unsigned next = readings.front();
        readings.pop_front();
        return next;
    };
    struct Step {
        unsigned used;
        size_t alertsAfter;
    };
    // 90 reaches the threshold and alerts. Re-arming needs less than 90 - 5 = 85, so 86 and 85
    // leave it disarmed and 91 stays silent; 84 re-arms it and 95 gives the second alert.
    const Step steps[] = {{50, 0}, {90, 1}, {99, 1}, {86, 1}, {85, 1}, {91, 1}, {84, 1}, {95, 2}};
    {
        DiskWatcher watcher(config, hooks, usage);
        for (const Step& s : steps) {
            readings.push_back(s.used);
            watcher.Check();
            EXPECT_EQ(alerts.size(), s.alertsAfter) << "at " << s.used << "%";
        }
    }
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].type, 8);
    EXPECT_EQ(alerts[0].subject, "/data is 90% full");
    // A watcher started anew on the same outbox knows the alert is out.
    DiskWatcher restarted(config, hooks, usage);
    readings.push_back(97);
    restarted.Check();
    EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(AlertTest, AFullFileSystemSendsADiskSpaceMail) {
    WriteConfig("", "Group window = 0\nRate interval = 0\n",
                "[Disk]\nMounts = " + m_dir.path() + "\nThreshold = 1\nInterval = 100ms\n");
    Configure(true, 0x080, false, "ops@example.com");
    StartDaemon();
    std::vector<std::string> mails;
    ASSERT_TRUE(WaitFor([&] {
        // The folder may not exist before the first mail; the error code makes that an empty list
        // instead of an exception.
        std::error_code ec;
        mails.clear();
        for (const auto& e :
             std::filesystem::directory_iterator(m_dir.file("data/Maildir/new"), ec))
            mails.push_back(ParseMail(ReadText(e.path().string())).headers["Subject"]);
        return !mails.empty();
    })) << m_daemon.Log();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rfind("[Disk space] alerthost: " + m_dir.path() + " is ", 0), 0u)
        << mails[0];
    WaitForQueueEmpty();
    // Index 7 is type 8, the same type that mask 0x080 chooses.
    EXPECT_EQ(Status()["counts"][7]["accepted"], 1) << "one alert for one crossing";
}

} // namespace
