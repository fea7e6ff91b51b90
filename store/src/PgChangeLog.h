// A notifier's connection to the shared backend: LISTEN for commits, read the change log, and
// connect anew with a growing pause after the connection is lost.
#pragma once

#include "ChangeLog.h"
#include "PgBackend.h"
#include "PgConnection.h"

#include <chrono>

namespace qxstore {

class PgChangeLog : public ChangeLog {
public:
    PgChangeLog(const std::string& strConninfo, const MachineNames& names)
        : m_conn(strConninfo), m_keys(names) {}

    // Connects and listens. false with the reason in strError.
    bool Start(std::string& strError);

    // The newest sequence number: it changes with every commit.
    int32_t DataVersion(int64_t& nVersion) override { return LastChange(nVersion); }
    int32_t ChangesAfter(int64_t nSeq, std::vector<ChangeRow>& out) override;
    int32_t LastChange(int64_t& nSeq) override;
    int32_t OldestChange(int64_t& nSeq) override;
    std::string ErrorText() const override { return m_conn.Error(); }
    // The connection's socket, readable when a NOTIFY arrives.
    int WakeDescriptor() override;
    void DrainWake() override;

private:
    // Connects anew (and listens again) when the connection was lost, at most once per pause;
    // the pause doubles up to a few seconds while the server stays away.
    bool Ready();
    int32_t QueryInt(const char* pszSql, int64_t& nValue);

    PgConnection m_conn;
    const SharedKeys m_keys;
    std::chrono::steady_clock::time_point m_nextTry{};
    std::chrono::milliseconds m_pause{50};
};

} // namespace qxstore
