// Where the rows of a tree view and their parts lie.
#include "treeview_layout.h"

#include <algorithm>

#include <qx/check.h>

namespace qx::controls {

namespace {

// Side of the square expand button.
constexpr int kButtonSize = 9;
// Space left and right of the text inside the label rectangle.
constexpr int kLabelMargin = 2;

// Rounds down, so an odd pixel goes below: a button 9 high in a row 16 high gets 3 pixels above
// and 4 below. A part taller than the row sticks out of it.
RECT Centred(int left, int width, int height, const RECT& line) {
    const int top = line.top + (line.bottom - line.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

// Parts are hit across the whole height of their row.
bool InColumn(const RECT& rc, POINT pt) {
    // The right edge is exclusive, so the empty rectangle of a part the row lacks matches no x at
    // all.
    return pt.x >= rc.left && pt.x < rc.right;
}

} // namespace

int TreePageRows(const TreeMetrics& metrics) {
    // A partly visible last row is not counted: 100 pixels at 16 a row give 6.
    return std::max(1, metrics.clientHeight / std::max(1, metrics.itemHeight));
}

TreeRowGeometry TreeRowAt(const TreeModel& model, const TreeMetrics& metrics, int row,
                          const TreeTextWidth& textWidth) {
    QX_ASSERT(row >= 0 && static_cast<size_t>(row) < model.Rows().size());
    TreeRowGeometry g;
    g.row = row;
    g.handle = model.Rows()[static_cast<size_t>(row)];
    g.item = model.Find(g.handle);
    // Negative for rows scrolled off the top: row 3 with topRow 5 and height 16 starts at -32.
    const int top = (row - metrics.topRow) * metrics.itemHeight;
    g.line = RECT{0, top, metrics.clientWidth, top + metrics.itemHeight};

    const bool linesAtRoot =
        (metrics.style & TVS_LINESATROOT) && (metrics.style & (TVS_HASLINES | TVS_HASBUTTONS));
    // `x` is the left edge of the next part and moves right as parts are placed. Level 2 with root
    // lines and indent 19 gives 57; the button cell is then 38 to 57 and the button starts at 43.
    int x = (g.item->level + (linesAtRoot ? 1 : 0)) * metrics.indent;
    // With `x` at 0 there is no indent cell to hold a button, as for top-level items without root
    // lines.
    if ((metrics.style & TVS_HASBUTTONS) && x > 0 && model.HasChildren(*g.item)) {
        const int cellLeft = x - metrics.indent;
        g.button = Centred(cellLeft + (metrics.indent - kButtonSize) / 2, kButtonSize, kButtonSize,
                           g.line);
    }
    g.stateIndex = static_cast<int>((g.item->state & TVIS_STATEIMAGEMASK) >> 12);
    // Rows with state index 0 reserve no space, so their image and label start further left.
    if (metrics.stateCx > 0 && g.stateIndex > 0) {
        g.stateIcon = Centred(x, metrics.stateCx, metrics.stateCy, g.line);
        x += metrics.stateCx;
    }
    // Unlike the state image, this space is taken in every row once there is a list.
    if (metrics.imageCx > 0) {
        g.icon = Centred(x, metrics.imageCx, metrics.imageCy, g.line);
        x += metrics.imageCx;
    }
    const int width = textWidth(g.handle, *g.item);
    g.label = RECT{x, g.line.top, x + width + 2 * kLabelMargin, g.line.bottom};
    return g;
}

void WalkTreeRows(const TreeModel& model, const TreeMetrics& metrics, int top, int bottom,
                  const TreeTextWidth& textWidth,
                  const std::function<bool(const TreeRowGeometry&)>& visit) {
    const int height = std::max(1, metrics.itemHeight);
    const int count = static_cast<int>(model.Rows().size());
    // Floor division, so that a band starting above the client area finds the right row.
    const int firstOffset = top >= 0 ? top / height : -((-top + height - 1) / height);
    // A band above row 0 starts at row 0: topRow 1, height 16 and top -20 give offset -2, hence
    // -1, raised to 0.
    const int first = std::max(0, metrics.topRow + firstOffset);
    for (int row = first; row < count; ++row) {
        const int rowTop = (row - metrics.topRow) * height;
        if (rowTop >= bottom) {
            break;
        }
        if (!visit(TreeRowAt(model, metrics, row, textWidth))) {
            break;
        }
    }
}

TreeHit HitTestTree(const TreeModel& model, const TreeMetrics& metrics, POINT pt,
                    const TreeTextWidth& textWidth) {
    TreeHit hit;
    UINT outside = 0;
    if (pt.x < 0) {
        outside |= TVHT_TOLEFT;
    } else if (pt.x >= metrics.clientWidth) {
        outside |= TVHT_TORIGHT;
    }
    // Tested apart from x, so a point beyond a corner carries two flags.
    if (pt.y < 0) {
        outside |= TVHT_ABOVE;
    } else if (pt.y >= metrics.clientHeight) {
        outside |= TVHT_BELOW;
    }
    if (outside != 0) {
        hit.flags = outside;
        return hit;
    }
    // The band is one pixel high and the visitor stops at once, so one row at most is tested.
    // Below the last row nothing is visited and `hit` keeps its defaults.
    WalkTreeRows(model, metrics, pt.y, pt.y + 1, textWidth, [&](const TreeRowGeometry& g) {
        hit.item = g.handle;
        if (InColumn(g.button, pt)) {
            hit.flags = TVHT_ONITEMBUTTON;
        } else if (InColumn(g.stateIcon, pt)) {
            hit.flags = TVHT_ONITEMSTATEICON;
        } else if (InColumn(g.icon, pt)) {
            hit.flags = TVHT_ONITEMICON;
        } else if (InColumn(g.label, pt)) {
            hit.flags = TVHT_ONITEMLABEL;
        } else if (pt.x >= g.label.right) {
            hit.flags = TVHT_ONITEMRIGHT;
        } else {
            hit.flags = TVHT_ONITEMINDENT;
        }
        return false;
    });
    return hit;
}

} // namespace qx::controls
