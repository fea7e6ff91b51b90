// Wiring the daemon's parts together and answering the socket.
#include "Daemon.h"

#include "Addresses.h"
#include "DiskWatcher.h"
#include "JournalSource.h"
#include "Log.h"
#include "Protocol.h"

#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace qx::alert {

namespace {

// Builds the daemon out of its parts and answers the socket's requests. Alerts enter through
// Handle or Submit and go into the outbox; the dispatcher is given that outbox and the sink, and
// is woken by the outbox and by changed settings. A test mail skips both outbox and dispatcher and
// goes straight to the sink. Start creates the parts in the order in which they need each other,
// and Stop ends those that bring in alerts first. m_mutex guards the list of skipped addresses
// already logged and the result of the last test.
std::string IsoTime(int64_t ms) {
    // Zero or less gives an empty text instead of a date around 1970.
    if (ms <= 0)
        return "";
    time_t t = static_cast<time_t>(ms / 1000);
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %z", &tm);
    return buf;
}

// Whether this machine keeps a journal: systemd's folders for it exist.
bool HasLocalJournal() {
    // The error_code forms do not throw; a folder that cannot be examined counts as absent.
    std::error_code ec;
    return std::filesystem::exists("/run/systemd/journal", ec) ||
           std::filesystem::exists("/var/log/journal", ec);
}

} // namespace

Daemon::Daemon(AlertConfig config) : m_config(std::move(config)) {}

Daemon::~Daemon() {
    // Start may have failed halfway or Stop may already have run, which is why Stop tests each
    // part before using it.
    Stop();
}

// Each step relies on the ones before it: the context needs the type names, the dispatcher needs
// the outbox, the sink and the finished context, and the socket comes after everything its
// requests use. False with error means the daemon is not serving.
bool Daemon::Start(std::string& error) {
    m_names = LoadTypeNames(ConsoleConfigPath(m_config.consoleConfig));
    m_context.machine = MachineName();
    m_context.hungarian = m_config.Hungarian();
    m_context.names = m_context.hungarian ? m_names.hungarian : m_names.english;
    m_context.from = m_config.from.empty() ? "qxalertd@" + m_context.machine : m_config.from;

    m_settings = std::make_unique<SettingsWatcher>(m_config.store);
    if (!m_settings->Start(error))
        return false;
    m_outbox = std::make_unique<Outbox>();
    if (!m_outbox->Open(m_config.OutboxPath().string(), error))
        return false;
    // The uid is known once the outbox is open, and has to be in the context before the dispatcher
    // receives it.
    m_context.uid = m_outbox->Uid();
    if (m_config.server.empty())
        m_sink = std::make_unique<MaildirSink>(m_config.MailDir().string());
    else
        m_sink = std::make_unique<SmtpSink>(
            m_config, [this](std::string& user, std::string& password, std::string& why) {
                // The account is read when the sink asks for it, so no user or password is fetched
                // or kept at this point.
                return m_settings->ReadAccount(m_config.account, user, password, why);
            });
    m_dispatcher = std::make_unique<Dispatcher>(*m_outbox, *m_sink, m_config, m_context);
    // Set after the dispatcher exists, because the callback dereferences it.
    m_settings->OnChange([this] { m_dispatcher->Wake(); });
    m_outbox->Start([this] { return SettingsForBatch(); }, [this] { m_dispatcher->Wake(); });
    m_dispatcher->Start();
    // The sources are made before the socket serves, which reads their list for the status.
    const bool journal = m_config.journal == AlertConfig::Switch::On ||
                         (m_config.journal == AlertConfig::Switch::Auto &&
                          (!m_config.journalDir.empty() || HasLocalJournal()));
    // Under auto, a configured journal folder is enough; the local journal is looked for just when
    // none is given.
    if (journal)
        m_sources.push_back(std::make_unique<JournalSource>(m_config, *this));
    // The watcher reaches the daemon through three hooks: one submits an alert together with its
    // meta values and reports whether it was accepted, the other two read and write meta values in
    // the outbox.
    if (!m_config.diskMounts.empty())
        m_sources.push_back(std::make_unique<DiskWatcher>(
            m_config,
            DiskWatcherHooks{[this](Alert a, MetaValues meta) {
                                 return Submit(std::move(a), std::move(meta)).ok;
                             },
                             [this](const std::string& key) { return m_outbox->Meta(key); },
                             [this](const std::string& key, const std::string& value) {
                                 m_outbox->PutMeta(key, value);
                             }},
            StatvfsUsage()));
    m_server = std::make_unique<SocketServer>();
    if (!m_server->Start(
            m_config.SocketPath().string(), m_config.group,
            [this](const nlohmann::json& r, const Peer& p) { return Handle(r, p); }, error)) {
        // The sources have not been started yet, so the dispatcher and the outbox are the running
        // threads' owners to stop here.
        m_dispatcher->Stop();
        m_outbox->Stop();
        return false;
    }
    // A source that fails to start is logged and the daemon goes on serving; error then does not
    // make Start fail.
    for (auto& source : m_sources)
        if (!source->Start(error))
            Log(error);
    Log("serving " + m_config.SocketPath().string() + "; mail goes to " + m_sink->Describe());
    return true;
}

void Daemon::Stop() {
    // The socket first, so no sender waits on an outbox that has stopped.
    for (auto& source : m_sources)
        source->Stop();
    // The sources and the socket both hand alerts to the outbox, so both end before the dispatcher
    // and the outbox do.
    if (m_server)
        m_server->Stop();
    if (m_dispatcher)
        m_dispatcher->Stop();
    if (m_outbox)
        m_outbox->Stop();
    // Removes the callback that holds this daemon's pointer, so a later change of settings no
    // longer calls into it.
    if (m_settings)
        m_settings->OnChange(nullptr);
}

// Returns the current settings and logs the skipped addresses when their list has changed since
// the last call, so that one bad address is not logged for every batch. An address that leaves the
// list and later returns is logged again.
NotifierSettings Daemon::SettingsForBatch() {
    NotifierSettings s = m_settings->Current();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Equal sizes are required first, which keeps the index valid in both lists. Only addresses
    // are compared, in order; a changed reason alone logs nothing.
    bool same = s.skipped.size() == m_loggedSkipped.size();
    for (size_t i = 0; same && i < s.skipped.size(); ++i)
        same = s.skipped[i].address == m_loggedSkipped[i].address;
    if (!same) {
        for (const SkippedAddress& a : s.skipped)
            Log("warning: the address \"" + a.address + "\" is skipped: " + a.reason);
        m_loggedSkipped = s.skipped;
    }
    return s;
}

// A source may give the alert its own time, and 0 asks for the present one. The details are cut
// before the outbox sees them.
AcceptResult Daemon::Submit(Alert alert, MetaValues meta) {
    if (alert.createdMs == 0)
        alert.createdMs = NowMs();
    alert.details = CutDetails(std::move(alert.details));
    return m_outbox->Accept(std::move(alert), std::move(meta));
}

nlohmann::json Daemon::Handle(const nlohmann::json& request, const Peer& peer) {
    auto op = request.find("op");
    // The type is tested first because get<std::string>() throws on a value that is not a string.
    if (op == request.end() || !op->is_string())
        return ErrorReply("the request names no \"op\"");
    const std::string what = op->get<std::string>();
    if (what == "send") {
        std::string error;
        std::optional<Alert> alert = AlertFromRequest(request, m_names, error);
        if (!alert)
            return ErrorReply(error);
        // User and time are set after the request has been read: the user is the socket's peer and
        // the time is the daemon's, whatever the request contained.
        alert->user = peer.user;
        alert->createdMs = NowMs();
        AcceptResult r = m_outbox->Accept(std::move(*alert));
        if (!r.ok)
            return ErrorReply(r.why);
        nlohmann::json reply = {{"ok", true}, {"id", r.id}, {"recipients", r.recipients}};
        // With ok set, why is not an error but a remark for the sender.
        if (!r.why.empty())
            reply["note"] = r.why;
        return reply;
    }
    if (what == "status")
        return {{"ok", true}, {"status", Status()}};
    if (what == "test") {
        auto to = request.find("to");
        // A missing "to", or one that is not a string, becomes the empty text, which makes Test
        // use the stored addresses.
        return Test(to != request.end() && to->is_string() ? to->get<std::string>() : "");
    }
    return ErrorReply("unknown request \"" + what + "\"");
}

nlohmann::json Daemon::Status() {
    NotifierSettings s = m_settings->Current();
    OutboxStatus o = m_outbox->Status();
    nlohmann::json settings = {{"section", SectionPath()}, {"read", s.loaded},
                               {"enabled", s.enabled},     {"message type", s.mask},
                               {"detailed", s.detailed},   {"addresses", s.addresses}};
    if (!s.error.empty())
        settings["error"] = s.error;
    nlohmann::json forwarded = nlohmann::json::array(), skipped = nlohmann::json::array();
    // The type number is used directly as the index into the names, so slot 0 is not read.
    for (int t = 1; t <= 9; ++t)
        if (s.Forwards(t))
            forwarded.push_back(m_context.names[static_cast<size_t>(t)]);
    settings["types forwarded"] = forwarded;
    for (const SkippedAddress& a : s.skipped)
        skipped.push_back({{"address", a.address}, {"reason", a.reason}});
    settings["skipped addresses"] = skipped;

    nlohmann::json delivery = {{"to", m_sink->Describe()},
                               {"group window ms", m_config.groupWindow.count()},
                               {"rate interval ms", m_config.rateInterval.count()},
                               {"max age ms", m_config.maxAge.count()}};
    if (m_config.server.empty())
        delivery["mail folder"] = m_config.MailDir().string();
    nlohmann::json queue = {{"waiting alerts", o.waitingAlerts},
                            {"pending mails", o.pendingMails},
                            {"sent mails", o.sentMails},
                            {"failed mails", o.failedMails}};
    if (!o.lastError.empty())
        queue["last error"] = o.lastError;
    nlohmann::json failures = nlohmann::json::array(), counts = nlohmann::json::array();
    for (const auto& f : o.failures)
        failures.push_back({{"mail", f.mail},
                            {"address", f.address},
                            {"type", m_context.names[static_cast<size_t>(f.type)]},
                            {"alerts", f.count},
                            {"error", f.error}});
    for (int t = 1; t <= 9; ++t)
        counts.push_back({{"type", t},
                          {"name", m_context.names[static_cast<size_t>(t)]},
                          {"accepted", o.accepted[t]},
                          {"forwarded", o.forwarded[t]}});
    nlohmann::json sources = nlohmann::json::object();
    for (auto& source : m_sources) {
        nlohmann::json one = source->Status();
        // The sources are keyed by name, so two of the same name would share one entry, the later
        // replacing the earlier.
        sources[one.value("name", "source")] = one;
    }
    nlohmann::json status = {
        {"machine", m_context.machine},
        {"settings", settings},
        {"delivery", delivery},
        {"queue", queue},
        {"last delivery", {{"time", IsoTime(o.lastSentMs)}, {"answer", o.lastAnswer}}},
        {"failures", failures},
        {"counts", counts},
        {"sources", sources}};
    // Taken after the other parts have been asked, so the mutex is not held during those calls.
    // "last test" is absent until a test has been sent.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_lastTest.is_null())
        status["last test"] = m_lastTest;
    return status;
}

nlohmann::json Daemon::Test(const std::string& to) {
    std::vector<std::string> targets;
    if (!to.empty()) {
        // Only an address given by the caller is checked here; the stored ones are used as the
        // settings deliver them.
        if (std::string why = MailboxProblem(to); !why.empty())
            return ErrorReply("\"" + to + "\" is not a mailbox: " + why);
        targets.push_back(to);
    } else
        targets = m_settings->Current().addresses;
    // Without a mail server the test mail only goes into the local mail folder: with no address
    // stored yet it is addressed to this user on this machine, so that a first run shows what
    // an alert looks like.
    std::string note;
    if (targets.empty() && m_config.server.empty()) {
        const passwd* pw = getpwuid(geteuid());
        // This address is added after the mailbox check, which would refuse "localhost" for having
        // no dot. A user without a passwd entry becomes "root".
        targets.push_back(std::string(pw && pw->pw_name ? pw->pw_name : "root") + "@localhost");
        note = "no address is stored yet: the test mail is addressed to " + targets.back() +
               " in the local mail folder";
    }
    if (targets.empty()) {
        // The reason is named apart from the words, so that the console can say what to do.
        nlohmann::json reply = ErrorReply("no valid address is stored (add one on the Central "
                                          "alert page, or give one with --to)");
        reply["reason"] = "no address";
        return reply;
    }
    nlohmann::json results = nlohmann::json::array();
    bool all = true;
    // One time serves all the mails, and n tells them apart. With now = 1700000000123, the first
    // stamp is "1700000000123.1" and the name passed to the sink starts with
    // "1700000000.T1700000000123.1".
    const int64_t now = NowMs();
    int n = 0;
    for (const std::string& address : targets) {
        const std::string stamp = std::to_string(now) + "." + std::to_string(++n);
        SendResult r =
            m_sink->Send(m_context.from, address, ComposeTestMail(m_context, address, now, stamp),
                         std::to_string(now / 1000) + ".T" + stamp + "." + m_context.uid + "." +
                             m_context.machine,
                         true);
        // One failure makes the overall result false, but the loop goes on, so each address gets
        // its own attempt and answer.
        all = all && r.ok;
        results.push_back({{"to", address}, {"ok", r.ok}, {"answer", r.answer}});
        Log("test mail to " + address + ": " + r.answer);
    }
    nlohmann::json reply = {{"ok", all}, {"results", results}, {"via", m_sink->Describe()}};
    if (!note.empty())
        reply["note"] = note;
    if (!all)
        reply["error"] = "the test mail could not be delivered to every address";
    // Locked only to store the result: sending may take long, and Status and SettingsForBatch need
    // the same mutex. The earlier error returns leave the previous result in place.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastTest = {{"time", IsoTime(now)}, {"ok", all}, {"results", results}};
    return reply;
}

} // namespace qx::alert
