// The history recorder with recording left out, for the reference of the history benchmark:
// the store's own code, the same save, only without its history entries.
#include "HistoryRecorder.h"

namespace qx::store {

HistoryRecorder::HistoryRecorder() = default;

void HistoryRecorder::Item(const std::string&, const std::string&, bool, const ItemValue&, bool,
                           const ItemValue&) {}

void HistoryRecorder::DisplayName(const std::string&, const std::string&, const std::string&,
                                  const std::string*, const std::string*) {}

void HistoryRecorder::Account(const std::string&, uint32_t, const AccountRow*, const AccountRow&,
                              bool) {}

int32_t HistoryRecorder::Flush(Backend&, int64_t) {
    return 0;
}

} // namespace qx::store
