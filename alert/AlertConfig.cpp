// The configuration file: an INI text of [Daemon], [Mail], [Delivery], [Journal],
// [Journal rules] and [Disk], as NAME = VALUE lines with '#' or ';' comments.
#include "AlertConfig.h"

#include "ini_line.h"

#include "MessageTypes.h"
#include "atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace qx::alert {

namespace {

// Turns INI text into a checked AlertConfig, and finds, reads or first writes the file that holds
// it. LoadConfig supplies the text, ParseConfig walks it line by line and overwrites the members'
// initial values, and the helpers for rules, switches, numbers and durations report a value they
// cannot read. The built-in text goes through the same parser, so it serves as the first file and
// as the source of the default journal rules. With HOME unset or empty, paths that depend on it
// fall under /tmp.
std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/tmp";
}

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "qx" / "alert";
    return Home() / ".local" / "share" / "qx" / "alert";
}

// The array index is the level, so the order of the names matters: "err" and "3" both give 3. Case
// counts, so "Err" gives nothing.
std::optional<int> PriorityNumber(const std::string& word) {
    static const char* const names[] = {"emerg",   "alert",  "crit", "err",
                                        "warning", "notice", "info", "debug"};
    for (int i = 0; i < 8; ++i)
        if (word == names[i] || word == std::to_string(i))
            return i;
    return std::nullopt;
}

// "FIELD=VALUE", "FIELD~TEXT", "priority<=NAME" or "priority=NAME", joined by " and ".
std::optional<JournalRule> ParseRule(int type, const std::string& text, std::string& why) {
    // Each pass of the loop handles one condition; the first bad one discards the whole rule and
    // leaves the reason in why.
    JournalRule rule;
    rule.type = type;
    rule.text = text;
    std::string rest = text;
    while (true) {
        // The text is cut before any operator is looked for, so " and " inside a value would also
        // end the condition.
        size_t cut = rest.find(" and ");
        std::string part = qx::text::TrimSpaces(rest.substr(0, cut));
        JournalCondition c;
        size_t le = part.find("<="), eq = part.find('='), tilde = part.find('~');
        // le is below eq just when the first '=' is the one inside "<=". In "priority<=err", le is
        // 8 and eq is 9, so this branch takes it.
        if (le != std::string::npos && le < eq) {
            c.field = qx::text::TrimSpaces(part.substr(0, le));
            c.value = qx::text::TrimSpaces(part.substr(le + 2));
            c.op = JournalCondition::Op::PriorityAtMost;
        } else if (tilde != std::string::npos && tilde < eq) {
            // Without any '=', eq is npos and the test above still holds. "MESSAGE~a=b" looks for
            // "a=b", while "MESSAGE=a~b" goes to the equality branch.
            c.field = qx::text::TrimSpaces(part.substr(0, tilde));
            c.value = qx::text::TrimSpaces(part.substr(tilde + 1));
            c.op = JournalCondition::Op::Contains;
        } else if (eq != std::string::npos) {
            // op keeps its initial Equals.
            c.field = qx::text::TrimSpaces(part.substr(0, eq));
            c.value = qx::text::TrimSpaces(part.substr(eq + 1));
        } else {
            why = "a condition is FIELD=VALUE, FIELD~TEXT or priority<=LEVEL, not '" + part + "'";
            return std::nullopt;
        }
        if (c.field.empty() || c.value.empty()) {
            why = "the condition '" + part + "' needs a field and a value";
            return std::nullopt;
        }
        // The lower-case word stands for the PRIORITY field, and its level is stored as a digit:
        // "priority<=err" becomes PRIORITY at most "3". A field written in capitals gets no such
        // treatment: its value stays as typed, and <= is refused.
        if (c.field == "priority") {
            std::optional<int> level = PriorityNumber(c.value);
            if (!level) {
                why = "'" + c.value +
                      "' is not a priority (emerg, alert, crit, err, warning, "
                      "notice, info, debug or 0 to 7)";
                return std::nullopt;
            }
            c.field = "PRIORITY";
            c.value = std::to_string(*level);
            if (c.op == JournalCondition::Op::Contains) {
                why = "priority takes = or <=";
                return std::nullopt;
            }
        } else if (c.op == JournalCondition::Op::PriorityAtMost) {
            why = "<= compares only the priority";
            return std::nullopt;
        }
        rule.conditions.push_back(c);
        if (cut == std::string::npos)
            break;
        // 5 is the length of " and ".
        rest = rest.substr(cut + 5);
    }
    return rule;
}

// out keeps its value when the word is not known; an empty word is refused too.
bool ParseSwitch(const std::string& v, AlertConfig::Switch& out) {
    if (v == "auto")
        out = AlertConfig::Switch::Auto;
    else if (v == "yes" || v == "on" || v == "1")
        out = AlertConfig::Switch::On;
    else if (v == "no" || v == "off" || v == "0")
        out = AlertConfig::Switch::Off;
    else
        return false;
    return true;
}

std::optional<unsigned> ParseUnsigned(const std::string& v, unsigned long max) {
    // The limit of nine digits keeps stoul from throwing and the result within an unsigned. Signs
    // and inner blanks fail the digit test.
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 9)
        return std::nullopt;
    unsigned long n = std::stoul(v);
    if (n > max)
        return std::nullopt;
    return static_cast<unsigned>(n);
}

} // namespace

// Splits the trimmed text at the first character that is neither a digit nor a dot, then scales
// the number to milliseconds. "1.5h" gives 1.5 * 3600000 = 5400000 ms. A blank between number and
// unit becomes part of the unit, so "30 s" is refused.
std::optional<Millis> ParseDuration(const std::string& text) {
    std::string t = qx::text::TrimSpaces(text);
    size_t digits = t.find_first_not_of("0123456789.");
    std::string number = t.substr(0, digits),
                unit = digits == std::string::npos ? "" : t.substr(digits);
    if (number.empty() || number.size() > 12 || std::count(number.begin(), number.end(), '.') > 1)
        return std::nullopt;
    double n = std::strtod(number.c_str(), nullptr);
    double scale;
    if (unit.empty() || unit == "s")
        scale = 1000;
    else if (unit == "ms")
        scale = 1;
    else if (unit == "m" || unit == "min")
        scale = 60000;
    else if (unit == "h")
        scale = 3600000;
    else if (unit == "d")
        scale = 86400000;
    else
        return std::nullopt;
    double ms = n * scale;
    // A year is the longest time accepted, "365d" included; the limit also keeps the conversion to
    // an integer in range. Fractions of a millisecond are cut off, so "0.4ms" becomes 0.
    if (ms > 365.0 * 86400000)
        return std::nullopt;
    return Millis(static_cast<long long>(ms));
}

// The result is dereferenced unchecked, so the built-in text must always parse. It must also keep
// its [Journal rules] section: ParseConfig calls this function for a text without one, and the two
// would then call each other without end.
AlertConfig AlertConfig::Defaults() {
    std::string error;
    return *ParseConfig(DefaultConfigText(), "defaults", error);
}

// The default is worked out at each call rather than while parsing, so it follows "Data folder"
// wherever that line stands in the file.
std::filesystem::path AlertConfig::SocketPath() const {
    return socketPath.empty() ? dataDir / "qxalertd.sock" : std::filesystem::path(socketPath);
}

// The first variable that is not empty decides, even when a later one says otherwise: with
// LC_ALL=C and LANG=hu_HU.UTF-8 the answer is false. Just the first two letters are compared.
bool AlertConfig::Hungarian() const {
    if (language != Language::Auto)
        return language == Language::Hungarian;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v)
            return std::strncmp(v, "hu", 2) == 0;
    return false;
}

// QX_ALERT_CONFIG names the file itself, while XDG_CONFIG_HOME names a folder under which
// qx/qxalertd.ini is looked for.
std::filesystem::path DefaultConfigPath() {
    if (const char* p = std::getenv("QX_ALERT_CONFIG"); p && *p)
        return p;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "qx" / "qxalertd.ini";
    return Home() / ".config" / "qx" / "qxalertd.ini";
}

// ParseConfig must accept every line of this text, since it is parsed whenever the file is
// missing. A setting that a file leaves out takes the member initialiser in AlertConfig and not
// the value here, so a default has to be changed in both places. The journal rules are the
// exception: they have no initialiser and come from this text alone.
std::string DefaultConfigText() {
    return R"(# The alert daemon's configuration. Lines are NAME = VALUE; '#' starts a comment.
# Times take ms, s, m, h or d (a plain number is seconds).

[Daemon]
# Outbox, local mail folder and socket; empty: ~/.local/share/qx/alert
Data folder =
# The socket qxalert talks to; empty: qxalertd.sock in the data folder
Socket =
# A group whose members may send alerts besides the daemon's own user
Group =
# en, hu, or auto (LC_ALL, LC_MESSAGES, LANG)
Language = auto
# The settings store (a file or a postgresql:// address); empty: QX_STORE or the default
Store =
# The console's configuration, whose message-type names the mails use; empty: its default
Console config =

[Mail]
# smtp://HOST:PORT (STARTTLS) or smtps://HOST:PORT; empty: the local mail folder
Server =
From =
# required, or off to allow a session without TLS
TLS = required
# Certificates to trust besides the system's (a PEM file)
CA file =
# The store account (Local:\Security\Accounts) with the mail server's user and password;
# 0: no authentication
Account = 0
Timeout = 30s

[Delivery]
# Alerts of one type within this window go out as one mail; 0 turns grouping off
Group window = 30s
# The least time between two mails to one address of one type
Rate interval = 60s
# How long an alert is retried before it is marked failed
Max age = 24h
Retry first = 5s
Retry max = 10m
# Alerts listed in one mail; the others are counted as "and N more"
List at most = 20

[Journal]
# auto: follow the journal when the machine has one; yes; no
Enabled = auto
# A folder of journal files to follow instead of the local journal
Directory =

[Journal rules]
# TYPE = CONDITION [and CONDITION ...]; the first rule that matches decides, an entry no rule
# matches is not sent. A condition is FIELD=VALUE, FIELD~TEXT (contains), priority=LEVEL or
# priority<=LEVEL (emerg, alert, crit, err, warning, notice, info, debug).
Security audit = SYSLOG_FACILITY=4
Security audit = SYSLOG_FACILITY=10
Service start and stop = MESSAGE_ID=39f53479d3a045ac8e11786248231fbf
Service start and stop = MESSAGE_ID=9d1aaa27d60140bd96365438aad20286
Errors = priority<=err
Warnings = priority=warning

[Disk]
# Mount points to watch, separated by blanks; empty: none
Mounts =
# Percent used that raises a Disk space alert, once per crossing
Threshold = 90
# Points under the threshold the use must fall before the next crossing counts
Hysteresis = 5
Interval = 60s
)";
}

std::optional<AlertConfig> ParseConfig(const std::string& text, const std::string& name,
                                       std::string& error) {
    // Settings are written into c as they are read, and any failure drops c as a whole, so a
    // caller never sees a half-read configuration.
    AlertConfig c;
    c.dataDir = DefaultDataDir();
    std::set<std::string> seenSections;
    std::set<std::string> seenKeys;
    std::string section;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // lineNo is captured by reference, so the message names the line being read at the time of the
    // call. The returned nullopt converts to the function's own result type.
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    const auto& en = qx::types::DefaultMessageTypes(false);
    const auto& hu = qx::types::DefaultMessageTypes(true);
    while (std::getline(in, raw)) {
        ++lineNo;
        const qx::text::IniLine line = qx::text::ParseIniLine(raw);
        if (line.kind == qx::text::IniLine::Kind::Nothing)
            continue;
        if (line.kind == qx::text::IniLine::Kind::Malformed)
            return fail(line.why);
        if (line.kind == qx::text::IniLine::Kind::Section) {
            section = line.name;
            static const std::set<std::string> known = {"Daemon",  "Mail",          "Delivery",
                                                        "Journal", "Journal rules", "Disk"};
            // The section name must match exactly, case included. This check is also what lets the
            // last branch below assume [Disk].
            if (!known.count(section))
                return fail("unknown section [" + section + "]");
            if (!seenSections.insert(section).second)
                return fail("section [" + section + "] appears twice");
            continue;
        }
        const std::string& key = line.name;
        const std::string& v = line.value;
        if (section.empty())
            return fail("'" + key + "' stands before any section");
        // Rules are handled before the check for repeated keys, because one message type may have
        // several rules. Their order in the file is kept. The key may be a type's English or
        // Hungarian default name.
        if (section == "Journal rules") {
            std::optional<int> type = qx::types::FindMessageType(key, en, hu);
            if (!type)
                return fail("'" + key + "' is not one of the nine message types");
            std::string why;
            std::optional<JournalRule> rule = ParseRule(*type, v, why);
            if (!rule)
                return fail(why);
            c.journalRules.push_back(*rule);
            continue;
        }
        // The section is part of the remembered key, so the same name may occur in two different
        // sections.
        if (!seenKeys.insert(section + "/" + key).second)
            return fail("'" + key + "' is set twice in [" + section + "]");
        // Both helpers leave the setting as it was when the value cannot be read, and the caller
        // turns the false into an error.
        auto duration = [&](Millis& out) {
            std::optional<Millis> d = ParseDuration(v);
            if (d)
                out = *d;
            return d.has_value();
        };
        auto number = [&](unsigned& out, unsigned long max) {
            std::optional<unsigned> n = ParseUnsigned(v, max);
            if (n)
                out = *n;
            return n.has_value();
        };
        const std::string bad = "'" + v + "' is not a valid value of " + key;
        if (section == "Daemon") {
            if (key == "Data folder")
                c.dataDir = v.empty() ? DefaultDataDir() : std::filesystem::path(v);
            else if (key == "Socket")
                c.socketPath = v;
            else if (key == "Group")
                c.group = v;
            else if (key == "Language") {
                // An empty value means auto here; TLS below has no such reading and refuses an
                // empty value.
                if (v == "en")
                    c.language = Language::English;
                else if (v == "hu")
                    c.language = Language::Hungarian;
                else if (v == "auto" || v.empty())
                    c.language = Language::Auto;
                else
                    return fail("Language must be en, hu or auto, not '" + v + "'");
            } else if (key == "Store")
                c.store = v;
            else if (key == "Console config")
                c.consoleConfig = v;
            else
                return fail("unknown setting '" + key + "' in [Daemon]");
        } else if (section == "Mail") {
            if (key == "Server") {
                // rfind with position 0 can match just at the start, so this tests the prefix.
                // Only the scheme is checked; host and port are taken as written.
                if (!v.empty() && v.rfind("smtp://", 0) != 0 && v.rfind("smtps://", 0) != 0)
                    return fail("the server is smtp://HOST[:PORT] or smtps://HOST[:PORT]");
                c.server = v;
            } else if (key == "From") {
                if (v.find_first_of("\r\n<>") != std::string::npos)
                    return fail("From is a plain mailbox address");
                c.from = v;
            } else if (key == "TLS") {
                if (v == "required")
                    c.tls = TlsMode::Required;
                else if (v == "off")
                    c.tls = TlsMode::Off;
                else
                    return fail("TLS must be required or off, not '" + v + "'");
            } else if (key == "CA file")
                c.caFile = v;
            else if (key == "Account") {
                if (!number(c.account, 0xFFFFFFFFul))
                    return fail(bad);
            } else if (key == "Timeout") {
                // Zero is tested after the conversion, so "0.4ms" is refused along with "0".
                if (!duration(c.timeout) || c.timeout.count() == 0)
                    return fail(bad);
            } else
                return fail("unknown setting '" + key + "' in [Mail]");
        } else if (section == "Delivery") {
            // Group window, Rate interval and Max age may be 0; the two retry times and the list
            // length may not. A refused zero has already been stored in c by then, which does not
            // matter because fail drops c.
            bool ok;
            if (key == "Group window")
                ok = duration(c.groupWindow);
            else if (key == "Rate interval")
                ok = duration(c.rateInterval);
            else if (key == "Max age")
                ok = duration(c.maxAge);
            else if (key == "Retry first")
                ok = duration(c.retryFirst) && c.retryFirst.count() > 0;
            else if (key == "Retry max")
                ok = duration(c.retryMax) && c.retryMax.count() > 0;
            else if (key == "List at most")
                ok = number(c.listAtMost, 10000) && c.listAtMost > 0;
            else
                return fail("unknown setting '" + key + "' in [Delivery]");
            if (!ok)
                return fail(bad);
        } else if (section == "Journal") {
            if (key == "Enabled") {
                // An empty value is not one of the switch words, so "Enabled =" is an error and
                // not auto.
                if (!ParseSwitch(v, c.journal))
                    return fail("Enabled must be auto, yes or no, not '" + v + "'");
            } else if (key == "Directory")
                c.journalDir = v;
            else
                return fail("unknown setting '" + key + "' in [Journal]");
        } else {
            // What remains is [Disk]. A section added to the known names needs its own branch
            // before this one, or its keys would be read as disk settings.
            if (key == "Mounts") {
                c.diskMounts.clear();
                std::istringstream words(v);
                for (std::string m; words >> m;)
                    c.diskMounts.push_back(m);
            } else if (key == "Threshold") {
                // The accepted range is 1 to 100.
                if (!number(c.diskThreshold, 100) || c.diskThreshold == 0)
                    return fail(bad);
            } else if (key == "Hysteresis") {
                if (!number(c.diskHysteresis, 99))
                    return fail(bad);
            } else if (key == "Interval") {
                if (!duration(c.diskInterval) || c.diskInterval.count() == 0)
                    return fail(bad);
            } else
                return fail("unknown setting '" + key + "' in [Disk]");
        }
    }
    // A file without the rules section keeps the default rules; an empty section has none.
    if (!seenSections.count("Journal rules"))
        c.journalRules = AlertConfig::Defaults().journalRules;
    // Keeps the upper retry time from lying below the first one. With "Retry first = 20m" and no
    // "Retry max", the initial 10 minutes are raised to 20.
    if (c.retryMax < c.retryFirst)
        c.retryMax = c.retryFirst;
    return c;
}

// Writes the first run's configuration whole, through the one atomic file writer; a new file
// may be read by others, as a configuration file usually is.
static bool WriteNewConfig(const std::filesystem::path& path, const std::string& text,
                           std::string& error) {
    // A failure to create the folder is not reported from here; the write below then fails and its
    // error names the path. A bare file name has no parent, so there is nothing to create.
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    // The writer returns 0 or an error number, which strerror puts into words.
    if (int rc = qx::base::WriteFileAtomically(path.string(), text, 0644); rc != 0) {
        error = path.string() + ": cannot write: " + std::strerror(rc);
        return false;
    }
    return true;
}

std::optional<AlertConfig> LoadConfig(const std::filesystem::path& path, bool create,
                                      std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        // A first file that cannot be written is an error when create is set; without create,
        // nothing on disk is touched.
        if (create && !WriteNewConfig(path, DefaultConfigText(), error))
            return std::nullopt;
        // The built-in text is parsed directly instead of being read back, with the file's path as
        // the name in messages.
        return ParseConfig(DefaultConfigText(), path.string(), error);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot read: " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file yields an empty string, which parses without error and gives the defaults,
    // journal rules included.
    text << in.rdbuf();
    return ParseConfig(text.str(), path.string(), error);
}

} // namespace qx::alert
