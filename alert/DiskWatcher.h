// Alerts of the type Disk space: each configured mount point is looked at every interval, and
// one alert goes out when its use reaches the threshold. The next one waits until the use has
// fallen under the threshold by the hysteresis and reached it again. Whether a mount point's
// alert is out is kept in the outbox with the alert, so a restart does not repeat it.
#pragma once

#include "AlertConfig.h"
#include "Daemon.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qx::alert {

// The percentage of a file system's space in use (as df counts it), or nullopt with `error`.
using UsageReader =
    std::function<std::optional<unsigned>(const std::string& mount, std::string& error)>;
UsageReader StatvfsUsage();

// What the watcher needs of the daemon: storing an alert with meta values, and reading and
// writing meta values on their own.
struct DiskWatcherHooks {
    std::function<bool(Alert, MetaValues)> submit;
    std::function<std::string(const std::string&)> meta;
    std::function<void(const std::string&, const std::string&)> putMeta;
};

class DiskWatcher : public Source {
public:
    DiskWatcher(const AlertConfig& config, DiskWatcherHooks hooks, UsageReader usage);
    ~DiskWatcher() override;
    bool Start(std::string& error) override;
    void Stop() override;
    nlohmann::json Status() override;
    // One look at every mount point.
    void Check();

private:
    const AlertConfig& m_config;
    DiskWatcherHooks m_hooks;
    UsageReader m_usage;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
    std::map<std::string, std::string> m_state; // mount -> what the last look saw
};

} // namespace qx::alert
