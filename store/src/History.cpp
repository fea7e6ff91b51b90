// The change history's entries: their kinds, their hash chain and its verification.
#include "History.h"

#include <sodium.h>

namespace qx::store {

// Names the kinds of history entries, hashes entries into a chain and checks such a chain.
// HistoryDigest covers what an entry says, and HistoryHash binds that digest to the entry's place,
// time and predecessor. ChainEntries fills in places and hashes for new entries. VerifyChain
// recomputes them and compares both ends with a recorded anchor.
const char* HistoryKindName(HistoryKind kind) {
    switch (kind) {
    case HistoryKind::Created:
        return "created";
    case HistoryKind::Changed:
        return "changed";
    case HistoryKind::Deleted:
        return "deleted";
    case HistoryKind::DisplayName:
        return "display name set";
    case HistoryKind::Account:
        return "account";
    }
    return "unknown";
}

namespace {

// Each field enters the hash with its length before it, so that no two different entries
// give the same bytes.
void Field(crypto_hash_sha256_state& state, const std::string& strField) {
    unsigned char len[8];
    uint64_t n = strField.size();
    // Most significant byte first, whatever the machine's byte order: a size of 300 ends in the
    // bytes 01 2C.
    for (int i = 7; i >= 0; --i, n >>= 8)
        len[i] = static_cast<unsigned char>(n & 0xFF);
    crypto_hash_sha256_update(&state, len, sizeof len);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(strField.data()),
                              strField.size());
}

} // namespace

std::string HistoryDigest(const HistoryEntry& e) {
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // The order and the decimal form of the numbers are part of the hash. Changing either, or
    // adding a field, makes entries already stored fail VerifyChain.
    for (const std::string& strField :
         {std::to_string(e.nRevision), e.strMachine, e.strUser, e.strProgram, e.strCompKey,
          e.strItemKey, e.strItem, std::to_string(static_cast<uint32_t>(e.kind)),
          std::to_string(e.dwOldType), e.strOld, std::to_string(e.dwNewType), e.strNew})
        Field(state, strField);
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// The parts need no length prefixes because their sizes are fixed: with a 32-byte strPrev the
// input is 32 + 8 + 8 + 32 = 80 bytes.
std::string HistoryHash(const HistoryEntry& e) {
    std::string strInput = e.strPrev;
    for (int64_t n : {e.nId, e.nTime})
        for (int i = 7; i >= 0; --i)
            strInput += static_cast<char>((static_cast<uint64_t>(n) >> (8 * i)) & 0xFF);
    strInput += HistoryDigest(e);
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(strInput.data()),
                       strInput.size());
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// The revision, time and other content must be final before this runs, since the hash covers them.
// With nLastId 41, two entries get places 42 and 43.
void ChainEntries(int64_t nLastId, const std::string& strLastHash,
                  std::vector<HistoryEntry>& entries) {
    // A last hash of another length, such as an empty one before the first entry, is replaced by
    // zero bytes.
    std::string strPrev =
        strLastHash.size() == kHashBytes ? strLastHash : std::string(kHashBytes, '\0');
    for (HistoryEntry& e : entries) {
        e.nId = ++nLastId;
        e.strPrev = strPrev;
        e.strHash = HistoryHash(e);
        strPrev = e.strHash;
    }
}

// Expects the entries in ascending order of place. Returns at the first misfit.
int64_t VerifyChain(const HistoryAnchor& anchor, const std::vector<HistoryEntry>& entries,
                    std::string& strWhy) {
    if (entries.empty()) {
        if (anchor.nLastId == 0)
            return 0;
        strWhy =
            "the chain ends at entry " + std::to_string(anchor.nLastId) + ", but no entry is there";
        return anchor.nLastId;
    }
    const HistoryEntry* pBefore = nullptr;
    for (const HistoryEntry& e : entries) {
        // The first entry's place is not required to be 1, because pruning may have dropped older
        // ones; its predecessor's hash is compared instead.
        if (!pBefore && e.strPrev != anchor.strFirstPrev) {
            strWhy = "its predecessor is not the one the pruning kept";
            return e.nId;
        }
        // If entry 8 follows entry 5, the result is 8 and the text names 6 to 7 as missing.
        if (pBefore && (e.nId != pBefore->nId + 1 || e.strPrev != pBefore->strHash)) {
            strWhy = e.nId != pBefore->nId + 1
                         ? "entries " + std::to_string(pBefore->nId + 1) + " to " +
                               std::to_string(e.nId - 1) + " are missing"
                         : "it does not follow entry " + std::to_string(pBefore->nId);
            return e.nId;
        }
        // An entry altered together with its own hash passes here, but then the next entry's
        // strPrev no longer matches, or the anchor's hash if it is the last.
        if (HistoryHash(e) != e.strHash) {
            strWhy = "its content does not match its hash";
            return e.nId;
        }
        pBefore = &e;
    }
    if (pBefore->nId != anchor.nLastId || pBefore->strHash != anchor.strLastHash) {
        strWhy = "the chain's recorded end is entry " + std::to_string(anchor.nLastId);
        // With the anchor at 10, a chain ending at 8 gives 9, the first missing place. One ending
        // at 10 with another hash, or beyond 10, gives its own last place.
        return pBefore->nId < anchor.nLastId ? pBefore->nId + 1 : pBefore->nId;
    }
    return 0;
}

std::string HexOf(const std::string& strBytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    // Unsigned, so that bytes from 0x80 up do not become negative indexes; 0xA7 gives "a7".
    for (unsigned char c : strBytes) {
        s += kDigits[c >> 4];
        s += kDigits[c & 0xF];
    }
    return s;
}

} // namespace qx::store
