// The process's text clipboard, guarded for use from any thread.
#include "clipboard.h"

#include <mutex>

namespace qx::controls::clipboard {

namespace {

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& Storage() {
    static std::string text;
    return text;
}

} // namespace

void SetText(std::string text) {
    std::lock_guard lock(Mutex());
    Storage() = std::move(text);
}

std::string Text() {
    std::lock_guard lock(Mutex());
    return Storage();
}

} // namespace qx::controls::clipboard
