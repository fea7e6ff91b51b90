// Painting of a tree view in the classic look.
#include "treeview_paint.h"

#include "classic_painter.h"

#include <algorithm>

namespace qx::controls {

namespace {

// CLR_DEFAULT stands for the system colour, looked up at each paint.
COLORREF Resolve(COLORREF color, int systemColor) {
    return color == CLR_DEFAULT ? GetSysColor(systemColor) : color;
}

// Dotted line in the look of tree connectors: every other pixel.
void DottedHorizontal(HDC hdc, int x0, int x1, int y, COLORREF color) {
    // Starts on a pixel where x + y is even, the same rule as in DottedVertical, so that lines
    // meeting at a corner or running on into the next row keep one pattern. From x0 9 at y 8 the
    // first dot is at 10.
    for (int x = x0 + ((x0 + y) & 1); x < x1; x += 2) {
        SetPixel(hdc, x, y, color);
    }
}

void DottedVertical(HDC hdc, int x, int y0, int y1, COLORREF color) {
    for (int y = y0 + ((x + y0) & 1); y < y1; y += 2) {
        SetPixel(hdc, x, y, color);
    }
}

// Draws the connectors of one row in its indent cells, each line in the middle of its cell. The
// levels and the indent must be counted as in TreeRowAt, or the lines miss the buttons and labels.
void PaintLines(HDC hdc, const TreeModel& model, const TreeMetrics& metrics,
                const TreeRowGeometry& g) {
    const bool linesAtRoot = (metrics.style & TVS_LINESATROOT) != 0;
    const int offset = linesAtRoot ? 1 : 0;
    const COLORREF color = GetSysColor(COLOR_GRAYTEXT);
    const int mid = (g.line.top + g.line.bottom) / 2;
    const int level = g.item->level + offset;
    // A top-level item without root lines has no cell to draw in, and no ancestors either.
    if (level == 0) {
        return;
    }
    // For a level 1 item with root lines and indent 19, `level` is 2: the vertical line stands at
    // 28 and the branch runs from there to 38, where the item's parts begin.
    const int cellCentre = (level - 1) * metrics.indent + metrics.indent / 2;
    const int textStart = level * metrics.indent;
    DottedHorizontal(hdc, cellCentre, textStart, mid, color);
    // A first child still joins upwards to its parent; only the first top-level item begins its
    // line at mid-height.
    const bool hasAbove = g.item->prev != 0 || g.item->parent != 0;
    // The end is exclusive, so mid + 1 lets the line of a last sibling reach the branch.
    DottedVertical(hdc, cellCentre, hasAbove ? g.line.top : mid,
                   g.item->next != 0 ? g.line.bottom : mid + 1, color);
    // Ancestors that have later siblings carry their line through this row.
    const TreeItem* ancestor = model.Find(TreeModel::Handle(g.item->parent));
    // Ends above the top-level item, whose parent id 0 becomes a null handle that finds nothing.
    while (ancestor != nullptr) {
        const int ancestorLevel = ancestor->level + offset;
        if (ancestor->next != 0 && ancestorLevel > 0) {
            DottedVertical(hdc, (ancestorLevel - 1) * metrics.indent + metrics.indent / 2,
                           g.line.top, g.line.bottom, color);
        }
        ancestor = model.Find(TreeModel::Handle(ancestor->parent));
    }
}

// Fills the box before framing it, which hides the connectors beneath. The bar alone makes a
// minus; a collapsed item gets the upright too, making a plus.
void PaintButton(HDC hdc, const RECT& box, bool expanded) {
    const COLORREF frame = GetSysColor(COLOR_BTNSHADOW);
    classic::FillSolid(hdc, box, GetSysColor(COLOR_WINDOW));
    classic::FillSolid(hdc, RECT{box.left, box.top, box.right, box.top + 1}, frame);
    classic::FillSolid(hdc, RECT{box.left, box.bottom - 1, box.right, box.bottom}, frame);
    classic::FillSolid(hdc, RECT{box.left, box.top, box.left + 1, box.bottom}, frame);
    classic::FillSolid(hdc, RECT{box.right - 1, box.top, box.right, box.bottom}, frame);
    const COLORREF mark = GetSysColor(COLOR_WINDOWTEXT);
    // With the side of 9 the middle pixel is exact: a box from 43 to 52 has its centre at 47, four
    // pixels from either edge.
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    classic::FillSolid(hdc, RECT{box.left + 2, cy, box.right - 2, cy + 1}, mark);
    if (!expanded) {
        classic::FillSolid(hdc, RECT{cx, box.top + 2, cx + 1, box.bottom - 2}, mark);
    }
}

} // namespace

// Fills the update area, then draws over it the rows that meet its vertical extent. Within a row
// the order matters: highlight, connectors, button, images, text, focus rectangle, each over what
// came before.
void PaintTree(HDC hdc, const RECT& update, const TreeModel& model, const TreeMetrics& metrics,
               const TreePaintLook& look, const TreeTextWidth& textWidth,
               const TreeTextOf& textOf) {
    // A disabled tree shows its items greyed on the face colour, whatever colours were set.
    const COLORREF background =
        look.enabled ? Resolve(look.background, COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE);
    const COLORREF normalText =
        look.enabled ? Resolve(look.text, COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    classic::FillSolid(hdc, update, background);
    // Keeps the text from painting its own background over the highlight.
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    // Full-row selection gives way to connector lines when both styles are set.
    const bool fullRow = (metrics.style & TVS_FULLROWSELECT) && !(metrics.style & TVS_HASLINES);
    WalkTreeRows(model, metrics, update.top, update.bottom, textWidth,
                 [&](const TreeRowGeometry& g) {
                     const bool isCaret = g.handle == look.caret;
                     // The caret loses its highlight with the focus unless TVS_SHOWSELALWAYS is
                     // set; a drop target shows it either way.
                     const bool highlighted =
                         (isCaret && (look.focused || (metrics.style & TVS_SHOWSELALWAYS))) ||
                         (g.item->state & TVIS_DROPHILITED);
                     // The highlight starts at the label: the state image and the image
                     // keep their look on a selected item. A full-row selection runs on to
                     // the right edge.
                     RECT selection = g.label;
                     if (fullRow) {
                         // The maximum keeps a label wider than the client area from being cut
                         // short.
                         selection.right = std::max(selection.right, metrics.clientWidth);
                     }
                     COLORREF textColor = normalText;
                     if (highlighted) {
                         // A caret kept visible without the focus gets the face colour, while a
                         // drop target has the full highlight colours even then.
                         const bool active = look.focused || (g.item->state & TVIS_DROPHILITED);
                         classic::FillSolid(hdc, selection,
                                            GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
                         textColor = GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
                     }
                     if (metrics.style & TVS_HASLINES) {
                         PaintLines(hdc, model, metrics, g);
                     }
                     if (!IsRectEmpty(&g.button)) {
                         PaintButton(hdc, g.button, (g.item->state & TVIS_EXPANDED) != 0);
                     }
                     if (!IsRectEmpty(&g.stateIcon) && look.stateImages != nullptr) {
                         ImageList_Draw(look.stateImages, g.stateIndex, hdc, g.stateIcon.left,
                                        g.stateIcon.top, ILD_TRANSPARENT);
                     }
                     if (!IsRectEmpty(&g.icon) && look.normalImages != nullptr) {
                         // Follows the caret, not the highlight, so the selected image stays when
                         // the focus leaves.
                         const int image = isCaret ? g.item->selectedImage : g.item->image;
                         ImageList_Draw(look.normalImages, image, hdc, g.icon.left, g.icon.top,
                                        ILD_TRANSPARENT);
                     }
                     const std::string text = textOf(g.handle, *g.item);
                     RECT textRect = g.label;
                     // Takes off the margins that TreeRowAt added as kLabelMargin, so the two
                     // values must change together. A text 40 wide in a label from 57 to 101 is
                     // drawn from 59 to 99.
                     InflateRect(&textRect, -2, 0);
                     SetTextColor(hdc, textColor);
                     // DT_NOPREFIX shows an ampersand as itself instead of underlining the next
                     // letter.
                     DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &textRect,
                               DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                     if (isCaret && look.focused) {
                         classic::DrawFocus(hdc, selection);
                     }
                     return true;
                 });
    SetBkMode(hdc, oldMode);
}

} // namespace qx::controls
