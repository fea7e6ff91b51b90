// CQXViewForm: long paths shortened with "..." to fit a control.
#include "QXViewForm.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <afxwin.h>

#include "utf8.h"

namespace {

// Byte offsets of the characters of a UTF-8 text, and its length as the last entry, so that
// cuts never split a character (a bad byte's character included).
std::vector<int> CharacterStarts(const CString& strText) {
    std::vector<int> starts;
    const std::string_view text(strText, static_cast<size_t>(strText.GetLength()));
    for (size_t i = 0; i < text.size(); i = qx::text::utf8::Next(text, i))
        starts.push_back(static_cast<int>(i));
    starts.push_back(static_cast<int>(text.size()));
    return starts;
}

// The width of the text in the device context, as it is (no font selected).
LONG TextWidth(HDC hDC, const CString& strText, LONG* plHeight = nullptr) {
    SIZE size{};
    GetTextExtentPoint32A(hDC, strText, strText.GetLength(), &size);
    if (plHeight)
        *plHeight = size.cy;
    return size.cx;
}

} // namespace

CString CQXViewForm::AbbreviatePath(CString strText, int nMaxLength) {
    // Nothing fits a limit below 4; a text shorter than the limit stays whole.
    if (nMaxLength < 4 || strText.IsEmpty())
        return CString();
    const std::vector<int> starts = CharacterStarts(strText);
    const int nLength = static_cast<int>(starts.size()) - 1;
    if (nLength < nMaxLength)
        return strText;
    const auto left = [&](int nChars) { return strText.Left(starts[nChars]); };
    const auto right = [&](int nChars) { return strText.Mid(starts[nLength - nChars]); };

    // The last path separator; the first character is never taken for one.
    int nSeparator = -1;
    for (int i = nLength - 1; i >= 1 && nSeparator < 0; --i) {
        const char ch = strText[starts[i]];
        if (ch == '\\' || ch == '/' || ch == ':')
            nSeparator = i;
    }
    const int nTail = nSeparator < 0 ? 0 : nLength - 1 - nSeparator;

    // The head, "..." and the last path part where that part fits, else the text's last
    // characters, one fewer than the limit.
    if (nSeparator >= 0 && nTail != 0 && nTail + 3 < nMaxLength) {
        const int nKeep = std::max((nMaxLength - 1) / 2, nTail);
        const int nHead = nMaxLength - nKeep - 4;
        return (nHead > 0 ? left(nHead) : CString()) + "..." + right(nKeep + 1);
    }
    // Those last characters would begin inside the last path part: the part's beginning and
    // "..." in the same room, so that a cut name is never shown as if it were whole.
    if (nSeparator >= 0 && nMaxLength - 1 < nTail) {
        const int nFrom = starts[nSeparator + 1];
        return strText.Mid(nFrom, starts[nSeparator + 1 + nMaxLength - 4] - nFrom) + "...";
    }
    return right(nMaxLength - 1);
}

void CQXViewForm::FitPathToControl(CWnd* pControl, CString strText) {
    if (!pControl)
        return;
    // The text's extent against the control's client area: the text fits when its width times
    // the area's height stays within one line's height times the area's width.
    CDC* pDC = pControl->GetDC();
    const HDC hDC = pDC ? pDC->m_hDC : nullptr;
    LONG lTextHeight = 0;
    const long long llTextWidth = TextWidth(hDC, strText, &lTextHeight);
    RECT rcClient{};
    pControl->GetClientRect(&rcClient);
    const long long llW = rcClient.right, llH = rcClient.bottom;
    const long long llCapacity = lTextHeight * llW;
    const auto fits = [&](long long llWidth) { return llWidth * llH <= llCapacity; };

    // A first guess at the length from the ratio of capacity to width. A control without height has
    // nothing to fit against: it shows the whole text.
    CString strShown = strText;
    const int nLength = static_cast<int>(CharacterStarts(strText).size()) - 1;
    if (llTextWidth != 0 && llH > 0) {
        int n = static_cast<int>(static_cast<double>(nLength) * static_cast<double>(llCapacity) /
                                 static_cast<double>(llTextWidth) / static_cast<double>(llH));
        if (n < nLength) {
            // Grows while the next candidate fits, else shrinks until one fits; the
            // direction changes at most once, and every limit below 4 gives the empty text,
            // which fits.
            strShown = AbbreviatePath(strText, n);
            long long llWidth = TextWidth(hDC, strShown);
            int nStep = llWidth * llH < llCapacity ? 1 : -1;
            bool bReversed = nStep < 0;
            for (;;) {
                if (nStep < 0 && fits(llWidth))
                    break;
                n += nStep;
                strShown = AbbreviatePath(strText, n);
                llWidth = TextWidth(hDC, strShown);
                if (!fits(llWidth) && !bReversed) {
                    nStep = -nStep;
                    bReversed = true;
                }
            }
        }
    }
    pControl->SetWindowText(strShown);
    if (pDC)
        pControl->ReleaseDC(pDC);
}
