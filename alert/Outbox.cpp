// The outbox's tables, its group commit and the delivering side's queries.
#include "Outbox.h"

#include <filesystem>
#include <random>

namespace qx::alert {

namespace {

// A delivery is one alert for one address; its mail stays NULL until CreateMail takes it, and the
// index `waiting` covers just those rows. The key (alert, address) allows an alert one delivery
// per address. A mail's state holds the numbers of MailState. Running this on every start is
// harmless, but a column added to a table here does not reach a file that already has that table.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS alerts(
    id INTEGER PRIMARY KEY, type INTEGER NOT NULL, subject TEXT NOT NULL, details TEXT NOT NULL,
    source TEXT NOT NULL, user TEXT NOT NULL, created INTEGER NOT NULL, detailed INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS mails(
    id INTEGER PRIMARY KEY, address TEXT NOT NULL, type INTEGER NOT NULL, created INTEGER NOT NULL,
    state INTEGER NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0,
    next INTEGER NOT NULL, first_alert INTEGER NOT NULL, oldest INTEGER NOT NULL,
    count INTEGER NOT NULL, detailed INTEGER NOT NULL, error TEXT NOT NULL DEFAULT '',
    answer TEXT NOT NULL DEFAULT '', finished INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS deliveries(
    alert INTEGER NOT NULL REFERENCES alerts(id), address TEXT NOT NULL, type INTEGER NOT NULL,
    created INTEGER NOT NULL, mail INTEGER REFERENCES mails(id), PRIMARY KEY(alert, address));
CREATE INDEX IF NOT EXISTS waiting ON deliveries(address, type) WHERE mail IS NULL;
CREATE INDEX IF NOT EXISTS by_mail ON deliveries(mail, alert);
CREATE INDEX IF NOT EXISTS mails_key ON mails(address, type, created);
CREATE INDEX IF NOT EXISTS mails_pending ON mails(next) WHERE state = 0;
CREATE TABLE IF NOT EXISTS counts(
    type INTEGER PRIMARY KEY, accepted INTEGER NOT NULL, forwarded INTEGER NOT NULL);
)";

// Bounds one transaction: with 600 requests queued, 512 share the first commit and 88 are left for
// the next.
constexpr size_t kMaxBatch = 512;

// Twelve characters drawn from 36; the modulus must match the length of `digits`.
std::string RandomUid() {
    std::random_device rd;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string uid;
    for (int i = 0; i < 12; ++i)
        uid += digits[rd() % 36];
    return uid;
}

} // namespace

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// program.
Outbox::~Outbox() {
    Stop();
}

// The writing connection comes first, as it creates the file and the tables the other two
// connections work on. Must succeed before Start or any query.
bool Outbox::Open(const std::string& path, std::string& error) {
    m_path = path;
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    if (!m_writeDb.Open(path, error) || !m_writeDb.Exec(kSchema, error)) {
        error = path + ": " + error;
        return false;
    }
    // Accepted alerts are synced before they are acknowledged. The delivering side's records
    // (a mail made, a mail sent) survive the daemon's crash without a sync of their own: lost
    // only with the machine's power, they make at worst a repeated mail, which carries the
    // same Message-ID, as the mail's number is made again the same.
    if (!m_deliverDb.Open(path, error, false) || !m_readDb.Open(path, error))
        return false;
    // Read through m_readDb, so this cannot move above the opening of that connection.
    m_uid = Meta("uid");
    if (m_uid.empty()) {
        m_uid = RandomUid();
        // OR IGNORE keeps a uid that is already stored, and the value is then read back, so m_uid
        // is what the file holds and not merely what was drawn here.
        Stmt put(m_writeDb, "INSERT OR IGNORE INTO meta(key, value) VALUES('uid', ?)");
        put.Bind(1, m_uid);
        if (!put.Run()) {
            error = path + ": " + m_writeDb.Error();
            return false;
        }
        m_uid = Meta("uid");
    }
    return true;
}

// Both callbacks are set before the thread exists, so it reads them without a lock. They run on
// the writer thread and must not call Accept, which would wait for that same thread forever.
void Outbox::Start(std::function<NotifierSettings()> settings, std::function<void()> committed) {
    m_settings = std::move(settings);
    m_committed = std::move(committed);
    m_writer = std::thread([this] { WriterLoop(); });
}

// Requests already queued are still committed before the join returns. A second call, such as the
// destructor's after an explicit Stop, finds nothing to join.
void Outbox::Stop() {
    {
        // Setting the flag under the mutex keeps the writer from missing the wake between testing
        // its condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

// The request lives on this caller's stack and the queue holds a pointer to it. The function
// therefore waits without a timeout: returning early would leave the writer with a dangling
// pointer.
AcceptResult Outbox::Accept(Alert alert, MetaValues meta) {
    Request request{std::move(alert), std::move(meta), {}, false};
    std::unique_lock<std::mutex> lock(m_mutex);
    // With no writer running, nobody would ever set `done`, so the alert is refused instead of
    // queued. This also covers a call before Start.
    if (m_stop || !m_writer.joinable()) {
        request.result.why = "the daemon is stopping";
        return request.result;
    }
    m_queue.push_back(&request);
    m_wake.notify_one();
    // All callers share this condition variable, so each one checks its own flag after a wake.
    m_doneCv.wait(lock, [&] { return request.done; });
    return request.result;
}

// Takes a batch under the lock, commits it without the lock, then releases the callers. Alerts
// that arrive during a slow sync gather in the queue and share the next commit.
void Outbox::WriterLoop() {
    std::vector<Request*> batch;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            // Stopping alone is not enough to leave: the queue has to be empty too, so no caller
            // in Accept is left waiting.
            if (m_queue.empty() && m_stop)
                return;
            // Whatever queued while the last commit was syncing goes into this one.
            while (!m_queue.empty() && batch.size() < kMaxBatch) {
                batch.push_back(m_queue.front());
                m_queue.pop_front();
            }
        }
        // m_mutex is free here, so other threads can queue meanwhile. The pointers stay valid
        // because their owners wait until `done` is set.
        CommitBatch(batch);
        {
            // The results are complete before `done` is set under the mutex, so a woken caller
            // reads a finished result. After the unlock a request may vanish at any moment and
            // must not be touched again.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (Request* r : batch)
                r->done = true;
        }
        m_doneCv.notify_all();
        batch.clear();
        if (m_committed)
            m_committed();
    }
}

// One transaction for the whole batch: either every request in it is stored or every one reports
// failure. The settings are fetched once, so all its alerts are judged by the same ones.
void Outbox::CommitBatch(std::vector<Request*>& batch) {
    NotifierSettings settings = m_settings ? m_settings() : NotifierSettings{};
    std::string error;
    Transaction tx(m_writeDb);
    Stmt insertAlert(m_writeDb, "INSERT INTO alerts(type, subject, details, source, user, created,"
                                " detailed) VALUES(?, ?, ?, ?, ?, ?, ?)");
    Stmt insertDelivery(m_writeDb, "INSERT OR IGNORE INTO deliveries(alert, address, type, created)"
                                   " VALUES(?, ?, ?, ?)");
    Stmt count(m_writeDb, "INSERT INTO counts(type, accepted, forwarded) VALUES(?, 1, ?)"
                          " ON CONFLICT(type) DO UPDATE SET accepted = accepted + 1,"
                          " forwarded = forwarded + excluded.forwarded");
    Stmt putMeta(m_writeDb, "INSERT INTO meta(key, value) VALUES(?, ?)"
                            " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    bool ok = tx.Ok() && insertAlert.Valid() && insertDelivery.Valid() && count.Valid() &&
              putMeta.Valid();
    for (Request* r : batch) {
        if (!ok)
            break;
        const Alert& a = r->alert;
        // An alert that is not forwarded is still stored and counted, but gets no deliveries and
        // so no mail.
        const bool forward = settings.Forwards(a.type) && !settings.addresses.empty();
        // The `detailed` setting is stored with the alert, so a later change of the settings does
        // not alter alerts already accepted.
        ok = insertAlert.Bind(1, a.type)
                 .Bind(2, a.subject)
                 .Bind(3, a.details)
                 .Bind(4, a.source)
                 .Bind(5, a.user)
                 .Bind(6, a.createdMs)
                 .Bind(7, settings.detailed ? 1 : 0)
                 .Run();
        // Read right after the insert, before another insert on this connection replaces it; the
        // deliveries below refer to this id.
        r->result.id = m_writeDb.LastId();
        r->result.recipients = 0;
        if (forward)
            for (const std::string& address : settings.addresses) {
                ok = ok && insertDelivery.Bind(1, r->result.id)
                               .Bind(2, address)
                               .Bind(3, a.type)
                               .Bind(4, a.createdMs)
                               .Run();
                ++r->result.recipients;
            }
        // The first alert of a type makes its row, later ones add to it: one forwarded alert gives
        // accepted 1, forwarded 1, and one more that is not forwarded gives 2 and 1.
        ok = ok && count.Bind(1, a.type).Bind(2, forward ? 1 : 0).Run();
        // The meta values go into the same transaction as the alert, so a stored position never
        // runs ahead of the alert it belongs to, nor lags behind it.
        for (const auto& [key, value] : r->meta)
            ok = ok && putMeta.Bind(1, key).Bind(2, value).Run();
        // The first reason that applies is given. These are not errors: the alert is stored and
        // `ok` can be true beside a filled `why`.
        if (!settings.loaded)
            r->result.why = "the settings could not be read: " + settings.error;
        else if (!settings.enabled)
            r->result.why = "mail notifying is off";
        else if (!settings.Forwards(a.type))
            r->result.why = "this message type is not forwarded";
        else if (settings.addresses.empty())
            r->result.why = "no valid address is listed";
    }
    ok = ok && tx.Commit(error);
    // Commit fills `error` only when it is reached; if a statement failed earlier, the
    // connection's own message is used.
    if (!ok && error.empty())
        error = m_writeDb.Error();
    // Ids and recipient counts were filled in before the commit, so they are cleared when it
    // fails: nothing they refer to was stored.
    for (Request* r : batch) {
        r->result.ok = ok;
        if (!ok) {
            r->result.id = 0;
            r->result.recipients = 0;
            r->result.why = "the outbox could not store the alert: " + error;
        }
    }
}

// One entry for each address and type with waiting deliveries, holding the time of the oldest
// alert among them. Each entry's address and type are what CreateMail needs to gather that group.
std::vector<OpenGroup> Outbox::OpenGroups() {
    std::vector<OpenGroup> groups;
    Stmt q(m_deliverDb, "SELECT address, type, MIN(created) FROM deliveries WHERE mail IS NULL"
                        " GROUP BY address, type");
    while (q.Step())
        groups.push_back({q.Text(0), static_cast<int>(q.Int(1)), q.Int(2)});
    return groups;
}

// Mails in every state count, pending and failed ones too. MAX over no rows still gives one row,
// holding NULL, so that case is tested and returned as 0.
int64_t Outbox::LastMailMs(const std::string& address, int type) {
    Stmt q(m_deliverDb, "SELECT MAX(created) FROM mails WHERE address = ? AND type = ?");
    q.Bind(1, address).Bind(2, type);
    return q.Step() && !q.IsNull(0) ? q.Int(0) : 0;
}

// Reads the facts of the waiting group, inserts the mail and ties the deliveries to it in one
// transaction, so the stored count matches the deliveries taken. With alerts 4, 7 and 9 waiting,
// first_alert is 4 and count is 3. A single detailed alert makes the whole mail detailed, through
// MAX.
int64_t Outbox::CreateMail(const std::string& address, int type, int64_t nowMs) {
    Transaction tx(m_deliverDb);
    Stmt facts(m_deliverDb,
               "SELECT MIN(d.alert), MIN(d.created), COUNT(*), MAX(a.detailed) FROM deliveries d"
               " JOIN alerts a ON a.id = d.alert WHERE d.mail IS NULL AND d.address = ? AND"
               " d.type = ?");
    facts.Bind(1, address).Bind(2, type);
    // The aggregate query gives a row even when nothing waits, so the count tells an empty group.
    // The result is then 0 as well, without a mail being made.
    if (!tx.Ok() || !facts.Step() || facts.Int(2) == 0)
        return 0;
    // `next` starts as the creation time, which makes the mail due at once.
    Stmt insert(m_deliverDb, "INSERT INTO mails(address, type, created, next, first_alert, oldest,"
                             " count, detailed) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert.Bind(1, address)
             .Bind(2, type)
             .Bind(3, nowMs)
             .Bind(4, nowMs)
             .Bind(5, facts.Int(0))
             .Bind(6, facts.Int(1))
             .Bind(7, facts.Int(2))
             .Bind(8, facts.Int(3))
             .Run())
        return 0;
    const int64_t mail = m_deliverDb.LastId();
    // The condition must select the same rows as the query above. Once `mail` is set, a delivery
    // leaves OpenGroups and cannot be taken into a second mail.
    Stmt take(m_deliverDb,
              "UPDATE deliveries SET mail = ? WHERE mail IS NULL AND address = ? AND type = ?");
    std::string error;
    if (!take.Bind(1, mail).Bind(2, address).Bind(3, type).Run() || !tx.Commit(error))
        return 0;
    return mail;
}

// Returns the pending mail with the earliest `next`, even when that time is still ahead; the
// caller has to compare nextMs with the clock. Nothing is marked as taken, so the mail stays a
// candidate until it is marked sent or failed, or put off by MarkRetry.
std::optional<MailRow> Outbox::NextMail() {
    Stmt q(m_deliverDb, "SELECT id, address, type, created, attempts, next, first_alert, oldest,"
                        " count, detailed FROM mails WHERE state = 0 ORDER BY next, id LIMIT 1");
    if (!q.Step())
        return std::nullopt;
    MailRow m;
    m.id = q.Int(0);
    m.address = q.Text(1);
    m.type = static_cast<int>(q.Int(2));
    m.createdMs = q.Int(3);
    m.attempts = static_cast<int>(q.Int(4));
    m.nextMs = q.Int(5);
    m.firstAlert = q.Int(6);
    m.oldestMs = q.Int(7);
    m.count = q.Int(8);
    m.detailed = q.Int(9) != 0;
    return m;
}

// Gives at most `limit` alerts, lowest ids first, so the list begins with the mail's firstAlert.
// The row's count still covers them all: with limit 20 and count 50, 30 are left for the caller to
// mention.
std::vector<StoredAlert> Outbox::MailAlerts(int64_t mail, unsigned limit) {
    std::vector<StoredAlert> out;
    Stmt q(m_deliverDb, "SELECT a.id, a.type, a.subject, a.details, a.source, a.user, a.created,"
                        " a.detailed FROM deliveries d JOIN alerts a ON a.id = d.alert"
                        " WHERE d.mail = ? ORDER BY a.id LIMIT ?");
    q.Bind(1, mail).Bind(2, limit);
    while (q.Step()) {
        StoredAlert s;
        s.id = q.Int(0);
        s.alert.type = static_cast<int>(q.Int(1));
        s.alert.subject = q.Text(2);
        s.alert.details = q.Text(3);
        s.alert.source = q.Text(4);
        s.alert.user = q.Text(5);
        s.alert.createdMs = q.Int(6);
        s.detailed = q.Int(7) != 0;
        out.push_back(std::move(s));
    }
    return out;
}

// State 1 takes the mail out of NextMail, and `finished` starts the age that Prune measures. An
// error left by an earlier attempt is cleared.
void Outbox::MarkSent(int64_t mail, const std::string& answer, int64_t nowMs) {
    Stmt q(m_deliverDb, "UPDATE mails SET state = 1, answer = ?, finished = ?, error = ''"
                        " WHERE id = ?");
    q.Bind(1, answer).Bind(2, nowMs).Bind(3, mail).Run();
}

// The state stays pending, so NextMail finds the mail again, ordered by its new time. `attempts`
// is stored as given, not added to: the caller does the counting.
void Outbox::MarkRetry(int64_t mail, int attempts, int64_t nextMs, const std::string& error) {
    Stmt q(m_deliverDb, "UPDATE mails SET attempts = ?, next = ?, error = ? WHERE id = ?");
    q.Bind(1, attempts).Bind(2, nextMs).Bind(3, error).Bind(4, mail).Run();
}

// The failure is final: NextMail passes over state 2, and the deliveries stay tied to this mail,
// so their alerts are not gathered into another one.
void Outbox::MarkFailed(int64_t mail, const std::string& error, int64_t nowMs) {
    Stmt q(m_deliverDb, "UPDATE mails SET state = 2, error = ?, finished = ? WHERE id = ?");
    q.Bind(1, error).Bind(2, nowMs).Bind(3, mail).Run();
}

// Uses the reading connection, so any thread may ask while the others write. The queries run one
// after another, so the figures can come from slightly different moments.
OutboxStatus Outbox::Status() {
    std::lock_guard<std::mutex> lock(m_readMutex);
    OutboxStatus s;
    {
        Stmt q(m_readDb, "SELECT COUNT(*) FROM deliveries WHERE mail IS NULL");
        if (q.Step())
            s.waitingAlerts = q.Int(0);
    }
    {
        // A state without mails gives no row, and its figure keeps the initial 0.
        Stmt q(m_readDb, "SELECT state, COUNT(*) FROM mails GROUP BY state");
        while (q.Step()) {
            int64_t n = q.Int(1);
            switch (q.Int(0)) {
            case 0:
                s.pendingMails = n;
                break;
            case 1:
                s.sentMails = n;
                break;
            default:
                s.failedMails = n;
            }
        }
    }
    {
        Stmt q(m_readDb, "SELECT type, accepted, forwarded FROM counts");
        while (q.Step()) {
            int64_t t = q.Int(0);
            // The arrays have ten places and are indexed by type, with place 0 unused; a stored
            // type outside 1 to 9 would write beyond them.
            if (t >= 1 && t <= 9) {
                s.accepted[t] = q.Int(1);
                s.forwarded[t] = q.Int(2);
            }
        }
    }
    {
        Stmt q(m_readDb, "SELECT id, address, type, count, error FROM mails WHERE state = 2"
                         " ORDER BY finished DESC LIMIT 10");
        while (q.Step())
            s.failures.push_back(
                {q.Int(0), q.Text(1), static_cast<int>(q.Int(2)), q.Int(3), q.Text(4)});
    }
    {
        Stmt q(m_readDb, "SELECT finished, answer FROM mails WHERE state = 1 ORDER BY finished DESC"
                         " LIMIT 1");
        if (q.Step()) {
            s.lastSentMs = q.Int(0);
            s.lastAnswer = q.Text(1);
        }
    }
    {
        // Among the pending mails that have already met an error, the one due soonest is shown.
        Stmt q(m_readDb, "SELECT error FROM mails WHERE state = 0 AND error != '' ORDER BY next"
                         " LIMIT 1");
        if (q.Step())
            s.lastError = q.Text(0);
    }
    return s;
}

// A key that was never stored gives an empty string, which Open takes as the sign that a uid must
// be made. The mutex is not recursive, so this must not be called with m_readMutex held.
std::string Outbox::Meta(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_readMutex);
    Stmt q(m_readDb, "SELECT value FROM meta WHERE key = ?");
    q.Bind(1, key);
    return q.Step() ? q.Text(0) : std::string();
}

} // namespace qx::alert

namespace qx::alert {

// The order matters: the deliveries are found through their mails, so they go first, and an alert
// can go only once no delivery refers to it. Pending mails have state 0 and are kept with their
// deliveries, however old.
void Outbox::Prune(int64_t beforeMs) {
    Transaction tx(m_deliverDb);
    Stmt deliveries(m_deliverDb, "DELETE FROM deliveries WHERE mail IN (SELECT id FROM mails"
                                 " WHERE state != 0 AND finished < ?)");
    Stmt mails(m_deliverDb, "DELETE FROM mails WHERE state != 0 AND finished < ?");
    // An alert sent to two addresses stays while either delivery remains. One that was never
    // forwarded has no deliveries and goes by its age alone.
    Stmt alerts(m_deliverDb, "DELETE FROM alerts WHERE created < ? AND NOT EXISTS"
                             " (SELECT 1 FROM deliveries d WHERE d.alert = alerts.id)");
    std::string error;
    if (tx.Ok() && deliveries.Bind(1, beforeMs).Run() && mails.Bind(1, beforeMs).Run() &&
        alerts.Bind(1, beforeMs).Run())
        tx.Commit(error);
}

// Writes through m_readDb, hence the lock shared with Status and Meta. A value that must stand or
// fall with an alert belongs in Accept's `meta` instead, which puts both into one commit.
bool Outbox::PutMeta(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_readMutex);
    Stmt q(m_readDb, "INSERT INTO meta(key, value) VALUES(?, ?)"
                     " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    return q.Bind(1, key).Bind(2, value).Run();
}

} // namespace qx::alert
