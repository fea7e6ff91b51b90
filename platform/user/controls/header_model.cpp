// The items of a header control and the order in which they are shown.
#include "header_model.h"

#include <algorithm>

namespace qx::controls {

// Searches the order from the left. For an index that is not in it, the result is the number of
// entries, one past the last place.
int HeaderModel::OrderOf(size_t index) const {
    const auto it = std::find(m_order.begin(), m_order.end(), static_cast<int>(index));
    return static_cast<int>(it - m_order.begin());
}

size_t HeaderModel::Insert(size_t index, HeaderItem item, int order) {
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    // Items from the insertion point on have moved up by one, so their entries follow before the
    // new one goes in. With order {2, 0, 1}, inserting at index 1 and place 0 gives {3, 0, 2} and
    // then {1, 3, 0, 2}.
    for (int& shown : m_order) {
        if (shown >= static_cast<int>(index)) {
            ++shown;
        }
    }
    const int place = std::clamp(order, 0, static_cast<int>(m_order.size()));
    m_order.insert(m_order.begin() + place, static_cast<int>(index));
    return index;
}

void HeaderModel::Erase(size_t index) {
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    m_order.erase(std::find(m_order.begin(), m_order.end(), static_cast<int>(index)));
    // Closes the gap in the numbering: erasing item 1 from {1, 3, 0, 2} leaves {3, 0, 2}, which
    // becomes {2, 0, 1}.
    for (int& shown : m_order) {
        if (shown > static_cast<int>(index)) {
            --shown;
        }
    }
}

bool HeaderModel::Move(size_t index, int order) {
    if (!Valid(index) || order < 0 || order >= static_cast<int>(m_order.size())) {
        return false;
    }
    // The item is taken out first, so `order` is its final place: moving item 2 of {2, 0, 1} to
    // place 2 gives {0, 1, 2}.
    m_order.erase(m_order.begin() + OrderOf(index));
    m_order.insert(m_order.begin() + order, static_cast<int>(index));
    return true;
}

bool HeaderModel::SetOrder(const int* order, size_t count) {
    if (order == nullptr || count != m_items.size()) {
        return false;
    }
    std::vector<bool> seen(count, false);
    for (size_t i = 0; i < count; ++i) {
        if (order[i] < 0 || static_cast<size_t>(order[i]) >= count || seen[order[i]]) {
            return false;
        }
        seen[order[i]] = true;
    }
    // Reached after the whole array has passed, so a rejected order leaves the old one intact.
    m_order.assign(order, order + count);
    return true;
}

} // namespace qx::controls
