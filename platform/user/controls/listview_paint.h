// Painting of the rows of a report list view in the classic look.
#pragma once

#include "listview_layout.h"

namespace qx::controls {

// What the painting reads besides the rows.
struct ListPaintLook {
    HIMAGELIST stateImages = nullptr;
    HIMAGELIST smallImages = nullptr;
    bool focused = false;
    COLORREF background = CLR_DEFAULT; // CLR_DEFAULT: COLOR_WINDOW
    COLORREF text = CLR_DEFAULT;       // CLR_DEFAULT: COLOR_WINDOWTEXT
    std::vector<int> columnFormats;    // HDF_LEFT, HDF_RIGHT or HDF_CENTER per column
};

// Paints the rows that meet `update` (client coordinates, below the header) and the
// background around them. Selected rows are filled with COLOR_HIGHLIGHT in column 0 (every
// column with LVS_EX_FULLROWSELECT) while the view has the focus, with COLOR_BTNFACE without
// it when LVS_SHOWSELALWAYS is set; the focused row gets a focus rectangle while the view has
// the focus. With LVS_EX_GRIDLINES, COLOR_BTNFACE lines mark the rows and columns over the
// rows drawn. The font selected in `hdc` is used.
void PaintListRows(HDC hdc, const RECT& update, const ListModel& model, const ListMetrics& metrics,
                   const ListPaintLook& look);

} // namespace qx::controls
