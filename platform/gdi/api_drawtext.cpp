// DrawTextA: formatted text in a rectangle (lines, word breaks, alignment, mnemonics,
// ellipsis, measuring).
#include "textrun.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace qx::gdi;

namespace {

// One output line after markers are removed. The offset refers to this text, not to the caller's
// string, so code that cuts the text must adjust or clear it.
struct Line {
    std::string text;
    long underline = -1; // byte offset of the mnemonic character, or -1
};

// Strips mnemonic markers: "&x" marks x, "&&" is "&". The last marked character wins.
Line StripPrefixes(std::string_view raw, UINT format) {
    Line line;
    if (format & DT_NOPREFIX) {
        line.text.assign(raw);
        return line;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&' && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != '&')
                line.underline = long(line.text.size());
        } else if (raw[i] == '&') {
            continue;
        }
        line.text.push_back(raw[i]);
    }
    if (format & DT_HIDEPREFIX)
        line.underline = -1;
    return line;
}

std::string ExpandTabs(std::string_view s) {
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\t') {
            size_t spaces = 8 - column % 8;
            out.append(spaces, ' ');
            column += spaces;
            continue;
        }
        out.push_back(s[i]);
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++column;
    }
    return out;
}

int WidthOf(FontInstance& font, std::string_view s) {
    return LayoutText(font, s).width;
}

// Splits a paragraph into lines no wider than `width`, breaking after spaces; a word wider
// than the rectangle stays whole on its own line.
void wrap(FontInstance& font, const Line& para, int width, std::vector<Line>& out) {
    const std::string& s = para.text;
    size_t start = 0;
    while (true) {
        size_t end = s.size();
        if (WidthOf(font, std::string_view(s).substr(start)) > width) {
            size_t best = std::string::npos;
            for (size_t i = start; i < s.size(); ++i) {
                if (s[i] != ' ')
                    continue;
                if (WidthOf(font, std::string_view(s).substr(start, i - start)) > width)
                    break;
                best = i;
            }
            if (best == std::string::npos) {
                size_t next = s.find(' ', start);
                best = next == std::string::npos ? s.size() : next;
            }
            end = best;
        }
        Line line;
        line.text = s.substr(start, end - start);
        if (para.underline >= long(start) && para.underline < long(end))
            line.underline = para.underline - long(start);
        out.push_back(std::move(line));
        size_t next = end;
        while (next < s.size() && s[next] == ' ')
            ++next;
        if (next >= s.size())
            break;
        start = next;
    }
}

// Cuts the line so that it and "..." fit `width`, on a character boundary.
void ellipsize(FontInstance& font, Line& line, int width) {
    if (WidthOf(font, line.text) <= width)
        return;
    const int dots = WidthOf(font, "...");
    TextRun run = LayoutText(font, line.text);
    size_t keep = 0;
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        int end = i + 1 < run.glyphs.size() ? run.x[i + 1] : run.width;
        if (end + dots > width)
            break;
        keep = i + 1 < run.glyphs.size() ? run.offset[i + 1] : line.text.size();
    }
    line.text = line.text.substr(0, keep) + "...";
    if (line.underline >= long(keep))
        line.underline = -1;
}

} // namespace

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    auto dc = DcOf(hdc);
    if (!dc)
        return 0;
    if (!lprc || (!lpchText && cchText != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = cchText < 0 ? std::strlen(lpchText) : size_t(cchText);
    std::string_view text(lpchText ? lpchText : "", length);
    auto font = dc->SelectedFontInstance();
    const auto& m = font->metrics();
    const int lineHeight = font->height() + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const RECT rect = ClampRect(*lprc);
    const int width = rect.right - rect.left;
    const bool single = format & DT_SINGLELINE;

    // 1. Paragraphs at line breaks (a single line drops the breaks).
    std::vector<std::string> paragraphs;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            if (!single) {
                paragraphs.push_back(current);
                current.clear();
                if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            }
            continue;
        }
        current.push_back(ch);
    }
    paragraphs.push_back(current);

    // 2. Lines: mnemonics stripped, tabs expanded, words wrapped, ellipsis applied.
    std::vector<Line> lines;
    for (const std::string& p : paragraphs) {
        Line para = StripPrefixes((format & DT_EXPANDTABS) ? ExpandTabs(p) : p, format);
        if ((format & DT_WORDBREAK) && !single)
            wrap(*font, para, width, lines);
        else
            lines.push_back(std::move(para));
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (Line& line : lines)
            ellipsize(*font, line, width);

    // 3. Vertical placement: only a single line is centred or bottom-aligned.
    const int total = ClampCoord(static_cast<long long>(lineHeight) * (long long)lines.size());
    int top = rect.top;
    if (single && (format & DT_VCENTER))
        top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rect.bottom - lineHeight;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, WidthOf(*font, line.text));
        lprc->right = rect.left + widest;
        lprc->bottom = rect.top + total;
        return total;
    }

    // 4. Each line, aligned, clipped to the rectangle unless DT_NOCLIP.
    DcState& st = dc->state();
    DeviceContext::WriteLock writing;
    Canvas canvas = dc->drawTarget(writing);
    RectList clip = dc->clip();
    if (!(format & DT_NOCLIP))
        clip = intersect(clip, dc->ToCanvas(rect));
    uint32_t bk = ForCanvas(canvas, ToPixel(st.bkColor));
    uint32_t fg = ForCanvas(canvas, ToPixel(st.textColor));
    int y = top;
    for (const Line& line : lines) {
        TextRun run = LayoutText(*font, line.text);
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (width - run.width) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - run.width;
        int cx = ClampCoord(0LL + x + dc->OffsetX()), cy = ClampCoord(0LL + y + dc->OffsetY());
        if (st.bkMode == OPAQUE)
            FillArea(canvas, clip, RectFromSize(cx, cy, run.width, font->height()), bk);
        int baseline = cy + m.ascent;
        DrawRun(canvas, clip, run, cx, baseline, st.textColor);
        if (line.underline >= 0) {
            for (size_t i = 0; i < run.glyphs.size(); ++i) {
                if (run.offset[i] != size_t(line.underline))
                    continue;
                int ux = cx + run.x[i];
                int uy = baseline + m.underlinePosition;
                FillArea(canvas, clip,
                         RECT{ux, uy, ux + run.glyphs[i]->advance, uy + m.underlineThickness}, fg);
            }
        }
        y = ClampCoord(0LL + y + lineHeight);
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rect.top + lineHeight;
    return total;
}
