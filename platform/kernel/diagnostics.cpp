// The diagnostics channel: levels per part from QX_LOG, and one sink, standard error by default.
#include <qx/diagnostics.h>

#include "casefold.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Filters log messages by part and level and delivers them. One process-wide state holds the
// levels and the sink, and the public functions lock its mutex before touching it. The levels are
// parsed from QX_LOG when first needed, unless qxSetLogLevels has already supplied a valid list. A
// message that passes the limit for its part is formatted into a string and goes to the sink, or
// to standard error when none is set.
struct LogLevels {
    QXLOGLEVEL fallback = QXLOG_WARNING;
    std::vector<std::pair<std::string, QXLOGLEVEL>> parts; // exceptions, by part name
};

struct LogState {
    std::mutex mutex;
    bool levelsRead = false;
    LogLevels levels;
    QXLOGSINK sink = nullptr;
    void* context = nullptr;
};

LogState& State() {
    // A function-local static is built on the first call, so code that runs during static
    // initialisation can already log.
    static LogState state;
    return state;
}

std::optional<QXLOGLEVEL> LevelNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, QXLOGLEVEL> kNames[] = {
        {"off", QXLOG_OFF},      {"error", QXLOG_ERROR}, {"warning", QXLOG_WARNING},
        {"warn", QXLOG_WARNING}, {"info", QXLOG_INFO},   {"debug", QXLOG_DEBUG},
    };
    for (const auto& [text, level] : kNames)
        if (qx::text::EqualsFolded(name, text))
            return level;
    return std::nullopt;
}

// "LEVEL", "PART:LEVEL" or a comma-separated list of them; spaces around entries are allowed.
std::optional<LogLevels> ParseLevels(std::string_view spec) {
    LogLevels levels;
    while (!spec.empty()) {
        const size_t comma = spec.find(',');
        std::string_view entry = spec.substr(0, comma);
        spec = comma == std::string_view::npos ? std::string_view() : spec.substr(comma + 1);
        while (!entry.empty() && entry.front() == ' ')
            entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        if (entry.empty())
            continue;
        const size_t colon = entry.find(':');
        const auto level =
            LevelNamed(colon == std::string_view::npos ? entry : entry.substr(colon + 1));
        // For "mutex:debug, error" the part mutex gets debug and the fallback becomes error. An
        // empty part name (":debug") or an unknown level fails the whole list, so a half-read list
        // is not applied.
        if (!level || colon == 0)
            return std::nullopt;
        if (colon == std::string_view::npos)
            levels.fallback = *level;
        else
            levels.parts.emplace_back(std::string(entry.substr(0, colon)), *level);
    }
    return levels;
}

// The levels in force, read from QX_LOG at the first use; the caller holds the state's mutex.
const LogLevels& Levels(LogState& state) {
    if (!state.levelsRead) {
        // Set before parsing, so a malformed QX_LOG is reported once and not at each message.
        state.levelsRead = true;
        const char* spec = std::getenv("QX_LOG");
        // An unset variable counts as an empty list, which parses to the defaults, so the failure
        // branch has a non-null spec to print.
        if (auto parsed = ParseLevels(spec ? spec : ""))
            state.levels = std::move(*parsed);
        else
            std::fprintf(stderr,
                         "diagnostics: QX_LOG=\"%s\" is not of the form LEVEL or "
                         "PART:LEVEL,...; warnings and errors are shown\n",
                         spec);
    }
    return state.levels;
}

bool Enabled(LogState& state, QXLOGLEVEL level, const char* part) {
    const LogLevels& levels = Levels(state);
    QXLOGLEVEL limit = levels.fallback;
    // No break on a match: when a part is listed twice, the later entry wins.
    for (const auto& [name, partLevel] : levels.parts)
        if (part && qx::text::EqualsFolded(name, part))
            limit = partLevel;
    // Relies on more verbose levels having larger values.
    return level != QXLOG_OFF && level <= limit;
}

} // namespace

void qxLog(QXLOGLEVEL level, const char* part, const char* format, ...) {
    LogState& state = State();
    std::unique_lock lock(state.mutex);
    if (!Enabled(state, level, part))
        return;
    std::va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(message.data(), message.size() + 1, format, again);
    va_end(again);
    va_end(args);
    const char* name = part ? part : "platform";
    // The sink runs with the mutex held, so its calls come one at a time and it must not call back
    // into these functions.
    if (state.sink)
        state.sink(state.context, level, name, message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", name, message.c_str());
}

BOOL WINAPI qxLogEnabled(QXLOGLEVEL level, const char* part) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return Enabled(state, level, part) ? TRUE : FALSE;
}

BOOL WINAPI qxSetLogLevels(const char* spec) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (spec == nullptr) {
        state.levelsRead = false;
        state.levels = {};
        Levels(state);
        return TRUE;
    }
    auto parsed = ParseLevels(spec);
    if (!parsed)
        return FALSE;
    // Keeps a later first use from replacing these levels with QX_LOG.
    state.levelsRead = true;
    state.levels = std::move(*parsed);
    return TRUE;
}

void WINAPI qxSetLogSink(QXLOGSINK sink, void* context) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.sink = sink;
    state.context = context;
}
