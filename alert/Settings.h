// The machine's MailNotifier section as the page writes it, read through the settings store
// and read again whenever the store reports a change to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CQxCompMan;
struct NFHANDLE;

namespace qx::alert {

struct SkippedAddress {
    std::string address;
    std::string reason;
};

struct NotifierSettings {
    bool loaded = false; // false: the section could not be read (error says why)
    std::string error;
    bool enabled = false;
    uint32_t mask = 0; // bit n - 1 forwards type n
    bool detailed = false;
    std::vector<std::string> addresses; // the valid ones, in the page's order
    std::vector<SkippedAddress> skipped;

    bool Forwards(int type) const {
        return enabled && type >= 1 && type <= 9 && (mask >> (type - 1) & 1u);
    }
};

// This machine's host and domain as the store names them ($QX_HOST, $QX_DOMAIN, else the
// system's, else "WORKGROUP"), and the section path "Windows:\HOST\DOMAIN\MailNotifier", which
// names the same data as "Local:" on either backend.
std::string MachineName();
std::string SectionPath();

class SettingsWatcher {
public:
    // store: a file or server address; empty: the store's own default.
    explicit SettingsWatcher(std::string store);
    ~SettingsWatcher();
    SettingsWatcher(const SettingsWatcher&) = delete;
    SettingsWatcher& operator=(const SettingsWatcher&) = delete;

    // Registers for the section's changes and reads it once. False with `error` when the
    // store cannot be opened; a section that is missing reads as mail notifying off.
    bool Start(std::string& error);
    // Called (on a thread of the store's) after each change notification.
    void OnChange(std::function<void()> fn);
    // The settings in force, read again first when a change was heard since the last read.
    NotifierSettings Current();
    // The user and password of store account `id` (this machine's accounts). False with
    // `error`, which never holds the password.
    bool ReadAccount(unsigned id, std::string& user, std::string& password, std::string& error);
    // Reads the address list from `text`, splitting and checking it as the daemon does.
    static void TakeAddresses(const std::string& text, NotifierSettings& out);

private:
    static int32_t Changed(const char*, const char*, uint32_t, uint32_t, uint32_t, void*);
    NotifierSettings Read();

    std::string m_store;
    std::string m_path;
    std::unique_ptr<CQxCompMan> m_store_client;
    NFHANDLE* m_notify = nullptr;
    std::mutex m_mutex; // guards the store client's use and m_current
    NotifierSettings m_current;
    std::atomic<bool> m_dirty{true};
    std::mutex m_fnMutex;
    std::function<void()> m_onChange;
};

} // namespace qx::alert
