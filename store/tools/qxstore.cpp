// qxstore: the administrator's command-line access to the settings store.
#include "HistoryCommands.h"
#include "JsonBytes.h"
#include "Roles.h"

#include "QXCompM.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace {

using qx::store::json::Json;
using qx::store::json::Member;
using qx::store::json::Text;

// Runs one store command per process. main takes off an optional --store, answers help and roles
// without a store, finds the command in a table, and opens a CQxCompMan that lives until the
// command returns. The commands share small helpers that read items, list names and turn store
// results, where 0 is success, into messages and these exit codes. Results go to standard output
// and diagnostics to standard error. Export, import and lock work under component locks; watch
// waits for a callback that reports through a shared WatchState.
constexpr int kExitDone = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;
constexpr int kExitConflict = 3;
constexpr int kExitError = 4;
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
// INT32_MAX / 1000 is 2147483 seconds, and 2147483000 milliseconds still fit the int that poll
// takes; one second more would overflow it.
constexpr uint32_t kMaxHoldSeconds = INT32_MAX / 1000;

// The help command prints this to standard output, Usage prints it to standard error after the
// reason. A new command needs a line here as well as its row in main's table.
const char* const kUsage =
    "usage: qxstore [--store FILE|ADDRESS] COMMAND ...\n"
    "  (ADDRESS: a postgresql:// address or libpq connection string of a shared store)\n"
    "  get PATH ITEM                          print an item's value\n"
    "  set PATH ITEM VALUE [--number|--text]  write an item (a new item needs the type)\n"
    "  list PATH [--json]                     the items of a component\n"
    "  delete PATH ITEM                       remove an item\n"
    "  watch PATH [--count N]                 one line \"PATH<TAB>ITEM\" per change by others\n"
    "  lock PATH [--write] --hold SECONDS     hold a lock as a party of its own\n"
    "  export [PATH]                          JSON of PATH (default Local:) and below, accounts\n"
    "                                         by name only, never passwords\n"
    "  import FILE                            write the components of an export\n"
    "  display-name ITEMPATH [NAME]           print or set (empty: remove) a display name\n"
    "  history PATH [--item NAME] [--since TIME] [--until TIME] [--json]\n"
    "                                         the changes of a component, oldest first\n"
    "                                         (TIME: YYYY-MM-DD[THH:MM:SS] in UTC, or @SECONDS)\n"
    "  history --verify                       check the history's hash chain\n"
    "  revert PATH --to REVISION [--dry-run]  write the component's items back to their\n"
    "                                         values at that revision\n"
    "  retention [DAYS ENTRIES]               print or set how long the history is kept\n"
    "  roles                                  print the SQL that makes a shared store's two\n"
    "                                         roles, qx_reader and qx_writer, with how to grant\n"
    "                                         them (qxstore roles | psql ADDRESS)\n"
    "exit codes: 0 done, 1 not found, 2 usage, 3 locked or conflict, 4 other store error\n";

int Usage(const std::string& strWhy) {
    std::fprintf(stderr, "qxstore: %s\n%s", strWhy.c_str(), kUsage);
    return kExitUsage;
}

// Locked, conflicting and already existing all answer 3. A result without a case of its own falls
// to 4, so a new store result needs a case here to get another code.
int ExitFor(int32_t nResult) {
    switch (nResult) {
    case 0:
        return kExitDone;
    case COMP_E_NOTFOUND:
        return kExitNotFound;
    case COMP_E_LOCKED:
    case COMP_E_CONFLICT:
    case COMP_E_EXISTS:
        return kExitConflict;
    default:
        return kExitError;
    }
}

// Reports a failed store call with the command, path and item, and answers the exit code.
int Fail(const std::string& strCommand, const std::string& strPath, const char* pszItem,
         int32_t nResult) {
    std::string strText = strCommand + " " + strPath;
    // pszItem is null where the call concerned a whole component or a root, and the message then
    // ends with the path.
    if (pszItem)
        strText += " item \"" + std::string(pszItem) + "\"";
    std::fprintf(stderr, "qxstore: %s: %s", strText.c_str(), QxCompResultText(nResult));
    // The detail text belongs to the last store call, so it is fetched before anything else calls
    // the store. It is printed for the results listed below; the others get their result text
    // alone.
    const char* pszDetail = CQxCompMan::LastErrorText();
    if (nResult == COMP_E_IO || nResult == COMP_E_CRYPTO || nResult == COMP_E_CONFLICT ||
        nResult == COMP_E_TIMEOUT || nResult == COMP_E_LOCK_LOST ||
        nResult == COMP_E_OUTCOME_UNKNOWN || nResult == COMP_E_TOOLARGE ||
        nResult == COMP_E_READONLY)
        std::fprintf(stderr, " (%s)", pszDetail);
    std::fprintf(stderr, "\n");
    return ExitFor(nResult);
}

// Accepts both signed and unsigned 32-bit spellings, from -2147483648 to 4294967295. A negative
// number is stored as its two's complement, so -1 becomes 4294967295, which is also how get prints
// it. dw stays untouched on failure.
bool ParseNumber(const std::string& s, uint32_t& dw) {
    if (s.empty())
        return false;
    errno = 0;
    char* pEnd = nullptr;
    const long long n = std::strtoll(s.c_str(), &pEnd, 10);
    if (errno != 0 || *pEnd != '\0' || n < INT32_MIN || n > UINT32_MAX)
        return false;
    dw = static_cast<uint32_t>(n);
    return true;
}

// Reads an item of either type. 0 and the value, or a store result.
int32_t ReadAny(CQxCompMan& store, const std::string& strPath, const std::string& strItem,
                uint32_t& dwType, uint32_t& dwNumber, std::string& strText) {
    // The first call learns the type and size, the second fetches the value. A number comes back
    // in dwNumber and a text in strText; the other output is left as the caller set it.
    uint32_t cb = 0;
    int32_t nResult = store.QueryItem(strPath.c_str(), strItem.c_str(), &dwType, &cb);
    if (nResult != 0)
        return nResult;
    if (dwType == COMP_TYPE_NUMBER) {
        cb = 4;
        return store.ReadItem(strPath.c_str(), strItem.c_str(), dwType, &dwNumber, &cb);
    }
    // The spare zero byte ends a text of the reported size, so that the assign below, which stops
    // at the first zero, stays inside the buffer.
    std::vector<char> buf(cb + 1, '\0');
    cb = static_cast<uint32_t>(buf.size());
    nResult = store.ReadItem(strPath.c_str(), strItem.c_str(), dwType, buf.data(), &cb);
    if (nResult == 0)
        strText.assign(buf.data());
    return nResult;
}

// Item names of a component, in the store's order.
int32_t ItemNames(CQxCompMan& store, const std::string& strPath, std::vector<std::string>& out) {
    QXFINDHANDLE hFind{};
    char szName[COMP_MAX_PATH];
    uint32_t cb = sizeof szName;
    int32_t nResult = store.FindFirstItem(strPath.c_str(), &hFind, szName, &cb);
    while (nResult == 0) {
        out.emplace_back(szName);
        // cb carries the buffer's size in and may come back changed, so it is set again before
        // each call.
        cb = sizeof szName;
        nResult = store.FindNextItem(&hFind, szName, &cb);
    }
    // The handle is closed on all ways out of the loop, also when the first call failed; it starts
    // zeroed for that case. Running out of items is the normal end and becomes 0, while another
    // failure is passed on with the names found so far left in out.
    store.FindCloseItem(&hFind);
    return nResult == COMP_E_NOMOREITEMS ? 0 : nResult;
}

// Works as ItemNames does, but the calls take no buffer size, so szName must have COMP_MAX_PATH
// characters. The names are single components, which the caller joins to strPath.
int32_t SubEntries(CQxCompMan& store, const std::string& strPath, std::vector<std::string>& out) {
    QXFINDHANDLE hFind{};
    char szName[COMP_MAX_PATH];
    int32_t nResult = store.FindFirstSubEntry(strPath.c_str(), &hFind, szName);
    while (nResult == 0) {
        out.emplace_back(szName);
        nResult = store.FindNextSubEntry(&hFind, szName);
    }
    store.FindCloseSubEntry(&hFind);
    return nResult == COMP_E_NOMOREITEMS ? 0 : nResult;
}

// Blocks SIGINT and SIGTERM and answers a descriptor that becomes readable when one arrives.
int SignalDescriptor() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Without the block a signal would end the process by its default action before the descriptor
    // could report it. Threads started later inherit the mask, so watch calls this before it
    // registers. The answer is -1 when signalfd fails.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return signalfd(-1, &set, SFD_CLOEXEC);
}

int CmdGet(CQxCompMan& store, const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage("get needs PATH ITEM");
    uint32_t dwType = 0, dwNumber = 0;
    std::string strText;
    const int32_t nResult = ReadAny(store, args[0], args[1], dwType, dwNumber, strText);
    if (nResult != 0)
        return Fail("get", args[0], args[1].c_str(), nResult);
    // Numbers print as unsigned, so one set as -1 reads back as 4294967295.
    if (dwType == COMP_TYPE_NUMBER)
        std::printf("%u\n", dwNumber);
    else
        std::printf("%s\n", strText.c_str());
    return kExitDone;
}

int CmdSet(CQxCompMan& store, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args;
    // 0 means that no type was given. The two options may stand anywhere, and giving the same one
    // twice is accepted. A value such as -5 is no option and stays among the arguments.
    uint32_t dwType = 0;
    for (const std::string& a : argsIn) {
        if (a == "--number" || a == "--text") {
            const uint32_t dw = a == "--number" ? COMP_TYPE_NUMBER : COMP_TYPE_TEXT;
            if (dwType && dwType != dw)
                return Usage("set takes one of --number and --text");
            dwType = dw;
        } else {
            args.push_back(a);
        }
    }
    if (args.size() != 3)
        return Usage("set needs PATH ITEM VALUE");
    const std::string& strPath = args[0];
    const char* pszItem = args[1].c_str();
    // Without an option the item keeps the type it already has. A missing item has none to keep,
    // so that case answers the usage code rather than "not found".
    if (!dwType) {
        uint32_t cb = 0;
        const int32_t nResult = store.QueryItem(strPath.c_str(), pszItem, &dwType, &cb);
        if (nResult == COMP_E_NOTFOUND)
            return Usage("set: " + strPath + " item \"" + args[1] +
                         "\" does not exist; give --number or --text");
        if (nResult != 0)
            return Fail("set", strPath, pszItem, nResult);
    }
    int32_t nResult;
    if (dwType == COMP_TYPE_NUMBER) {
        uint32_t dw = 0;
        if (!ParseNumber(args[2], dw))
            return Usage("set: \"" + args[2] + "\" is not a 32-bit decimal number");
        nResult = store.ChkUpdateItem(strPath.c_str(), pszItem, dwType, &dw, 4, nullptr, 0);
    } else {
        // The size counts the terminating zero, so an empty VALUE is written as one byte.
        nResult = store.ChkUpdateItem(strPath.c_str(), pszItem, dwType, args[2].c_str(),
                                      static_cast<uint32_t>(args[2].size() + 1), nullptr, 0);
    }
    return nResult != 0 ? Fail("set", strPath, pszItem, nResult) : kExitDone;
}

// An item as the export and the list write it.
Json ItemJson(const std::string& strName, uint32_t dwType, uint32_t dwNumber,
              const std::string& strText) {
    Json item = Json::object();
    item["name"] = Text(strName);
    item["type"] = dwType == COMP_TYPE_NUMBER ? "number" : "text";
    // Both branches have to be Json for the conditional to have one type. CmdImport reads these
    // three members back, so their names and the two type words must agree with its checks.
    item["value"] = dwType == COMP_TYPE_NUMBER ? Json(dwNumber) : Text(strText);
    return item;
}

int CmdList(CQxCompMan& store, const std::vector<std::string>& args) {
    bool bJson = false;
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a == "--json")
            bJson = true;
        else
            rest.push_back(a);
    }
    if (rest.size() != 1)
        return Usage("list needs PATH");
    std::vector<std::string> names;
    // No lock is held here, so the names and the values are read at different moments; export
    // takes a lock where it needs one state.
    int32_t nResult = ItemNames(store, rest[0], names);
    if (nResult != 0)
        return Fail("list", rest[0], nullptr, nResult);
    Json arr = Json::array();
    for (const std::string& strName : names) {
        uint32_t dwType = 0, dwNumber = 0;
        std::string strText;
        nResult = ReadAny(store, rest[0], strName, dwType, dwNumber, strText);
        if (nResult == COMP_E_NOTFOUND)
            continue; // deleted since the enumeration began
        if (nResult != 0)
            return Fail("list", rest[0], strName.c_str(), nResult);
        if (bJson) {
            arr.push_back(ItemJson(strName, dwType, dwNumber, strText));
        } else if (dwType == COMP_TYPE_NUMBER) {
            std::printf("%s\tnumber\t%u\n", strName.c_str(), dwNumber);
        } else {
            std::printf("%s\ttext\t%s\n", strName.c_str(), strText.c_str());
        }
    }
    // The array is written after the last read, so a failure halfway prints no partial JSON. In
    // the text form the lines before the failure have already gone out.
    if (bJson)
        std::fputs(qx::store::json::Write(arr).c_str(), stdout);
    return kExitDone;
}

int CmdDelete(CQxCompMan& store, const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage("delete needs PATH ITEM");
    // The same number-typed zero goes with each delete; the item's own type is not looked up
    // first.
    const uint32_t dwZero = 0;
    const int32_t nResult =
        store.DeleteItem(args[0].c_str(), args[1].c_str(), COMP_TYPE_NUMBER, &dwZero, 4);
    return nResult != 0 ? Fail("delete", args[0], args[1].c_str(), nResult) : kExitDone;
}

// Shared between CmdWatch, which owns it on its stack, and OnWatchChange, which gets it as the
// context pointer. nSeen is atomic because callbacks may run on another thread than the one that
// waits. fdWake is the write end of the pipe that CmdWatch polls.
struct WatchState {
    std::atomic<long> nSeen{0};
    long nCount = 0; // 0: until interrupted
    int fdWake = -1;
};

int32_t OnWatchChange(const char* pszPath, const char* pszItem, uint32_t, uint32_t, uint32_t,
                      void* pContext) {
    auto* pState = static_cast<WatchState*>(pContext);
    std::printf("%s\t%s\n", pszPath, pszItem);
    // Output into a pipe or file is buffered in blocks, so without the flush a reader would see
    // changes late.
    std::fflush(stdout);
    // With a count of 0 the test stops at its first half and nothing is counted. With --count 3
    // the third change brings nSeen to 3 and writes the byte that ends the wait in CmdWatch. What
    // the byte holds does not matter.
    if (pState->nCount > 0 && ++pState->nSeen >= pState->nCount) {
        [[maybe_unused]] const ssize_t n = write(pState->fdWake, "x", 1);
    }
    return 0;
}

int CmdWatch(CQxCompMan& store, const std::vector<std::string>& args) {
    WatchState state;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--count") {
            uint32_t dw = 0;
            // 0 is refused because nCount uses it for "until interrupted".
            if (i + 1 >= args.size() || !ParseNumber(args[i + 1], dw) || dw == 0)
                return Usage("watch: --count needs a positive number");
            state.nCount = dw;
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 1)
        return Usage("watch needs PATH");
    int fds[2];
    const int fdSignal = SignalDescriptor();
    if (fdSignal < 0 || pipe(fds) != 0) {
        std::fprintf(stderr, "qxstore: watch: %s\n", std::strerror(errno));
        return kExitError;
    }
    // The callback may run as soon as the registration exists, so the descriptor and the count
    // have to be in place before it.
    state.fdWake = fds[1];
    NFHANDLE* h = store.RegisterNotification(rest[0].c_str(), nullptr,
                                             QXNF_ITEM | QXNF_VALUE | QXNF_CREATED | QXNF_DELETED,
                                             OnWatchChange, &state);
    if (!h) {
        std::fprintf(stderr, "qxstore: watch %s: cannot register (%s)\n", rest[0].c_str(),
                     CQxCompMan::LastErrorText());
        return kExitError;
    }
    // Goes to standard error to keep standard output to change lines. It is printed after
    // registering, so whoever waits for it knows that the watch is active.
    std::fprintf(stderr, "watching %s\n", rest[0].c_str());
    pollfd pfds[2] = {{fdSignal, POLLIN, 0}, {fds[0], POLLIN, 0}};
    // Sleeps without a time limit until a signal or the callback's byte makes a descriptor
    // readable. Neither is read, as either one ends the command. An interrupted poll is simply
    // started again.
    while (poll(pfds, 2, -1) < 0 && errno == EINTR) {
    }
    // The callback holds a pointer to state in this stack frame, so the registration has to be
    // gone before the function returns.
    store.DeRegisterNotificationSync(h);
    return kExitDone;
}

int CmdLock(CQxCompMan& store, const std::vector<std::string>& args) {
    uint32_t dwMode = COMP_LOCK_READ;
    long nHold = -1;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--write") {
            dwMode = COMP_LOCK_WRITE;
        } else if (args[i] == "--hold") {
            // The wait is counted in milliseconds in an int: at most INT_MAX / 1000 seconds.
            uint32_t dw = 0;
            // The order matters: ParseNumber refuses an empty text, on which front() would be
            // undefined. It also wraps negatives, -1 to 4294967295, so a leading minus is looked
            // for in the text itself.
            if (i + 1 >= args.size() || !ParseNumber(args[i + 1], dw) ||
                args[i + 1].front() == '-' || dw > kMaxHoldSeconds)
                return Usage("lock: --hold needs a number of seconds from 0 to " +
                             std::to_string(kMaxHoldSeconds));
            nHold = dw;
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    // nHold is still -1 when --hold was not given. 0 is allowed and releases the lock as soon as
    // it is granted.
    if (rest.size() != 1 || nHold < 0)
        return Usage("lock needs PATH and --hold SECONDS");
    // Blocking the signals before taking the lock lets an interrupt during the hold end the poll
    // early, so that the unlock below still runs. If no descriptor could be made it is -1, which
    // poll ignores, and the hold simply runs out.
    const int fdSignal = SignalDescriptor();
    const int32_t nResult = store.LockComponent(rest[0].c_str(), dwMode, kWaitForever);
    if (nResult != 0)
        return Fail("lock", rest[0], nullptr, nResult);
    std::fprintf(stderr, "locked %s\n", rest[0].c_str());
    pollfd pfd = {fdSignal, POLLIN, 0};
    while (poll(&pfd, 1, static_cast<int>(nHold * 1000)) < 0 && errno == EINTR) {
    }
    const int32_t nUnlock = store.UnlockComponent(rest[0].c_str());
    return nUnlock != 0 ? Fail("unlock", rest[0], nullptr, nUnlock) : kExitDone;
}

// Walks depth first and appends to one flat list, a component before those below it. CmdExport
// holds the read lock over the whole walk. The first failure ends the recursion and leaves a
// partial list, which the caller drops.
int32_t ExportComponent(CQxCompMan& store, const std::string& strPath, Json& list) {
    std::vector<std::string> names;
    int32_t nResult = ItemNames(store, strPath, names);
    if (nResult != 0)
        return nResult;
    Json items = Json::array();
    for (const std::string& strName : names) {
        uint32_t dwType = 0, dwNumber = 0;
        std::string strText;
        nResult = ReadAny(store, strPath, strName, dwType, dwNumber, strText);
        if (nResult == COMP_E_NOTFOUND)
            continue;
        if (nResult != 0)
            return nResult;
        Json item = ItemJson(strName, dwType, dwNumber, strText);
        char szDisplay[COMP_MAX_PATH];
        // A display name is addressed by the component path and the item name joined with a
        // backslash. Any nonzero result leaves the member out of the export and does not stop it.
        if (store.GetDisplayName((strPath + "\\" + strName).c_str(), szDisplay, sizeof szDisplay) ==
            0)
            item["displayName"] = Text(szDisplay);
        items.push_back(std::move(item));
    }
    // A component without items gets no entry, but the ones below it are still visited. An empty
    // component therefore does not come back through an import.
    if (!items.empty()) {
        Json comp = Json::object();
        comp["path"] = Text(strPath);
        comp["items"] = std::move(items);
        list.push_back(std::move(comp));
    }
    std::vector<std::string> subs;
    if ((nResult = SubEntries(store, strPath, subs)) != 0)
        return nResult;
    for (const std::string& strSub : subs) {
        if ((nResult = ExportComponent(store, strPath + "\\" + strSub, list)) != 0)
            return nResult;
    }
    return 0;
}

// "Local:" or "Windows:\HOST\DOMAIN" without a component below.
bool IsRoot(const std::string& strPath) {
    // Counts separators: "Local:" has none and is a root, "Local:\App" has one and is not.
    // "Windows:\HOST\DOMAIN" has two, and a third would start a component below the root.
    const auto nSeps = std::count(strPath.begin(), strPath.end(), '\\');
    if (nSeps == 0)
        return true;
    std::string strFirst = strPath.substr(0, strPath.find('\\'));
    // The store compares paths without regard to case, so "WINDOWS:" has to match as well. The
    // unsigned char matters, as tolower is undefined for negative values.
    std::transform(strFirst.begin(), strFirst.end(), strFirst.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strFirst == "windows:" && nSeps == 2;
}

int32_t ExportAccounts(CQxCompMan& store, const std::string& strRoot, Json& list) {
    const std::string strPath = strRoot + "\\Security\\Accounts";
    CQxAccounts* pAccounts = nullptr;
    int32_t nResult = store.OpenAccounts(strPath.c_str(), &pAccounts);
    // A root where the accounts path is refused as a bad path counts as having no accounts, and
    // the list stays empty; other failures are passed on.
    if (nResult != 0)
        return nResult == COMP_E_BADPATH ? 0 : nResult;
    uint32_t dwId = 0;
    // Accounts are fetched by index until FindAccount answers COMP_E_NOMOREITEMS. A failed read of
    // the names breaks out with its result in nResult, so both endings pass through the close
    // below and are told apart in the return.
    for (uint32_t i = 0; (nResult = pAccounts->FindAccount(i, &dwId)) == 0; ++i) {
        ACCOUNTRECORD record;
        if ((nResult = pAccounts->ReadAccountNames(dwId, &record)) != 0)
            break;
        Json account = Json::object();
        account["id"] = dwId;
        account["user"] = Text(record.szUser);
        account["domain"] = Text(record.szDomain);
        list.push_back(std::move(account));
    }
    store.CloseAccounts(strPath.c_str(), &pAccounts);
    return nResult == COMP_E_NOMOREITEMS ? 0 : nResult;
}

int CmdExport(CQxCompMan& store, const std::vector<std::string>& args) {
    if (args.size() > 1)
        return Usage("export takes at most one PATH");
    const std::string strPath = args.empty() ? "Local:" : args[0];
    Json doc = Json::object();
    doc["format"] = "qxstore-export";
    doc["version"] = 1;
    Json list = Json::array();
    // One read lock over the walk gives one consistent state.
    int32_t nResult = store.LockComponent(strPath.c_str(), COMP_LOCK_READ, kWaitForever);
    if (nResult != 0)
        return Fail("export", strPath, nullptr, nResult);
    nResult = ExportComponent(store, strPath, list);
    if (nResult != 0) {
        // Reported before the unlock, which clears the reason.
        const int nExit = Fail("export", strPath, nullptr, nResult);
        store.UnlockComponent(strPath.c_str());
        return nExit;
    }
    // The lock covers the walk over the components; the accounts are read after its release.
    store.UnlockComponent(strPath.c_str());
    doc["components"] = std::move(list);
    // The export of a whole root lists its accounts by name; passwords never leave the store.
    if (IsRoot(strPath)) {
        Json accounts = Json::array();
        nResult = ExportAccounts(store, strPath, accounts);
        if (nResult != 0)
            return Fail("export accounts of", strPath, nullptr, nResult);
        // Written for the reader of the export: CmdImport looks at "components" and does not
        // create accounts.
        doc["accounts"] = std::move(accounts);
    }
    // The document goes out in one piece at the very end, so a failed export leaves standard
    // output empty instead of cut off.
    std::fputs(qx::store::json::Write(doc).c_str(), stdout);
    return kExitDone;
}

// Works in passes over the same list: check all, lock all, write all, then unlock all. The later
// passes dereference members without testing them, because the first pass has refused files that
// lack them. A new required member needs its check there.
int CmdImport(CQxCompMan& store, const std::vector<std::string>& args) {
    if (args.size() != 1)
        return Usage("import needs FILE");
    // Binary mode keeps the bytes as they are, so the offset in a parse error matches the file.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qxstore: import %s: %s\n", args[0].c_str(), std::strerror(errno));
        return kExitError;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Json doc;
    std::string strError;
    if (!qx::store::json::Parse(ss.str(), doc, strError)) {
        std::fprintf(stderr, "qxstore: import %s: %s\n", args[0].c_str(), strError.c_str());
        return kExitError;
    }
    // Member answers null when the document is no object, so a bare array or number also ends
    // here.
    const Json* pComps = Member(doc, "components");
    if (!pComps || !pComps->is_array()) {
        std::fprintf(stderr, "qxstore: import %s: no \"components\" list\n", args[0].c_str());
        return kExitError;
    }
    // A member's text as the store's bytes; empty when it is missing or no text.
    const auto text = [](const Json* p) {
        return p && p->is_string() ? qx::store::json::Bytes(*p) : std::string();
    };
    // Check the whole file before writing anything. A store text ends at its first zero
    // character, so a text holding one could only be stored cut short.
    const auto hasZero = [&](const Json* p) { return text(p).find('\0') != std::string::npos; };
    for (const Json& comp : *pComps) {
        const Json* pPath = Member(comp, "path");
        const Json* pItems = Member(comp, "items");
        // Each test guards the ones to its right, so a missing path or items member is not
        // dereferenced. An empty items list is accepted.
        bool bOk = pPath && pPath->is_string() && !hasZero(pPath) && pItems && pItems->is_array();
        for (size_t i = 0; bOk && i < pItems->size(); ++i) {
            const Json& item = (*pItems)[i];
            const Json* pName = Member(item, "name");
            const Json* pType = Member(item, "type");
            const Json* pValue = Member(item, "value");
            bOk = pName && pName->is_string() && pType && pValue;
            if (bOk &&
                (hasZero(pName) || hasZero(pValue) || hasZero(Member(item, "displayName")))) {
                std::fprintf(stderr,
                             "qxstore: import %s: component %s item \"%s\": a text holds a zero "
                             "character (\\u0000)\n",
                             args[0].c_str(), text(pPath).c_str(), text(pName).c_str());
                return kExitError;
            }
            // A number must be whole and between 0 and 4294967295: 3.0 passes, while 2.5 becomes 2
            // in the cast and no longer compares equal. The range tests come first because casting
            // a double outside the range to uint32_t is undefined.
            if (bOk && text(pType) == "number")
                bOk = pValue->is_number() && pValue->get<double>() >= 0 &&
                      pValue->get<double>() <= UINT32_MAX &&
                      pValue->get<double>() ==
                          static_cast<double>(static_cast<uint32_t>(pValue->get<double>()));
            else if (bOk)
                bOk = text(pType) == "text" && pValue->is_string();
        }
        if (!bOk) {
            std::fprintf(stderr, "qxstore: import %s: malformed component%s%s\n", args[0].c_str(),
                         pPath ? " " : "", text(pPath).c_str());
            return kExitError;
        }
    }
    // The whole file is one transaction: every component is locked before the first write, and
    // a failure returns with the locks still held, so that the party's end drops every write.
    for (const Json& comp : *pComps) {
        const std::string strPath = text(Member(comp, "path"));
        // One lock is taken for each entry of the list, in file order, and the last loop gives
        // back one for each.
        const int32_t nResult = store.LockComponent(strPath.c_str(), COMP_LOCK_WRITE, kWaitForever);
        if (nResult != 0)
            return Fail("import", strPath, nullptr, nResult);
    }
    for (const Json& comp : *pComps) {
        const std::string strPath = text(Member(comp, "path"));
        for (const Json& item : *Member(comp, "items")) {
            const std::string strName = text(Member(item, "name"));
            const Json& value = *Member(item, "value");
            int32_t nResult;
            if (text(Member(item, "type")) == "number") {
                // Loses nothing, as the first pass has let through only whole numbers that fit.
                const uint32_t dw = static_cast<uint32_t>(value.get<double>());
                nResult = store.ChkUpdateItem(strPath.c_str(), strName.c_str(), COMP_TYPE_NUMBER,
                                              &dw, 4, nullptr, 0);
            } else {
                const std::string strText = text(&value);
                nResult = store.ChkUpdateItem(
                    strPath.c_str(), strName.c_str(), COMP_TYPE_TEXT, strText.c_str(),
                    static_cast<uint32_t>(strText.size() + 1), nullptr, 0);
            }
            // The display name is optional and is set after the value has been written, so the
            // item exists by then. A missing one leaves the stored name alone, and an empty one
            // removes it.
            const Json* pDisplay = Member(item, "displayName");
            if (nResult == 0 && pDisplay && pDisplay->is_string())
                nResult = store.SetDisplayName((strPath + "\\" + strName).c_str(),
                                               text(pDisplay).c_str());
            if (nResult != 0)
                return Fail("import", strPath, strName.c_str(), nResult);
        }
    }
    // Releases in the reverse of the locking order. An unlock can fail too, and its result then
    // decides the exit code although all writes had been accepted.
    for (auto it = pComps->rbegin(); it != pComps->rend(); ++it) {
        const std::string strPath = text(Member(*it, "path"));
        const int32_t nResult = store.UnlockComponent(strPath.c_str());
        if (nResult != 0)
            return Fail("import", strPath, nullptr, nResult);
    }
    return kExitDone;
}

int CmdDisplayName(CQxCompMan& store, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return Usage("display-name needs ITEMPATH [NAME]");
    // The number of arguments chooses between setting and printing. An empty second argument still
    // counts as one, and it reaches SetDisplayName as the empty name that removes the entry.
    if (args.size() == 2) {
        const int32_t nResult = store.SetDisplayName(args[0].c_str(), args[1].c_str());
        return nResult != 0 ? Fail("display-name", args[0], nullptr, nResult) : kExitDone;
    }
    char szName[COMP_MAX_PATH];
    const int32_t nResult = store.GetDisplayName(args[0].c_str(), szName, sizeof szName);
    if (nResult != 0)
        return Fail("display-name", args[0], nullptr, nResult);
    std::printf("%s\n", szName);
    return kExitDone;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string strStore;
    // Recognised only in front of the command; after it, the word would be handed to the command
    // as an argument. Both words are erased so that the command comes first in either case.
    if (!args.empty() && args[0] == "--store") {
        if (args.size() < 2)
            return Usage("--store needs a store file or a server address");
        strStore = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage("no command");
    if (args[0] == "help" || args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return kExitDone;
    }
    // Answered before a store is opened, like help, so the script can be printed on a machine that
    // cannot reach the server.
    if (args[0] == "roles") {
        std::fputs(kRolesScript, stdout);
        return kExitDone;
    }
    const std::string strCommand = args[0];
    args.erase(args.begin());
    using Command = int (*)(CQxCompMan&, const std::vector<std::string>&);
    // All commands share one signature, including the three from HistoryCommands.cpp, so adding
    // one takes a row here and no other dispatch code.
    const std::pair<const char*, Command> commands[] = {
        {"get", CmdGet},         {"set", CmdSet},       {"list", CmdList},
        {"delete", CmdDelete},   {"watch", CmdWatch},   {"lock", CmdLock},
        {"export", CmdExport},   {"import", CmdImport}, {"display-name", CmdDisplayName},
        {"history", CmdHistory}, {"revert", CmdRevert}, {"retention", CmdRetention}};
    for (const auto& [pszName, pfn] : commands) {
        if (strCommand == pszName) {
            // Null leaves the choice of store to CQxCompMan; an empty --store argument does the
            // same. The object is destroyed after the command returns, which is the end of the
            // party that a failed import relies on to drop its writes.
            CQxCompMan store(strStore.empty() ? nullptr : strStore.c_str());
            return pfn(store, args);
        }
    }
    return Usage("unknown command \"" + strCommand + "\"");
}
