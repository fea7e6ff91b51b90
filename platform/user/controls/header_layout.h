// Where the items of a header lie: the one walk over them, in the order they are shown, that
// painting, hit-testing and the item rectangles use.
#pragma once

#include "header_model.h"

#include <functional>

namespace qx::controls {

// One item as laid out in a header of client height `height`.
struct HeaderItemGeometry {
    size_t index = 0; // the item's index
    int order = 0;    // its place from the left
    RECT rect{};
};

// Visits the items from left to right, side by side from x = 0. `visit` answers false to stop.
void WalkHeaderItems(const HeaderModel& model, int height,
                     const std::function<bool(const HeaderItemGeometry&)>& visit);

// The rectangle of item `index` (an empty rectangle at x = 0 for no item).
RECT HeaderItemRect(const HeaderModel& model, size_t index, int height);

// HDM_HITTEST at client point `pt` of a header whose client area is `client`.
HDHITTESTINFO HitTestHeader(const HeaderModel& model, const RECT& client, POINT pt);

} // namespace qx::controls
