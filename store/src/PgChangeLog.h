// A notifier's connection to the shared backend: LISTEN on the channels of the watched
// components, read their entries of the change log, and connect anew after a loss with pauses
// of full jitter.
#pragma once

#include "ChangeLog.h"
#include "PgBackend.h"
#include "PgConnection.h"

#include <chrono>
#include <random>
#include <set>

namespace qx::store {

class PgChangeLog : public ChangeLog {
public:
    PgChangeLog(const std::string& strConninfo, const MachineNames& names, int64_t nParty);

    // Connects. 0; COMP_E_READONLY on a hot standby, which cannot listen; COMP_E_IO; with the
    // reason in strError.
    int32_t Start(std::string& strError);

    // Counts the notices of other parties' commits to watched components, a connection made
    // anew (what was committed meanwhile is read by number) and, once a minute, the passing
    // of time, so that every registration's place stays within the age the log keeps. Never
    // sends a statement; connects anew when the pause after a loss is over.
    int32_t DataVersion(int64_t& nVersion) override;
    void Watch(const std::set<std::string>& comps) override;
    // One statement: the entries above nSeq of comps, by the component index, and the log's
    // bounds.
    int32_t ChangesAfter(int64_t nSeq, const std::set<std::string>& comps,
                         ChangeBatch& out) override;
    std::string ErrorText() const override { return m_conn.Error(); }
    // The connection's socket, readable when a notice arrives.
    int WakeDescriptor() override;
    void DrainWake() override;
    // 0 while notices taken in with a statement's answer wait to be counted; then the pause
    // before the next attempt to connect.
    int NextCheckMs() override;

private:
    // Connects anew (and listens again) when the connection was lost and the pause is over.
    bool Ready();
    // Drops the connection and draws the pause before the next attempt: evenly below a
    // ceiling that doubles from 50 ms up to 2 s, so that a fleet that lost its server at one
    // instant does not come back in step.
    void Lost();
    // LISTEN and UNLISTEN until the connection listens on the channels of m_shared.
    bool Listen();
    // Counts the notices the connection has taken in: also those that came with the answer to
    // a statement, which leave the socket with nothing to wake the notifier.
    void TakeNotices();

    PgConnection m_conn;
    const SharedKeys m_keys;
    const int64_t m_nParty;
    std::set<std::string> m_shared;    // shared keys of the watched components
    std::set<std::string> m_listening; // channels the connection listens on
    int64_t m_nVersion = 1;
    int64_t m_nReported = 0; // the version DataVersion answered last
    std::chrono::steady_clock::time_point m_lastRead;
    std::chrono::steady_clock::time_point m_nextTry{};
    int m_nFailures = 0;
    std::minstd_rand m_random;
};

} // namespace qx::store
