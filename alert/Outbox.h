// The durable outbox: every accepted alert, the mails made of them and their delivery state, in
// an SQLite file of the daemon's. An alert is acknowledged only after the commit that holds it
// is on disk; alerts arriving together share one commit.
#pragma once

#include "Alert.h"
#include "Settings.h"
#include "Sqlite.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qx::alert {

struct AcceptResult {
    bool ok = false;
    int64_t id = 0;
    size_t recipients = 0; // 0: stored, but not forwarded (why says why)
    std::string why;       // the error, or why the alert goes to nobody
};

// Values kept beside the alert in its commit (a source's position, a watcher's state).
using MetaValues = std::vector<std::pair<std::string, std::string>>;

enum class MailState { Pending = 0, Sent = 1, Failed = 2 };

struct MailRow {
    int64_t id = 0;
    std::string address;
    int type = 0;
    int64_t createdMs = 0;
    int attempts = 0;
    int64_t nextMs = 0;
    int64_t firstAlert = 0;
    int64_t oldestMs = 0;
    int64_t count = 0;
    bool detailed = false;
};

struct StoredAlert {
    int64_t id = 0;
    Alert alert;
    bool detailed = false;
};

struct OpenGroup {
    std::string address;
    int type = 0;
    int64_t firstMs = 0;
};

struct OutboxStatus {
    int64_t waitingAlerts = 0; // deliveries not yet in a mail
    int64_t pendingMails = 0;
    int64_t sentMails = 0;
    int64_t failedMails = 0;
    int64_t accepted[10] = {}; // per type, since the outbox was made
    int64_t forwarded[10] = {};
    struct Failure {
        int64_t mail;
        std::string address;
        int type;
        int64_t count;
        std::string error;
    };
    std::vector<Failure> failures; // the latest ones
    int64_t lastSentMs = 0;
    std::string lastAnswer;
    std::string lastError;
};

class Outbox {
public:
    Outbox() = default;
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Opens or creates the file (its folder too). False with `error`.
    bool Open(const std::string& path, std::string& error);
    // Starts the committing thread. `settings` gives the settings in force for each batch;
    // `committed` runs after each commit.
    void Start(std::function<NotifierSettings()> settings, std::function<void()> committed);
    void Stop();

    // Stores the alert with one delivery per address the settings forward it to, and the
    // meta values, and returns once that is on disk. Any thread.
    AcceptResult Accept(Alert alert, MetaValues meta = {});

    // The delivering side; one thread.
    std::vector<OpenGroup> OpenGroups();
    int64_t LastMailMs(const std::string& address, int type);
    // Gathers every waiting delivery of address and type into a new mail. 0 on failure.
    int64_t CreateMail(const std::string& address, int type, int64_t nowMs);
    std::optional<MailRow> NextMail();
    std::vector<StoredAlert> MailAlerts(int64_t mail, unsigned limit);
    void MarkSent(int64_t mail, const std::string& answer, int64_t nowMs);
    void MarkRetry(int64_t mail, int attempts, int64_t nextMs, const std::string& error);
    void MarkFailed(int64_t mail, const std::string& error, int64_t nowMs);

    // Removes the mails sent or failed before `beforeMs`, and the alerts no mail waits for any
    // more that are older than that; the counts per type stay.
    void Prune(int64_t beforeMs);

    OutboxStatus Status();
    std::string Meta(const std::string& key);
    // Writes one meta value on its own, durably. False when it could not be written.
    bool PutMeta(const std::string& key, const std::string& value);
    // A random name of this outbox, made with it, that keeps Message-IDs of two machines apart.
    const std::string& Uid() const { return m_uid; }

private:
    struct Request {
        Alert alert;
        MetaValues meta;
        AcceptResult result;
        bool done = false;
    };
    void WriterLoop();
    void CommitBatch(std::vector<Request*>& batch);

    std::string m_path;
    std::string m_uid;
    Db m_writeDb;   // the committing thread's
    Db m_deliverDb; // the delivering thread's
    Db m_readDb;    // status and meta, under m_readMutex
    std::mutex m_readMutex;

    std::function<NotifierSettings()> m_settings;
    std::function<void()> m_committed;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_doneCv;
    std::deque<Request*> m_queue;
    bool m_stop = false;
    std::thread m_writer;
};

} // namespace qx::alert
