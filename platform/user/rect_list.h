// A set of pixels kept as disjoint rectangles: update regions, visible regions, dirty areas.
#pragma once

#include <qx/windef.h>

#include <vector>

namespace qx::user {

class RectList {
public:
    RectList() = default;
    explicit RectList(const RECT& r) { Add(r); }

    bool Empty() const { return m_rects.empty(); }
    const std::vector<RECT>& Rects() const { return m_rects; }
    // The bounding box; an empty rectangle when the set is empty.
    RECT Bounds() const;

    // Adds the pixels of `r` (overlaps are kept once).
    void Add(const RECT& r);
    void Add(const RectList& other);
    // Removes the pixels of `r`.
    void Subtract(const RECT& r);
    // Keeps only the pixels inside `r`.
    void Intersect(const RECT& r);
    // Keeps only the pixels also in `other`.
    void Intersect(const RectList& other);
    void Offset(int dx, int dy);
    void Clear() { m_rects.clear(); }

private:
    std::vector<RECT> m_rects;
};

bool RectEmpty(const RECT& r);
RECT RectIntersection(const RECT& a, const RECT& b);

} // namespace qx::user
