// The rows of a list view: the texts of every column, image, item data and state.
#pragma once

#include <commctrl.h>

#include <string>
#include <vector>

namespace qx::controls {

struct ListRow {
    std::vector<std::string> texts; // by sub-item; missing entries are empty
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
    int indent = 0;

    const std::string& Text(int subItem) const;
    void SetText(int subItem, const char* text);
};

// The rows in display order.
class ListModel {
public:
    size_t Count() const { return m_rows.size(); }
    bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < m_rows.size(); }
    ListRow& Row(int index) { return m_rows[static_cast<size_t>(index)]; }
    const ListRow& Row(int index) const { return m_rows[static_cast<size_t>(index)]; }

    // Inserts `row` at `index`, clamped to 0..Count(). Returns the index it got.
    int Insert(int index, ListRow row);
    void Erase(int index) { m_rows.erase(m_rows.begin() + index); }
    void Clear() { m_rows.clear(); }

    // A column was inserted or deleted at `column`: the texts of the later columns move.
    void InsertColumn(int column);
    void DeleteColumn(int column);

    // LVM_FINDITEMA: the first row after `start` (-1: from the first) that LVFI_PARAM or
    // LVFI_STRING (whole text, or its start with LVFI_PARTIAL, without regard to case)
    // describes; LVFI_WRAP goes on from the top. Returns -1 when none matches.
    int Find(int start, const LVFINDINFOA& info) const;

    std::vector<ListRow>& Rows() { return m_rows; }

private:
    std::vector<ListRow> m_rows;
};

// Compares two UTF-8 texts without regard to case. With `prefix`, true when `text` starts
// with `pattern` in that sense.
bool TextEqualsIgnoringCase(const std::string& text, const char* pattern, bool prefix);

} // namespace qx::controls
