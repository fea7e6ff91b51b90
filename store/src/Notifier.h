// The thread of a party that turns committed changes of other parties into change callbacks.
#pragma once

#include "StoreDb.h"

#include "QXCompM.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qxstore {

// What a registration listens to.
struct Registration {
    std::string strPath;    // as the caller spelled it; handed to the callback
    std::string strCompKey; // folded component key
    std::string strItemKey; // folded item name, empty for the whole component
    uint32_t dwMask = 0;
    PFNQXCHANGE pfnCallback = nullptr;
    void* pContext = nullptr;
    int64_t nStartSeq = 0; // changes up to this one were committed before the registration
};

// Watches the write-ahead log and the commit signal file beside the database with inotify, and
// confirms each wake-up with the database's change counter before it reads the change log; a
// timer re-checks every second so that even a writer killed between its commit and its signal
// is heard. Callbacks run one at a time on the notifier's own thread.
class Notifier {
public:
    Notifier(std::string strFile, int64_t nParty);
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    // Stops the thread; a running callback finishes first.
    ~Notifier();

    // Opens the notifier's connection and starts its thread. 0 or COMP_E_IO with strError.
    int32_t Start(std::string& strError);
    NFHANDLE* Add(Registration reg);
    // Ends a registration. bSync: also wait until no callback of it runs, except when called on
    // the notifier's thread. 0 or COMP_E_BADHANDLE.
    int32_t Remove(NFHANDLE* hNotify, bool bSync);

    // Path of the file whose modification signals a commit.
    static std::string SignalFile(const std::string& strStore) { return strStore + "-notify"; }

private:
    void Run();
    void Deliver();

    const std::string m_strFile;
    const int64_t m_nParty;
    StoreDb m_db; // only the notifier's thread uses it once started
    int m_fdInotify = -1;
    int m_fdStop = -1;
    int64_t m_nLastSeq = 0;
    int64_t m_nVersion = 0;

    std::mutex m_mutex;
    std::condition_variable m_cvIdle;
    std::map<NFHANDLE*, std::pair<std::unique_ptr<NFHANDLE>, Registration>> m_regs;
    uint32_t m_dwNextId = 1;
    NFHANDLE* m_pRunning = nullptr; // registration whose callback runs now
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace qxstore
