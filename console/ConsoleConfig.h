// The console's configuration file: remote machines, message-type names, address book and
// language, with working defaults written on first run.
#pragma once

#include "MessageTypes.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx::console {

enum class Language { Auto, English, Hungarian };

struct RemoteMachine {
    std::string host;
    std::string domain;
};

struct AddressBookEntry {
    std::string name;
    std::string address;
};

// Entry 0 and the nine message types, as host request 61 hands them to the page.
using MessageTypeNames = qx::types::MessageTypeNames;

struct ConsoleConfig {
    Language language = Language::Auto;
    std::vector<RemoteMachine> remotes;
    MessageTypeNames typesEnglish;
    MessageTypeNames typesHungarian;
    std::vector<AddressBookEntry> addressBook;

    // The configuration a first run writes.
    static ConsoleConfig Defaults();
};

// $QX_CONSOLE_CONFIG, else console.ini in the per-user configuration folder
// ($XDG_CONFIG_HOME/qx, else ~/.config/qx).
std::filesystem::path DefaultConfigPath();

// Reads the file. A missing file is created with the defaults (folder included). On failure
// answers nullopt with `error` one line naming the file and, for a malformed file, the line;
// the file is then left as it is.
std::optional<ConsoleConfig> LoadConfig(const std::filesystem::path& path, std::string& error);
// Parses configuration text; `name` is what errors call the file.
std::optional<ConsoleConfig> ParseConfig(const std::string& text, const std::string& name,
                                         std::string& error);
std::string FormatConfig(const ConsoleConfig& config);
// Writes the file atomically (a temporary file beside it, then a rename). False with `error`.
bool SaveConfig(const std::filesystem::path& path, const ConsoleConfig& config, std::string& error);

} // namespace qx::console
