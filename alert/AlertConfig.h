// The daemon's configuration file: where it keeps its data and socket, the mail server, the
// grouping and retry times, and its journal and disk-space sources. Every setting has a working
// default; a missing file is written with them.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx::alert {

using Millis = std::chrono::milliseconds;

enum class Language { Auto, English, Hungarian };

// How the SMTP session is protected: STARTTLS insisted on, or plain text allowed.
enum class TlsMode { Required, Off };

// One journal mapping rule: the entries whose fields meet every condition get the type.
struct JournalCondition {
    enum class Op { Equals, Contains, PriorityAtMost };
    std::string field;
    Op op = Op::Equals;
    std::string value;
};
struct JournalRule {
    int type = 0; // 1 to 9
    std::vector<JournalCondition> conditions;
    std::string text; // as written, for status and errors
};

struct AlertConfig {
    // [Daemon]
    std::filesystem::path dataDir; // outbox, local mail folder, default socket
    std::string socketPath;        // empty: dataDir/qxalertd.sock
    std::string group;             // a group whose members may use the socket besides the user
    Language language = Language::Auto;
    std::string store;         // the settings store; empty: as every store client finds it
    std::string consoleConfig; // the console's file, for its type names; empty: its default

    // [Mail]
    std::string server; // smtp://HOST[:PORT] or smtps://...; empty: the local mail folder
    std::string from;   // empty: qxalertd@HOST
    TlsMode tls = TlsMode::Required;
    std::string caFile;    // certificates to trust besides the system's
    unsigned account = 0;  // store account holding user and password; 0: no authentication
    Millis timeout{30000}; // one SMTP session

    // [Delivery]
    Millis groupWindow{30000};         // alerts of one type within it make one mail; 0 turns it off
    Millis rateInterval{60000};        // at least this between two mails to one address of one type
    Millis maxAge{24LL * 3600 * 1000}; // retried until the oldest alert is this old, then failed
    Millis retryFirst{5000};
    Millis retryMax{600000};
    unsigned listAtMost = 20; // alerts listed in one mail; the others are summarised

    // [Journal]
    enum class Switch { Auto, On, Off } journal = Switch::Auto;
    std::string journalDir; // empty: the local journal
    std::vector<JournalRule> journalRules;

    // [Disk]
    std::vector<std::string> diskMounts;
    unsigned diskThreshold = 90; // percent used that raises the alert
    unsigned diskHysteresis = 5; // points under the threshold that re-arm it
    Millis diskInterval{60000};

    static AlertConfig Defaults();
    std::filesystem::path SocketPath() const;
    std::filesystem::path OutboxPath() const { return dataDir / "outbox.db"; }
    std::filesystem::path MailDir() const { return dataDir / "Maildir"; }
    bool Hungarian() const;
};

// $QX_ALERT_CONFIG, else qxalertd.ini in $XDG_CONFIG_HOME/qx (else ~/.config/qx).
std::filesystem::path DefaultConfigPath();

// Reads the file; a missing one is written with the defaults first (when `create`), else the
// defaults are used. nullopt with `error` "FILE:LINE: why" for a malformed file.
std::optional<AlertConfig> LoadConfig(const std::filesystem::path& path, bool create,
                                      std::string& error);
std::optional<AlertConfig> ParseConfig(const std::string& text, const std::string& name,
                                       std::string& error);
// The text a first run writes, with a comment for each setting.
std::string DefaultConfigText();

// "250ms", "30s", "10m", "24h", or a plain number of seconds.
std::optional<Millis> ParseDuration(const std::string& text);

} // namespace qx::alert
