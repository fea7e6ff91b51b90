// Writing log lines whole, one thread at a time.
#include "Log.h"

#include <cstdio>
#include <mutex>

namespace qx::alert {

void Log(const std::string& message) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(stderr, "qxalertd: %s\n", message.c_str());
    std::fflush(stderr);
}

} // namespace qx::alert
