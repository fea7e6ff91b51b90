// The classic look of the basic controls, drawn with solid fills from the system colours.
#include "classic_painter.h"

namespace qx::classic {

namespace {

// Draws the control parts pixel by pixel from filled rectangles; only captions and the focus
// rectangle go through other drawing calls. Larger parts are built from smaller ones: the edges
// from DrawBevel, and the buttons and fields from the edges plus a filled interior, each handing
// back the rectangle left inside for the next step. Empty or inverted rectangles are dropped here,
// so callers need no checks for tiny controls. Nothing is kept between calls, and system colours
// are looked up anew for each drawing.
void Fill(HDC hdc, LONG left, LONG top, LONG right, LONG bottom, COLORREF color) {
    if (right <= left || bottom <= top) {
        return;
    }
    RECT rc{left, top, right, bottom};
    FillSolid(hdc, rc, color);
}

COLORREF Sys(int index) {
    return GetSysColor(index);
}

// Paints the rows of a triangle whose widest row is `width` pixels (odd), apex towards
// `direction`, with its bounding box's top-left corner at (x, y).
void Triangle(HDC hdc, int x, int y, int width, Arrow direction, COLORREF color) {
    // A width of 7 gives 4 rows. Pointing down, the insets 0, 1, 2, 3 leave rows of 7, 5, 3 and 1
    // pixels; pointing up, the order is reversed.
    const int rows = (width + 1) / 2;
    for (int row = 0; row < rows; ++row) {
        const int inset = direction == Arrow::Down ? row : rows - 1 - row;
        Fill(hdc, x + inset, y + row, x + width - inset, y + row + 1, color);
    }
}

} // namespace

void FillSolid(HDC hdc, const RECT& rc, COLORREF color) {
    // Each call makes its own brush and must delete it, or every line drawn would leak a GDI
    // object. If none can be made, nothing is drawn.
    HBRUSH brush = CreateSolidBrush(color);
    if (brush == nullptr) {
        return;
    }
    FillRect(hdc, &rc, brush);
    DeleteObject(brush);
}

RECT DrawBevel(HDC hdc, RECT rc, COLORREF outerTopLeft, COLORREF outerBottomRight,
               COLORREF innerTopLeft, COLORREF innerBottomRight) {
    const COLORREF topLeft[2] = {outerTopLeft, innerTopLeft};
    const COLORREF bottomRight[2] = {outerBottomRight, innerBottomRight};
    for (int ring = 0; ring < 2; ++ring) {
        const LONG l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
        // The bottom and right lines run the full length, so the far corners take their colour.
        Fill(hdc, l, t, r - 1, t + 1, topLeft[ring]);
        Fill(hdc, l, t, l + 1, b - 1, topLeft[ring]);
        Fill(hdc, l, b - 1, r, b, bottomRight[ring]);
        Fill(hdc, r - 1, t, r, b - 1, bottomRight[ring]);
        // Shrinks without a check, so a rectangle 3 wide comes back inverted (left 2, right 1 when
        // it starts at 0); Fill then draws nothing inside it.
        rc = RECT{l + 1, t + 1, r - 1, b - 1};
    }
    return rc;
}

RECT DrawRaisedEdge(HDC hdc, const RECT& rc) {
    return DrawBevel(hdc, rc, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT),
                     Sys(COLOR_BTNSHADOW));
}

RECT DrawSunkenEdge(HDC hdc, const RECT& rc) {
    return DrawBevel(hdc, rc, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW),
                     Sys(COLOR_3DLIGHT));
}

RECT DrawPushButton(HDC hdc, const RECT& rc, const PushButtonLook& look) {
    RECT frame = rc;
    if (look.isDefault) {
        const COLORREF black = Sys(COLOR_WINDOWFRAME);
        Fill(hdc, frame.left, frame.top, frame.right, frame.top + 1, black);
        Fill(hdc, frame.left, frame.bottom - 1, frame.right, frame.bottom, black);
        Fill(hdc, frame.left, frame.top, frame.left + 1, frame.bottom, black);
        Fill(hdc, frame.right - 1, frame.top, frame.right, frame.bottom, black);
        // The bevel moves inside the black frame, so the face of a default button is one pixel
        // smaller on each side.
        frame = RECT{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    }
    RECT inner;
    if (look.pressed) {
        const COLORREF shadow = Sys(COLOR_BTNSHADOW);
        // The inner ring takes the face colour and vanishes into the face. It still uses its
        // pixel, so the interior is the same size as when raised.
        inner = DrawBevel(hdc, frame, shadow, shadow, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE));
    } else {
        inner = DrawRaisedEdge(hdc, frame);
    }
    Fill(hdc, inner.left, inner.top, inner.right, inner.bottom, Sys(COLOR_BTNFACE));
    if (look.pressed) {
        // Moves all four sides, so the caption keeps its size and is not wrapped or aligned
        // differently while pressed.
        inner = RECT{inner.left + 1, inner.top + 1, inner.right + 1, inner.bottom + 1};
    }
    return inner;
}

void DrawCheckBox(HDC hdc, const RECT& box, bool checked, bool indeterminate, bool pressed,
                  bool enabled) {
    // An indeterminate box gets the grey field too, even when it is enabled and not pressed.
    const bool greyField = pressed || !enabled || indeterminate;
    RECT inner = DrawSunkenField(hdc, box, Sys(greyField ? COLOR_BTNFACE : COLOR_WINDOW));
    if (!checked && !indeterminate) {
        return;
    }
    const COLORREF mark = enabled && !indeterminate ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_BTNSHADOW);
    // The mark is seven columns of three pixels each: down over three columns, up over four.
    static constexpr int kColumnTop[7] = {2, 3, 4, 3, 2, 1, 0};
    // A 13-pixel box leaves 9 inside its two-pixel edges. The mark is 7 wide and, with its lowest
    // column at 4 + 3, 7 high, so one pixel stays free all round.
    const int x0 = inner.left + 1, y0 = inner.top + 1;
    for (int column = 0; column < 7; ++column) {
        Fill(hdc, x0 + column, y0 + kColumnTop[column], x0 + column + 1,
             y0 + kColumnTop[column] + 3, mark);
    }
}

void DrawRadioButton(HDC hdc, const RECT& box, bool checked, bool pressed, bool enabled) {
    // Rings by the distance of each pixel's centre from the middle: the outer one shadow above
    // and left, highlight below and right; the inner one dark shadow and light.
    const double middle = (kCheckBoxSize - 1) / 2.0;
    const COLORREF field = Sys(pressed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
    const COLORREF dot = enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_BTNSHADOW);
    for (int y = 0; y < kCheckBoxSize; ++y) {
        for (int x = 0; x < kCheckBoxSize; ++x) {
            const double dx = x - middle, dy = y - middle;
            // Squared distances are compared with squared radii, which saves a square root for
            // each pixel.
            const double distance2 = dx * dx + dy * dy;
            // Splits the ring along the diagonal; pixels exactly on it count as lower right.
            const bool upperLeft = dx + dy < 0;
            COLORREF color;
            // Corner pixels are left as they are, so the caller must have painted the background.
            // With the middle at 6, pixel (0, 0) has 72, above 42.25, and is skipped; (6, 0) has
            // 36 and belongs to the outer ring.
            if (distance2 > 6.5 * 6.5) {
                continue;
            } else if (distance2 > 5.3 * 5.3) {
                color = Sys(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            } else if (distance2 > 4.3 * 4.3) {
                // Strictly less than 4 keeps only offsets of at most one pixel in x and y, a dot
                // of 3 by 3.
                color = Sys(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
            } else if (checked && distance2 < 2.0 * 2.0) {
                color = dot;
            } else {
                color = field;
            }
            Fill(hdc, box.left + x, box.top + y, box.left + x + 1, box.top + y + 1, color);
        }
    }
}

void DrawEtchedFrame(HDC hdc, const RECT& rc, int gapLeft, int gapRight) {
    const COLORREF shadow = Sys(COLOR_BTNSHADOW), light = Sys(COLOR_BTNHIGHLIGHT);
    const LONG l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    // Draws a top line in two parts around the gap, each cut to the line's own ends. From 0 to 99
    // with a gap of 6 to 60 it fills 0 to 6 and 60 to 99.
    auto topLine = [&](LONG from, LONG to, LONG y, COLORREF color) {
        if (gapRight > gapLeft) {
            Fill(hdc, from, y, gapLeft < to ? gapLeft : to, y + 1, color);
            Fill(hdc, gapRight > from ? gapRight : from, y, to, y + 1, color);
        } else {
            Fill(hdc, from, y, to, y + 1, color);
        }
    };
    // Outer ring: shadow above and left, highlight below and right; the inner ring reversed.
    topLine(l, r - 1, t, shadow);
    Fill(hdc, l, t, l + 1, b - 1, shadow);
    Fill(hdc, l, b - 1, r, b, light);
    Fill(hdc, r - 1, t, r, b - 1, light);
    topLine(l + 1, r - 2, t + 1, light);
    Fill(hdc, l + 1, t + 1, l + 2, b - 2, light);
    Fill(hdc, l + 1, b - 2, r - 1, b - 1, shadow);
    Fill(hdc, r - 2, t + 1, r - 1, b - 2, shadow);
}

void DrawFocus(HDC hdc, const RECT& rc) {
    // The rectangle can be empty, for example when a label lies wholly outside the client area.
    if (rc.right > rc.left && rc.bottom > rc.top) {
        DrawFocusRect(hdc, &rc);
    }
}

void DrawLabel(HDC hdc, const char* text, int length, RECT rc, UINT format, COLORREF color,
               bool enabled) {
    if (text == nullptr) {
        return;
    }
    // The background mode and text colour are put back at the end, so the caller's DC keeps its
    // settings.
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(hdc);
    if (enabled) {
        SetTextColor(hdc, color);
        DrawTextA(hdc, text, length, &rc, format);
    } else {
        RECT below{rc.left + 1, rc.top + 1, rc.right + 1, rc.bottom + 1};
        SetTextColor(hdc, Sys(COLOR_BTNHIGHLIGHT));
        DrawTextA(hdc, text, length, &below, format);
        SetTextColor(hdc, Sys(COLOR_BTNSHADOW));
        DrawTextA(hdc, text, length, &rc, format);
    }
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
}

void DrawArrowGlyph(HDC hdc, const RECT& rc, Arrow direction, bool enabled) {
    // Seven pixels wide and four high, or narrower in a small button.
    int width = 7;
    // Steps of two keep the width odd, so the apex stays a single pixel. An area 7 wide and 10
    // high allows at most 5, which gives an arrow of 5 by 3.
    while (width > 1 && (width > rc.right - rc.left - 2 || (width + 1) / 2 > rc.bottom - rc.top)) {
        width -= 2;
    }
    // In a 12 by 12 area the 7 by 4 arrow starts at (2, 4), as halves round down.
    const int x = rc.left + (rc.right - rc.left - width) / 2;
    const int y = rc.top + (rc.bottom - rc.top - (width + 1) / 2) / 2;
    if (enabled) {
        Triangle(hdc, x, y, width, direction, Sys(COLOR_BTNTEXT));
    } else {
        Triangle(hdc, x + 1, y + 1, width, direction, Sys(COLOR_BTNHIGHLIGHT));
        Triangle(hdc, x, y, width, direction, Sys(COLOR_BTNSHADOW));
    }
}

void DrawArrowButton(HDC hdc, const RECT& rc, Arrow direction, bool pressed, bool enabled) {
    RECT inner;
    if (pressed) {
        const COLORREF shadow = Sys(COLOR_BTNSHADOW), face = Sys(COLOR_BTNFACE);
        inner = DrawBevel(hdc, rc, shadow, shadow, face, face);
    } else {
        inner = DrawRaisedEdge(hdc, rc);
    }
    Fill(hdc, inner.left, inner.top, inner.right, inner.bottom, Sys(COLOR_BTNFACE));
    if (pressed) {
        // The glyph is centred in this rectangle, so shifting the rectangle moves the arrow with
        // the press.
        inner = RECT{inner.left + 1, inner.top + 1, inner.right + 1, inner.bottom + 1};
    }
    DrawArrowGlyph(hdc, inner, direction, enabled);
}

RECT DrawSunkenField(HDC hdc, const RECT& rc, COLORREF interior) {
    RECT inner = DrawSunkenEdge(hdc, rc);
    // Covers just the inside, leaving the edge drawn before it intact.
    Fill(hdc, inner.left, inner.top, inner.right, inner.bottom, interior);
    return inner;
}

} // namespace qx::classic
