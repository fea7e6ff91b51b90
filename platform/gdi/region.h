// Region objects: a set of pixels behind an HRGN.
#pragma once

#include "gdiobject.h"
#include "rect_list.h"

namespace qx::gdi {

class Region final : public GdiObject {
public:
    Region() : GdiObject(Kind::Region) {}
    explicit Region(RectList r) : GdiObject(Kind::Region), rects(std::move(r)) {}
    RectList rects;
};

} // namespace qx::gdi
