// Parsing the command line: --name VALUE or --name=VALUE.
#include "Options.h"

#include <cstring>

namespace qx::console {

ParseOutcome ParseOptions(int argc, char** argv, ConsoleOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return ParseOutcome::Help;
        if (arg == "--version")
            return ParseOutcome::Version;
        if (arg == "--trace") {
            o.trace = true;
            continue;
        }
        if (ParseDisplayOption(argc, argv, i, o.display, error))
            continue;
        if (!error.empty())
            return ParseOutcome::Error;
        std::string name = arg, value;
        bool inlineValue = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        std::optional<std::string>* slot = nullptr;
        if (name == "--store")
            slot = &o.store;
        else if (name == "--registry")
            slot = &o.registry;
        else if (name == "--config")
            slot = &o.config;
        else if (name == "--screenshot")
            slot = &o.screenshot;
        else if (name != "--lang") {
            error = (arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + arg +
                    " (see --help)";
            return ParseOutcome::Error;
        }
        if (!inlineValue) {
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
                error = name + " needs a value (see --help)";
                return ParseOutcome::Error;
            }
            value = argv[++i];
        }
        if (value.empty()) {
            error = name + " needs a value (see --help)";
            return ParseOutcome::Error;
        }
        if (slot) {
            *slot = value;
        } else if (value == "en") {
            o.language = Language::English;
        } else if (value == "hu") {
            o.language = Language::Hungarian;
        } else {
            error = "--lang takes en or hu, not " + value;
            return ParseOutcome::Error;
        }
    }
    if (!o.display.headless && !CheckDisplayOptions(o.display, error))
        return ParseOutcome::Error;
    return ParseOutcome::Run;
}

std::string UsageText() {
    return "Usage: qxconsole [OPTION]...\n"
           "The management console: hosts the Central alert settings page.\n"
           "\n"
           "  --store FILE       the settings store (default $QX_STORE)\n"
           "  --registry FILE    the registry file (default $QX_REGISTRY)\n"
           "  --config FILE      the console's configuration (default $QX_CONSOLE_CONFIG,\n"
           "                     else console.ini in the per-user configuration folder;\n"
           "                     written with working defaults when missing)\n"
           "  --lang en|hu       the language of the console and the page\n"
           "  --trace            print every host request and console event to stderr\n"
           "  --screenshot FILE  open the page, write the screen as PNG, exit\n" +
           DisplayUsage() +
           "  --version          print the console's version\n"
           "  --help             show this text\n"
           "\n"
           "Exit status: 0 done, 1 the console could not start, 2 bad options or a malformed\n"
           "configuration file.\n";
}

} // namespace qx::console
