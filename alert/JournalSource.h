// Alerts from the systemd journal: each new entry that a mapping rule matches becomes an alert
// of the rule's type. The position after the last entry read is kept in the outbox, in the
// commit that stores the entry's alert, so a restart neither repeats nor skips an entry.
#pragma once

#include "AlertConfig.h"
#include "Daemon.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qx::alert {

// The fields of one entry that rules and alerts look at.
struct JournalEntry {
    std::function<std::optional<std::string>(const std::string& field)> field;
};

// The type of the first rule every condition of which the entry meets, or 0.
int MatchJournalRule(const std::vector<JournalRule>& rules, const JournalEntry& entry);

class JournalSource : public Source {
public:
    JournalSource(const AlertConfig& config, Daemon& daemon);
    ~JournalSource() override;
    bool Start(std::string& error) override;
    void Stop() override;
    nlohmann::json Status() override;

private:
    void Loop();

    const AlertConfig& m_config;
    Daemon& m_daemon;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_state = "off";
    long long m_sent = 0;
};

} // namespace qx::alert
