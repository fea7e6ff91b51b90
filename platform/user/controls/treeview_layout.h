// Where the rows of a tree view and their parts lie: the one walk of the shown rows that both
// painting and hit-testing use, so that what is drawn is what a click finds.
#pragma once

#include "treeview_model.h"

#include <functional>

namespace qx::controls {

// What the geometry of the rows depends on, taken from the view at the time of the walk.
struct TreeMetrics {
    DWORD style = 0;
    int itemHeight = 16;
    int indent = 19;
    int stateCx = 0, stateCy = 0; // 0 without a state image list
    int imageCx = 0, imageCy = 0; // 0 without a normal image list
    int clientWidth = 0, clientHeight = 0;
    int topRow = 0; // the row shown at the top of the client area
};

// The parts of one row in client coordinates. Empty rectangles mark parts the row lacks.
struct TreeRowGeometry {
    HTREEITEM handle = nullptr;
    const TreeItem* item = nullptr;
    int row = 0;
    RECT line{};      // the whole row, across the client area
    RECT button{};    // the expand button (TVS_HASBUTTONS, items with children)
    RECT stateIcon{}; // the state image (state image index above 0 and a state list)
    RECT icon{};      // the normal image (a normal image list)
    RECT label{};     // the text with its margins
    int stateIndex = 0;
};

// Width in pixels of an item's text, supplied by the view (it measures with its font).
using TreeTextWidth = std::function<int(HTREEITEM, const TreeItem&)>;
// The text of an item as shown (callback texts come from the parent).
using TreeTextOf = std::function<std::string(HTREEITEM, const TreeItem&)>;

// The geometry of shown row `row` (0 = the first row of the tree, which may lie above the
// client area). `row` must be below model.Rows().size().
TreeRowGeometry TreeRowAt(const TreeModel& model, const TreeMetrics& metrics, int row,
                          const TreeTextWidth& textWidth);

// Visits, from top to bottom, the shown rows that meet the band of client y coordinates
// [top, bottom). `visit` answers false to stop the walk.
void WalkTreeRows(const TreeModel& model, const TreeMetrics& metrics, int top, int bottom,
                  const TreeTextWidth& textWidth,
                  const std::function<bool(const TreeRowGeometry&)>& visit);

// TVM_HITTEST: the item and TVHT_* flags at client point `pt`. Outside the client area the
// flags say on which side (TVHT_ABOVE, TVHT_BELOW, TVHT_TOLEFT, TVHT_TORIGHT) and no item is
// answered; below the last row TVHT_NOWHERE with no item.
struct TreeHit {
    HTREEITEM item = nullptr;
    UINT flags = TVHT_NOWHERE;
};
TreeHit HitTestTree(const TreeModel& model, const TreeMetrics& metrics, POINT pt,
                    const TreeTextWidth& textWidth);

// Rows fully shown in the client area (at least 1).
int TreePageRows(const TreeMetrics& metrics);

} // namespace qx::controls
