// qxstore's commands of the change history: history, revert and retention.
#include "HistoryCommands.h"

#include "JsonBytes.h"
#include "QXHistory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using qx::store::json::Json;
using qx::store::json::Text;

// Turns the arguments of three subcommands into calls on a CQxHistory built over the store the
// caller has opened, and prints what comes back. Each command checks its arguments, answers a
// mistake in them through Usage, hands a failed store result to Fail, and otherwise writes plain
// text or, for history with --json, one JSON document to standard output. Errors go to standard
// error, so the output can be piped. The returned number becomes the process's exit code, so these
// constants have to keep the values that qxstore.cpp gives to the same names.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 2;
constexpr int kExitConflict = 3;
constexpr int kExitError = 4;

int Usage(const std::string& strWhy) {
    std::fprintf(stderr, "qxstore: %s (qxstore help lists the commands)\n", strWhy.c_str());
    return kExitUsage;
}

// A locked store or a conflict answers 3, any other result 4. LastErrorText is read right here,
// before another store call can clear the reason.
int Fail(const std::string& strWhat, int32_t nResult) {
    std::fprintf(stderr, "qxstore: %s: %s (%s)\n", strWhat.c_str(), QxCompResultText(nResult),
                 CQxCompMan::LastErrorText());
    return nResult == COMP_E_LOCKED || nResult == COMP_E_CONFLICT ? kExitConflict : kExitError;
}

bool ParseInt(const std::string& s, int64_t nMin, int64_t& n) {
    // strtoll takes an empty text for 0 and leaves pEnd at its terminator, so the empty case has
    // to be refused by hand.
    if (s.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good number fail. Text after the digits, as in "12x", leaves pEnd short of the end. n is
    // overwritten even when the answer is false.
    errno = 0;
    char* pEnd = nullptr;
    n = std::strtoll(s.c_str(), &pEnd, 10);
    return errno == 0 && *pEnd == '\0' && n >= nMin;
}

// A time in UTC: "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS]" with an optional "Z", or "@SECONDS".
// bEnd: a date alone means the end of that day.
bool ParseTime(const std::string& s, bool bEnd, int64_t& nTime) {
    if (!s.empty() && s[0] == '@')
        return ParseInt(s.substr(1), 0, nTime);
    std::tm tm{};
    int nSeconds = 0;
    char chSep = 0;
    int nRead = 0;
    // The count of converted fields tells the forms apart, as %n does not count: 3 is a date
    // alone, 6 a time to the minute, 7 one with seconds. 4 and 5 are a time broken off after the
    // separator or the hour. nRead keeps the position after the last complete form:
    // "2024-05-01T10:30Z" gives 6 fields and nRead 16, which leaves "Z" as the rest.
    const int nFields = std::sscanf(s.c_str(), "%4d-%2d-%2d%n%c%2d:%2d%n:%2d%n", &tm.tm_year,
                                    &tm.tm_mon, &tm.tm_mday, &nRead, &chSep, &tm.tm_hour,
                                    &tm.tm_min, &nRead, &nSeconds, &nRead);
    if (nFields < 3 || (nFields > 3 && chSep != 'T' && chSep != ' ') || nFields == 4 ||
        nFields == 5)
        return false;
    std::string strRest = s.substr(static_cast<size_t>(nRead));
    if (!strRest.empty() && strRest != "Z")
        return false;
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || nSeconds > 60)
        return false;
    // struct tm counts years from 1900 and months from 0, so 2024-05 becomes 124 and 4. The range
    // checks above need the numbers as typed and have to come first.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_sec = nSeconds;
    // timegm reads the fields as UTC whatever the process's time zone is; mktime would shift the
    // result by the local offset.
    nTime = static_cast<int64_t>(timegm(&tm));
    // Midnight plus 86399 seconds is 23:59:59 of the same day. A time given with hours, or in the
    // @ form, is taken exactly.
    if (bEnd && nFields == 3)
        nTime += 86399;
    return true;
}

// The result has a form that ParseTime accepts, so a printed time can be given back to --since or
// --until. A four-digit year takes 20 characters and the terminator, well within the buffer.
std::string TimeText(int64_t nTime) {
    const std::time_t t = static_cast<std::time_t>(nTime);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char sz[32];
    std::strftime(sz, sizeof sz, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return sz;
}

// An old or new value: null where the item did not exist. A number's value is its decimal text.
Json ValueJson(uint32_t dwType, const std::string& strValue) {
    if (dwType == 0)
        return nullptr;
    Json v = Json::object();
    v["type"] = dwType == COMP_TYPE_NUMBER ? "number" : "text";
    if (dwType != COMP_TYPE_NUMBER) {
        v["value"] = Text(strValue);
        return v;
    }
    // strtoull accepts a minus sign and wraps the number, so "-5" is kept out of the integer
    // branch and goes through strtod. A fraction such as "2.5" stops at the point and a number
    // over 64 bits sets errno; both also become a double.
    errno = 0;
    char* pEnd = nullptr;
    const unsigned long long n = std::strtoull(strValue.c_str(), &pEnd, 10);
    if (errno == 0 && *pEnd == '\0' && !strValue.empty() && strValue[0] != '-')
        v["value"] = n;
    else
        v["value"] = std::strtod(strValue.c_str(), nullptr);
    return v;
}

// A value for a line of text: the value, or "-" where the item did not exist.
std::string ValueLine(uint32_t dwType, const std::string& strValue) {
    return dwType == 0 ? "-" : strValue;
}

// There are two ways to fail: a nonzero result means the check could not be carried out, while a
// nonzero nBad names the entry that does not match. Both end in exit code 4, with different
// messages.
int Verify(CQxCompMan& store) {
    CQxHistory history(store);
    int64_t nBad = 0;
    std::string strWhy;
    const int32_t nResult = history.Verify(nBad, strWhy);
    if (nResult != 0)
        return Fail("history --verify", nResult);
    if (nBad != 0) {
        std::fprintf(stderr, "qxstore: history entry %lld does not match: %s\n",
                     static_cast<long long>(nBad), strWhy.c_str());
        return kExitError;
    }
    std::printf("history verified\n");
    return kExitDone;
}

} // namespace

// Options and PATH may come in any order. What is no known option lands in rest, and a plain query
// needs exactly one such argument.
int CmdHistory(CQxCompMan& store, const std::vector<std::string>& args) {
    bool bJson = false, bVerify = false;
    std::string strItem;
    bool bItem = false;
    int64_t nSince = 0, nUntil = 0;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool bHasValue = i + 1 < args.size();
        if (a == "--json") {
            bJson = true;
        } else if (a == "--verify") {
            bVerify = true;
        } else if (a == "--item") {
            if (!bHasValue)
                return Usage("history: --item needs a NAME");
            strItem = args[++i];
            // A flag of its own keeps an empty NAME apart from a missing --item: the first reaches
            // Read as an empty text, the second as null.
            bItem = true;
        } else if (a == "--since" || a == "--until") {
            // Only --until asks for the end of the day, so the same date given to both options
            // spans that whole day. A bound that is not given stays 0.
            if (!bHasValue ||
                !ParseTime(args[i + 1], a == "--until", a == "--since" ? nSince : nUntil))
                return Usage("history: " + a +
                             " needs a time: YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS (UTC) or @SECONDS");
            ++i;
        } else {
            rest.push_back(a);
        }
    }
    if (bVerify)
        return rest.empty() && !bItem && !bJson ? Verify(store)
                                                : Usage("history --verify takes nothing else");
    if (rest.size() != 1)
        return Usage("history needs PATH");
    CQxHistory history(store);
    std::vector<QxHistoryEntry> entries;
    const int32_t nResult =
        history.Read(rest[0].c_str(), bItem ? strItem.c_str() : nullptr, nSince, nUntil, entries);
    if (nResult != 0)
        return Fail("history " + rest[0], nResult);
    Json arr = Json::array();
    // The text form prints nine columns as it goes. The JSON form also carries the entry number,
    // the component and the hash, and is printed as one array after the loop.
    for (const QxHistoryEntry& e : entries) {
        if (!bJson) {
            std::printf(
                "%lld\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", static_cast<long long>(e.nRevision),
                TimeText(e.nTime).c_str(), e.strMachine.c_str(), e.strUser.c_str(),
                e.strProgram.c_str(), e.strItem.c_str(), e.strKind.c_str(),
                ValueLine(e.dwOldType, e.strOld).c_str(), ValueLine(e.dwNewType, e.strNew).c_str());
            continue;
        }
        Json v = Json::object();
        v["entry"] = e.nId;
        v["revision"] = e.nRevision;
        v["time"] = TimeText(e.nTime);
        v["machine"] = Text(e.strMachine);
        v["user"] = Text(e.strUser);
        v["program"] = Text(e.strProgram);
        v["component"] = Text(e.strComponent);
        v["item"] = Text(e.strItem);
        v["kind"] = Text(e.strKind);
        v["old"] = ValueJson(e.dwOldType, e.strOld);
        v["new"] = ValueJson(e.dwNewType, e.strNew);
        v["hash"] = Text(e.strHash);
        arr.push_back(std::move(v));
    }
    if (bJson)
        std::fputs(qx::store::json::Write(arr).c_str(), stdout);
    return kExitDone;
}

int CmdRevert(CQxCompMan& store, const std::vector<std::string>& args) {
    bool bDryRun = false;
    // -1 means that --to was not given, since ParseInt accepts only numbers from 0; revision 0 is
    // a valid target.
    int64_t nRevision = -1;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dry-run") {
            bDryRun = true;
        } else if (args[i] == "--to") {
            if (i + 1 >= args.size() || !ParseInt(args[i + 1], 0, nRevision))
                return Usage("revert: --to needs a REVISION, a number from 0");
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 1 || nRevision < 0)
        return Usage("revert needs PATH --to REVISION");
    CQxHistory history(store);
    std::vector<QxRevertStep> steps;
    std::string strConflict;
    // A dry run makes the same call and gets its steps back in the same way, so both runs print
    // the same kind of list.
    const int32_t nResult =
        history.Revert(rest[0].c_str(), nRevision, 0, bDryRun, steps, strConflict);
    // A conflict that names an item gets its own message. One without a name goes on to Fail,
    // which answers the same exit code.
    if (nResult == COMP_E_CONFLICT && !strConflict.empty()) {
        std::fprintf(stderr,
                     "qxstore: revert %s: item \"%s\" was changed meanwhile; nothing reverted\n",
                     rest[0].c_str(), strConflict.c_str());
        return kExitConflict;
    }
    if (nResult != 0)
        return Fail("revert " + rest[0], nResult);
    // The columns are the item, its current value and its target value; "-" stands for an item
    // absent on that side.
    for (const QxRevertStep& step : steps)
        std::printf("%s\t%s\t%s\n", step.strItem.c_str(),
                    ValueLine(step.dwCurrentType, step.strCurrent).c_str(),
                    ValueLine(step.dwTargetType, step.strTarget).c_str());
    std::printf("%s %zu item%s of %s to revision %lld\n", bDryRun ? "would revert" : "reverted",
                steps.size(), steps.size() == 1 ? "" : "s", rest[0].c_str(),
                static_cast<long long>(nRevision));
    return kExitDone;
}

int CmdRetention(CQxCompMan& store, const std::vector<std::string>& args) {
    CQxHistory history(store);
    int64_t nDays = 0, nKeep = 0;
    // Two arguments set the limits and none prints them; any other count is a usage error. Both
    // numbers are parsed before SetRetention is called, so a bad second one changes nothing.
    if (args.size() == 2) {
        if (!ParseInt(args[0], 0, nDays) || !ParseInt(args[1], 0, nKeep))
            return Usage("retention: DAYS and ENTRIES are numbers from 0");
        const int32_t nResult = history.SetRetention(nDays, nKeep);
        return nResult == 0 ? kExitDone : Fail("retention", nResult);
    }
    if (!args.empty())
        return Usage("retention takes DAYS ENTRIES or nothing");
    const int32_t nResult = history.GetRetention(nDays, nKeep);
    if (nResult != 0)
        return Fail("retention", nResult);
    std::printf("days\t%lld\nentries\t%lld\n", static_cast<long long>(nDays),
                static_cast<long long>(nKeep));
    return kExitDone;
}
