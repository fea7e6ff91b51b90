// Painting of the rows of a report list view in the classic look.
#include "listview_paint.h"

#include "classic_painter.h"

#include <algorithm>

namespace qx::controls {

namespace {

// Space between a cell's edge and its text: less in column 0, where the icons sit.
constexpr int kFirstMargin = 2;
// Taken off both sides of a cell, so a column 12 pixels wide or less has no room left and DrawCell
// draws no text in it.
constexpr int kCellMargin = 6;

// CLR_DEFAULT is a marker and not a colour GDI can paint with, so it is replaced here. The system
// colour is looked up at each paint, which lets a changed colour scheme show at the next one.
COLORREF Resolve(COLORREF color, int systemColor) {
    return color == CLR_DEFAULT ? GetSysColor(systemColor) : color;
}

void DrawCell(HDC hdc, const std::string& text, RECT rc, int margin, int format) {
    rc.left += margin;
    rc.right -= margin;
    if (rc.right <= rc.left || text.empty()) {
        return;
    }
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX keeps an ampersand in the
    // text as a plain character instead of an underline mark.
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // The mask drops other header format bits, such as HDF_STRING, that would make the comparison
    // fail. HDF_LEFT is 0 and lands in the default case.
    switch (format & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        flags |= DT_RIGHT;
        break;
    case HDF_CENTER:
        flags |= DT_CENTER;
        break;
    default:
        flags |= DT_LEFT;
        break;
    }
    DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
}

// Fills the part of `rc` that lies in `area`.
void FillWithin(HDC hdc, const RECT& area, const RECT& rc, COLORREF color) {
    RECT part;
    if (IntersectRect(&part, &area, &rc)) {
        classic::FillSolid(hdc, part, color);
    }
}

// LVS_EX_GRIDLINES: a line along the last pixel row of every row's band and the last pixel
// column of every column, through the client area below the header, past the last row too.
void DrawGridLines(HDC hdc, const RECT& area, const ListMetrics& metrics) {
    const COLORREF color = GetSysColor(COLOR_BTNFACE);
    // Only horizontal extents are taken from this geometry. They are the same for each row, so the
    // top row stands for all of them.
    const ListRowGeometry g = ListRowAt(metrics, metrics.topRow);
    for (const RECT& cell : g.cells) {
        // A column of zero width gets no line; its last pixel column would lie inside the column
        // to its left.
        if (cell.right > cell.left) {
            FillWithin(hdc, area, RECT{cell.right - 1, area.top, cell.right, area.bottom}, color);
        }
    }
    // At least 1, since a height of 0 would keep the loop below from ending. With a header of 20
    // and rows of 17 pixels the lines fall on y = 36, 53, 70 and so on.
    const int height = std::max(1, metrics.rowHeight);
    for (int y = metrics.headerHeight + height - 1; y < area.bottom; y += height) {
        FillWithin(hdc, area, RECT{g.bounds.left, y, g.bounds.right, y + 1}, color);
    }
}

} // namespace

// Layers go down in a fixed order: background, then for each row the selection fill, icons, texts
// and focus rectangle, and last the grid lines. A later layer covers an earlier one, so moving a
// step changes what stays visible.
void PaintListRows(HDC hdc, const RECT& update, const ListModel& model, const ListMetrics& metrics,
                   const ListPaintLook& look) {
    RECT area = update;
    // The update area may reach into the header's band, which must stay untouched.
    area.top = std::max<LONG>(area.top, metrics.headerHeight);
    if (area.top >= area.bottom) {
        return;
    }
    classic::FillSolid(hdc, area, Resolve(look.background, COLOR_WINDOW));
    const COLORREF normalText = Resolve(look.text, COLOR_WINDOWTEXT);
    const bool fullRow = (metrics.exStyle & LVS_EX_FULLROWSELECT) != 0;
    // Text drawn in opaque mode would put a box of the background colour over the selection fill.
    // The caller's mode is put back at the end.
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    WalkListRows(
        metrics, static_cast<int>(model.Count()), area.top, area.bottom,
        [&](const ListRowGeometry& g) {
            const ListRow& row = model.Row(g.index);
            const bool selected = (row.state & LVIS_SELECTED) != 0;
            const bool shown = selected && (look.focused || (metrics.style & LVS_SHOWSELALWAYS));
            RECT selection = fullRow ? g.bounds : g.label;
            COLORREF textColor = normalText;
            if (shown) {
                classic::FillSolid(hdc, selection,
                                   GetSysColor(look.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
                textColor = GetSysColor(look.focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
            }
            // Bits 12 to 15 hold a one-based state image number, with 0 for none: 0x2000 gives 2,
            // which draws image 1 of the list.
            const int stateIndex = static_cast<int>((row.state & LVIS_STATEIMAGEMASK) >> 12);
            if (look.stateImages != nullptr && stateIndex > 0 && !IsRectEmpty(&g.stateIcon)) {
                ImageList_Draw(look.stateImages, stateIndex - 1, hdc, g.stateIcon.left,
                               g.stateIcon.top, ILD_TRANSPARENT);
            }
            if (look.smallImages != nullptr && !IsRectEmpty(&g.icon)) {
                ImageList_Draw(look.smallImages, row.image, hdc, g.icon.left, g.icon.top,
                               ILD_TRANSPARENT);
            }
            for (size_t column = 0; column < g.cells.size(); ++column) {
                // Without full row selection only column 0 lies on the fill, so the other columns
                // keep the normal text colour.
                const bool inSelection = shown && (fullRow || column == 0);
                SetTextColor(hdc, inSelection ? textColor : normalText);
                // The format list may be shorter than the columns; those beyond its end are
                // left-aligned.
                const int format =
                    column < look.columnFormats.size() ? look.columnFormats[column] : HDF_LEFT;
                DrawCell(hdc, row.Text(static_cast<int>(column)),
                         column == 0 ? g.label : g.cells[column],
                         column == 0 ? kFirstMargin : kCellMargin, format);
            }
            // Focus does not depend on selection: a focused row that is not selected still gets
            // the rectangle, over the same area a selection would fill.
            if ((row.state & LVIS_FOCUSED) && look.focused) {
                classic::DrawFocus(hdc, selection);
            }
            return true;
        });
    if (metrics.exStyle & LVS_EX_GRIDLINES) {
        DrawGridLines(hdc, area, metrics);
    }
    SetBkMode(hdc, oldMode);
}

} // namespace qx::controls
