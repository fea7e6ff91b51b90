// The committed changes of the store as the change notifier reads them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qx::store {

// One committed change of an item, as the notification log keeps it.
struct ChangeRow {
    int64_t nSeq = 0;
    int64_t nParty = 0;
    std::string strCompKey;
    std::string strItemKey;
    std::string strItem;
    uint32_t dwEvent = 0;
    uint32_t dwType = 0;
};

// One commit's changes as the log stores them: per item its event, type, component key, item key
// and item name, each ended by a zero byte (no name holds one).
std::string EncodeEntries(const std::vector<ChangeRow>& rows);
// Appends the changes of one stored commit to out.
void DecodeEntries(int64_t nSeq, int64_t nParty, std::string_view entries,
                   std::vector<ChangeRow>& out);

// What one read of the change log answers.
struct ChangeBatch {
    std::vector<ChangeRow> rows; // in order of their numbers
    // Every change of the components asked about, numbered up to this, is in rows.
    int64_t nThrough = 0;
    // The oldest number the log still holds (0: empty); older entries were pruned.
    int64_t nOldest = 0;
};

// A connection that reads the change log. Each call answers 0 or a store result.
class ChangeLog {
public:
    virtual ~ChangeLog() = default;
    // A counter that differs between two calls when another connection committed something of
    // interest in between (a log that cannot tell interest apart counts every commit).
    virtual int32_t DataVersion(int64_t& nVersion) = 0;
    // The components (folded keys) the notifier has registrations for: a log that can tells
    // only commits to these.
    virtual void Watch(const std::set<std::string>& comps) = 0;
    // The changes with a sequence number above nSeq, in order: at least those of comps (a log
    // may answer more), with the bounds of the log in the same snapshot.
    virtual int32_t ChangesAfter(int64_t nSeq, const std::set<std::string>& comps,
                                 ChangeBatch& out) = 0;
    virtual std::string ErrorText() const = 0;
    // A descriptor that becomes readable when another party may have committed (-1: none at
    // the moment; the notifier then relies on its periodic check). DrainWake empties it.
    virtual int WakeDescriptor() = 0;
    virtual void DrainWake() = 0;
    // How soon, in milliseconds, the log wants DataVersion called again though nothing woke
    // it (a connection to make anew); -1: no sooner than the notifier's own periodic check.
    virtual int NextCheckMs() { return -1; }
};

} // namespace qx::store
