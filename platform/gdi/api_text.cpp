// Text output, measuring and font metrics.
#include "raster.h"
#include "textrun.h"

#include <algorithm>
#include <cstring>

using namespace qx::gdi;

// Draws, measures and describes text with the font selected in a DC. Drawing and measuring share
// layoutText, which turns the bytes into a TextRun, so measured and drawn widths come from the
// same layout. ExtTextOutA does the drawing in order: alignment, clip, background, glyphs, lines;
// backgrounds must come first or they would cover the glyphs. TextOutA and the shorter extent
// functions forward to the full versions with neutral arguments.
BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                        UINT c, const INT* lpDx) {
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    // A negative length converted to UINT exceeds 0x7FFFFFFF and is refused here. A null string is
    // fine when c is 0.
    if ((c > 0 && !lpString) || c > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState& st = dc->state();
    auto font = dc->fontInstance();
    const auto& m = font->metrics();
    TextRun run = layoutText(*font, std::string_view(lpString ? lpString : "", c), lpDx);

    // 1. Where the text goes: the alignment picks the reference point.
    UINT align = st.textAlign;
    // With TA_UPDATECP the x and y arguments are ignored in favour of the DC's current position.
    if (align & TA_UPDATECP) {
        x = st.position.x;
        y = st.position.y;
    }
    // Kept in 64 bits so that subtracting the width cannot overflow; clampCoord brings the result
    // back to int later.
    long long left = x;
    // TA_CENTER is 6 and contains the TA_RIGHT bit, 2, so it is compared whole and tested first.
    // With x 100 and width 41, centring gives left 80.
    if ((align & TA_CENTER) == TA_CENTER)
        left = 0LL + x - run.width / 2;
    else if (align & TA_RIGHT)
        left = 0LL + x - run.width;
    long long top = y;
    // The same overlap: TA_BASELINE is 24 and contains TA_BOTTOM, 8.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = 0LL + y - m.ascent;
    else if (align & TA_BOTTOM)
        top = 0LL + y - m.ascent - m.descent;
    if (align & TA_UPDATECP) {
        // The position moves past the text: from 100 with width 40 it goes to 140, or to 60 when
        // right-aligned. Centred text leaves it alone.
        if ((align & TA_CENTER) != TA_CENTER)
            st.position.x =
                clampCoord((align & TA_RIGHT) ? 0LL + x - run.width : 0LL + x + run.width);
    }

    // 2. The clip: the DC's, narrowed to the rectangle for ETO_CLIPPED.
    Canvas canvas = dc->canvas();
    RectList clip = dc->clip();
    if (lprect && (options & ETO_CLIPPED))
        clip = intersect(clip, dc->toCanvas(*lprect));

    // 3. Backgrounds: the rectangle for ETO_OPAQUE, the text cell in OPAQUE mode.
    uint32_t bk = forCanvas(canvas, toPixel(st.bkColor));
    if (lprect && (options & ETO_OPAQUE))
        fillArea(canvas, dc->clip(), dc->toCanvas(*lprect), bk);
    // Skipped when ETO_OPAQUE has already filled the rectangle, even if the text reaches beyond
    // it.
    if (st.bkMode == OPAQUE && !(lprect && (options & ETO_OPAQUE)))
        fillArea(canvas, clip, dc->toCanvas(rectFromSize(left, top, run.width, font->height())),
                 bk);

    // 4. The glyphs, then underline and strike-out lines across the run.
    int cx = clampCoord(left + dc->offsetX());
    int baseline = clampCoord(top + m.ascent + dc->offsetY());
    drawRun(canvas, clip, run, cx, baseline, st.textColor);
    const LOGFONTA& lf = st.font->logFont();
    uint32_t fg = forCanvas(canvas, toPixel(st.textColor));
    if (lf.lfUnderline) {
        // Canvas y grows downwards, so the underline offset is added and the strike-out offset
        // below is subtracted. With baseline 50, offsets 2 and 5 give 52 and 45.
        int uy = baseline + m.underlinePosition;
        fillArea(canvas, clip, rectFromSize(cx, uy, run.width, m.underlineThickness), fg);
    }
    if (lf.lfStrikeOut) {
        int sy = baseline - m.strikeoutPosition;
        fillArea(canvas, clip, rectFromSize(cx, sy, run.width, m.underlineThickness), fg);
    }
    return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    // Checked before the conversion to UINT below.
    if (c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                                  LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize) {
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (cchString < 0 || (cchString > 0 && !lpszString) || !lpSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = dc->fontInstance();
    size_t n = size_t(cchString);
    TextRun run = layoutText(*font, std::string_view(lpszString ? lpszString : "", n));
    lpSize->cx = run.width;
    lpSize->cy = font->height();
    // The extents per byte are worked out only if the caller wants them.
    if (lpnFit || lpnDx) {
        std::vector<int> extents = byteExtents(run, n);
        // Writes the extents of the whole string, not just of the part that fits, so the buffer
        // must be sized for cchString.
        if (lpnDx)
            std::copy(extents.begin(), extents.end(), lpnDx);
        if (lpnFit) {
            int fit = 0;
            // Counts leading bytes whose extent is within the limit: extents 8, 16, 24 with a
            // limit of 20 give 2.
            while (size_t(fit) < n && extents[size_t(fit)] <= nMaxExtent)
                ++fit;
            *lpnFit = fit;
        }
    }
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    return GetTextExtentExPointA(hdc, lpString, c, 0, nullptr, nullptr, psizl);
}

BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    return GetTextExtentExPointA(hdc, lpString, c, 0, nullptr, nullptr, psizl);
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
    auto dc = dcOf(hdc);
    if (!dc || !lptm)
        return FALSE;
    auto font = dc->fontInstance();
    const auto& m = font->metrics();
    const LOGFONTA& lf = dc->state().font->logFont();
    TEXTMETRICA tm{};
    tm.tmAscent = m.ascent;
    tm.tmDescent = m.descent;
    tm.tmHeight = m.ascent + m.descent;
    tm.tmInternalLeading = m.internalLeading;
    tm.tmExternalLeading = m.externalLeading;
    tm.tmAveCharWidth = m.aveCharWidth;
    tm.tmMaxCharWidth = m.maxCharWidth;
    // Weight 0 means no preference and is reported as FW_NORMAL, 400.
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
    // TMPF_FIXED_PITCH works in reverse: the bit is set for fonts of variable pitch. Such a font
    // with no family given yields 1 + 2 + 4 + 0x20 = 0x27.
    tm.tmPitchAndFamily = BYTE((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (family ? family : FF_SWISS));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    *lptm = tm;
    return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    auto dc = dcOf(hdc);
    if (!dc)
        return 0;
    const LOGFONTA& lf = dc->state().font->logFont();
    // This is the name asked for in the LOGFONT, with a fixed fallback when none was given.
    const char* face = lf.lfFaceName[0] ? lf.lfFaceName : "MS Sans Serif";
    int length = int(strnlen(face, LF_FACESIZE - 1));
    // A null buffer asks for the size, terminator included: "Arial" gives 6.
    if (!lpName)
        return length + 1;
    if (c <= 0)
        return 0;
    // Leaves room for the terminator: with c 4, "Arial" becomes "Ari" and the result is 4.
    int n = std::min(length, c - 1);
    std::memcpy(lpName, face, size_t(n));
    lpName[n] = '\0';
    return n + 1;
}

BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    auto dc = dcOf(hdc);
    // Reversed ranges are refused before the subtraction, so it cannot wrap. At most 65536
    // characters are measured per call.
    if (!dc || !lpBuffer || iLast < iFirst || iLast > 0x10FFFF || iLast - iFirst >= 0x10000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = dc->fontInstance();
    std::vector<char32_t> cps;
    for (UINT cp = iFirst; cp <= iLast; ++cp)
        cps.push_back(char32_t(cp));
    std::vector<const Glyph*> glyphs;
    font->glyphs(cps, glyphs);
    // One width per character, in order, so lpBuffer needs iLast - iFirst + 1 entries; 'A' to 'C'
    // fills three.
    for (size_t i = 0; i < glyphs.size(); ++i)
        lpBuffer[i] = glyphs[i]->advance;
    return TRUE;
}

BOOL WINAPI GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return GetCharWidth32A(hdc, iFirst, iLast, lpBuffer);
}
