// The committed changes of the store as the change notifier reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxstore {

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

// A connection that reads the change log. Each call answers 0 or a store result.
class ChangeLog {
public:
    virtual ~ChangeLog() = default;
    // A counter that differs between two calls when another connection committed in between.
    virtual int32_t DataVersion(int64_t& nVersion) = 0;
    // The changes with a sequence number above nSeq, in order.
    virtual int32_t ChangesAfter(int64_t nSeq, std::vector<ChangeRow>& out) = 0;
    // The newest and the oldest sequence number the log holds (0: empty).
    virtual int32_t LastChange(int64_t& nSeq) = 0;
    virtual int32_t OldestChange(int64_t& nSeq) = 0;
    virtual std::string ErrorText() const = 0;
    // A descriptor that becomes readable when another party may have committed (-1: none at
    // the moment; the notifier then relies on its periodic check). DrainWake empties it.
    virtual int WakeDescriptor() = 0;
    virtual void DrainWake() = 0;
};

} // namespace qxstore
