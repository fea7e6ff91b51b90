// The trace lines and their names for the request and event codes.
#include "Trace.h"

#include <cstdio>

namespace qx::console {

namespace {

// Turns host requests and console events into single text lines and writes them to standard error.
// The two formatters look up a readable name for the numeric code, build the line in a local
// buffer and return it as a string, so formatting prints nothing by itself. TraceLine does the
// output and adds the program's prefix and the line break. No state is kept between calls.
const char* RequestName(WORD code) {
    switch (code) {
    case 1:
        return "current tree item";
    case 3:
        return "tree item record";
    case 17:
        return "menu entry";
    case 22:
    case 35:
    case 44:
        return "refresh step";
    case 36:
        return "menu group";
    case 37:
        return "menu command";
    case 46:
        return "open page";
    case 49:
        return "modified state";
    case 59:
        return "address book";
    case 61:
        return "message-type names";
    case 63:
        return "connection mode";
    case 64:
        return "connection names";
    case 69:
        return "get context";
    case 70:
        return "check context";
    case 71:
        return "release context";
    case 73:
        return "parent tree item";
    default:
        return "unknown";
    }
}

// Events are numbered separately from requests: 3 is "start" here but "tree item record" as a
// request, so the two tables can't be merged.
const char* EventName(WORD code) {
    switch (code) {
    case 1:
        return "language";
    case 2:
        return "menu";
    case 3:
        return "start";
    case 4:
        return "query";
    case 5:
        return "may read";
    case 6:
        return "page class";
    case 9:
        return "reload";
    case 10:
        return "modified?";
    case 11:
        return "may close?";
    case 12:
        return "display name";
    case 13:
        return "target changed";
    default:
        return "unknown";
    }
}

} // namespace

// The casts give each argument the exact type its conversion expects, whatever width the Windows
// types have.
std::string FormatRequest(DWORD compId, WORD code, UINT_PTR p1, UINT_PTR p2, int answer) {
    char line[200];
    std::snprintf(line, sizeof line, "request %u (%s) component 0x%x p1 0x%llx p2 0x%llx -> %d",
                  static_cast<unsigned>(code), RequestName(code), static_cast<unsigned>(compId),
                  static_cast<unsigned long long>(p1), static_cast<unsigned long long>(p2), answer);
    return line;
}

std::string FormatEvent(WORD code, DWORD param, int result, const UINT_PTR* out) {
    char line[200];
    // n is where the optional suffix starts: "event 5 (may read) param 0x0 -> 1" gives 33, so "
    // out 0x..." overwrites the terminator at line[33] with 167 bytes left. A null out adds
    // nothing.
    int n = std::snprintf(line, sizeof line, "event %u (%s) param 0x%x -> %d",
                          static_cast<unsigned>(code), EventName(code),
                          static_cast<unsigned>(param), result);
    // Event 12's out is its record, not a word to show.
    if (out && code != 12 && n > 0 && static_cast<size_t>(n) < sizeof line)
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " out 0x%llx",
                      static_cast<unsigned long long>(*out));
    return line;
}

void TraceLine(const std::string& line) {
    std::fprintf(stderr, "qxconsole: %s\n", line.c_str());
}

} // namespace qx::console
