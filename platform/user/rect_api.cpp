// The rectangle helpers of the window system.
#include <windows.h>

#include <algorithm>

// Does the edge arithmetic on RECTs for the window system, with right and bottom lying just
// outside the rectangle. The functions share no state, and a null pointer makes them answer FALSE,
// except IsRectEmpty, which counts null as empty. Those that combine two rectangles finish reading
// their inputs before they write, so the destination may be one of the inputs.
QXAPI BOOL WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

QXAPI BOOL WINAPI SetRectEmpty(LPRECT r) {
    return SetRect(r, 0, 0, 0, 0);
}

QXAPI BOOL WINAPI CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

// Both sides move, so the width changes by twice dx: 10..20 with dx 2 becomes 8..22. Negative
// values shrink, and shrinking too far crosses the edges, which IsRectEmpty treats as empty.
QXAPI BOOL WINAPI InflateRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

QXAPI BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

QXAPI BOOL WINAPI IsRectEmpty(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}

QXAPI BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that merely touch share no pixels: 0..10 and 10..20 give left and right both 10.
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

QXAPI BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty rectangle is left out, or its coordinates would still stretch the result.
    if (IsRectEmpty(a)) {
        *dst = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

QXAPI BOOL WINAPI SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT o;
    if (IntersectRect(&o, a, b)) {
        // Only a cut across a whole side leaves a rectangle.
        if (o.top == r.top && o.bottom == r.bottom) {
            // Cutting 0..4 off 0..10 moves left to 4. A strip 3..6 reaches neither side, so `a`
            // stays whole. When `b` covers `a`, left lands on right and the empty test below
            // answers FALSE.
            if (o.left == r.left)
                r.left = o.right;
            else if (o.right == r.right)
                r.right = o.left;
        } else if (o.left == r.left && o.right == r.right) {
            if (o.top == r.top)
                r.top = o.bottom;
            else if (o.bottom == r.bottom)
                r.bottom = o.top;
        }
    }
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

QXAPI BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    if (!a || !b)
        return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

QXAPI BOOL WINAPI PtInRect(const RECT* r, POINT pt) {
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
