// Where the rows of a report list view and their parts lie: the one walk of the shown rows
// that both painting and hit-testing use.
#pragma once

#include "listview_model.h"

#include <functional>
#include <vector>

namespace qx::controls {

// What the geometry depends on, taken from the view at the time of the walk.
struct ListMetrics {
    DWORD style = 0;
    DWORD exStyle = 0;
    int rowHeight = 16;
    int headerHeight = 0;          // rows start below the header
    std::vector<int> columnWidths; // by column index
    std::vector<int> columnOrder;  // column indices from left to right, as the header shows them
    int stateCx = 0, stateCy = 0;  // 0 without a state image list
    int imageCx = 0, imageCy = 0;  // 0 without a small image list
    int clientWidth = 0, clientHeight = 0;
    int topRow = 0;
    int scrollX = 0; // pixels scrolled to the left
};

// The parts of one row in client coordinates; empty rectangles mark parts it lacks.
struct ListRowGeometry {
    int index = 0;
    RECT bounds{};           // every column
    RECT stateIcon{};        // in column 0
    RECT icon{};             // in column 0
    RECT label{};            // the rest of column 0
    std::vector<RECT> cells; // one per column, by column index, placed in the header's order
};

// The geometry of row `index` (which may lie outside the client area).
ListRowGeometry ListRowAt(const ListMetrics& metrics, int index);

// Visits, from top to bottom, the rows of `count` that meet the client band [top, bottom).
// `visit` answers false to stop.
void WalkListRows(const ListMetrics& metrics, int count, int top, int bottom,
                  const std::function<bool(const ListRowGeometry&)>& visit);

// LVM_HITTEST / LVM_SUBITEMHITTEST at client point `pt`: the row and column and LVHT_* flags.
// Outside the client area only the side flags, over the header or below the rows
// LVHT_NOWHERE, with iItem -1.
LVHITTESTINFO HitTestList(const ListMetrics& metrics, int count, POINT pt);

// Rows fully shown below the header (at least 1).
int ListPageRows(const ListMetrics& metrics);

// The width of every column together.
int ListTotalWidth(const ListMetrics& metrics);

} // namespace qx::controls
