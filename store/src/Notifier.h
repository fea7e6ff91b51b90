// The thread of a party that turns committed changes of other parties into change callbacks.
#pragma once

#include "ChangeLog.h"

#include "QXCompM.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qx::store {

// What a registration listens to.
struct Registration {
    std::string strPath;    // as the caller spelled it; handed to the callback
    std::string strCompKey; // folded component key
    std::string strItemKey; // folded item name, empty for the whole component
    uint32_t dwMask = 0;
    PFNQXCHANGE pfnCallback = nullptr;
    void* pContext = nullptr;
    int64_t nStartSeq = 0; // changes up to this one were committed before the registration
    int64_t nDoneSeq = 0;  // the notifier's: changes up to this one were handed on or passed
};

// Waits on the change log's wake-up descriptor and confirms each wake-up with the log's change
// counter before it reads the log; a timer re-checks every second so that even a writer killed
// between its commit and its signal is heard, and a failed read is tried again. The log is told
// which components have registrations and read for those only; each registration keeps its own
// place in the log, so a component watched anew is read from its registration's start and no
// change reaches a registration twice. Callbacks run one at a time on the notifier's own thread.
class Notifier {
public:
    // strStore: the store's address, for messages.
    Notifier(std::string strStore, int64_t nParty, std::unique_ptr<ChangeLog> pLog);
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    // Stops the thread; a running callback finishes first.
    ~Notifier();

    // Starts the thread. 0 or COMP_E_IO with strError.
    int32_t Start(std::string& strError);
    // Adds a registration; fnStart answers its starting sequence number and runs under the
    // notifier's lock, so that no commit is delivered between reading it and adding.
    // Null when fnStart fails.
    NFHANDLE* Add(Registration reg, const std::function<int32_t(int64_t&)>& fnStart);
    // Ends a registration. bSync: also wait until no callback of it runs, except when called on
    // the notifier's thread. 0 or COMP_E_BADHANDLE.
    int32_t Remove(NFHANDLE* hNotify, bool bSync);

private:
    struct Target {
        NFHANDLE* h;
        uint32_t dwId;
    };

    void Run();
    // Wakes the thread: the registrations changed.
    void Kick();
    // Tells the log the components of the registrations when they changed; true when a
    // component is watched anew, whose changes since its registrations are still to be read.
    bool UpdateInterest();
    // Reads and delivers what was committed since the last change seen; false when the log
    // could not be read (nothing is taken as seen then).
    bool Deliver();
    // Runs the callbacks of targets that are still registered, one at a time, without the lock.
    void Dispatch(const std::vector<Target>& targets, const std::string& strItem, uint32_t dwEvent,
                  uint32_t dwType);

    const std::string m_strFile;
    const int64_t m_nParty;
    std::unique_ptr<ChangeLog> m_pLog; // only the notifier's thread uses it once started
    int m_fdStop = -1;
    int m_fdKick = -1;
    int64_t m_nVersion = 0;
    std::set<std::string> m_watched; // the thread's: components the log was told of

    std::mutex m_mutex;
    std::condition_variable m_cvIdle;
    std::map<NFHANDLE*, std::pair<std::unique_ptr<NFHANDLE>, Registration>> m_regs;
    uint32_t m_dwNextId = 1;
    NFHANDLE* m_pRunning = nullptr; // registration whose callback runs now
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace qx::store
