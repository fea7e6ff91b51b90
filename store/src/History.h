// The change history: one entry per committed change, chained by hashes so that an entry
// changed or removed behind the store's back shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::store {

// What an entry records. The numbers are stored; they never change meaning.
enum class HistoryKind : uint32_t {
    Created = 1,
    Changed = 2,
    Deleted = 3,
    DisplayName = 4, // an item's display name set or removed
    Account = 5,     // an account written: its name, and "password changed" when it was
};

const char* HistoryKindName(HistoryKind kind);

// One entry. Values are kept as text (numbers in decimal) with their item type, 0 where the
// item did not exist (before a creation, after a deletion).
struct HistoryEntry {
    int64_t nId = 0;       // place in the chain, from 1 without gaps
    int64_t nRevision = 0; // the change number of the commit
    int64_t nTime = 0;     // seconds since 1970, by the database's clock
    std::string strMachine, strUser, strProgram;
    std::string strCompKey; // the component's key
    std::string strItemKey; // the item's folded name
    std::string strItem;    // as spelled
    HistoryKind kind = HistoryKind::Changed;
    uint32_t dwOldType = 0;
    std::string strOld;
    uint32_t dwNewType = 0;
    std::string strNew;
    std::string strPrev; // the hash of the entry before (kHashBytes zero bytes for the first)
    std::string strHash; // over strPrev and every field above
};

constexpr size_t kHashBytes = 32;

// The digest of an entry's fields other than its place and time.
std::string HistoryDigest(const HistoryEntry& e);
// The entry's hash: SHA-256 over strPrev, the place and the time (8 bytes each, most
// significant first) and the digest, so that a server can chain entries itself.
std::string HistoryHash(const HistoryEntry& e);
// Gives each entry its place and hashes, continuing the chain after (nLastId, strLastHash).
void ChainEntries(int64_t nLastId, const std::string& strLastHash,
                  std::vector<HistoryEntry>& entries);

// How long entries are kept: entries older than nDays are dropped, but never one of the
// nKeepPerComponent newest of its component.
struct HistoryRetention {
    int64_t nDays = 90;
    int64_t nKeepPerComponent = 100;
};
// Entries looked at for pruning per commit at most, as the change log does.
constexpr int kHistoryPruneBatch = 16;

// Which entries to read: of one component, optionally one item, within a time range, from a
// revision on.
struct HistoryFilter {
    std::string strCompKey; // empty: every component
    std::string strItemKey; // empty: every item
    int64_t nSince = 0;     // time, inclusive; 0: from the start
    int64_t nUntil = 0;     // time, inclusive; 0: to the end
    int64_t nAfterRevision = 0;
};

// Where the kept chain starts: the hash the first kept entry names as its predecessor, and the
// newest entry's place and hash, as the store recorded them.
struct HistoryAnchor {
    std::string strFirstPrev;
    int64_t nLastId = 0;
    std::string strLastHash;
};

// The first entry (by place) that does not fit the chain: its own hash does not match its
// fields, its predecessor is not the entry before, or the chain's ends differ from the anchor.
// 0 when the whole chain holds; otherwise the entry's place, and strWhy says what is wrong.
int64_t VerifyChain(const HistoryAnchor& anchor, const std::vector<HistoryEntry>& entries,
                    std::string& strWhy);

// Hex digits of bytes, for display.
std::string HexOf(const std::string& strBytes);

} // namespace qx::store
