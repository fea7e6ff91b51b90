// qxalertd: turns this machine's events into the alert mails the Central alert page configures.
//   qxalertd [--config FILE]
#include "AlertConfig.h"
#include "Daemon.h"
#include "Log.h"

#include <systemd/sd-daemon.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>

namespace {

// Runs the alert daemon in the foreground from start to stop. Arguments and configuration are
// checked first, and an error there exits with 2; a daemon that fails to start exits with 1. Once
// it has started, the main thread only waits for a stop signal, then shuts the daemon down in
// order.
int Usage(FILE* out, int code) {
    std::fprintf(out, "usage: qxalertd [--config FILE]\n"
                      "  FILE defaults to $QX_ALERT_CONFIG, else ~/.config/qx/qxalertd.ini,\n"
                      "  which is written with working defaults when it is missing.\n");
    return code;
}

} // namespace

int main(int argc, char** argv) {
    std::string configPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc)
            configPath = argv[++i];
        else if (std::strcmp(argv[i], "--help") == 0)
            return Usage(stdout, 0);
        else {
            std::fprintf(stderr, "qxalertd: unknown argument '%s'\n", argv[i]);
            return Usage(stderr, 2);
        }
    }
    std::string error;
    const std::filesystem::path path =
        configPath.empty() ? qx::alert::DefaultConfigPath() : std::filesystem::path(configPath);
    std::optional<qx::alert::AlertConfig> config = qx::alert::LoadConfig(path, true, error);
    if (!config) {
        std::fprintf(stderr, "qxalertd: %s\n", error.c_str());
        return 2;
    }
    // The signals that end the daemon are taken by sigwait alone, on this thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    // New threads inherit this mask, so it must be set before the daemon starts. In a thread that
    // left SIGTERM unblocked, the default action would end the process before Stop could run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the other side has closed then fails with EPIPE instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    qx::alert::Daemon daemon(*config);
    if (!daemon.Start(error)) {
        qx::alert::Log(error);
        return 1;
    }
    qx::alert::Log("configuration " + path.string());
    sd_notify(0, "READY=1");
    int signal = 0;
    sigwait(&stopSignals, &signal);
    sd_notify(0, "STOPPING=1");
    daemon.Stop();
    qx::alert::Log(std::string("stopped on ") + strsignal(signal));
    return 0;
}
