// qxconsole: options and configuration, then the console application.
#include "ConsoleApp.h"

#include <cstdio>
#include <cstdlib>

// Parses the command line, loads the configuration and runs the console application built from
// both. Help and version end with 0, a bad option or configuration with 2 and a message on
// standard error.
int main(int argc, char** argv) {
    using namespace qx::console;
    ConsoleOptions options;
    std::string error;
    switch (ParseOptions(argc, argv, options, error)) {
    case ParseOutcome::Help:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case ParseOutcome::Version:
        std::printf("qxconsole %s\n", ConsoleVersion());
        return 0;
    case ParseOutcome::Error:
        std::fprintf(stderr, "qxconsole: %s\n", error.c_str());
        return 2;
    case ParseOutcome::Run:
        break;
    }
    auto config = LoadConfig(
        options.config ? std::filesystem::path(*options.config) : DefaultConfigPath(), error);
    if (!config) {
        std::fprintf(stderr, "qxconsole: %s\n", error.c_str());
        return 2;
    }
    // The component reads these when it is loaded.
    if (options.store)
        setenv("QX_STORE", options.store->c_str(), 1);
    // Without the option, an inherited QX_REGISTRY stays in force; the last argument 1 lets the
    // option replace it.
    if (options.registry)
        setenv("QX_REGISTRY", options.registry->c_str(), 1);
    // Both objects are moved from here, so options must not be read below this line.
    ConsoleApp app(std::move(options), std::move(*config));
    AfxWinMain(nullptr, nullptr, nullptr, SW_SHOW);
    return app.ExitCode();
}
