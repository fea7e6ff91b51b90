// The items of a drop-down list combo box: their texts and item data, in list order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qx::controls {

struct ComboItem {
    std::string text;
    ULONG_PTR data = 0;
};

class ComboModel {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // Whether `index`, as a message carries it, names an item.
    bool InRange(WPARAM index) const {
        return static_cast<INT_PTR>(index) >= 0 && static_cast<INT_PTR>(index) < Count();
    }
    // The item at `index`, which InRange accepts.
    const std::string& Text(size_t index) const { return m_items[index].text; }
    ULONG_PTR Data(size_t index) const { return m_items[index].data; }
    void SetData(size_t index, ULONG_PTR data) { m_items[index].data = data; }

    // Appends `text` (null: the empty text) and answers its index; with `sorted` it goes after
    // every item whose folded text does not order after it.
    int Add(const char* text, bool sorted);
    // Inserts `text` at `at` (-1: at the end) and answers its index; CB_ERR for a place outside
    // the items.
    int Insert(INT_PTR at, const char* text);
    void Erase(size_t index) {
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void Clear() { m_items.clear(); }

    // The item after `start` (wrapping; -1: from the first) that equals `text`, or whose start
    // is `text` when `prefix`, ignoring case. CB_ERR when none does.
    int Find(WPARAM start, const char* text, bool prefix) const;

private:
    std::vector<ComboItem> m_items;
};

} // namespace qx::controls
