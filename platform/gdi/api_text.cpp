// Text output, measuring and font metrics.
#include "raster.h"
#include "textrun.h"

#include <algorithm>
#include <cstring>

using namespace qx::gdi;

// Draws and measures text with the font selected in a device context. Drawing and extent calls
// both send their bytes through LayoutText, so measured widths and drawn widths come from the same
// layout. ExtTextOutA places the run from the alignment flags, narrows the clip, fills backgrounds
// and then draws glyphs and lines on top, an order the picture depends on. The simpler output and
// extent calls forward to the fuller ones, while the metrics and face calls combine font data with
// the LOGFONT the font was made from.
BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                        UINT c, const INT* lpDx) {
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    // A null string is fine with count 0, which lets a caller fill just the rectangle. The upper
    // limit also catches negative counts that were cast to UINT.
    if ((c > 0 && !lpString) || c > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState& st = dc->state();
    auto font = dc->SelectedFontInstance();
    const auto& m = font->metrics();
    TextRun run = LayoutText(*font, std::string_view(lpString ? lpString : "", c), lpDx);

    // 1. Where the text goes: the alignment picks the reference point.
    UINT align = st.textAlign;
    // The stored position replaces the x and y arguments completely.
    if (align & TA_UPDATECP) {
        x = st.position.x;
        y = st.position.y;
    }
    long long left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it needs the full comparison and must be tested
    // first. With x 100 and width 40, left is 80 when centred and 60 when right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        left = 0LL + x - run.width / 2;
    else if (align & TA_RIGHT)
        left = 0LL + x - run.width;
    long long top = y;
    // The same overlap exists here: TA_BASELINE includes the TA_BOTTOM bit.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = 0LL + y - m.ascent;
    else if (align & TA_BOTTOM)
        top = 0LL + y - m.ascent - m.descent;
    // Moves the position past the text: from 100 with width 40 to 140, or to 60 when
    // right-aligned. Centred text leaves it alone, and y does not change.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) != TA_CENTER)
            st.position.x =
                ClampCoord((align & TA_RIGHT) ? 0LL + x - run.width : 0LL + x + run.width);
    }

    // 2. The clip: the DC's, narrowed to the rectangle for ETO_CLIPPED.
    DeviceContext::WriteLock writing;
    Canvas canvas = dc->drawTarget(writing);
    // A copy, so narrowing it for this call leaves the context's clip unchanged.
    RectList clip = dc->clip();
    if (lprect && (options & ETO_CLIPPED))
        clip = intersect(clip, dc->ToCanvas(*lprect));

    // 3. Backgrounds: the rectangle for ETO_OPAQUE, the text cell in OPAQUE mode.
    uint32_t bk = ForCanvas(canvas, ToPixel(st.bkColor));
    // The context's clip is enough here, because the filled area is the rectangle itself.
    if (lprect && (options & ETO_OPAQUE))
        FillArea(canvas, dc->clip(), dc->ToCanvas(*lprect), bk);
    // Skipped when the rectangle was just filled, since that fill takes the place of the text
    // cell.
    if (st.bkMode == OPAQUE && !(lprect && (options & ETO_OPAQUE)))
        FillArea(canvas, clip, dc->ToCanvas(RectFromSize(left, top, run.width, font->height())),
                 bk);

    // 4. The glyphs, then underline and strike-out lines across the run.
    int cx = ClampCoord(left + dc->OffsetX());
    int baseline = ClampCoord(top + m.ascent + dc->OffsetY());
    DrawRun(canvas, clip, run, cx, baseline, st.textColor);
    const LOGFONTA& lf = st.font->LogFont();
    uint32_t fg = ForCanvas(canvas, ToPixel(st.textColor));
    if (lf.lfUnderline) {
        // Rows grow downwards, so the underline offset is added and the strike-out offset below is
        // subtracted. With baseline 50, offsets 2 and 5 give rows 52 and 45.
        int uy = baseline + m.underlinePosition;
        FillArea(canvas, clip, RectFromSize(cx, uy, run.width, m.underlineThickness), fg);
    }
    if (lf.lfStrikeOut) {
        int sy = baseline - m.strikeoutPosition;
        FillArea(canvas, clip, RectFromSize(cx, sy, run.width, m.underlineThickness), fg);
    }
    return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    // Checked before the cast, which would turn -1 into a huge unsigned count.
    if (c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                                  LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize) {
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    if (cchString < 0 || (cchString > 0 && !lpszString) || !lpSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = dc->SelectedFontInstance();
    size_t n = size_t(cchString);
    TextRun run = LayoutText(*font, std::string_view(lpszString ? lpszString : "", n));
    lpSize->cx = run.width;
    lpSize->cy = font->height();
    if (lpnFit || lpnDx) {
        // Holds one running width per byte, not per character, so lpnDx must have room for
        // cchString entries.
        std::vector<int> extents = ByteExtents(run, n);
        if (lpnDx)
            std::copy(extents.begin(), extents.end(), lpnDx);
        if (lpnFit) {
            int fit = 0;
            // Counts leading bytes up to the first that goes past the limit: extents 7, 14, 21
            // with a maximum of 15 give 2.
            while (size_t(fit) < n && extents[size_t(fit)] <= nMaxExtent)
                ++fit;
            *lpnFit = fit;
        }
    }
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    // With both output pointers null, the maximum extent of 0 is not used.
    return GetTextExtentExPointA(hdc, lpString, c, 0, nullptr, nullptr, psizl);
}

BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    return GetTextExtentExPointA(hdc, lpString, c, 0, nullptr, nullptr, psizl);
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
    auto dc = DcOf(hdc);
    if (!dc || !lptm)
        return FALSE;
    auto font = dc->SelectedFontInstance();
    const auto& m = font->metrics();
    const LOGFONTA& lf = dc->state().font->LogFont();
    TEXTMETRICA tm{};
    tm.tmAscent = m.ascent;
    tm.tmDescent = m.descent;
    tm.tmHeight = m.ascent + m.descent;
    tm.tmInternalLeading = m.internalLeading;
    tm.tmExternalLeading = m.externalLeading;
    tm.tmAveCharWidth = m.aveCharWidth;
    tm.tmMaxCharWidth = m.maxCharWidth;
    // Weight 0 means no preference in a LOGFONT, so it is reported as normal weight.
    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 0xFF : 0;
    tm.tmUnderlined = lf.lfUnderline ? 0xFF : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 0xFF : 0;
    BYTE family = lf.lfPitchAndFamily & 0xF0;
    // TMPF_FIXED_PITCH is named backwards in the Windows API: the bit is set for variable-width
    // fonts. A font created without a family is reported as FF_SWISS.
    tm.tmPitchAndFamily = BYTE((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (family ? family : FF_SWISS));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    *lptm = tm;
    return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    auto dc = DcOf(hdc);
    if (!dc)
        return 0;
    const LOGFONTA& lf = dc->state().font->LogFont();
    // A font created without a name reports this default, so the answer is not an empty string.
    const char* face = lf.lfFaceName[0] ? lf.lfFaceName : "MS Sans Serif";
    int length = int(strnlen(face, LF_FACESIZE - 1));
    // Counts the terminating null: the 13 letters and spaces of the default name give 14.
    if (!lpName)
        return length + 1;
    if (c <= 0)
        return 0;
    // Keeps one byte for the null. A c of 5 copies 4 characters and returns 5.
    int n = std::min(length, c - 1);
    std::memcpy(lpName, face, size_t(n));
    lpName[n] = '\0';
    return n + 1;
}

BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    auto dc = DcOf(hdc);
    // The order check comes before the subtraction, which would wrap if iLast were smaller. The
    // limits allow at most 65,536 widths, and the buffer must hold iLast - iFirst + 1 of them.
    if (!dc || !lpBuffer || iLast < iFirst || iLast > 0x10FFFF || iLast - iFirst >= 0x10000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = dc->SelectedFontInstance();
    std::vector<char32_t> cps;
    for (UINT cp = iFirst; cp <= iLast; ++cp)
        cps.push_back(char32_t(cp));
    std::vector<const Glyph*> glyphs;
    // Fetches the whole range in one call; the widths are then stored by position, so glyphs must
    // match the order of cps.
    font->glyphs(cps, glyphs);
    for (size_t i = 0; i < glyphs.size(); ++i)
        lpBuffer[i] = glyphs[i]->advance;
    return TRUE;
}

BOOL WINAPI GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return GetCharWidth32A(hdc, iFirst, iLast, lpBuffer);
}
