// CQXReportList's sort: a quick sort whose partitioning runs on what the rows hold, read once,
// after which every row that changes place is written there once through the list's own item
// messages.
#include "CQXReportList.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

// One row of a range being sorted, as read before the sort: the row it stood in, its image,
// item data and state (mask 0xff0f), and where its texts lie in the sort's text store: its
// text in the sort column first, then its other texts in column order, each zero-terminated.
// The first 8 bytes of the sort column's text are kept in the key as well (big-endian, zero
// after the text's end), so that most comparisons need not reach the texts.
struct SORTKEY {
    uint64_t nPrefix;
    size_t nTexts;
    LPARAM lParam;
    int nRow;
    int iImage;
    UINT state;
};

constexpr size_t kPrefixBytes = sizeof(uint64_t);

// What moves with a row besides its texts: image, item data and state (focused, selected,
// cut, drop-highlighted, overlay and state image).
constexpr UINT kItemMask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
constexpr UINT kStateMask = 0xff0f;

uint64_t PrefixOf(const char* pszText) {
    uint64_t nPrefix = 0;
    for (size_t i = 0; i < kPrefixBytes && pszText[i] != '\0'; ++i)
        nPrefix |= uint64_t{static_cast<unsigned char>(pszText[i])} << (8 * (kPrefixBytes - 1 - i));
    return nPrefix;
}

// The texts a sort reads, one after another, each zero-terminated. Texts are named by their
// offset, which stays valid while more are added.
class TextStore {
public:
    // Adds the text of (nRow, nColumn) as GetItemText gives it.
    void Add(const CListCtrl& list, int nRow, int nColumn) {
        char buffer[kReadBuffer];
        list.GetItemText(nRow, nColumn, buffer, static_cast<int>(sizeof buffer));
        AddRead(list, nRow, nColumn, buffer);
    }
    // Adds the text of (nRow, nColumn) that was read into a buffer of kReadBuffer bytes.
    void AddRead(const CListCtrl& list, int nRow, int nColumn, const char* pszRead) {
        const size_t nLength = std::strlen(pszRead);
        // A text that fills the buffer may be longer: it is read again at its full length.
        if (nLength + 4 < kReadBuffer) {
            m_chars.append(pszRead, nLength);
        } else {
            const CString text = list.GetItemText(nRow, nColumn);
            m_chars.append(text, static_cast<size_t>(text.GetLength()));
        }
        m_chars.push_back('\0');
    }
    // The offset the next text gets.
    size_t Size() const { return m_chars.size(); }
    const char* At(size_t offset) const { return m_chars.data() + offset; }

    static constexpr size_t kReadBuffer = 256;

private:
    std::string m_chars;
};

// Texts compare as multibyte strings by character code: byte by byte as unsigned values,
// case-sensitive and without collation, which for UTF-8 is code point order. Comparing the
// prefixes first gives the same answer: they hold the first bytes in that order.
class KeyOrder {
public:
    explicit KeyOrder(const char* pszTexts) : m_pszTexts(pszTexts) {}

    int Compare(const SORTKEY& a, const SORTKEY& b) const {
        if (a.nPrefix != b.nPrefix)
            return a.nPrefix < b.nPrefix ? -1 : 1;
        // Equal prefixes with a zero byte are equal texts that ended within them.
        if ((a.nPrefix & 0xff) == 0)
            return 0;
        return std::strcmp(m_pszTexts + a.nTexts + kPrefixBytes,
                           m_pszTexts + b.nTexts + kPrefixBytes);
    }

private:
    const char* m_pszTexts;
};

// The partitioning of rows nLow..nHigh on keys[row - nFirst].
void SortRange(const KeyOrder& order, BOOL bAscending, int nLow, int nHigh,
               std::vector<SORTKEY>& keys, int nFirst) {
    auto key = [&](int nRow) -> SORTKEY& { return keys[static_cast<size_t>(nRow - nFirst)]; };
    while (nLow < nHigh) {
        int lo = nLow;
        int hi = nHigh;
        const SORTKEY pivot = key((lo + hi) / 2);
        while (lo <= hi) {
            // The scans are bounded by this range's own ends, not by the moving lo and hi.
            if (bAscending) {
                while (lo < nHigh && order.Compare(key(lo), pivot) < 0)
                    ++lo;
                while (hi > nLow && order.Compare(key(hi), pivot) > 0)
                    --hi;
            } else {
                while (lo < nHigh && order.Compare(key(lo), pivot) > 0)
                    ++lo;
                while (hi > nLow && order.Compare(key(hi), pivot) < 0)
                    --hi;
            }
            // Where the rows would be swapped their keys are, so that each key ends where its
            // row must.
            if (lo <= hi) {
                if (order.Compare(key(lo), key(hi)) != 0)
                    std::swap(key(lo), key(hi));
                ++lo;
                --hi;
            }
        }
        // nLow..hi and lo..nHigh do not overlap, so the order in which they are sorted does
        // not change the result. The smaller one is sorted by recursion and the larger one by
        // the next round of this loop, which keeps the depth within log2 of the rows.
        if (hi - nLow < nHigh - lo) {
            if (nLow < hi)
                SortRange(order, bAscending, nLow, hi, keys, nFirst);
            nLow = lo;
        } else {
            if (lo < nHigh)
                SortRange(order, bAscending, lo, nHigh, keys, nFirst);
            nHigh = hi;
        }
    }
}

// Writes the row of keys[i] to row nFirst + i, with its texts, image, item data and state;
// rows already in place are left alone.
void MoveRows(CListCtrl& list, const std::vector<SORTKEY>& keys, int nFirst, int nSortColumn,
              int nColumns, const char* pszTexts) {
    // The texts of the rows to come are fetched ahead: they lie in the store in the rows'
    // old order, so each row's are far from the last's.
    constexpr size_t kAhead = 8;
    std::vector<const char*> columnTexts(static_cast<size_t>(nColumns));
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i + kAhead < keys.size())
            __builtin_prefetch(pszTexts + keys[i + kAhead].nTexts);
        const SORTKEY& key = keys[i];
        const int nRow = nFirst + static_cast<int>(i);
        if (key.nRow == nRow)
            continue;
        const char* pszSortText = pszTexts + key.nTexts;
        const char* pszOther = pszSortText + std::strlen(pszSortText) + 1;
        for (size_t nColumn = 0; nColumn < columnTexts.size(); ++nColumn) {
            if (static_cast<int>(nColumn) == nSortColumn) {
                columnTexts[nColumn] = pszSortText;
            } else {
                columnTexts[nColumn] = pszOther;
                pszOther += std::strlen(pszOther) + 1;
            }
        }
        // The item message takes the text of column 0 along.
        for (size_t nColumn = 1; nColumn < columnTexts.size(); ++nColumn)
            list.SetItemText(nRow, static_cast<int>(nColumn), columnTexts[nColumn]);
        LVITEMA item{};
        item.mask = kItemMask;
        item.stateMask = kStateMask;
        item.iItem = nRow;
        item.pszText = const_cast<LPSTR>(columnTexts[0]);
        item.iImage = key.iImage;
        item.lParam = key.lParam;
        item.state = key.state;
        list.SetItem(&item);
    }
}

} // namespace

BOOL CQXReportList::SortRows(int nColumn, BOOL bAscending, int nLow, int nHigh) {
    const int nColumns = HeaderItemCount();
    if (nColumn >= nColumns)
        return FALSE;
    if (nHigh == -1)
        nHigh = GetItemCount() - 1;
    if (nHigh <= nLow)
        return FALSE;
    // Every row is read once, in row order; the partitioning then runs on the keys alone, so
    // comparing and exchanging needs no message to the list.
    TextStore texts;
    std::vector<SORTKEY> keys;
    keys.reserve(static_cast<size_t>(nHigh - nLow) + 1);
    for (int nRow = nLow; nRow <= nHigh; ++nRow) {
        // The item message brings the text of column 0 along.
        char szFirst[TextStore::kReadBuffer] = "";
        LVITEMA item{};
        item.mask = kItemMask;
        item.stateMask = kStateMask;
        item.iItem = nRow;
        item.pszText = szFirst;
        item.cchTextMax = static_cast<int>(sizeof szFirst);
        GetItem(&item);
        auto add = [&](int nTextColumn) {
            if (nTextColumn == 0)
                texts.AddRead(*this, nRow, 0, szFirst);
            else
                texts.Add(*this, nRow, nTextColumn);
        };
        const size_t nTexts = texts.Size();
        add(nColumn);
        for (int nOther = 0; nOther < nColumns; ++nOther) {
            if (nOther != nColumn)
                add(nOther);
        }
        keys.push_back(SORTKEY{0, nTexts, item.lParam, nRow, item.iImage, item.state});
    }
    for (SORTKEY& key : keys)
        key.nPrefix = PrefixOf(texts.At(key.nTexts));
    SortRange(KeyOrder(texts.At(0)), bAscending, nLow, nHigh, keys, nLow);
    MoveRows(*this, keys, nLow, nColumn, nColumns, texts.At(0));
    return TRUE;
}
