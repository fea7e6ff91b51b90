// One alert as a source hands it to the daemon.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace qx::alert {

struct Alert {
    int type = 0; // 1 to 9
    std::string subject;
    std::string details;
    std::string source;    // "qxalert", "journal", "disk" or what the sender named
    std::string user;      // the sending user; empty for the daemon's own sources
    int64_t createdMs = 0; // milliseconds since the epoch
};

inline int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace qx::alert
