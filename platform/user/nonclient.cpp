// Frame widths, non-client hit-testing and the classic frame: border, caption, scroll bars.
#include "nonclient.h"

#include "menu.h"
#include "window_manager.h"

#include <algorithm>

namespace qx::user {

namespace {

// WS_CAPTION is made of the two bits WS_BORDER and WS_DLGFRAME, so the result is compared with the
// full mask. A plain non-zero test would give a caption to a window that has only WS_BORDER.
bool HasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The first match wins. WS_BORDER is tested last because a caption contains that bit and would
// otherwise get the thin border. The one width returned serves all four sides, and FrameInsets,
// MenuBarRect and NcPaint share it, so layout and painting move together when it changes.
int FrameWidth(DWORD style, DWORD exStyle) {
    if (HasCaption(style) || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// The two edge styles add up when both are set. NcPaint draws the same edges one inside the other,
// so a new edge style has to be added in both places.
int EdgeWidth(DWORD exStyle) {
    int w = 0;
    if (exStyle & WS_EX_CLIENTEDGE)
        w += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        w += GetSystemMetrics(SM_CXBORDER);
    return w;
}

// The font is created on the first call and kept for the life of the process. Callers select it
// into a DC and put the old font back, but must not delete it. If the metrics cannot be read, the
// stock GUI font is kept instead.
HFONT CaptionFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSA ncm{};
        ncm.cbSize = sizeof ncm;
        if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
            return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        return CreateFontIndirectA(&ncm.lfCaptionFont);
    }();
    return font;
}

// Brushes from GetSysColorBrush belong to the system, so nothing here or in the other painting
// helpers deletes them.
void FillSys(HDC dc, const RECT& r, int color) {
    FillRect(dc, &r, GetSysColorBrush(color));
}

// A small filled triangle pointing in `dir` (0 up, 1 down, 2 left, 3 right), centred in `r`.
void Arrow(HDC dc, const RECT& r, int dir, bool enabled) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // `size` is the number of one-pixel slices in the triangle. In a 16 by 16 button it is 4,
    // giving slices 1, 3, 5 and 7 pixels long from the tip to the base; tiny buttons still get 2.
    int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < size; ++i) {
        RECT line;
        switch (dir) {
        case 0:
            line = RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1};
            break;
        case 1:
            line = RECT{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1};
            break;
        case 2:
            line = RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1};
            break;
        default:
            line = RECT{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1};
            break;
        }
        FillRect(dc, &line, brush);
    }
}

// Works only from a finished layout, whose rectangles must be in the coordinates of `dc`. The
// track goes first because the thumb is drawn over it.
void ScrollBar(HDC dc, const ScrollBarLayout& l, ScrollPart pressed, bool enabled) {
    FillSys(dc, l.track, COLOR_SCROLLBAR);
    const RECT* arrows[] = {&l.first, &l.second};
    for (int i = 0; i < 2; ++i) {
        RECT e = *arrows[i];
        bool down = pressed == (i == 0 ? ScrollPart::First : ScrollPart::Second);
        if (down) {
            // A held arrow shows flat and sunken, its glyph nudged by a pixel.
            FillSys(dc, e, COLOR_BTNFACE);
            FrameRect(dc, &e, GetSysColorBrush(COLOR_BTNSHADOW));
            OffsetRect(&e, 1, 1);
        } else {
            // Without BF_ADJUST the rectangle is left as it was, so the glyph is centred in the
            // whole button.
            DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        }
        int dir = l.vertical ? (i == 0 ? 0 : 1) : (i == 0 ? 2 : 3);
        Arrow(dc, e, dir, enabled);
    }
    if (!l.thumbLen)
        return;
    RECT t = l.track;
    if (l.vertical) {
        t.top = l.track.top + l.thumbStart;
        t.bottom = t.top + l.thumbLen;
    } else {
        t.left = l.track.left + l.thumbStart;
        t.right = t.left + l.thumbLen;
    }
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

} // namespace

// Splits the bar into two arrows and a track, then sizes and places the thumb in proportion. For a
// vertical bar 16 by 100 with range 0 to 99, page 10 and `pos` 45, the arrows take 16 each and the
// track 68. The proportional thumb of 6 is raised to 8, and it starts at 60 * 45 / 90 = 30.
ScrollBarLayout LayoutScrollBar(RECT r, bool vertical, const SCROLLINFO& si, int pos,
                                bool enabled) {
    ScrollBarLayout l;
    l.vertical = vertical;
    l.bar = r;
    int len = vertical ? r.bottom - r.top : r.right - r.left;
    int thick = vertical ? r.right - r.left : r.bottom - r.top;
    // Arrows are square until the bar is shorter than two of them; then they share its length, so
    // they never overlap. A negative length gives arrows of 0.
    int arrow = std::max(0, std::min(thick, len / 2));
    l.first = l.second = l.track = r;
    if (vertical) {
        l.first.bottom = r.top + arrow;
        l.second.top = r.bottom - arrow;
        l.track.top = l.first.bottom;
        l.track.bottom = l.second.top;
    } else {
        l.first.right = r.left + arrow;
        l.second.left = r.right - arrow;
        l.track.left = l.first.right;
        l.track.right = l.second.left;
    }
    // 64-bit arithmetic: the range of a bar may span the whole int range.
    long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
    int trackLen = vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
    // These early returns leave `thumbLen` at 0, which ScrollBar reads as no thumb. The minimum
    // track of 8 also guarantees room for the smallest thumb below.
    if (!enabled || range <= 0 || (si.nPage && static_cast<long long>(si.nPage) >= range) ||
        trackLen < 8)
        return l;
    int thumb = si.nPage ? static_cast<int>(std::max<long long>(
                               8, static_cast<long long>(trackLen) * si.nPage / range))
                         : std::min(thick, trackLen);
    thumb = std::min(thumb, trackLen);
    // `span` is the number of steps `pos` can take, since the last page starts at nMax - nPage +
    // 1. With range 100 and page 10 it is 90, so position 90 puts the thumb exactly at the end of
    // the track.
    long long span = range - std::max<long long>(1, si.nPage);
    long long at = span > 0 ? (static_cast<long long>(trackLen - thumb) *
                               (static_cast<long long>(pos) - si.nMin) / span)
                            : 0;
    // A position outside the range pins the thumb to one end of the track.
    l.thumbStart = static_cast<int>(std::clamp<long long>(at, 0, trackLen - thumb));
    l.thumbLen = thumb;
    return l;
}

// The bars lie just outside the client rectangle, to its right and below it, in the space
// FrameInsets set aside. Neither covers the corner where they meet.
RECT ScrollBarRect(const Window* w, int bar) {
    const RECT& cr = w->client;
    if (bar == SB_VERT && (w->style & WS_VSCROLL))
        return RECT{cr.right, cr.top, cr.right + GetSystemMetrics(SM_CXVSCROLL), cr.bottom};
    if (bar == SB_HORZ && (w->style & WS_HSCROLL))
        return RECT{cr.left, cr.bottom, cr.right, cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return RECT{0, 0, 0, 0};
}

// The menu bar is left out because its height depends on the window and not on the styles;
// NcCalcSize adds it.
RECT FrameInsets(DWORD style, DWORD exStyle) {
    int f = FrameWidth(style, exStyle) + EdgeWidth(exStyle);
    RECT in{f, f, f, f};
    if (HasCaption(style))
        in.top += GetSystemMetrics(SM_CYCAPTION);
    if (style & WS_VSCROLL)
        in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

RECT MenuBarRect(HWND hwnd) {
    int h = MenuBarHeight(hwnd);
    if (!h)
        return RECT{0, 0, 0, 0};
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w)
        return RECT{0, 0, 0, 0};
    int frame = FrameWidth(w->style, w->exStyle);
    int top = frame + (HasCaption(w->style) ? GetSystemMetrics(SM_CYCAPTION) : 0);
    int width = w->rect.right - w->rect.left;
    // The right side is held at or beyond the left one, so a window narrower than its two frames
    // gives an empty bar and not an inverted one.
    return RECT{frame, top, std::max(frame, width - frame), top + h};
}

// WM_NCCALCSIZE passes either a RECT or an NCCALCSIZE_PARAMS, which begins with the proposed
// window rectangle, so reading `lParam` as a RECT works for both forms.
LRESULT NcCalcSize(HWND hwnd, BOOL, LPARAM lParam) {
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r)
        return 0;
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    DWORD ex = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    RECT in = FrameInsets(style, ex);
    r->left += in.left;
    r->top += in.top + MenuBarHeight(hwnd);
    // A window too small for its frame ends with an empty client area, never one with negative
    // size.
    r->right = std::max(r->left, r->right - in.right);
    r->bottom = std::max(r->top, r->bottom - in.bottom);
    return 0;
}

// Tests run from the whole window inwards, then through the bars, menu and caption. What none of
// them claims, such as the corner between two scroll bars, counts as border.
LRESULT NcHitTest(HWND hwnd, POINT pt) {
    RECT wr, cr;
    DWORD style;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return HTNOWHERE;
        wr = ScreenRect(w);
        cr = ClientScreenRect(w);
        style = w->style;
    }
    if (!PtInRect(&wr, pt))
        return HTNOWHERE;
    if (PtInRect(&cr, pt))
        return HTCLIENT;
    if ((style & WS_VSCROLL) && pt.x >= cr.right && pt.y >= cr.top && pt.y < cr.bottom)
        return HTVSCROLL;
    if ((style & WS_HSCROLL) && pt.y >= cr.bottom && pt.x >= cr.left && pt.x < cr.right)
        return HTHSCROLL;
    // MenuBarRect answers in window coordinates while `pt` is on the screen, so the bar is shifted
    // first. Without a menu it stays empty and matches no point.
    RECT bar = MenuBarRect(hwnd);
    OffsetRect(&bar, wr.left, wr.top);
    if (PtInRect(&bar, pt))
        return HTMENU;
    int captionBottom = cr.top - (bar.bottom - bar.top);
    if (HasCaption(style) && pt.y < captionBottom &&
        pt.y >= captionBottom - GetSystemMetrics(SM_CYCAPTION))
        return HTCAPTION;
    return HTBORDER;
}

// Copies everything it needs under the lock, then draws with the lock released. `r` starts as the
// whole window and shrinks past each layer drawn, so the order of frame, caption, menu and edges
// must match the insets NcCalcSize applies.
void NcPaint(HWND hwnd) {
    DWORD style, ex;
    RECT wr, cr;
    ScrollBarLayout bars[2];
    ScrollPart pressed[2]{ScrollPart::None, ScrollPart::None};
    std::string text;
    bool active;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return;
        style = w->style;
        ex = w->exStyle;
        RECT s = ScreenRect(w);
        wr = RECT{0, 0, s.right - s.left, s.bottom - s.top};
        cr = w->client;
        bool enabled = !(w->style & WS_DISABLED);
        for (int bar : {SB_HORZ, SB_VERT}) {
            int pos = w->scroll[bar].nPos;
            ScrollPart part;
            int trackPos;
            if (ScrollTrackState(hwnd, bar, part, trackPos)) {
                pressed[bar] = part;
                // While the thumb is dragged it follows the mouse, although the stored scroll
                // position may still be the old one.
                if (part == ScrollPart::Thumb)
                    pos = trackPos;
            }
            bars[bar] = LayoutScrollBar(ScrollBarRect(w, bar), bar == SB_VERT, w->scroll[bar], pos,
                                        enabled);
        }
        text = w->text;
        active = Input().active == hwnd;
    }
    // The client area fills the window, so there is nothing to draw.
    if (EqualRect(&wr, &cr))
        return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    RECT r = wr;
    int frame = FrameWidth(style, ex);
    if (frame == 1) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    } else if (frame > 1) {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
        // Between the raised edge and the client area the frame shows the face colour.
        RECT ring = r;
        InflateRect(&ring, -2, -2);
        // The raised edge already covers the outer two pixels. A frame of 4 therefore gets two
        // more rings, for `i` 2 and 3.
        for (int i = 2; i < frame; ++i) {
            FrameRect(dc, &ring, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&ring, -1, -1);
        }
        r = wr;
        InflateRect(&r, -frame, -frame);
    }
    if (HasCaption(style)) {
        int h = GetSystemMetrics(SM_CYCAPTION);
        // The caption colour stops one pixel short of the caption height; the last row is a
        // face-coloured line separating it from what follows.
        RECT cap{r.left, r.top, r.right, r.top + h - 1};
        FillSys(dc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        RECT line{r.left, r.top + h - 1, r.right, r.top + h};
        FillSys(dc, line, COLOR_BTNFACE);
        HGDIOBJ old = SelectObject(dc, CaptionFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT t = cap;
        t.left += 4;
        DrawTextA(dc, text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        SelectObject(dc, old);
        r.top += h;
    }
    if (int bar = MenuBarHeight(hwnd)) {
        PaintMenuBar(hwnd, dc);
        r.top += bar;
    }
    if (ex & WS_EX_CLIENTEDGE) {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
        InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    }
    if (ex & WS_EX_STATICEDGE) {
        RECT e = r;
        DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
        InflateRect(&r, -1, -1);
    }
    bool enabled = !(style & WS_DISABLED);
    if (style & WS_VSCROLL)
        ScrollBar(dc, bars[SB_VERT], pressed[SB_VERT], enabled);
    if (style & WS_HSCROLL)
        ScrollBar(dc, bars[SB_HORZ], pressed[SB_HORZ], enabled);
    // With both bars present, the square between their ends belongs to neither and would keep old
    // pixels if it were not filled here.
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL))
        FillSys(dc,
                RECT{cr.right, cr.bottom, cr.right + GetSystemMetrics(SM_CXVSCROLL),
                     cr.bottom + GetSystemMetrics(SM_CYHSCROLL)},
                COLOR_BTNFACE);
    ReleaseDC(hwnd, dc);
}

} // namespace qx::user
