// Where the rows of a report list view and their parts lie.
#include "listview_layout.h"

#include <algorithm>
#include <numeric>

namespace qx::controls {

namespace {

// Turns scroll position, header height and column widths into client rectangles, computed afresh
// from the metrics on each call. WalkListRows divides to find the first row meeting a band, then
// has ListRowAt place that row and its successors until the band, the rows or the visitor's
// interest ends. HitTestList is the same walk over a band one pixel high, so clicks are resolved
// with the same rectangles the walk gives its other callers.
RECT Centred(int left, int width, int height, const RECT& row) {
    const int top = row.top + (row.bottom - row.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

bool InColumn(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right;
}

} // namespace

int ListPageRows(const ListMetrics& metrics) {
    // The division drops a partly shown last row: a client height of 200, a header of 20 and rows
    // of 16 give 180 / 16 = 11. The inner max prevents division by zero.
    return std::max(1,
                    (metrics.clientHeight - metrics.headerHeight) / std::max(1, metrics.rowHeight));
}

int ListTotalWidth(const ListMetrics& metrics) {
    return std::accumulate(metrics.columnWidths.begin(), metrics.columnWidths.end(), 0);
}

ListRowGeometry ListRowAt(const ListMetrics& metrics, int index) {
    ListRowGeometry g;
    g.index = index;
    const int top = metrics.headerHeight + (index - metrics.topRow) * metrics.rowHeight;
    const int left = -metrics.scrollX;
    g.bounds = RECT{left, top, left + ListTotalWidth(metrics), top + metrics.rowHeight};
    // Prefilled with empty cells, so a column missing from columnOrder keeps zero width and is
    // never hit.
    g.cells.assign(metrics.columnWidths.size(), RECT{left, top, left, g.bounds.bottom});
    int x = left;
    for (int column : metrics.columnOrder) {
        const int width = metrics.columnWidths[static_cast<size_t>(column)];
        // Stored by column index while x advances in display order: widths {50, 30} with order {1,
        // 0} and no scrolling put cell 1 at 0..30 and cell 0 at 30..80.
        g.cells[static_cast<size_t>(column)] = RECT{x, top, x + width, g.bounds.bottom};
        x += width;
    }
    const RECT first = g.cells.empty() ? RECT{left, top, left, g.bounds.bottom} : g.cells[0];
    int cursor = first.left;
    if (metrics.stateCx > 0) {
        g.stateIcon = Centred(cursor, metrics.stateCx, metrics.stateCy, g.bounds);
        cursor += metrics.stateCx;
    }
    if (metrics.imageCx > 0) {
        g.icon = Centred(cursor, metrics.imageCx, metrics.imageCy, g.bounds);
        cursor += metrics.imageCx;
    }
    // When the images are wider than column 0, min makes the label empty instead of giving it a
    // left edge beyond its right.
    g.label = RECT{std::min(cursor, first.right), top, first.right, g.bounds.bottom};
    return g;
}

void WalkListRows(const ListMetrics& metrics, int count, int top, int bottom,
                  const std::function<bool(const ListRowGeometry&)>& visit) {
    const int height = std::max(1, metrics.rowHeight);
    const int offset = top - metrics.headerHeight;
    // Rounds down for negative offsets too, where plain division would round towards zero: with
    // height 16, an offset of -1 gives -1 and -17 gives -2.
    const int firstOffset = offset >= 0 ? offset / height : -((-offset + height - 1) / height);
    for (int index = std::max(0, metrics.topRow + firstOffset); index < count; ++index) {
        const int rowTop = metrics.headerHeight + (index - metrics.topRow) * height;
        if (rowTop >= bottom) {
            break;
        }
        if (!visit(ListRowAt(metrics, index))) {
            break;
        }
    }
}

LVHITTESTINFO HitTestList(const ListMetrics& metrics, int count, POINT pt) {
    LVHITTESTINFO info{};
    info.pt = pt;
    info.iItem = -1;
    UINT outside = 0;
    if (pt.x < 0) {
        outside |= LVHT_TOLEFT;
    } else if (pt.x >= metrics.clientWidth) {
        outside |= LVHT_TORIGHT;
    }
    if (pt.y < 0) {
        outside |= LVHT_ABOVE;
    } else if (pt.y >= metrics.clientHeight) {
        outside |= LVHT_BELOW;
    }
    // Side flags can combine, so a point beyond the top left corner gets LVHT_TOLEFT | LVHT_ABOVE.
    info.flags = outside != 0 ? outside : LVHT_NOWHERE;
    if (outside != 0 || pt.y < metrics.headerHeight) {
        return info;
    }
    WalkListRows(metrics, count, pt.y, pt.y + 1, [&](const ListRowGeometry& g) {
        for (size_t column = 0; column < g.cells.size(); ++column) {
            if (!InColumn(g.cells[column], pt)) {
                continue;
            }
            info.iItem = g.index;
            info.iSubItem = static_cast<int>(column);
            if (column > 0) {
                info.flags = LVHT_ONITEMLABEL;
            } else if (InColumn(g.stateIcon, pt)) {
                // A missing icon is an empty rectangle, which InColumn never matches, so the test
                // falls through to the next part.
                info.flags = LVHT_ONITEMSTATEICON;
            } else if (InColumn(g.icon, pt)) {
                info.flags = LVHT_ONITEMICON;
            } else {
                info.flags = LVHT_ONITEMLABEL;
            }
        }
        return false;
    });
    return info;
}

} // namespace qx::controls
