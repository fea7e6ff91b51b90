// Set operations on disjoint rectangle lists.
#include "rect_list.h"

#include <algorithm>

namespace qx::user {

// Keeps a set of pixels as rectangles that never overlap, so each pixel is held once. Add and
// Subtract both rest on SplitOutside, which breaks a rectangle into the parts a second one does
// not cover; the Intersect overloads collect pairwise overlaps instead. Most changes build a new
// vector and swap it in, so the list is not altered while it is being walked.
bool RectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT RectIntersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (RectEmpty(r))
        return RECT{0, 0, 0, 0};
    return r;
}

RECT RectList::Bounds() const {
    if (m_rects.empty())
        return RECT{0, 0, 0, 0};
    // Starts from a real member, since a zero rectangle would pull the origin into the box.
    RECT b = m_rects.front();
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// Pieces of `a` outside `cut`: at most four, above, below, left and right of the overlap.
static void SplitOutside(const RECT& a, const RECT& cut, std::vector<RECT>& out) {
    RECT o = RectIntersection(a, cut);
    if (RectEmpty(o)) {
        out.push_back(a);
        return;
    }
    // The top and bottom pieces take the full width and the side pieces only the overlap's height,
    // so no two share a corner. Cutting 3..6 by 3..6 out of a 10 by 10 square leaves rows 0..3 and
    // 6..10, plus columns 0..3 and 6..10 of rows 3..6.
    if (a.top < o.top)
        out.push_back(RECT{a.left, a.top, a.right, o.top});
    if (o.bottom < a.bottom)
        out.push_back(RECT{a.left, o.bottom, a.right, a.bottom});
    if (a.left < o.left)
        out.push_back(RECT{a.left, o.top, o.left, o.bottom});
    if (o.right < a.right)
        out.push_back(RECT{o.right, o.top, a.right, o.bottom});
}

void RectList::Add(const RECT& r) {
    if (RectEmpty(r))
        return;
    // Keep the list disjoint: add only the parts of `r` not yet covered.
    std::vector<RECT> pieces{r};
    // Each existing rectangle trims what the earlier ones left over; once nothing remains, `r` was
    // already covered and the list stays as it is.
    for (const RECT& have : m_rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            SplitOutside(p, have, next);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void RectList::Add(const RectList& other) {
    for (const RECT& r : other.m_rects)
        Add(r);
}

void RectList::Subtract(const RECT& r) {
    if (RectEmpty(r))
        return;
    std::vector<RECT> next;
    next.reserve(m_rects.size() + 4);
    for (const RECT& have : m_rects)
        SplitOutside(have, r, next);
    m_rects.swap(next);
}

void RectList::Intersect(const RECT& r) {
    std::vector<RECT> next;
    for (const RECT& have : m_rects) {
        RECT o = RectIntersection(have, r);
        if (!RectEmpty(o))
            next.push_back(o);
    }
    m_rects.swap(next);
}

// Both lists are disjoint, so the pairwise overlaps are too and need no Add. An empty `other`
// empties this list.
void RectList::Intersect(const RectList& other) {
    std::vector<RECT> next;
    for (const RECT& a : m_rects)
        for (const RECT& b : other.m_rects) {
            RECT o = RectIntersection(a, b);
            if (!RectEmpty(o))
                next.push_back(o);
        }
    m_rects.swap(next);
}

void RectList::Offset(int dx, int dy) {
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

} // namespace qx::user
