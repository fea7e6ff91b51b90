// The store's change history: who changed which item, where, when, from what to what; its
// verification, its retention, and a component's revert to an earlier revision.
#pragma once

#include "QXCompM.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of the history. Values are texts (numbers in decimal) with their item type, type 0
// where the item did not exist. Account entries name the account and say "password changed";
// they never hold a password.
struct QxHistoryEntry {
    int64_t nId = 0;       // place in the chain
    int64_t nRevision = 0; // the change number of its commit; one commit, one revision
    int64_t nTime = 0;     // seconds since 1970, by the database's clock
    std::string strMachine, strUser, strProgram;
    std::string strComponent; // the component's key, case-folded
    std::string strItem;      // as spelled
    std::string strKind;      // "created", "changed", "deleted", "display name set", "account"
    uint32_t dwOldType = 0;
    std::string strOld;
    uint32_t dwNewType = 0;
    std::string strNew;
    std::string strHash; // hex
};

// One item a revert writes: from its current value to its value at the revision.
struct QxRevertStep {
    std::string strItem;
    uint32_t dwCurrentType = 0; // 0: the item does not exist now
    std::string strCurrent;
    uint32_t dwTargetType = 0; // 0: the item is deleted
    std::string strTarget;
};

// The history seen through one party. Every call answers 0 or a store result, with the reason
// in CQxCompMan::LastErrorText.
class QXCOMPM_EXPORT CQxHistory {
public:
    explicit CQxHistory(CQxCompMan& store) : m_store(store) {}

    // The entries of pszPath's component (null: every component), of one item (pszItem null:
    // every item), with times from nSince to nUntil inclusive (0: open), in chain order.
    // 0; COMP_E_BADPATH; COMP_E_BADNAME; COMP_E_IO.
    int32_t Read(const char* pszPath, const char* pszItem, int64_t nSince, int64_t nUntil,
                 std::vector<QxHistoryEntry>& out);

    // Walks the whole kept chain. 0 with nBadId 0 when every entry matches; otherwise nBadId
    // is the first entry that does not and strWhy says why. COMP_E_IO.
    int32_t Verify(int64_t& nBadId, std::string& strWhy);

    // Writes every item of pszPath's component back to its value at nRevision, in one locked
    // section with compare-and-set against the values the history says they have now. An item
    // whose stored value is not that, or (nSeenRevision non-zero) that changed after
    // nSeenRevision, is a change made meanwhile: nothing is written, strConflict names it and
    // the answer is COMP_E_CONFLICT. bDryRun: only steps is filled. Display names and accounts
    // are not reverted. 0; COMP_E_CONFLICT; COMP_E_LOCKED another party locks the component or
    // this one is inside a locked section; COMP_E_BADPATH; COMP_E_IO.
    int32_t Revert(const char* pszPath, int64_t nRevision, int64_t nSeenRevision, bool bDryRun,
                   std::vector<QxRevertStep>& steps, std::string& strConflict);

    // Retention: entries older than nDays go, but never one of the nKeep newest of its
    // component. Defaults 90 and 100. Set: both at least 0 (COMP_E_INVALIDARG otherwise).
    int32_t GetRetention(int64_t& nDays, int64_t& nKeep);
    int32_t SetRetention(int64_t nDays, int64_t nKeep);

private:
    CQxCompMan& m_store;
};
