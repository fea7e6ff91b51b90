// The rows of a list view: the texts of every column, image, item data and state.
#include "listview_model.h"

#include <algorithm>
#include <cstring>

namespace qx::controls {

namespace {

// Decodes one UTF-8 character at `i`, advancing `i`; a malformed byte stands for itself.
char32_t Decode(const char* s, size_t length, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    if (extra > 0 && i + static_cast<size_t>(extra) >= length) {
        extra = 0;
    }
    char32_t c = extra == 0 ? b0 : (b0 & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return c;
}

char32_t Fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') {
        return c + 32;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 32;
    }
    // Latin Extended-A pairs capitals and small letters as even and odd code points, except
    // for the run U+0139..U+0148 and U+0179..U+017E, where the capital is odd.
    if (c >= 0x100 && c <= 0x17F) {
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddCapitals ? (c & 1) : !(c & 1)) {
            return c + 1;
        }
    }
    return c;
}

} // namespace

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
    const size_t patternLength = std::strlen(pattern);
    size_t i = 0, j = 0;
    while (i < text.size() && j < patternLength) {
        if (Fold(Decode(text.data(), text.size(), i)) != Fold(Decode(pattern, patternLength, j))) {
            return false;
        }
    }
    return j == patternLength && (prefix || i == text.size());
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
    const int first = start < 0 || start >= count ? 0 : start + 1;
    const int steps = (info.flags & LVFI_WRAP) ? count : count - first;
    for (int k = 0; k < steps; ++k) {
        const int index = (first + k) % count;
        const ListRow& row = m_rows[static_cast<size_t>(index)];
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
