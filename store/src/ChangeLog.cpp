// The change log's entry format, the same for every backend.
#include "ChangeLog.h"

#include <cstdlib>

namespace qx::store {

// Number and party are not encoded; DecodeEntries gets them from its caller. Event 1, type 2, keys
// a and b and name B become 1, 2, a, b, B, each followed by a zero byte.
std::string EncodeEntries(const std::vector<ChangeRow>& rows) {
    std::string strEntries;
    for (const ChangeRow& row : rows) {
        for (const std::string& strField : {std::to_string(row.dwEvent), std::to_string(row.dwType),
                                            row.strCompKey, row.strItemKey, row.strItem}) {
            strEntries += strField;
            // Appended as a char: the literal "\0" would count as an empty string and add nothing.
            strEntries += '\0';
        }
    }
    return strEntries;
}

void DecodeEntries(int64_t nSeq, int64_t nParty, std::string_view entries,
                   std::vector<ChangeRow>& out) {
    std::vector<std::string> fields;
    for (size_t nStart = 0; nStart < entries.size();) {
        const size_t nEnd = entries.find('\0', nStart);
        // A last field without its zero byte is dropped.
        if (nEnd == std::string_view::npos)
            break;
        fields.emplace_back(entries.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    // Only whole groups of five become rows: 12 fields give two rows, and the last 2 are ignored.
    for (size_t i = 0; i + 5 <= fields.size(); i += 5) {
        ChangeRow row;
        row.nSeq = nSeq;
        row.nParty = nParty;
        row.dwEvent = static_cast<uint32_t>(std::strtoul(fields[i].c_str(), nullptr, 10));
        row.dwType = static_cast<uint32_t>(std::strtoul(fields[i + 1].c_str(), nullptr, 10));
        row.strCompKey = std::move(fields[i + 2]);
        row.strItemKey = std::move(fields[i + 3]);
        row.strItem = std::move(fields[i + 4]);
        out.push_back(std::move(row));
    }
}

} // namespace qx::store
