// Painting of a tree view in the classic look.
#pragma once

#include "treeview_layout.h"

namespace qx::controls {

// What the painting reads besides the rows.
struct TreePaintLook {
    HIMAGELIST stateImages = nullptr;
    HIMAGELIST normalImages = nullptr;
    HTREEITEM caret = nullptr;
    bool focused = false;
    bool enabled = true;               // false: the disabled look (grey text on COLOR_BTNFACE)
    COLORREF background = CLR_DEFAULT; // CLR_DEFAULT: COLOR_WINDOW
    COLORREF text = CLR_DEFAULT;       // CLR_DEFAULT: COLOR_WINDOWTEXT
};

// Paints the rows that meet `update` (client coordinates) and the background around them.
// The selected item is filled with COLOR_HIGHLIGHT while the view has the focus, and with
// COLOR_BTNFACE without it when TVS_SHOWSELALWAYS is set; TVS_FULLROWSELECT (without
// TVS_HASLINES) carries the fill from the label to the right edge; the state image and the
// image are never covered. The font selected in `hdc` is used for the texts.
void PaintTree(HDC hdc, const RECT& update, const TreeModel& model, const TreeMetrics& metrics,
               const TreePaintLook& look, const TreeTextWidth& textWidth, const TreeTextOf& textOf);

} // namespace qx::controls
