// Watching the used space of mount points.
#include "DiskWatcher.h"

#include "Log.h"

#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>

namespace qx::alert {

namespace {

// Measures each configured mount point on a background thread and submits an alert when the use
// reaches the threshold. Start runs Check in rounds with a wait of diskInterval between them; Stop
// ends that wait and joins the thread. A stored flag for each mount, not a member, tells Check
// whether an alert is already out. The mutex guards the stop flag and the texts Status joins.
std::string RaisedKey(const std::string& mount) {
    return "disk raised " + mount;
}

} // namespace

UsageReader StatvfsUsage() {
    return [](const std::string& mount, std::string& error) -> std::optional<unsigned> {
        struct statvfs st;
        if (::statvfs(mount.c_str(), &st) != 0) {
            error = mount + ": " + std::strerror(errno);
            return std::nullopt;
        }
        // f_bavail leaves out blocks reserved for root, so used + avail can be less than the whole
        // file system. With 1 block used and 2 available the result is (100 + 3 - 1) / 3 = 34.
        const unsigned long long used = st.f_blocks - st.f_bfree, avail = st.f_bavail;
        if (used + avail == 0)
            return 0u;
        // Rounded up, as df shows it.
        return static_cast<unsigned>((used * 100 + used + avail - 1) / (used + avail));
    };
}

DiskWatcher::DiskWatcher(const AlertConfig& config, DiskWatcherHooks hooks, UsageReader usage)
    : m_config(config), m_hooks(std::move(hooks)), m_usage(std::move(usage)) {}

DiskWatcher::~DiskWatcher() {
    Stop();
}

bool DiskWatcher::Start(std::string&) {
    m_thread = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            // Check locks the same mutex to store its texts, so calling it with the lock held
            // would deadlock.
            lock.unlock();
            Check();
            lock.lock();
            m_cv.wait_for(lock, m_config.diskInterval, [&] { return m_stop; });
        }
    });
    return true;
}

void DiskWatcher::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the thread cannot test the flag, miss the notification and then
        // sleep a full interval.
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

nlohmann::json DiskWatcher::Status() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string state;
    for (const auto& [mount, seen] : m_state)
        state += (state.empty() ? "" : "; ") + mount + " " + seen;
    return {{"name", "disk"}, {"state", state.empty() ? "watching nothing yet" : state}};
}

void DiskWatcher::Check() {
    for (const std::string& mount : m_config.diskMounts) {
        std::string error;
        std::optional<unsigned> used = m_usage(mount, error);
        std::string seen;
        if (!used)
            seen = "cannot be read: " + error;
        else {
            seen = std::to_string(*used) + "% used";
            const bool raised = m_hooks.meta(RaisedKey(mount)) == "1";
            if (!raised && *used >= m_config.diskThreshold) {
                Alert alert;
                alert.type = 8;
                alert.source = "disk";
                alert.subject = mount + " is " + std::to_string(*used) + "% full";
                alert.details = "The file system at " + mount + " has " + std::to_string(*used) +
                                "% of its space in use; the threshold is " +
                                std::to_string(m_config.diskThreshold) + "%.";
                // The flag travels with the alert in one call. After a failure it is not set here,
                // so the next round tries again.
                if (!m_hooks.submit(std::move(alert), {{RaisedKey(mount), "1"}}))
                    seen += " (the alert could not be stored; trying again)";
            } else if (raised && *used + m_config.diskHysteresis < m_config.diskThreshold) {
                // With a threshold of 90 and a hysteresis of 5, a use of 85 keeps the flag and 84
                // clears it.
                m_hooks.putMeta(RaisedKey(mount), "0");
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state[mount] = seen;
    }
}

} // namespace qx::alert
