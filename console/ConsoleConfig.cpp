// The configuration file: an INI text with sections [Console], [Remote machines],
// [Message types en], [Message types hu] and [Address book].
#include "ConsoleConfig.h"

#include "ini_line.h"

#include "MessageTypes.h"
#include "atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace qx::console {

namespace {

// Turns the INI text into a ConsoleConfig and back. LoadConfig reads the file through ParseConfig,
// or on a first run stores the defaults through SaveConfig, which checks the names, formats the
// text and replaces the file in one step. ParseConfig is strict: the first unknown section,
// repeated section or bad value ends it with an error that gives the file and line. The section
// names below serve both directions, so what FormatConfig writes as a header is what ParseConfig
// accepts.
constexpr char kConsole[] = "Console";
constexpr char kRemotes[] = "Remote machines";
constexpr char kTypesEn[] = "Message types en";
constexpr char kTypesHu[] = "Message types hu";
constexpr char kAddressBook[] = "Address book";

// Whether a key or value can be written and read back unchanged.
bool Storable(const std::string& s) {
    return s == qx::text::TrimSpaces(s) && s.find_first_of("\n=[];#") == std::string::npos;
}

const char* LanguageWord(Language l) {
    // Auto takes the default branch; the three words are the ones ParseConfig accepts for
    // Language.
    switch (l) {
    case Language::English:
        return "en";
    case Language::Hungarian:
        return "hu";
    default:
        return "auto";
    }
}

} // namespace

ConsoleConfig ConsoleConfig::Defaults() {
    ConsoleConfig c;
    c.typesEnglish = qx::types::DefaultMessageTypes(false);
    c.typesHungarian = qx::types::DefaultMessageTypes(true);
    c.addressBook = {{"Administrator", "admin@example.com"},
                     {"Help desk", "helpdesk@example.com"},
                     {"Operations", "operations@example.com"}};
    return c;
}

std::filesystem::path DefaultConfigPath() {
    // A variable that is set but empty counts as unset, here and for XDG_CONFIG_HOME.
    if (const char* p = std::getenv("QX_CONSOLE_CONFIG"); p && *p)
        return p;
    std::filesystem::path folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        folder = std::filesystem::path(xdg) / "qx";
    else
        folder = std::filesystem::path(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") /
                 ".config" / "qx";
    return folder / "console.ini";
}

std::optional<ConsoleConfig> ParseConfig(const std::string& text, const std::string& name,
                                         std::string& error) {
    ConsoleConfig c = ConsoleConfig::Defaults();
    c.remotes.clear();
    c.addressBook.clear();
    std::set<std::string> seenSections, remoteHosts;
    std::string section;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const qx::text::IniLine line = qx::text::ParseIniLine(raw);
        if (line.kind == qx::text::IniLine::Kind::Nothing)
            continue;
        if (line.kind == qx::text::IniLine::Kind::Malformed)
            return fail(line.why);
        if (line.kind == qx::text::IniLine::Kind::Section) {
            section = line.name;
            if (section != kConsole && section != kRemotes && section != kTypesEn &&
                section != kTypesHu && section != kAddressBook)
                return fail("unknown section [" + section + "]");
            if (!seenSections.insert(section).second)
                return fail("section [" + section + "] appears twice");
            continue;
        }
        const std::string& key = line.name;
        const std::string& value = line.value;
        if (section.empty())
            return fail("'" + key + "' stands before any section");
        if (section == kConsole) {
            if (key != "Language")
                return fail("unknown setting '" + key + "' in [Console]");
            if (value == "en")
                c.language = Language::English;
            else if (value == "hu")
                c.language = Language::Hungarian;
            else if (value == "auto" || value.empty())
                c.language = Language::Auto;
            else
                return fail("Language must be en, hu or auto, not '" + value + "'");
        } else if (section == kRemotes) {
            if (value.empty())
                return fail("the remote machine '" + key + "' needs its domain after '='");
            if (key.find('\\') != std::string::npos || value.find('\\') != std::string::npos)
                return fail("a machine or domain name cannot hold a backslash");
            std::string folded = key;
            for (char& ch : folded)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (!remoteHosts.insert(folded + "\\" + value).second)
                return fail("the remote machine '" + key + "' is listed twice");
            c.remotes.push_back({key, value});
        } else if (section == kTypesEn || section == kTypesHu) {
            char* end = nullptr;
            long n = std::strtol(key.c_str(), &end, 10);
            if (*end || n < 0 || n > 9)
                return fail("message types are numbered 0 to 9, not '" + key + "'");
            (section == kTypesEn ? c.typesEnglish : c.typesHungarian)[static_cast<size_t>(n)] =
                value;
        } else {
            if (value.empty())
                return fail("the address book entry '" + key + "' needs an address after '='");
            c.addressBook.push_back({key, value});
        }
    }
    return c;
}

std::string FormatConfig(const ConsoleConfig& c) {
    std::ostringstream out;
    out << "# The console's configuration. Lines are NAME = VALUE; '#' starts a comment.\n\n"
        << "[" << kConsole << "]\n"
        << "# en, hu, or auto (from LANG)\n"
        << "Language = " << LanguageWord(c.language) << "\n\n"
        << "[" << kRemotes << "]\n"
        << "# MACHINE = DOMAIN: each is a target reached as Windows:\\MACHINE\\DOMAIN\n";
    for (const RemoteMachine& r : c.remotes)
        out << r.host << " = " << r.domain << "\n";
    for (const auto* section : {kTypesEn, kTypesHu}) {
        // Comparing pointers works here because the loop takes the addresses of these same two
        // arrays.
        const MessageTypeNames& names = section == kTypesEn ? c.typesEnglish : c.typesHungarian;
        out << "\n[" << section << "]\n# 0 heads the list; 1 to 9 are the message types\n";
        for (size_t i = 0; i < names.size(); ++i)
            out << i << " = " << names[i] << "\n";
    }
    out << "\n[" << kAddressBook << "]\n# NAME = ADDRESS\n";
    for (const AddressBookEntry& e : c.addressBook)
        out << e.name << " = " << e.address << "\n";
    return out.str();
}

bool SaveConfig(const std::filesystem::path& path, const ConsoleConfig& config,
                std::string& error) {
    for (const RemoteMachine& r : config.remotes)
        if (!Storable(r.host) || !Storable(r.domain)) {
            error = path.string() + ": the machine name '" + r.host + "' cannot be stored";
            return false;
        }
    for (const AddressBookEntry& e : config.addressBook)
        if (!Storable(e.name) || e.address.find('\n') != std::string::npos) {
            error = path.string() + ": the address book entry '" + e.name + "' cannot be stored";
            return false;
        }
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    // Replaced whole through the one atomic file writer; an existing file keeps its mode.
    if (int rc = qx::base::WriteFileAtomically(path.string(), FormatConfig(config), 0644);
        rc != 0) {
        error = path.string() + ": cannot write: " + std::strerror(rc);
        return false;
    }
    return true;
}

std::optional<ConsoleConfig> LoadConfig(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        ConsoleConfig c = ConsoleConfig::Defaults();
        // A first run that cannot write its file fails, rather than going on with defaults that
        // were not stored.
        if (!SaveConfig(path, c, error))
            return std::nullopt;
        return c;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot read: " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseConfig(text.str(), path.string(), error);
}

} // namespace qx::console
