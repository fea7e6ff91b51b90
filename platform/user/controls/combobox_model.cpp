// The items of a drop-down list combo box.
#include "combobox_model.h"

#include "casefold.h"

#include <algorithm>

namespace qx::controls {

// Adds, inserts and looks up combo box items in one vector, whose positions are the indexes that
// messages carry. A null text is stored as an empty one, while a search for null finds nothing.
int ComboModel::Add(const char* text, bool sorted) {
    ComboItem item{text != nullptr ? std::string(text) : std::string(), 0};
    auto at = m_items.end();
    if (sorted) {
        // The binary search relies on the items already standing in folded order; of equal texts,
        // the newest goes last.
        at = std::upper_bound(m_items.begin(), m_items.end(), item,
                              [](const ComboItem& a, const ComboItem& b) {
                                  return qx::text::CompareFolded(a.text, b.text) < 0;
                              });
    }
    const auto inserted = m_items.insert(at, std::move(item));
    return static_cast<int>(inserted - m_items.begin());
}

int ComboModel::Insert(INT_PTR at, const char* text) {
    // `at` may equal the count, which appends just as -1 does.
    if (at > Count() || at < -1) {
        return CB_ERR;
    }
    const int index = at == -1 ? Count() : static_cast<int>(at);
    m_items.insert(m_items.begin() + index,
                   ComboItem{text != nullptr ? std::string(text) : std::string(), 0});
    return index;
}

int ComboModel::Find(WPARAM start, const char* text, bool prefix) const {
    const int count = Count();
    if (text == nullptr || count == 0) {
        return CB_ERR;
    }
    const std::string wanted(text);
    // With 5 items and `start` 4, `first` is 5 and wraps to 0. The start item itself is tried
    // last.
    const int first = InRange(start) ? static_cast<int>(start) + 1 : 0;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        const std::string& candidate = m_items[static_cast<size_t>(index)].text;
        const bool match = prefix ? qx::text::StartsWithFolded(candidate, wanted)
                                  : qx::text::EqualsFolded(candidate, wanted);
        if (match) {
            return index;
        }
    }
    return CB_ERR;
}

} // namespace qx::controls
