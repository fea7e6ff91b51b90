// Following the journal with libsystemd's reader.
#include "JournalSource.h"

#include "Log.h"

#include <systemd/sd-journal.h>

#include <cstring>

namespace qx::alert {

namespace {

// Follows the systemd journal on its own thread and submits an alert for each entry that a rule
// matches. Loop opens the journal, finds its place from the cursor stored in the outbox, then
// reads entry by entry, asks MatchJournalRule for a type and builds the alert from cleaned field
// texts. The entry's cursor is submitted together with its alert, which ties the stored place to
// what was stored. The mutex guards the state text and the counter for Status, while the stop flag
// is atomic.
constexpr const char* kCursorKey = "journal cursor";

// The library returns the whole "NAME=value" and keeps ownership of the bytes, which hold only
// until a later read, so the value is copied. For "PRIORITY=3" nine bytes are skipped and "3" is
// left. A field the entry lacks gives nullopt.
std::optional<std::string> Field(sd_journal* j, const std::string& name) {
    const void* data = nullptr;
    size_t length = 0;
    if (sd_journal_get_data(j, name.c_str(), &data, &length) < 0)
        return std::nullopt;
    const char* text = static_cast<const char*>(data);
    const size_t skip = name.size() + 1; // "NAME="
    if (length < skip)
        return std::nullopt;
    return std::string(text + skip, length - skip);
}

// The message's first line, without control characters, as a mail subject may carry it.
std::string SubjectOf(const std::string& message) {
    std::string out;
    for (char c : message.substr(0, message.find('\n'))) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
        out += c;
    }
    if (out.size() > 200) {
        // The cut must not split a UTF-8 character. If a two-byte character fills bytes 199 and
        // 200, byte 200 is a continuation byte and the cut moves back to 199.
        size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out = out.substr(0, cut) + "...";
    }
    return out.empty() ? "(empty journal message)" : out;
}

std::string Valid(std::string text) {
    // Journal fields may hold any bytes; what is not UTF-8 is shown as '?'.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        // The length test comes first, so the loop below never reads past the end when the text
        // stops inside a character.
        bool ok = len > 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(text, i, len);
            i += len;
        } else {
            // Only one byte is replaced and skipped, so the bytes after it are judged afresh: 0xC3
            // followed by 'b' gives "?b", and the 'b' is not lost.
            out += '?';
            ++i;
        }
    }
    return out;
}

} // namespace

// Rules are tried in order and the first match wins, so a narrow rule must stand before a broader
// one. A missing field fails its condition, and a rule without conditions matches every entry that
// reaches it.
int MatchJournalRule(const std::vector<JournalRule>& rules, const JournalEntry& entry) {
    for (const JournalRule& rule : rules) {
        bool all = true;
        for (const JournalCondition& c : rule.conditions) {
            std::optional<std::string> value = entry.field(c.field);
            switch (c.op) {
            case JournalCondition::Op::Equals:
                all = value && *value == c.value;
                break;
            case JournalCondition::Op::Contains:
                all = value && value->find(c.value) != std::string::npos;
                break;
            case JournalCondition::Op::PriorityAtMost:
                // Compares single digits as characters. With "4" in the rule, "3" and "4" pass,
                // while "5" and the two-character "10" do not. Lower numbers are more severe.
                all =
                    value && value->size() == 1 && (*value)[0] >= '0' && (*value)[0] <= c.value[0];
                break;
            }
            if (!all)
                break;
        }
        if (all)
            return rule.type;
    }
    return 0;
}

JournalSource::JournalSource(const AlertConfig& config, Daemon& daemon)
    : m_config(config), m_daemon(daemon) {}

JournalSource::~JournalSource() {
    Stop();
}

// The journal is opened on the thread, so a failure to open it shows in Status and the log, not in
// this result.
bool JournalSource::Start(std::string&) {
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void JournalSource::Stop() {
    // Nothing wakes the thread. Loop sees the flag after its current journal wait, which lasts at
    // most 200 ms, or after the work in hand.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

nlohmann::json JournalSource::Status() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {{"name", "journal"}, {"state", m_state}, {"alerts", m_sent}};
}

void JournalSource::Loop() {
    // A journal handle must be used by one thread only, so it is opened, read and closed inside
    // this function.
    sd_journal* j = nullptr;
    const std::string where =
        m_config.journalDir.empty() ? "the local journal" : m_config.journalDir;
    int r = m_config.journalDir.empty()
                ? sd_journal_open(&j, SD_JOURNAL_LOCAL_ONLY)
                : sd_journal_open_directory(&j, m_config.journalDir.c_str(), 0);
    if (r < 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = "cannot open " + where + ": " + std::strerror(-r);
        Log("journal: " + m_state);
        return;
    }
    // Resume after the last entry handled; a first start begins at the journal's end, so the
    // history already there is not mailed, and keeps that place at once.
    const std::string saved = m_daemon.Box().Meta(kCursorKey);
    if (!saved.empty() && sd_journal_seek_cursor(j, saved.c_str()) >= 0) {
        // Seeking only sets a place; sd_journal_next moves onto an entry. If that is the saved
        // entry, it has been handled and the loop goes on after it. If it is another one, the
        // reader steps back, because that entry has not been handled.
        if (sd_journal_next(j) > 0 && sd_journal_test_cursor(j, saved.c_str()) <= 0)
            sd_journal_previous(j);
    } else {
        sd_journal_seek_tail(j);
        // After a seek to the tail there is no current entry; stepping back reaches the last one,
        // whose cursor can be read. A saved cursor that cannot be used also leads here.
        if (sd_journal_previous(j) > 0) {
            char* cursor = nullptr;
            if (sd_journal_get_cursor(j, &cursor) >= 0) {
                m_daemon.Box().PutMeta(kCursorKey, cursor);
                free(cursor);
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = "following " + where;
    }
    while (!m_stop) {
        r = sd_journal_next(j);
        if (r < 0)
            break;
        if (r == 0) {
            sd_journal_wait(j, 200000);
            continue;
        }
        // The lambda reads whatever entry the handle stands on, so it must be used before the
        // handle moves.
        JournalEntry entry{[j](const std::string& name) { return Field(j, name); }};
        const int type = MatchJournalRule(m_config.journalRules, entry);
        char* cursor = nullptr;
        if (sd_journal_get_cursor(j, &cursor) < 0)
            continue;
        const std::string position = cursor;
        free(cursor);
        // The cursor of an unmatched entry is not stored. A restart reads such entries again from
        // the last stored place, and under the same rules they again match nothing.
        if (type == 0)
            continue;
        Alert alert;
        alert.type = type;
        const std::string message = Valid(entry.field("MESSAGE").value_or(""));
        alert.subject = SubjectOf(message);
        alert.source = "journal";
        uint64_t usec = 0;
        // Microseconds become milliseconds, so the alert carries the time of the entry and not of
        // its reading.
        if (sd_journal_get_realtime_usec(j, &usec) >= 0)
            alert.createdMs = static_cast<int64_t>(usec / 1000);
        std::string details = message + "\n";
        for (const char* name : {"_SYSTEMD_UNIT", "UNIT", "SYSLOG_IDENTIFIER", "_PID", "PRIORITY",
                                 "SYSLOG_FACILITY", "MESSAGE_ID", "_HOSTNAME"})
            if (std::optional<std::string> v = entry.field(name))
                details += std::string(name) + "=" + Valid(*v) + "\n";
        alert.details = details;
        AcceptResult accepted = m_daemon.Submit(std::move(alert), {{kCursorKey, position}});
        if (!accepted.ok) {
            // Not stored: read the entry again after a pause rather than lose it.
            Log("journal: " + accepted.why);
            sd_journal_previous(j);
            // Up to ten waits of 100 ms instead of one of a second, so Stop is noticed between
            // them. A change in the journal can end a wait sooner.
            for (int i = 0; i < 10 && !m_stop; ++i)
                sd_journal_wait(j, 100000);
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_sent;
    }
    sd_journal_close(j);
}

} // namespace qx::alert
