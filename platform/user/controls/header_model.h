// The items of a header control and the order in which they are shown.
#pragma once

#include <commctrl.h>

#include <string>
#include <vector>

namespace qx::controls {

// One column of a header.
struct HeaderItem {
    int width = 0;
    std::string text;
    int format = HDF_LEFT | HDF_STRING;
    HBITMAP bitmap = nullptr;
    LPARAM param = 0;
    int image = 0;
};

// The items by index, and the order in which they are shown from left to right: an item's
// index never changes when it is moved, only its place in the order.
class HeaderModel {
public:
    size_t Count() const { return m_items.size(); }
    bool Valid(size_t index) const { return index < m_items.size(); }
    HeaderItem& Item(size_t index) { return m_items[index]; }
    const HeaderItem& Item(size_t index) const { return m_items[index]; }

    // The item indices from left to right.
    const std::vector<int>& Order() const { return m_order; }
    // The place of item `index` from the left.
    int OrderOf(size_t index) const;

    // Inserts `item` before index `index` (at most Count()) at place `order` from the left
    // (clamped to the items there are). Returns the new item's index.
    size_t Insert(size_t index, HeaderItem item, int order);
    void Erase(size_t index);
    // Moves item `index` to place `order`; false when `order` is no place of the items.
    bool Move(size_t index, int order);
    // Takes `order` (one index per item, each once) as the new order; false, and nothing
    // changed, for anything else.
    bool SetOrder(const int* order, size_t count);

private:
    std::vector<HeaderItem> m_items;
    std::vector<int> m_order;
};

} // namespace qx::controls
