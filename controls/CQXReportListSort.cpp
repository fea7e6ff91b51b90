// CQXReportList's sort: a quick sort over the list's rows that moves whole rows through the
// list's own item messages.
#include "CQXReportList.h"

#include <cstring>
#include <utility>

namespace {

// Texts compare as multibyte strings by character code: byte by byte as unsigned values,
// case-sensitive and without collation, which for UTF-8 is code point order.
int CompareText(const CString& a, const CString& b) {
    return std::strcmp(a, b);
}

} // namespace

BOOL CQXReportList::SortRows(int nColumn, BOOL bAscending, int nLow, int nHigh) {
    if (nColumn >= HeaderItemCount())
        return FALSE;
    if (nHigh == -1)
        nHigh = GetItemCount() - 1;
    if (nHigh <= nLow)
        return FALSE;
    // The column's texts are read once; every swap below keeps them in step with the rows,
    // so comparing needs no message to the list.
    std::vector<CString> texts;
    texts.reserve(static_cast<size_t>(nHigh - nLow) + 1);
    for (int nRow = nLow; nRow <= nHigh; ++nRow)
        texts.push_back(GetItemText(nRow, nColumn));
    SortRange(bAscending, nLow, nHigh, texts, nLow);
    return TRUE;
}

void CQXReportList::SortRange(BOOL bAscending, int nLow, int nHigh, std::vector<CString>& texts,
                              int nFirst) {
    auto text = [&](int nRow) -> const CString& {
        return texts[static_cast<size_t>(nRow - nFirst)];
    };
    while (nLow < nHigh) {
        int lo = nLow;
        int hi = nHigh;
        const CString pivot = text((lo + hi) / 2);
        while (lo <= hi) {
            // The scans are bounded by this range's own ends, not by the moving lo and hi.
            if (bAscending) {
                while (lo < nHigh && CompareText(text(lo), pivot) < 0)
                    ++lo;
                while (hi > nLow && CompareText(text(hi), pivot) > 0)
                    --hi;
            } else {
                while (lo < nHigh && CompareText(text(lo), pivot) > 0)
                    ++lo;
                while (hi > nLow && CompareText(text(hi), pivot) < 0)
                    --hi;
            }
            if (lo <= hi) {
                if (CompareText(text(lo), text(hi)) != 0) {
                    SwapRows(lo, hi);
                    std::swap(texts[static_cast<size_t>(lo - nFirst)],
                              texts[static_cast<size_t>(hi - nFirst)]);
                }
                ++lo;
                --hi;
            }
        }
        // nLow..hi and lo..nHigh do not overlap, so the order in which they are sorted does
        // not change the result. The smaller one is sorted by recursion and the larger one by
        // the next round of this loop, which keeps the depth within log2 of the rows.
        if (hi - nLow < nHigh - lo) {
            if (nLow < hi)
                SortRange(bAscending, nLow, hi, texts, nFirst);
            nLow = lo;
        } else {
            if (lo < nHigh)
                SortRange(bAscending, lo, nHigh, texts, nFirst);
            nHigh = hi;
        }
    }
}

void CQXReportList::SwapRows(int a, int b) {
    const int nColumns = HeaderItemCount();
    std::vector<CString> keptTexts;
    keptTexts.reserve(static_cast<size_t>(nColumns > 0 ? nColumns : 0));
    for (int nColumn = 0; nColumn < nColumns; ++nColumn)
        keptTexts.push_back(GetItemText(a, nColumn));

    LVITEMA itemA{};
    itemA.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    itemA.stateMask = 0xff0f;
    itemA.iItem = a;
    LVITEMA itemB = itemA;
    itemB.iItem = b;
    GetItem(&itemA);
    GetItem(&itemB);

    for (int nColumn = 0; nColumn < nColumns; ++nColumn)
        SetItemText(a, nColumn, GetItemText(b, nColumn));
    itemB.iItem = a;
    SetItem(&itemB);

    for (int nColumn = 0; nColumn < nColumns; ++nColumn)
        SetItemText(b, nColumn, keptTexts[static_cast<size_t>(nColumn)]);
    itemA.iItem = b;
    SetItem(&itemA);
}
