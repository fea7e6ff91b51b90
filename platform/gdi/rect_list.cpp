// Rectangle-list set operations. Lists stay disjoint, so each pixel is covered at most once.
#include "rect_list.h"

#include <algorithm>

namespace qx::gdi {

// Does set arithmetic on pixel areas held as lists of half-open rectangles, whose right and bottom
// edges lie outside. Everything rests on intersecting two rectangles and on CutOut, which splits
// what remains of one around another; union, difference and exclusive or are built from these.
// Results are disjoint only if each input list already is, and normalise makes such a list from
// arbitrary rectangles. Neighbouring pieces are not merged.
bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that lie apart give crossed edges here, so every empty result is reduced to the
    // same zero rectangle.
    if (IsEmpty(r))
        r = RECT{0, 0, 0, 0};
    return r;
}

RectList intersect(const RectList& a, const RECT& r) {
    RectList out;
    for (const RECT& x : a) {
        RECT i = intersect(x, r);
        if (!IsEmpty(i))
            out.push_back(i);
    }
    return out;
}

// Pieces from different pairs cannot overlap, because both inputs are disjoint.
RectList intersect(const RectList& a, const RectList& b) {
    RectList out;
    for (const RECT& y : b)
        for (const RECT& x : a) {
            RECT i = intersect(x, y);
            if (!IsEmpty(i))
                out.push_back(i);
        }
    return out;
}

namespace {
// Appends the up to four pieces of `a` outside `cut`.
void CutOut(const RECT& a, const RECT& cut, RectList& out) {
    RECT i = intersect(a, cut);
    if (IsEmpty(i)) {
        out.push_back(a);
        return;
    }
    // The top and bottom pieces take the full width, the side pieces only the rows of the cut, so
    // none overlap. Cutting {3,3,6,6} from {0,0,10,10} leaves {0,0,10,3}, {0,3,3,6}, {6,3,10,6}
    // and {0,6,10,10}.
    if (a.top < i.top)
        out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (a.left < i.left)
        out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out.push_back(RECT{i.right, i.top, a.right, i.bottom});
    if (i.bottom < a.bottom)
        out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
}
} // namespace

RectList RectListOf(const RECT& r) {
    return IsEmpty(r) ? RectList{} : RectList{r};
}

RectList subtract(const RectList& a, const RECT& r) {
    RectList out;
    for (const RECT& x : a)
        CutOut(x, r, out);
    return out;
}

RectList subtract(const RectList& a, const RectList& b) {
    RectList cur = a;
    for (const RECT& y : b) {
        if (cur.empty())
            break;
        // Each cut works on what the earlier ones left.
        cur = subtract(cur, y);
    }
    return cur;
}

RectList unite(const RectList& a, const RectList& b) {
    RectList out = a;
    // `a` stays whole and only the part of `b` outside it is added, which keeps the result
    // disjoint.
    RectList extra = subtract(b, a);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

RectList ExclusiveOr(const RectList& a, const RectList& b) {
    RectList out = subtract(a, b);
    RectList extra = subtract(b, a);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

void offset(RectList& list, int dx, int dy) {
    // Kept within the coordinate range, so offsets never overflow.
    constexpr long long kLimit = 1LL << 28;
    auto move = [](LONG v, int d) {
        // The leading 0LL makes the sum long long, so it cannot overflow before it is limited.
        long long r = 0LL + v + d;
        return LONG(r < -kLimit ? -kLimit : r > kLimit ? kLimit : r);
    };
    for (RECT& r : list) {
        r.left = move(r.left, dx);
        r.right = move(r.right, dx);
        r.top = move(r.top, dy);
        r.bottom = move(r.bottom, dy);
    }
}

RECT bounds(const RectList& list) {
    if (list.empty())
        return RECT{0, 0, 0, 0};
    // Starting from a zero rectangle instead would stretch the bounds to the origin.
    RECT b = list.front();
    for (const RECT& r : list) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

int RegionType(const RectList& list) {
    if (list.empty())
        return NULLREGION;
    return list.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RectList normalise(const RECT* rects, size_t count) {
    RectList out;
    for (size_t i = 0; i < count; ++i) {
        if (IsEmpty(rects[i]))
            continue;
        // Earlier rectangles win the overlap: {0,0,4,4} and {2,0,6,4} become {0,0,4,4} and
        // {4,0,6,4}.
        out = unite(out, RectList{rects[i]});
    }
    return out;
}

} // namespace qx::gdi
