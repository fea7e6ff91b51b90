// The command line of qxconsole.
#pragma once

#include "ConsoleConfig.h"
#include "Display.h"

#include <optional>
#include <string>

namespace qx::console {

struct ConsoleOptions {
    std::optional<std::string> store;      // --store FILE: QX_STORE for this run
    std::optional<std::string> registry;   // --registry FILE: QX_REGISTRY for this run
    std::optional<std::string> config;     // --config FILE, else DefaultConfigPath()
    std::optional<Language> language;      // --lang en|hu
    std::optional<std::string> screenshot; // --screenshot FILE
    bool trace = false;
    DisplayOptions display;
};

enum class ParseOutcome { Run, Help, Version, Error };

// On Error, `error` is one line (without the program's name).
ParseOutcome ParseOptions(int argc, char** argv, ConsoleOptions& options, std::string& error);
std::string UsageText();

} // namespace qx::console
