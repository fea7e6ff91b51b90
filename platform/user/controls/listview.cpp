// The list view control: its messages, selection, keyboard, mouse, columns and scrolling.
#include "listview.h"

#include "commctrl_notify.h"
#include "row_navigation.h"
#include "row_view.h"
#include "control_support.h"
#include "listview_checkboxes.h"
#include "listview_layout.h"
#include "listview_notify.h"
#include "listview_paint.h"
#include "control_lifetime.h"
#include "header.h"
#include "window_state_table.h"

#include <commctrl.h>

#include <algorithm>
#include <numeric>

namespace qx::controls {

namespace {

// What LVSCW_AUTOSIZE adds to the widest text: the cell margins on both sides.
constexpr int kAutosizePadding = 12;
// The state bits a caller may set: the low 16, which hold the LVIS_ flags and, in the top four
// (0xF000), the number of the row's state image.
constexpr UINT kStateBits = 0xFFFF;

// What one list window keeps between messages. The header child owns the columns (widths, order,
// captions, formats), while `model` holds the rows and their texts, so a column change has to
// reach both. Focus and selection have no field here: they are bits in the rows' states and move
// with the rows when these are sorted. The image lists and the font are plain handles that nothing
// here destroys, except `checkBoxes`, which owns its images and may also be what `stateImages`
// points to.
struct ListView : StateLifetime {
    ListModel model;
    // Null before WM_CREATE and again from WM_DESTROY on; ColumnCount then answers 0, and the
    // index checks built on it keep messages from going to a missing header.
    HWND header = nullptr;
    HFONT font = nullptr;
    int textHeight = 13;
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    OwnedImageList checkBoxes; // made for LVS_EX_CHECKBOXES
    DWORD exStyle = 0;
    COLORREF background = CLR_DEFAULT;
    COLORREF text = CLR_DEFAULT;
    COLORREF textBackground = CLR_DEFAULT;
    // The index of the first row shown. Deleting rows may leave it too large for a while; the next
    // Layout clamps it.
    int topRow = 0;
    // How far the columns are shifted to the left, in pixels, not in columns.
    int scrollX = 0;
    int anchor = -1; // where a Shift extension starts
    bool focused = false;
    // Set while the parent is being told of a deletion. Inserting and deleting are refused
    // meanwhile, so the number of rows cannot change under the function that is still sending.
    bool deleting = false;
    // The left button went down in this list and the capture has not been lost since; without it a
    // button release reports no NM_CLICK.
    bool leftPressed = false;
    int wheelRest = 0;       // wheel movement too small for a row yet, kept for the next message
    bool layoutDirty = true; // rows or columns changed since the scroll bars were set
};

WindowStateTable<ListView>& Views() {
    static WindowStateTable<ListView> table;
    return table;
}

// Read afresh at each use, because ShowScrollBar changes WS_VSCROLL and WS_HSCROLL in the middle
// of Layout.
DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// Takes the coordinates as signed: with the mouse captured they can lie left of or above the
// client area, where an x of -5 read as an unsigned word would become 65531.
POINT PointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

int ColumnCount(const ListView& view) {
    return view.header ? HeaderItemCount(view.header) : 0;
}

// Asks the header for the fields of `column` under `mask`. Meant for plain numbers such as width
// and format: no text buffer is supplied, so HDI_TEXT has no place here. Fields the header does
// not fill stay 0.
HDITEMA HeaderItem(const ListView& view, int column, UINT mask) {
    HDITEMA item{};
    item.mask = mask;
    SendMessageA(view.header, HDM_GETITEMA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
    return item;
}

// The height the rows must leave free at the top: 0 without a header or with one that is not
// shown, as in a list created with LVS_NOCOLUMNHEADER.
int HeaderHeight(const ListView& view) {
    if (view.header == nullptr || !IsWindowVisible(view.header)) {
        return 0;
    }
    RECT rc;
    // These are screen coordinates, so the difference of the two edges is the one thing used.
    GetWindowRect(view.header, &rc);
    return rc.bottom - rc.top;
}

// The height of every row: the text's line and the tallest image beside it.
int RowHeight(const ListView& view, int stateCy, int imageCy) {
    // With the default text height of 13 a row is 16 pixels high; a 32 pixel image in either list
    // raises it to 32 for the whole list.
    return std::max({view.textHeight + 3, stateCy, imageCy});
}

// Takes a snapshot of everything the layout functions need. It costs a message to the header for
// each column, so loops should take it once, and it goes stale as soon as the scroll position, a
// column or the client size changes.
ListMetrics MetricsOf(HWND hwnd, const ListView& view) {
    ListMetrics m;
    m.style = StyleOf(hwnd);
    m.exStyle = view.exStyle;
    if (view.stateImages != nullptr) {
        ImageList_GetIconSize(view.stateImages, &m.stateCx, &m.stateCy);
    }
    if (view.smallImages != nullptr) {
        ImageList_GetIconSize(view.smallImages, &m.imageCx, &m.imageCy);
    }
    m.rowHeight = RowHeight(view, m.stateCy, m.imageCy);
    m.headerHeight = HeaderHeight(view);
    const int columns = ColumnCount(view);
    for (int column = 0; column < columns; ++column) {
        m.columnWidths.push_back(HeaderItem(view, column, HDI_WIDTH).cxy);
    }
    m.columnOrder.resize(static_cast<size_t>(columns));
    // Without an answer from the header the columns count as shown in index order: 0, 1, 2 and so
    // on.
    if (!SendMessageA(view.header, HDM_GETORDERARRAY, m.columnOrder.size(),
                      reinterpret_cast<LPARAM>(m.columnOrder.data()))) {
        std::iota(m.columnOrder.begin(), m.columnOrder.end(), 0);
    }
    RECT client;
    GetClientRect(hwnd, &client);
    m.clientWidth = client.right;
    m.clientHeight = client.bottom;
    m.topRow = view.topRow;
    m.scrollX = view.scrollX;
    return m;
}

// Places the header along the top, shifted with the horizontal scroll, and brings both scroll
// bars in line with the rows and columns.
void Layout(HWND hwnd, ListView& view) {
    // Cleared before the work starts: showing or hiding a scroll bar changes the client size, and
    // the WM_SIZE this sends comes back through ListViewWndProc, which would start a second Layout
    // inside this one if the flag were still set.
    view.layoutDirty = false;
    const DWORD style = StyleOf(hwnd);
    // The bars are shown or hidden in the first pass alone, so the loop cannot flip a bar on and
    // off for ever. The second pass works out positions and ranges again for the client area those
    // changes left.
    for (int pass = 0; pass < 2; ++pass) {
        ListMetrics m = MetricsOf(hwnd, view);
        const int rows = static_cast<int>(view.model.Count());
        const int page = ListPageRows(m);
        const int total = ListTotalWidth(m);
        const bool vertical = rows > page && !(style & LVS_NOSCROLL);
        const bool horizontal = total > m.clientWidth && !(style & LVS_NOSCROLL);
        if (vertical != ((style & WS_VSCROLL) != 0) && pass == 0) {
            ShowScrollBar(hwnd, SB_VERT, vertical);
        }
        if (horizontal != ((StyleOf(hwnd) & WS_HSCROLL) != 0) && pass == 0) {
            ShowScrollBar(hwnd, SB_HORZ, horizontal);
        }
        // Measured again because a bar that came or went has changed the client area, and with it
        // the rows per page.
        m = MetricsOf(hwnd, view);
        // The last allowed top row leaves a full page: 100 rows at 20 per page give 80. The inner
        // max keeps the upper bound from falling below 0 when the rows fit, which std::clamp does
        // not permit.
        view.topRow = std::clamp(view.topRow, 0, std::max(0, rows - ListPageRows(m)));
        view.scrollX = std::clamp(view.scrollX, 0, std::max(0, total - m.clientWidth));
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        if (StyleOf(hwnd) & WS_VSCROLL) {
            // The range is inclusive and the system stops the thumb at nMax - nPage + 1. For 100
            // rows and a page of 20 that is 99 - 20 + 1 = 80, the same limit as the clamp on
            // topRow.
            si.nMax = rows - 1;
            si.nPage = static_cast<UINT>(ListPageRows(m));
            si.nPos = view.topRow;
            SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        }
        if (StyleOf(hwnd) & WS_HSCROLL) {
            si.nMax = total - 1;
            si.nPage = static_cast<UINT>(std::max(1, m.clientWidth));
            si.nPos = view.scrollX;
            SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
        }
    }
    if (view.header != nullptr) {
        RECT client;
        GetClientRect(hwnd, &client);
        RECT area{0, 0, client.right, client.bottom};
        WINDOWPOS pos{};
        HDLAYOUT layout{&area, &pos};
        // The header works out its own height for the area and hands it back in pos.cy; position
        // and width are set below instead, because they depend on the scroll position.
        SendMessageA(view.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
        // The header starts left of the client area by the scrolled distance and is wider by as
        // much, so its right end stays at the client edge: scrolled by 50 in a client width of 300
        // it runs from -50 to 300, 350 pixels wide.
        SetWindowPos(view.header, nullptr, -view.scrollX, 0, client.right + view.scrollX, pos.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The rows or columns changed: the scroll bars and the header follow before the next
// message that looks at the layout (so that filling a list costs no layout per row).
void Changed(HWND hwnd, ListView& view) {
    // Marks first and lays out later: ListViewWndProc calls Layout before the next message that
    // KeepsLayout does not name. The whole client area is invalidated too, which InvalidateRow
    // relies on while the mark is set.
    view.layoutDirty = true;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Names the messages that may run while a layout is pending. Their handlers must not depend on the
// scroll position or the row geometry, so a message may join this list only if that holds for its
// handler as well. WM_DESTROY is here because a window going away needs no new layout.
bool KeepsLayout(UINT message) {
    switch (message) {
    case LVM_INSERTITEMA:
    case LVM_SETITEMA:
    case LVM_SETITEMTEXTA:
    case LVM_GETITEMA:
    case LVM_GETITEMTEXTA:
    case LVM_GETITEMCOUNT:
    case LVM_DELETEITEM:
    case WM_DESTROY:
        return true;
    default:
        return false;
    }
}

// Repaints row `index` across the client area. Only the row's band is needed, so the
// columns are not asked for (rows change often, during a sort thousands of times), and a row
// that is not shown costs nothing.
void InvalidateRow(HWND hwnd, const ListView& view, int index) {
    // A pending layout has the whole client area repainted already.
    if (view.layoutDirty || index < view.topRow) {
        return;
    }
    // Only the heights matter; `cx` just takes the widths that ImageList_GetIconSize writes as
    // well.
    int cx = 0;
    int stateCy = 0;
    int imageCy = 0;
    if (view.stateImages != nullptr) {
        ImageList_GetIconSize(view.stateImages, &cx, &stateCy);
    }
    if (view.smallImages != nullptr) {
        ImageList_GetIconSize(view.smallImages, &cx, &imageCy);
    }
    const int rowHeight = RowHeight(view, stateCy, imageCy);
    RECT client;
    GetClientRect(hwnd, &client);
    // Below the client area even without the header: the header's size is not needed.
    const int64_t offset = static_cast<int64_t>(index - view.topRow) * rowHeight;
    // The product is worked out in 64 bits because a far row can exceed an int: 150,000,000 rows
    // of 16 pixels are 2,400,000,000. Rows below the client area end here, before the header is
    // asked for its size.
    if (offset >= client.bottom) {
        return;
    }
    const int64_t top = HeaderHeight(view) + offset;
    if (top >= client.bottom) {
        return;
    }
    // `top` is now below the client height and therefore fits an int again.
    const RECT rc{0, static_cast<int>(top), client.right, static_cast<int>(top) + rowHeight};
    InvalidateRect(hwnd, &rc, TRUE);
}

// Makes `row` the top row, as far as a full page allows: with 100 rows and 20 per page a wish for
// 95 ends at 80, and one for -3 at 0. Callers may thus pass unchecked sums. Nothing is repainted
// when the position stays the same.
void ScrollRows(HWND hwnd, ListView& view, int row) {
    const int rows = static_cast<int>(view.model.Count());
    row = std::clamp(row, 0, std::max(0, rows - ListPageRows(MetricsOf(hwnd, view))));
    if (row != view.topRow) {
        view.topRow = row;
        SetScrollPos(hwnd, SB_VERT, row, TRUE);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// The horizontal counterpart of ScrollRows, in pixels.
void ScrollColumns(HWND hwnd, ListView& view, int x) {
    const ListMetrics m = MetricsOf(hwnd, view);
    x = std::clamp(x, 0, std::max(0, ListTotalWidth(m) - m.clientWidth));
    if (x != view.scrollX) {
        view.scrollX = x;
        SetScrollPos(hwnd, SB_HORZ, x, TRUE);
        // The header is a window of its own and does not move with the repainted rows; Layout
        // shifts it to the new scrollX. Scrolling rows needs no such step.
        Layout(hwnd, view);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// Scrolls as little as needed. A row above the page becomes the top row, one below becomes the
// last full row: index 30 with 10 rows per page gives the top row 30 - 10 + 1 = 21. The answer is
// false only when there is no such row, not when nothing moved.
bool EnsureVisible(HWND hwnd, ListView& view, int index) {
    if (!view.model.Valid(index)) {
        return false;
    }
    const int page = ListPageRows(MetricsOf(hwnd, view));
    if (index < view.topRow) {
        ScrollRows(hwnd, view, index);
    } else if (index >= view.topRow + page) {
        ScrollRows(hwnd, view, index - page + 1);
    }
    return true;
}

// Changes the state bits of row `index` under `mask` to `state`, between LVN_ITEMCHANGING and
// LVN_ITEMCHANGED. Focus moves away from the row that had it; with LVS_SINGLESEL a newly
// selected row unselects the others. Returns false when the parent refused.
bool SetRowState(HWND hwnd, ListView& view, int index, UINT state, UINT mask) {
    if (!view.model.Valid(index)) {
        return false;
    }
    const UINT old = view.model.Row(index).state;
    // Bits outside `mask` survive. From focused and selected (0x3), a state of 0 under
    // LVIS_SELECTED (0x2) leaves 0x1, focused.
    const UINT next = (old & ~mask) | (state & mask);
    // An unchanged state counts as success and sends no notification, so callers can set bits
    // without looking first.
    if (next == old) {
        return true;
    }
    // Kept now because the parent's handlers below may remove the row; the last notification still
    // carries the right item data.
    const LPARAM param = view.model.Row(index).param;
    if (NotifyListStateChange(hwnd, LVN_ITEMCHANGING, index, old, next, param) != 0) {
        return false;
    }
    const UINT gained = next & ~old;
    if (gained & LVIS_FOCUSED) {
        // The nested call only takes a bit away, so it gains nothing and goes no deeper. Its
        // notifications run parent code that may delete rows, which is why the count is read again
        // on each turn.
        for (int i = 0; i < static_cast<int>(view.model.Count()); ++i) {
            if (i != index && (view.model.Row(i).state & LVIS_FOCUSED)) {
                SetRowState(hwnd, view, i, 0, LVIS_FOCUSED);
            }
        }
    }
    // The old selection is cleared before the new row gets its bit, so the parent sees the
    // unselecting first.
    if ((gained & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL)) {
        for (int i = 0; i < static_cast<int>(view.model.Count()); ++i) {
            if (i != index && (view.model.Row(i).state & LVIS_SELECTED)) {
                SetRowState(hwnd, view, i, 0, LVIS_SELECTED);
            }
        }
    }
    // The parent's handlers have run since the check at the top and may have deleted rows, so the
    // index is checked again before it is written through.
    if (!view.model.Valid(index)) {
        return false;
    }
    view.model.Row(index).state = next;
    InvalidateRow(hwnd, view, index);
    // Sent after the row is stored, so a parent that reads the row in its handler finds the new
    // state.
    NotifyListStateChange(hwnd, LVN_ITEMCHANGED, index, old, next, param);
    return true;
}

// Selects exactly the rows from `first` to `last` (either order) and focuses `focus`.
void SelectRange(HWND hwnd, ListView& view, int first, int last, int focus) {
    // Rows outside the range are unselected first, then the range is selected. Rows already in the
    // wanted state send nothing, so extending 3 to 5 by one row notifies about row 6 and the row
    // that loses focus.
    const int low = std::min(first, last), high = std::max(first, last);
    for (int i = 0; i < static_cast<int>(view.model.Count()); ++i) {
        if ((i < low || i > high) && (view.model.Row(i).state & LVIS_SELECTED)) {
            SetRowState(hwnd, view, i, 0, LVIS_SELECTED);
        }
    }
    // Checked at each step, since a handler of the parent may shorten the list while the range is
    // being selected.
    for (int i = low; i <= high && view.model.Valid(i); ++i) {
        // The focused row gets both bits in one change, hence one pair of notifications instead of
        // two.
        const UINT bits = LVIS_SELECTED | (i == focus ? LVIS_FOCUSED : 0U);
        SetRowState(hwnd, view, i, bits, bits);
    }
    // Does nothing when the loop has already focused the row. If the parent refused selection and
    // focus together, the focus is asked for once more on its own.
    if (view.model.Valid(focus)) {
        SetRowState(hwnd, view, focus, LVIS_FOCUSED, LVIS_FOCUSED);
    }
}

// Looks through the states from the top, so its cost grows with the number of rows; -1 when no row
// has the focus.
int FocusedRow(const ListView& view) {
    for (int i = 0; i < static_cast<int>(view.model.Count()); ++i) {
        if (view.model.Row(i).state & LVIS_FOCUSED) {
            return i;
        }
    }
    return -1;
}

// Adds a row in two steps: it goes into the model without the caller's state, LVN_INSERTITEM is
// sent, and then the state is applied as a change. Sub-items cannot be inserted, and nothing can
// be while a deletion is being reported. Returns the new index, or -1.
int InsertItem(HWND hwnd, ListView& view, const LVITEMA* in) {
    if (in == nullptr || in->iSubItem != 0 || view.deleting) {
        return -1;
    }
    ListRow row;
    // Room for every column at once: filling the sub-items then allocates no more.
    row.texts.reserve(static_cast<size_t>(std::max(1, ColumnCount(view))));
    if (in->mask & LVIF_TEXT) {
        row.SetText(0, in->pszText);
    }
    if (in->mask & LVIF_IMAGE) {
        row.image = in->iImage;
    }
    if (in->mask & LVIF_PARAM) {
        row.param = in->lParam;
    }
    if (in->mask & LVIF_INDENT) {
        row.indent = in->iIndent;
    }
    // Held back for SetRowState below instead of being stored in the row, so that a row inserted
    // as selected or focused sends its change notifications and takes the focus, or a single
    // selection, from the others.
    const UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask & kStateBits) : 0;
    // With check boxes a row without a state image of its own starts unchecked.
    if ((view.exStyle & LVS_EX_CHECKBOXES) && !(state & LVIS_STATEIMAGEMASK)) {
        row.state = INDEXTOSTATEIMAGEMASK(1);
    }
    const int index = view.model.Insert(in->iItem, std::move(row));
    // The anchor stays on its row, which has moved down: with the anchor at 5, inserting at 3 or
    // at 5 makes it 6.
    if (view.anchor >= index) {
        ++view.anchor;
    }
    NotifyListItem(hwnd, LVN_INSERTITEM, index, 0, view.model.Row(index).param);
    // The parent may have deleted the row while handling LVN_INSERTITEM.
    if (state != 0 && view.model.Valid(index)) {
        SetRowState(hwnd, view, index, state, state);
    }
    Changed(hwnd, view);
    return index;
}

// Tells the parent while the row is still there, so its handler can read it, and erases it
// afterwards. Returns false for no such row, or when called from inside a deletion notification.
bool DeleteItem(HWND hwnd, ListView& view, int index) {
    if (!view.model.Valid(index) || view.deleting) {
        return false;
    }
    view.deleting = true;
    NotifyListItem(hwnd, LVN_DELETEITEM, index, 0, view.model.Row(index).param);
    view.deleting = false;
    view.model.Erase(index);
    if (view.anchor == index) {
        // The anchor follows its row: at 7 it becomes 6 when row 3 goes. When its own row goes
        // there is no anchor, and Shift selects like a plain click until a new one is set.
        view.anchor = -1;
    } else if (view.anchor > index) {
        --view.anchor;
    }
    Changed(hwnd, view);
    return true;
}

// Empties the list on request and when the window is destroyed, so in both cases the parent hears
// of the rows and can free what their item data refers to.
bool DeleteAllItems(HWND hwnd, ListView& view) {
    if (view.deleting) {
        return false;
    }
    view.deleting = true;
    // A parent answering TRUE to LVN_DELETEALLITEMS needs no LVN_DELETEITEM for each row.
    if (NotifyListItem(hwnd, LVN_DELETEALLITEMS, -1, 0, 0) == 0) {
        for (int i = 0; i < static_cast<int>(view.model.Count()); ++i) {
            NotifyListItem(hwnd, LVN_DELETEITEM, i, 0, view.model.Row(i).param);
        }
    }
    view.deleting = false;
    view.model.Clear();
    view.anchor = -1;
    // Only the row position starts over; scrollX stays, because the columns are still there.
    view.topRow = 0;
    Changed(hwnd, view);
    return true;
}

// Fills the fields asked for in `out->mask`. Text comes from the cell in iSubItem; image, item
// data, state and indent belong to the row, so for a sub-item they are left as the caller had them
// and the answer is still TRUE.
BOOL GetItem(ListView& view, LVITEMA* out) {
    if (out == nullptr || !view.model.Valid(out->iItem)) {
        return FALSE;
    }
    const ListRow& row = view.model.Row(out->iItem);
    // LPSTR_TEXTCALLBACKA is a marker value and no address, so it must not be written to; a buffer
    // of no size is passed over as well.
    if ((out->mask & LVIF_TEXT) && out->pszText != nullptr && out->pszText != LPSTR_TEXTCALLBACKA &&
        out->cchTextMax > 0) {
        CopyText(row.Text(out->iSubItem), out->pszText, static_cast<size_t>(out->cchTextMax));
    }
    if (out->iSubItem != 0) {
        return TRUE;
    }
    if (out->mask & LVIF_IMAGE) {
        out->iImage = row.image;
    }
    if (out->mask & LVIF_PARAM) {
        out->lParam = row.param;
    }
    if (out->mask & LVIF_STATE) {
        // Replaces out->state with just the bits under stateMask; a mask of 0 yields 0.
        out->state = row.state & out->stateMask;
    }
    if (out->mask & LVIF_INDENT) {
        out->iIndent = row.indent;
    }
    return TRUE;
}

// Texts are kept for the columns there are; column 0 exists even in a list without columns.
bool ValidSubItem(const ListView& view, int subItem) {
    return subItem == 0 || (subItem > 0 && subItem < ColumnCount(view));
}

// Changes a row or one cell of it. Text can go to a sub-item that has a column; the remaining
// fields are taken over for sub-item 0 alone.
BOOL SetItem(HWND hwnd, ListView& view, const LVITEMA* in) {
    if (in == nullptr || !view.model.Valid(in->iItem) || !ValidSubItem(view, in->iSubItem)) {
        return FALSE;
    }
    ListRow& row = view.model.Row(in->iItem);
    if (in->mask & LVIF_TEXT) {
        row.SetText(in->iSubItem, in->pszText);
    }
    if (in->iSubItem == 0) {
        if (in->mask & LVIF_IMAGE) {
            row.image = in->iImage;
        }
        if (in->mask & LVIF_PARAM) {
            row.param = in->lParam;
        }
        if (in->mask & LVIF_INDENT) {
            row.indent = in->iIndent;
        }
        // The state comes last because SetRowState runs the parent's handlers, which may insert or
        // delete rows. `row` refers into the model and must not be used after this call.
        if ((in->mask & LVIF_STATE) &&
            !SetRowState(hwnd, view, in->iItem, in->state, in->stateMask & kStateBits)) {
            return FALSE;
        }
    }
    InvalidateRow(hwnd, view, in->iItem);
    return TRUE;
}

// Searches from the row after `start`, or before it with LVNI_ABOVE, without looking at `start`
// itself; -1 as the start begins at row 0. Returns -1 when nothing matches.
int GetNextItem(const ListView& view, int start, UINT flags) {
    // These LVNI_ flags have the same values as the LVIS_ bits, so they compare directly with a
    // row's state. A row must have every bit asked for; with none asked for, each row matches.
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    auto matches = [&](int i) { return (view.model.Row(i).state & wanted) == wanted; };
    const int count = static_cast<int>(view.model.Count());
    if (flags & LVNI_ABOVE) {
        // A start beyond the end is brought back to the count, so the search then begins at the
        // last row.
        for (int i = std::min(start, count) - 1; i >= 0; --i) {
            if (matches(i)) {
                return i;
            }
        }
        return -1;
    }
    if (flags & (LVNI_TOLEFT | LVNI_TORIGHT)) {
        // Rows lie one below the other, so none has a neighbour to its left or right.
        return -1;
    }
    for (int i = start < 0 ? 0 : start + 1; i < count; ++i) {
        if (matches(i)) {
            return i;
        }
    }
    return -1;
}

BOOL GetItemRect(HWND hwnd, const ListView& view, int index, RECT* rect, int subItem) {
    if (rect == nullptr || !view.model.Valid(index)) {
        return FALSE;
    }
    const ListRowGeometry g = ListRowAt(MetricsOf(hwnd, view), index);
    // On input rect->left holds the LVIR_ code; it has to be read before the rectangle is written.
    const int code = rect->left;
    // A sub-item's answer is its whole cell, whatever the code. Sub-item 0 goes on to the codes
    // below.
    if (subItem > 0) {
        if (static_cast<size_t>(subItem) >= g.cells.size()) {
            return FALSE;
        }
        *rect = g.cells[static_cast<size_t>(subItem)];
        return TRUE;
    }
    switch (code) {
    case LVIR_BOUNDS:
        *rect = g.bounds;
        return TRUE;
    // Without an icon the answer is a rectangle of no width at the label's left edge, still as
    // high as the row.
    case LVIR_ICON:
        *rect = IsRectEmpty(&g.icon)
                    ? RECT{g.label.left, g.bounds.top, g.label.left, g.bounds.bottom}
                    : RECT{g.icon.left, g.bounds.top, g.icon.right, g.bounds.bottom};
        return TRUE;
    case LVIR_LABEL:
        *rect = g.label;
        return TRUE;
    // The label, stretched to the left to take in the icon when there is one.
    case LVIR_SELECTBOUNDS:
        *rect = g.label;
        if (!IsRectEmpty(&g.icon)) {
            rect->left = g.icon.left;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Measures `text` in the list's font. A failure answers 0, which leaves an automatic width with
// just its padding.
int TextWidth(HWND hwnd, const ListView& view, const std::string& text) {
    MeasureDc dc(hwnd, view.font);
    SIZE size{};
    if (dc.Dc() == nullptr ||
        !GetTextExtentPoint32A(dc.Dc(), text.c_str(), static_cast<int>(text.size()), &size)) {
        return 0;
    }
    return size.cx;
}

// Sets a width through the header, which owns it. The automatic widths are first turned into
// pixels by measuring the column's text in every row. The list is not marked as changed here;
// OnHeaderNotify does that when the header reports HDN_ITEMCHANGED.
BOOL SetColumnWidth(HWND hwnd, ListView& view, int column, int width) {
    if (column < 0 || column >= ColumnCount(view)) {
        return FALSE;
    }
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        int widest = 0;
        for (const ListRow& row : view.model.Rows()) {
            widest = std::max(widest, TextWidth(hwnd, view, row.Text(column)));
        }
        if (width == LVSCW_AUTOSIZE_USEHEADER) {
            // Starts out empty, so a header that supplies no text adds no width.
            char text[260] = {};
            HDITEMA item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(view.header, HDM_GETITEMA, static_cast<WPARAM>(column),
                         reinterpret_cast<LPARAM>(&item));
            widest = std::max(widest, TextWidth(hwnd, view, text));
        }
        width = widest + kAutosizePadding;
        // The first column also has to hold the state image and the small image: a widest text of
        // 80 gives 80 + 12 = 92, and with two 16 pixel images 124.
        if (column == 0) {
            width += MetricsOf(hwnd, view).stateCx + MetricsOf(hwnd, view).imageCx;
        }
    }
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    // Negative widths other than the two automatic codes become 0.
    item.cxy = std::max(0, width);
    return static_cast<BOOL>(SendMessageA(view.header, HDM_SETITEMA, static_cast<WPARAM>(column),
                                          reinterpret_cast<LPARAM>(&item)));
}

// Translates a list column into a header item. The text pointer is passed on, not copied, so
// `column` and its text must outlive the use of the result.
HDITEMA ToHeaderItem(const LVCOLUMNA& column) {
    HDITEMA item{};
    if (column.mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = column.cx;
    }
    if (column.mask & LVCF_TEXT) {
        item.mask |= HDI_TEXT;
        item.pszText = column.pszText;
    }
    if (column.mask & LVCF_ORDER) {
        item.mask |= HDI_ORDER;
        item.iOrder = column.iOrder;
    }
    // The format is set even when the column gives none, so a new column starts left-aligned.
    // LVM_SETCOLUMNA takes this bit out again to keep the format a column already has. The LVCFMT_
    // and HDF_ alignment values are the same, so the bits carry over directly.
    item.mask |= HDI_FORMAT;
    item.fmt =
        HDF_STRING | ((column.mask & LVCF_FMT) ? (column.fmt & LVCFMT_JUSTIFYMASK) : HDF_LEFT);
    return item;
}

int InsertColumn(HWND hwnd, ListView& view, int position, const LVCOLUMNA* column) {
    if (column == nullptr || view.header == nullptr) {
        return -1;
    }
    // Any position is accepted: a negative one means the front, one past the end the back.
    position = std::clamp(position, 0, ColumnCount(view));
    HDITEMA item = ToHeaderItem(*column);
    const int index =
        static_cast<int>(SendMessageA(view.header, HDM_INSERTITEMA, static_cast<WPARAM>(position),
                                      reinterpret_cast<LPARAM>(&item)));
    // The header goes first and the model follows with the index the header answered, so the rows'
    // texts shift exactly when a column was really added.
    if (index >= 0) {
        view.model.InsertColumn(index);
        Changed(hwnd, view);
    }
    return index;
}

BOOL GetColumn(const ListView& view, int index, LVCOLUMNA* out) {
    if (out == nullptr || index < 0 || index >= ColumnCount(view)) {
        return FALSE;
    }
    HDITEMA item{};
    // Text is asked for only if the caller wants it, since otherwise its buffer pointer and size
    // may hold anything. The numbers are fetched in any case and handed out below by mask.
    item.mask = HDI_WIDTH | HDI_FORMAT | HDI_ORDER | ((out->mask & LVCF_TEXT) ? HDI_TEXT : 0U);
    item.pszText = out->pszText;
    item.cchTextMax = out->cchTextMax;
    SendMessageA(view.header, HDM_GETITEMA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    if (out->mask & LVCF_WIDTH) {
        out->cx = item.cxy;
    }
    if (out->mask & LVCF_FMT) {
        out->fmt = item.fmt & HDF_JUSTIFYMASK;
    }
    if (out->mask & LVCF_SUBITEM) {
        // A column's index is also its sub-item number; no separate assignment is stored.
        out->iSubItem = index;
    }
    if (out->mask & LVCF_ORDER) {
        out->iOrder = item.iOrder;
    }
    return TRUE;
}

// LVM_SORTITEMS: orders the rows by `compare` on their item data. The comparisons run on a
// private copy of the item data, so a callback that changes the list cannot disturb the sort;
// when it did change the number of rows, the order is left as it was. Returns whether the
// rows were sorted.
BOOL SortItems(HWND hwnd, ListView& view, LPARAM sortParam, PFNLVCOMPARE compare) {
    if (compare == nullptr) {
        return FALSE;
    }
    std::vector<std::pair<LPARAM, size_t>> keys;
    keys.reserve(view.model.Count());
    for (size_t i = 0; i < view.model.Count(); ++i) {
        // Each key remembers where its row stood. Item data 30, 10, 20 sorts to the old positions
        // 1, 2, 0, and the rows are then collected in that order.
        keys.emplace_back(view.model.Row(static_cast<int>(i)).param, i);
    }
    // Being stable, the sort keeps rows that compare equal in their present order, so sorting by
    // one column and then another keeps the first order within equal values.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        return compare(a.first, b.first, sortParam) < 0;
    });
    if (keys.size() != view.model.Count()) {
        return FALSE;
    }
    std::vector<ListRow> sorted;
    sorted.reserve(keys.size());
    for (const auto& key : keys) {
        // Each old position occurs once among the keys, so no row is moved from twice.
        sorted.push_back(std::move(view.model.Rows()[key.second]));
    }
    view.model.Rows() = std::move(sorted);
    // The anchor was an index into the old order. It now goes to the focused row, whose focus bit
    // moved with it, or to -1 when none has the focus.
    view.anchor = FocusedRow(view);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LVHITTESTINFO HitTest(HWND hwnd, const ListView& view, POINT pt) {
    return HitTestList(MetricsOf(hwnd, view), static_cast<int>(view.model.Count()), pt);
}

// LVS_EX_CHECKBOXES: checks row `index` or takes its check away, between LVN_ITEMCHANGING and
// LVN_ITEMCHANGED. A row whose check box was taken away (state image 0) stays without.
void ToggleCheck(HWND hwnd, ListView& view, int index) {
    // `index` must be a row; it is not checked here. State image 1 is the empty box and 2 the
    // checked one, so 1 turns into 2 and anything else into 1.
    const UINT image = CheckImageOf(view.model.Row(index).state);
    if (image != 0) {
        SetRowState(hwnd, view, index, INDEXTOSTATEIMAGEMASK(image == 1 ? 2 : 1),
                    LVIS_STATEIMAGEMASK);
    }
}

// A click or a key moved to row `index`: without modifiers it alone is selected; Ctrl only
// moves the focus (a click toggles the row); Shift selects from the anchor.
void MoveTo(HWND hwnd, ListView& view, int index, bool control, bool shift, bool toggle) {
    if (!view.model.Valid(index)) {
        return;
    }
    // With LVS_SINGLESEL the modifiers count for nothing and the row is simply selected alone.
    const bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    // Shift leaves the anchor where it is, so a selection can be extended again from the same row:
    // with the anchor at 3, Shift to 6 selects 3 to 6, and Shift to 1 after that selects 1 to 3.
    // Without a valid anchor the other branches decide.
    if (!single && shift && view.model.Valid(view.anchor)) {
        SelectRange(hwnd, view, view.anchor, index, index);
    } else if (!single && control) {
        if (toggle) {
            const bool selected = (view.model.Row(index).state & LVIS_SELECTED) != 0;
            SetRowState(hwnd, view, index, selected ? 0U : LVIS_SELECTED, LVIS_SELECTED);
        }
        // Kept apart from the selection change, so the focus moves even if the parent refuses the
        // toggle.
        SetRowState(hwnd, view, index, LVIS_FOCUSED, LVIS_FOCUSED);
        view.anchor = index;
    } else {
        SelectRange(hwnd, view, index, index, index);
        view.anchor = index;
    }
    EnsureVisible(hwnd, view, index);
}

void OnKeyDown(HWND hwnd, ListView& view, WPARAM key) {
    // The parent hears of the key first, even in an empty list. Its handler may change the rows,
    // so count, page and focus are read afterwards.
    NotifyListKeyDown(hwnd, static_cast<WORD>(key));
    const int count = static_cast<int>(view.model.Count());
    if (count == 0) {
        return;
    }
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int page = ListPageRows(MetricsOf(hwnd, view));
    const int current = FocusedRow(view);
    int target = current;
    if (RowForKey(key, current, count, page, target)) {
        // Toggling is off for movement keys: with Ctrl they carry the focus along and leave the
        // selection as it is.
        MoveTo(hwnd, view, target, control, shift, false);
    } else if (key == VK_SPACE && current >= 0 && (view.exStyle & LVS_EX_CHECKBOXES)) {
        ToggleCheck(hwnd, view, current);
    } else if (key == VK_SPACE && current >= 0) {
        // Space selects the focused row alone, or toggles it with Ctrl. Shift is not passed on, so
        // Space does not extend a selection.
        MoveTo(hwnd, view, current, control, false, true);
    }
}

void OnButtonDown(HWND hwnd, ListView& view, WPARAM keys, POINT pt, bool right) {
    // Taken before the hit test, so whatever the focus change sets off is over by the time a row
    // is looked up.
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    const LVHITTESTINFO hit = HitTest(hwnd, view, pt);
    const bool control = (keys & MK_CONTROL) != 0;
    // A left click on a check box checks or unchecks its row and leaves the selection alone.
    if (!right && hit.iItem >= 0 && hit.flags == LVHT_ONITEMSTATEICON &&
        (view.exStyle & LVS_EX_CHECKBOXES)) {
        ToggleCheck(hwnd, view, hit.iItem);
    } else if (hit.iItem >= 0) {
        // A right click inside the selection leaves it whole, so a context menu can act on all
        // selected rows. On an unselected row it selects that row alone, and the modifiers are
        // ignored.
        const bool keepSelection = right && (view.model.Row(hit.iItem).state & LVIS_SELECTED);
        if (!keepSelection) {
            MoveTo(hwnd, view, hit.iItem, control && !right, (keys & MK_SHIFT) && !right, true);
        }
    } else if (!control) {
        // A click beside the rows clears the selection, while the focus and the anchor stay.
        for (int i = 0; i < static_cast<int>(view.model.Count()); ++i) {
            if (view.model.Row(i).state & LVIS_SELECTED) {
                SetRowState(hwnd, view, i, 0, LVIS_SELECTED);
            }
        }
    }
    if (!right) {
        // The capture brings the button release here even when the mouse has left the list;
        // WM_LBUTTONUP turns the pair into NM_CLICK.
        view.leftPressed = true;
        SetCapture(hwnd);
    }
}

// Header notifications: the list keeps its rows in line with the columns. A left click on an
// item is reported as LVN_COLUMNCLICK first; then the header's notification goes on to the
// list's parent unchanged (from the header, id 0). The header's NM_RCLICK and
// NM_RELEASEDCAPTURE stay with the list.
LRESULT OnHeaderNotify(HWND hwnd, ListView& view, NMHDR* header) {
    const UINT code = header->code;
    if (code == HDN_ITEMCHANGEDA || code == HDN_ITEMCHANGEDW || code == HDN_TRACKA) {
        // HDN_TRACKA is included so the rows follow while a divider is still being dragged.
        Changed(hwnd, view);
    }
    if (code == NM_RCLICK || code == NM_RELEASEDCAPTURE) {
        return 0;
    }
    // Only the item notifications carry more than the NMHDR.
    if ((code == HDN_ITEMCLICKA || code == HDN_ITEMCLICKW) &&
        reinterpret_cast<NMHEADERA*>(header)->iButton == 0 && !(StyleOf(hwnd) & LVS_NOSORTHEADER)) {
        NotifyListItem(hwnd, LVN_COLUMNCLICK, -1, reinterpret_cast<NMHEADERA*>(header)->iItem, 0);
        // The parent may destroy the list while handling LVN_COLUMNCLICK; nothing more is sent
        // then.
        if (!IsWindow(hwnd)) {
            return 0;
        }
    }
    HWND parent = GetParent(hwnd);
    // The parent's answer goes back to the header, so a parent can refuse a header change such as
    // HDN_ITEMCHANGING by way of the list.
    return parent != nullptr
               ? SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header))
               : 0;
}

// Collects colours, images and column formats, then lets PaintView supply the DC. ListViewWndProc
// has finished a pending layout by now, so the metrics agree with the scroll bars. `given` is the
// message's wParam, which for WM_PRINTCLIENT is the DC to draw in.
void Paint(HWND hwnd, ListView& view, HDC given) {
    ListPaintLook look;
    look.stateImages = view.stateImages;
    look.smallImages = view.smallImages;
    look.focused = view.focused;
    look.background = view.background;
    look.text = view.text;
    for (int column = 0, count = ColumnCount(view); column < count; ++column) {
        // Stored by column index, not by place from the left.
        look.columnFormats.push_back(HeaderItem(view, column, HDI_FORMAT).fmt);
    }
    const ListMetrics metrics = MetricsOf(hwnd, view);
    PaintView(hwnd, view.font, given, [&](HDC hdc, const RECT& update) {
        PaintListRows(hdc, update, view.model, metrics, look);
    });
}

// LVM_SETEXTENDEDLISTVIEWSTYLE: changes the extended styles under `mask` (0: all) and
// answers the previous ones. Styles this list does not carry out are dropped, so that
// LVM_GETEXTENDEDLISTVIEWSTYLE never reports one that does nothing.
DWORD SetExtendedStyle(HWND hwnd, ListView& view, DWORD mask, DWORD style) {
    constexpr DWORD kCarriedOut =
        LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
    const DWORD previous = view.exStyle;
    if (mask == 0) {
        mask = 0xFFFFFFFF;
    }
    // With gridlines on, a mask and style of LVS_EX_CHECKBOXES add the check boxes and keep the
    // gridlines; a mask of 0 would have dropped them.
    view.exStyle = ((view.exStyle & ~mask) | (style & mask)) & kCarriedOut;
    const DWORD changed = previous ^ view.exStyle;
    if ((changed & LVS_EX_CHECKBOXES) && (view.exStyle & LVS_EX_CHECKBOXES)) {
        // The check boxes become the state images; every row without one starts unchecked.
        if (!view.checkBoxes) {
            // Made the first time they are needed and kept when the style is switched off, ready
            // for the next time.
            view.checkBoxes = CreateCheckBoxImages();
        }
        if (!view.checkBoxes) {
            // Without images the style is taken back, so it is not reported while no box can be
            // drawn.
            view.exStyle &= ~static_cast<DWORD>(LVS_EX_CHECKBOXES);
            return previous;
        }
        view.stateImages = view.checkBoxes.get();
        for (ListRow& row : view.model.Rows()) {
            if (CheckImageOf(row.state) == 0) {
                // Written straight into the row, without notifications. Rows that still have a
                // state image from an earlier use keep it, and so their check.
                row.state |= INDEXTOSTATEIMAGEMASK(1);
            }
        }
        Changed(hwnd, view);
    } else if ((changed & LVS_EX_CHECKBOXES) && view.stateImages == view.checkBoxes.get()) {
        // Only the list's own images are removed; a state image list the parent has set since
        // stays in place. The rows keep their state bits.
        view.stateImages = nullptr;
        Changed(hwnd, view);
    }
    if (view.header != nullptr) {
        const LONG headerStyle = GetWindowLongA(view.header, GWL_STYLE);
        // The header does the dragging of columns itself, so the style is handed down to it as
        // HDS_DRAGDROP.
        SetWindowLongA(view.header, GWL_STYLE,
                       (view.exStyle & LVS_EX_HEADERDRAGDROP) ? headerStyle | HDS_DRAGDROP
                                                              : headerStyle & ~HDS_DRAGDROP);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

// Answers the LVM_ messages. Changes to rows and columns go through the functions above, so that
// notifications, anchor and layout mark stay right; messages not handled answer 0.
LRESULT OnListMessage(HWND hwnd, ListView& view, UINT message, WPARAM wParam, LPARAM lParam) {
    // Most messages carry a row or column in wParam. The signed cast keeps -1, which means "before
    // the first row" for searches and "all rows" for LVM_SETITEMSTATE.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(view.model.Count());
    case LVM_INSERTITEMA:
        return InsertItem(hwnd, view, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM:
        return DeleteItem(hwnd, view, index);
    case LVM_DELETEALLITEMS:
        return DeleteAllItems(hwnd, view);
    case LVM_GETITEMA:
        return GetItem(view, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA:
        return SetItem(hwnd, view, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (item == nullptr || !view.model.Valid(index) || item->pszText == nullptr ||
            item->pszText == LPSTR_TEXTCALLBACKA || item->cchTextMax <= 0) {
            return 0;
        }
        return static_cast<LRESULT>(CopyText(view.model.Row(index).Text(item->iSubItem),
                                             item->pszText, static_cast<size_t>(item->cchTextMax)));
    }
    case LVM_SETITEMTEXTA: {
        const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (item == nullptr || !view.model.Valid(index) || !ValidSubItem(view, item->iSubItem)) {
            return FALSE;
        }
        view.model.Row(index).SetText(item->iSubItem, item->pszText);
        InvalidateRow(hwnd, view, index);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (item == nullptr) {
            return FALSE;
        }
        const UINT mask = item->stateMask & kStateBits;
        // Applies the change to all rows and answers TRUE even where the parent refused it for
        // some of them.
        if (index == -1) {
            for (int i = 0; i < static_cast<int>(view.model.Count()); ++i) {
                SetRowState(hwnd, view, i, item->state, mask);
            }
            return TRUE;
        }
        return SetRowState(hwnd, view, index, item->state, mask);
    }
    case LVM_GETITEMSTATE:
        return view.model.Valid(index)
                   ? static_cast<LRESULT>(view.model.Row(index).state & static_cast<UINT>(lParam))
                   : 0;
    case LVM_GETNEXTITEM:
        return GetNextItem(view, index, static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(view.model.Rows().begin(), view.model.Rows().end(),
                             [](const ListRow& row) { return (row.state & LVIS_SELECTED) != 0; });
    case LVM_FINDITEMA: {
        const auto* info = reinterpret_cast<const LVFINDINFOA*>(lParam);
        return info ? view.model.Find(index, *info) : -1;
    }
    case LVM_GETITEMRECT:
        return GetItemRect(hwnd, view, index, reinterpret_cast<RECT*>(lParam), 0);
    case LVM_GETSUBITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        // On input rect->top names the sub-item, as rect->left holds the code; it is passed by
        // value before GetItemRect overwrites the rectangle.
        return rect ? GetItemRect(hwnd, view, index, rect, rect->top) : FALSE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr) {
            return -1;
        }
        const LVHITTESTINFO hit = HitTest(hwnd, view, info->pt);
        info->flags = hit.flags;
        info->iItem = hit.iItem;
        if (message == LVM_SUBITEMHITTEST) {
            // Only LVM_SUBITEMHITTEST promises this field, so for LVM_HITTEST the caller's
            // iSubItem is left untouched.
            info->iSubItem = hit.iItem >= 0 ? hit.iSubItem : -1;
        }
        return hit.iItem;
    }
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(hwnd, view, index);
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(view.header);
    case LVM_INSERTCOLUMNA:
        return InsertColumn(hwnd, view, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN:
        if (index < 0 || index >= ColumnCount(view) ||
            !SendMessageA(view.header, HDM_DELETEITEM, wParam, 0)) {
            return FALSE;
        }
        // Reached only when the header has removed its item, so the texts of the rows and the
        // columns stay in step.
        view.model.DeleteColumn(index);
        Changed(hwnd, view);
        return TRUE;
    case LVM_GETCOLUMNA:
        return GetColumn(view, index, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA: {
        const auto* column = reinterpret_cast<const LVCOLUMNA*>(lParam);
        if (column == nullptr || index < 0 || index >= ColumnCount(view)) {
            return FALSE;
        }
        HDITEMA item = ToHeaderItem(*column);
        // Without LVCF_FMT the column keeps its alignment; the default ToHeaderItem adds would
        // reset it to the left.
        if (!(column->mask & LVCF_FMT)) {
            item.mask &= ~static_cast<UINT>(HDI_FORMAT);
        }
        return SendMessageA(view.header, HDM_SETITEMA, wParam, reinterpret_cast<LPARAM>(&item));
    }
    case LVM_GETCOLUMNORDERARRAY:
        return SendMessageA(view.header, HDM_GETORDERARRAY, wParam, lParam);
    case LVM_SETCOLUMNORDERARRAY:
        if (!SendMessageA(view.header, HDM_SETORDERARRAY, wParam, lParam)) {
            return FALSE;
        }
        Changed(hwnd, view);
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        return index >= 0 && index < ColumnCount(view) ? HeaderItem(view, index, HDI_WIDTH).cxy : 0;
    case LVM_SETCOLUMNWIDTH:
        // The width is the signed low word, so the automatic codes arrive as negative numbers:
        // 0xFFFF becomes -1, LVSCW_AUTOSIZE.
        return SetColumnWidth(hwnd, view, index, static_cast<short>(LOWORD(lParam)));
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL  ? view.normalImages
                                         : wParam == LVSIL_SMALL ? view.smallImages
                                         : wParam == LVSIL_STATE ? view.stateImages
                                                                 : nullptr);
    case LVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == LVSIL_NORMAL  ? &view.normalImages
                           : wParam == LVSIL_SMALL ? &view.smallImages
                           : wParam == LVSIL_STATE ? &view.stateImages
                                                   : nullptr;
        if (slot == nullptr) {
            return 0;
        }
        // The replaced list goes back to the caller and is not destroyed here. The new one may
        // change the row height, hence the full relayout.
        HIMAGELIST previous = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        Changed(hwnd, view);
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETTOPINDEX:
        return view.topRow;
    case LVM_GETCOUNTPERPAGE:
        return ListPageRows(MetricsOf(hwnd, view));
    case LVM_SCROLL: {
        const int rowHeight = std::max(1, MetricsOf(hwnd, view).rowHeight);
        ScrollColumns(hwnd, view, view.scrollX + static_cast<int>(wParam));
        // The distance is in pixels but rows scroll whole: 40 pixels at a row height of 16 move
        // two rows, and the rest is dropped. ScrollRows limits the result.
        ScrollRows(hwnd, view, view.topRow + static_cast<int>(lParam) / rowHeight);
        return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_SORTITEMS:
        return SortItems(hwnd, view, static_cast<LPARAM>(wParam),
                         reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_GETSTRINGWIDTHA: {
        const char* text = reinterpret_cast<const char*>(lParam);
        return text ? TextWidth(hwnd, view, text) : 0;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return SetExtendedStyle(hwnd, view, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return view.exStyle;
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR: {
        COLORREF& slot = message == LVM_SETBKCOLOR     ? view.background
                         : message == LVM_SETTEXTCOLOR ? view.text
                                                       : view.textBackground;
        // CLR_NONE is kept as CLR_DEFAULT, which stands for the system colour. The queries below
        // look that colour up when asked, so they follow a change of the system colours.
        slot =
            static_cast<COLORREF>(lParam) == CLR_NONE ? CLR_DEFAULT : static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETBKCOLOR:
        return view.background == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : view.background;
    case LVM_GETTEXTCOLOR:
        return view.text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : view.text;
    case LVM_GETTEXTBKCOLOR:
        return view.textBackground == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : view.textBackground;
    default:
        return 0;
    }
}

LRESULT OnCreate(HWND hwnd, ListView& view) {
    const DWORD style = StyleOf(hwnd);
    DWORD headerStyle = WS_CHILD | HDS_HORZ;
    if (!(style & LVS_NOSORTHEADER)) {
        headerStyle |= HDS_BUTTONS;
    }
    if (!(style & LVS_NOCOLUMNHEADER)) {
        headerStyle |= WS_VISIBLE;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    // Created with no height; Layout asks the header for the right one and places it.
    view.header = CreateWindowExA(0, WC_HEADERA, "", headerStyle, 0, 0, client.right, 0, hwnd,
                                  nullptr, nullptr, nullptr);
    if (view.header == nullptr) {
        // Answering -1 to WM_CREATE makes the creation of the list fail.
        return -1;
    }
    view.textHeight = LineHeight(hwnd, nullptr);
    Layout(hwnd, view);
    return 0;
}

} // namespace

// Finds the window's state, brings a pending layout up to date and hands the message on. LVM_
// messages go to OnListMessage, and what is left unhandled goes to DefWindowProcA.
LRESULT CALLBACK ListViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlCall<ListView> call(Views(), hwnd, message, wParam, lParam);
    if (call.Answered()) {
        return call.Result();
    }
    ListView* view = &*call;
    // Done before the message is handled, so its handler sees a valid top row and current scroll
    // bars. Without a header, before WM_CREATE or after WM_DESTROY, there is nothing to lay out.
    if (view->layoutDirty && view->header != nullptr && !KeepsLayout(message)) {
        Layout(hwnd, *view);
    }
    if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) {
        return OnListMessage(hwnd, *view, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd, *view);
    case WM_DESTROY:
        // The parent still gets its deletion notifications, while the header child still exists.
        // It is destroyed after this message, so its handle is dropped here.
        DeleteAllItems(hwnd, *view);
        view->header = nullptr;
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header != nullptr && header->hwndFrom == view->header && view->header != nullptr) {
            return OnHeaderNotify(hwnd, *view, header);
        }
        return 0;
    }
    case WM_GETDLGCODE:
        // In a dialog this lets the arrow keys reach the list instead of moving the focus to
        // another control.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        view->font = reinterpret_cast<HFONT>(wParam);
        view->textHeight = LineHeight(hwnd, view->font);
        if (view->header != nullptr) {
            // Comes before Layout, because the header's height depends on its font.
            SendMessageA(view->header, WM_SETFONT, wParam, lParam);
        }
        Layout(hwnd, *view);
        if (LOWORD(lParam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(view->font);
    case WM_SIZE:
        // Marked but not laid out at once: this message also arrives from inside Layout, when a
        // scroll bar comes or goes.
        Changed(hwnd, *view);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        OnFocusChange(hwnd, view->focused, message == WM_SETFOCUS);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, *view, wParam);
        return 0;
    case WM_CHAR:
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(hwnd, *view, wParam, PointOf(lParam), false);
        return 0;
    case WM_LBUTTONUP:
        if (view->leftPressed) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here at once. The
            // click is reported for the row under the mouse at the release.
            view->leftPressed = false;
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            NotifyListActivate(hwnd, NM_CLICK, HitTest(hwnd, *view, PointOf(lParam)));
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so the press is forgotten and its release sends no
        // NM_CLICK.
        view->leftPressed = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        // One hit test serves both notifications, so both name the same row even if the first
        // handler changes the list. LVN_ITEMACTIVATE needs a row; NM_DBLCLK is sent for empty
        // space as well.
        const LVHITTESTINFO hit = HitTest(hwnd, *view, PointOf(lParam));
        NotifyListActivate(hwnd, NM_DBLCLK, hit);
        if (hit.iItem >= 0) {
            NotifyListActivate(hwnd, LVN_ITEMACTIVATE, hit);
        }
        return 0;
    }
    case WM_RBUTTONDOWN:
        OnButtonDown(hwnd, *view, wParam, PointOf(lParam), true);
        return 0;
    case WM_RBUTTONUP:
        NotifyListActivate(hwnd, NM_RCLICK, HitTest(hwnd, *view, PointOf(lParam)));
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel movement is signed (0xFF88 is -120) and is subtracted, since turning the wheel
        // forward scrolls towards the first row.
        ScrollRows(hwnd, *view,
                   view->topRow - WheelRows(view->wheelRest, static_cast<short>(HIWORD(wParam))));
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const bool vertical = message == WM_VSCROLL;
        const ListMetrics m = MetricsOf(hwnd, *view);
        // One step is a row vertically and 10 pixels horizontally; page and end are in the same
        // units as the position. ScrollRows and ScrollColumns clamp the result.
        const int line = vertical ? 1 : 10;
        const int page = vertical ? ListPageRows(m) : std::max(1, m.clientWidth);
        const int end = vertical ? static_cast<int>(view->model.Count()) : ListTotalWidth(m);
        int pos;
        if (!ScrollBarTarget(hwnd, vertical ? SB_VERT : SB_HORZ, wParam,
                             vertical ? view->topRow : view->scrollX, line, page, end, pos)) {
            return 0;
        }
        if (vertical) {
            ScrollRows(hwnd, *view, pos);
        } else {
            ScrollColumns(hwnd, *view, pos);
        }
        return 0;
    }
    case WM_ENABLE:
        OnEnable(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, so that it is not cleared before WM_PAINT, which would
        // flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        Paint(hwnd, *view, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace qx::controls
