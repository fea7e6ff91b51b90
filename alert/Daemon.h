// The daemon as a whole: its settings, outbox, mail sink, delivering thread, socket and
// sources, and its answers to the socket's requests.
#pragma once

#include "AlertConfig.h"
#include "Dispatcher.h"
#include "MailSink.h"
#include "Outbox.h"
#include "Settings.h"
#include "SocketServer.h"
#include "TypeNames.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qx::alert {

class Source;

class Daemon {
public:
    explicit Daemon(AlertConfig config);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Opens the store, the outbox and the socket and starts delivering. False with `error`.
    bool Start(std::string& error);
    void Stop();

    // Stores an alert of one of the daemon's own sources; see Outbox::Accept.
    AcceptResult Submit(Alert alert, MetaValues meta = {});
    Outbox& Box() { return *m_outbox; }

    nlohmann::json Handle(const nlohmann::json& request, const Peer& peer);
    nlohmann::json Status();
    // Sends the test mail now to `to`, or to every valid stored address.
    nlohmann::json Test(const std::string& to);

private:
    NotifierSettings SettingsForBatch();

    AlertConfig m_config;
    TypeNameLists m_names;
    MailContext m_context;
    std::unique_ptr<SettingsWatcher> m_settings;
    std::unique_ptr<Outbox> m_outbox;
    std::unique_ptr<MailSink> m_sink;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<SocketServer> m_server;
    std::vector<std::unique_ptr<Source>> m_sources;
    std::mutex m_mutex; // guards what follows
    std::vector<SkippedAddress> m_loggedSkipped;
    nlohmann::json m_lastTest;
};

// A source of alerts the daemon runs beside the socket (the journal, the disk watcher).
class Source {
public:
    virtual ~Source() = default;
    virtual bool Start(std::string& error) = 0;
    virtual void Stop() = 0;
    virtual nlohmann::json Status() = 0;
};

} // namespace qx::alert
