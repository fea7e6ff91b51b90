// The rows of a list view: the texts of every column, image, item data and state.
#include "listview_model.h"

#include "casefold.h"

#include <algorithm>
#include <cstring>

namespace qx::controls {

// Stores rows whose text vectors may be shorter than the number of columns. Text supplies one
// shared empty string for the missing entries, SetText grows the vector on demand, and the column
// operations shift only rows that reach the column. Find relies on this too, reading column 0 even
// of a row without texts.
const std::string& ListRow::Text(int subItem) const {
    static const std::string empty;
    return subItem >= 0 && static_cast<size_t>(subItem) < texts.size()
               ? texts[static_cast<size_t>(subItem)]
               : empty;
}

void ListRow::SetText(int subItem, const char* text) {
    if (subItem < 0) {
        return;
    }
    if (texts.size() <= static_cast<size_t>(subItem)) {
        texts.resize(static_cast<size_t>(subItem) + 1);
    }
    // LPSTR_TEXTCALLBACKA is a marker value, not an address to read from, so it is stored as empty
    // text just as null is.
    const bool usable = text != nullptr && text != LPSTR_TEXTCALLBACKA;
    texts[static_cast<size_t>(subItem)] = usable ? text : "";
}

int ListModel::Insert(int index, ListRow row) {
    index = std::clamp(index, 0, static_cast<int>(m_rows.size()));
    m_rows.insert(m_rows.begin() + index, std::move(row));
    return index;
}

void ListModel::InsertColumn(int column) {
    for (ListRow& row : m_rows) {
        // Shorter rows already read as empty here. Inserting at 1 turns {a, b} into {a, "", b};
        // inserting at 2 leaves it alone.
        if (static_cast<size_t>(column) < row.texts.size()) {
            row.texts.insert(row.texts.begin() + column, std::string());
        }
    }
}

void ListModel::DeleteColumn(int column) {
    for (ListRow& row : m_rows) {
        if (static_cast<size_t>(column) < row.texts.size()) {
            row.texts.erase(row.texts.begin() + column);
        }
    }
}

bool TextEqualsIgnoringCase(const std::string& text, const char* pattern, bool prefix) {
    return prefix ? qx::text::StartsWithFolded(text, pattern)
                  : qx::text::EqualsFolded(text, pattern);
}

int ListModel::Find(int start, const LVFINDINFOA& info) const {
    const int count = static_cast<int>(m_rows.size());
    if (count == 0) {
        return -1;
    }
    const bool byString = (info.flags & (LVFI_STRING | LVFI_PARTIAL)) != 0;
    if (byString && info.psz == nullptr) {
        return -1;
    }
    // The search begins after `start`. With 4 rows, start 2 and LVFI_WRAP it visits 3, 0, 1, 2, so
    // the start row comes last; without wrapping it visits only 3.
    const int first = start < 0 || start >= count ? 0 : start + 1;
    const int steps = (info.flags & LVFI_WRAP) ? count : count - first;
    for (int k = 0; k < steps; ++k) {
        const int index = (first + k) % count;
        const ListRow& row = m_rows[static_cast<size_t>(index)];
        // Item data takes precedence: when LVFI_PARAM is set, the text is not compared even if a
        // string flag is present.
        if (info.flags & LVFI_PARAM) {
            if (row.param == info.lParam) {
                return index;
            }
        } else if (byString && TextEqualsIgnoringCase(row.Text(0), info.psz,
                                                      (info.flags & LVFI_PARTIAL) != 0)) {
            return index;
        }
    }
    return -1;
}

} // namespace qx::controls
