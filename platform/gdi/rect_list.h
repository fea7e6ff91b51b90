// Sets of pixels as lists of disjoint rectangles: regions, clips, update and visible areas.
#pragma once

#include <windows.h>

#include <vector>

namespace qx::gdi {

using RectList = std::vector<RECT>;

bool IsEmpty(const RECT& r);
RECT intersect(const RECT& a, const RECT& b);
// The set of the pixels of `r`: empty when `r` is.
RectList RectListOf(const RECT& r);
// The disjoint rectangles of a ∩ b, a ∪ b, a \ b and a △ b for disjoint inputs.
RectList intersect(const RectList& a, const RectList& b);
RectList unite(const RectList& a, const RectList& b);
RectList subtract(const RectList& a, const RectList& b);
RectList ExclusiveOr(const RectList& a, const RectList& b);
RectList intersect(const RectList& a, const RECT& r);
RectList subtract(const RectList& a, const RECT& r);
void offset(RectList& list, int dx, int dy);
RECT bounds(const RectList& list);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionType(const RectList& list);
// Disjoint, non-empty rectangles from any list (overlaps removed).
RectList normalise(const RECT* rects, size_t count);

} // namespace qx::gdi
