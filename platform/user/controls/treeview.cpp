// The tree view control: its messages, selection, keyboard, mouse and scrolling.
#include "treeview.h"

#include "commctrl_notify.h"
#include "row_navigation.h"
#include "row_view.h"
#include "control_support.h"
#include "treeview_layout.h"
#include "treeview_notify.h"
#include "treeview_paint.h"
#include "control_lifetime.h"
#include "window_state_table.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace qx::controls {

namespace {

// Implements a tree view window on top of a TreeModel, with one TreeView record per window handle.
// TreeViewWndProc finds the record, sends the TVM_ range to OnTreeMessage and handles input, focus
// and painting itself. Keyboard, mouse and messages share the same helpers: SelectItem moves the
// caret, Expand opens and closes items, ScrollTo moves the top row. Structural changes only mark
// the layout dirty, and Refresh must run before rows, top row or geometry are used together.
// Notifications run parent code in the middle of an operation, so handles are looked up again
// afterwards.
struct TreeView : StateLifetime {
    TreeModel model;
    HIMAGELIST stateImages = nullptr;
    HIMAGELIST normalImages = nullptr;
    HFONT font = nullptr;
    int textHeight = 13;
    // Height set by TVM_SETITEMHEIGHT; -1 means the height is derived from the font and the image
    // lists in MetricsOf.
    int customItemHeight = -1;
    int indent = 19;
    // CLR_DEFAULT here and in `text` means no colour was set; the colour messages report that as
    // -1.
    COLORREF background = CLR_DEFAULT;
    COLORREF text = CLR_DEFAULT;
    // The selected item, or NULL. SelectItem keeps TVIS_SELECTED in step with it, so assign it
    // elsewhere only when the old item is gone.
    HTREEITEM caret = nullptr;
    // Index into model.Rows() of the first row shown. It can be out of range while layoutDirty is
    // set; UpdateScroll clamps it.
    int topRow = 0;
    bool focused = false;
    // Starts true so that the first Refresh sets up the scroll bar.
    bool layoutDirty = true;
    bool deleting = false;    // TVN_DELETEITEMA is being sent: the item links must not change
    bool leftPressed = false; // the left button went down on the view and is still held
    int wheelRest = 0;        // wheel movement too small for a row yet, kept for the next message
};

// The table is built on first use and shared by the tree view windows; each call of the window
// procedure goes through it.
WindowStateTable<TreeView>& Views() {
    static WindowStateTable<TreeView> table;
    return table;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// The GET_ macros keep the sign, which matters while the mouse is captured: a point left of or
// above the window has negative coordinates.
POINT PointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Collects a snapshot of sizes, style and scroll position for the layout functions. Take a new one
// after anything that may resize the window or move topRow, since it does not follow later
// changes.
TreeMetrics MetricsOf(HWND hwnd, const TreeView& view) {
    TreeMetrics m;
    m.style = StyleOf(hwnd);
    m.indent = view.indent;
    if (view.stateImages != nullptr) {
        ImageList_GetIconSize(view.stateImages, &m.stateCx, &m.stateCy);
    }
    if (view.normalImages != nullptr) {
        ImageList_GetIconSize(view.normalImages, &m.imageCx, &m.imageCy);
    }
    // A custom height wins outright. Otherwise the row fits the tallest part: a text height of 13
    // gives 16, and a normal image list 32 pixels high raises that to 32.
    m.itemHeight = view.customItemHeight > 0
                       ? view.customItemHeight
                       : std::max({view.textHeight + 3, m.stateCy, m.imageCy});
    RECT client;
    GetClientRect(hwnd, &client);
    m.clientWidth = client.right;
    m.clientHeight = client.bottom;
    m.topRow = view.topRow;
    return m;
}

// Callback items store no usable text, so their text is requested through TreeCallbackText on each
// use; other items answer from the model.
std::string TextOf(HWND hwnd, HTREEITEM handle, const TreeItem& item) {
    return item.textCallback ? TreeCallbackText(hwnd, handle, item) : item.text;
}

// Measures label texts with `hdc`, or with a client DC of its own when `hdc` is NULL, and
// keeps each width in its item until the text or the font changes.
class TextMeasurer {
public:
    TextMeasurer(HWND hwnd, const TreeView& view, HDC hdc)
        : m_hwnd(hwnd), m_view(view), m_hdc(hdc) {}

    int operator()(HTREEITEM handle, const TreeItem& item) {
        // A width of -1 means not measured yet. Callback text is measured on every call because
        // the parent may answer differently each time.
        if (item.textWidth >= 0 && !item.textCallback) {
            return item.textWidth;
        }
        // The measurer's own DC is created only when a width is really missing, then reused for
        // the remaining items.
        if (m_hdc == nullptr && m_own == nullptr) {
            m_own = std::make_unique<MeasureDc>(m_hwnd, m_view.font);
        }
        HDC hdc = m_hdc != nullptr ? m_hdc : m_own->Dc();
        const std::string text = TextOf(m_hwnd, handle, item);
        SIZE size{};
        if (hdc == nullptr ||
            !GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size)) {
            size.cx = 0;
        }
        // The width is a cache inside an item that callers hand over as const, hence the cast.
        // Callback items stay at -1 so the shortcut above never applies to them.
        const_cast<TreeItem&>(item).textWidth = item.textCallback ? -1 : size.cx;
        return size.cx;
    }

private:
    HWND m_hwnd;
    const TreeView& m_view;
    HDC m_hdc;
    std::unique_ptr<MeasureDc> m_own;
};

// Brings the scroll bar in line with the rows and keeps the top row in range.
void UpdateScroll(HWND hwnd, TreeView& view) {
    // Cleared first, because showing or hiding the bar can resize the client area and send
    // WM_SIZE, which sets the flag again. Clearing it at the end would lose that request.
    view.layoutDirty = false;
    const DWORD style = StyleOf(hwnd);
    const int rows = static_cast<int>(view.model.Rows().size());
    const int page = TreePageRows(MetricsOf(hwnd, view));
    const bool overflow = rows > page && !(style & TVS_NOSCROLL);
    // ShowScrollBar is called only when the bar's presence really has to change; WS_VSCROLL in the
    // window style tells whether it is there now.
    if (overflow != ((style & WS_VSCROLL) != 0)) {
        ShowScrollBar(hwnd, SB_VERT, overflow);
    }
    // With 50 rows and a page of 10 the last valid top row is 40. When all rows fit, the inner max
    // makes the upper bound 0 instead of a negative number.
    view.topRow = std::clamp(view.topRow, 0, std::max(0, rows - page));
    if (overflow) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // nMax is the last row index, not the last top row. Windows itself limits the position to
        // nMax - nPage + 1, so 49 and 10 give 40, the same limit as the clamp above.
        si.nMax = rows - 1;
        si.nPage = static_cast<UINT>(page);
        si.nPos = view.topRow;
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
}

// Recomputes the scroll state on demand, so a long run of inserts costs one update at the next use
// rather than one per item.
void Refresh(HWND hwnd, TreeView& view) {
    if (view.layoutDirty) {
        UpdateScroll(hwnd, view);
    }
}

// The rows changed: recompute the scroll range before the next use, repaint.
void Changed(HWND hwnd, TreeView& view) {
    view.layoutDirty = true;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Takes any row number and clamps it, so callers may pass a negative or too large target. Refresh
// comes first because it may itself move topRow, which the comparison below relies on.
void ScrollTo(HWND hwnd, TreeView& view, int row) {
    Refresh(hwnd, view);
    const int rows = static_cast<int>(view.model.Rows().size());
    const int page = TreePageRows(MetricsOf(hwnd, view));
    row = std::clamp(row, 0, std::max(0, rows - page));
    if (row == view.topRow) {
        return;
    }
    view.topRow = row;
    SetScrollPos(hwnd, SB_VERT, row, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Climbs the parent links from `item` until it meets `ancestor` or runs out of items. An item
// counts as within itself, which DeleteItem needs and Expand rules out with a separate test. An
// unknown or NULL item gives false.
bool IsWithin(const TreeModel& model, HTREEITEM item, HTREEITEM ancestor) {
    for (const TreeItem* it = model.Find(item); it != nullptr;
         it = model.Find(TreeModel::Handle(it->parent))) {
        if (item == ancestor) {
            return true;
        }
        item = TreeModel::Handle(it->parent);
    }
    return false;
}

// Expands every collapsed ancestor of `handle`.
void RevealAncestors(TreeView& view, HTREEITEM handle) {
    const TreeItem* item = view.model.Find(handle);
    while (item != nullptr && item->parent != 0) {
        TreeItem* parent = view.model.Find(TreeModel::Handle(item->parent));
        // The state is changed directly, so no TVN_ITEMEXPANDING or TVN_ITEMEXPANDED is sent and
        // the parent cannot refuse, unlike in Expand.
        if (!(parent->state & TVIS_EXPANDED)) {
            parent->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
            view.model.InvalidateRows();
            view.layoutDirty = true;
        }
        item = parent;
    }
}

// Opens the ancestors and scrolls by the least amount that shows the item. Returns false only for
// an unknown handle, not to report whether it scrolled.
bool EnsureVisible(HWND hwnd, TreeView& view, HTREEITEM handle) {
    if (view.model.Find(handle) == nullptr) {
        return false;
    }
    // Must precede RowOf: an item below a collapsed parent has no row.
    RevealAncestors(view, handle);
    Refresh(hwnd, view);
    const int row = view.model.RowOf(handle);
    const int page = TreePageRows(MetricsOf(hwnd, view));
    if (row < view.topRow) {
        ScrollTo(hwnd, view, row);
    } else if (row >= view.topRow + page) {
        // Puts the item on the bottom line. With a page of 10 and row 20 the new top row is 11, so
        // rows 11 to 20 are shown.
        ScrollTo(hwnd, view, row - page + 1);
    }
    return true;
}

// Makes `handle` (NULL: none) the caret item. Returns false when the item is not one of the
// view's or the parent refused with TVN_SELCHANGINGA.
bool SelectItem(HWND hwnd, TreeView& view, HTREEITEM handle, UINT action) {
    if (handle != nullptr && view.model.Find(handle) == nullptr) {
        return false;
    }
    // Selecting the caret again sends no notifications; it only scrolls the item back into view.
    if (handle == view.caret) {
        if (handle != nullptr) {
            EnsureVisible(hwnd, view, handle);
        }
        return true;
    }
    const HTREEITEM old = view.caret;
    if (NotifyTreeSelection(hwnd, TVN_SELCHANGINGA, view.model, old, handle, action) != 0) {
        return false;
    }
    // The parent may have deleted the new item or selected another one while it was asked.
    if ((handle != nullptr && view.model.Find(handle) == nullptr) || view.caret != old) {
        return false;
    }
    // Both items are looked up here, after the notification, because pointers taken earlier might
    // no longer be valid. A NULL handle finds nothing and leaves no item selected.
    if (TreeItem* previous = view.model.Find(old)) {
        previous->state &= ~static_cast<UINT>(TVIS_SELECTED);
    }
    view.caret = handle;
    if (TreeItem* next = view.model.Find(handle)) {
        next->state |= TVIS_SELECTED;
        EnsureVisible(hwnd, view, handle);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // Sent last, when caret, state bits and scroll position already agree, so a handler that
    // queries or changes the view sees the finished selection.
    NotifyTreeSelection(hwnd, TVN_SELCHANGEDA, view.model, old, handle, action);
    return true;
}

// TVM_DELETEITEM: one item with its subtree, or all items for NULL or TVI_ROOT. When the caret
// goes, the next sibling, else the previous one, else the parent becomes the caret.
bool DeleteItem(HWND hwnd, TreeView& view, HTREEITEM handle) {
    // A TVN_DELETEITEMA handler that asks for another deletion is turned away, since the model is
    // in the middle of walking its links. TVM_INSERTITEMA makes the same check.
    if (view.deleting) {
        return false;
    }
    const bool all = handle == nullptr || handle == TVI_ROOT;
    if (!all && view.model.Find(handle) == nullptr) {
        return false;
    }
    HTREEITEM successor = nullptr;
    const bool caretGoes =
        view.caret != nullptr && (all || IsWithin(view.model, view.caret, handle));
    // The successor is picked while the links still exist. Among siblings A, B, C, deleting B
    // picks C, deleting C picks B, and deleting an only child picks its parent. Deleting
    // everything leaves no successor.
    if (caretGoes && !all) {
        successor = view.model.Next(handle);
        if (successor == nullptr) {
            successor = view.model.Previous(handle);
        }
        if (successor == nullptr) {
            successor = view.model.Parent(handle);
        }
    }
    view.deleting = true;
    auto notify = [hwnd](HTREEITEM h, const TreeItem& item) { NotifyTreeDelete(hwnd, h, item); };
    if (all) {
        view.model.Clear(notify);
        view.topRow = 0;
    } else {
        view.model.Delete(handle, notify);
    }
    view.deleting = false;
    // A notification handler may have moved the caret onto an item that then went too.
    if (view.model.Find(view.caret) == nullptr && view.caret != nullptr && !caretGoes) {
        view.caret = nullptr;
    }
    if (caretGoes) {
        // Cleared before SelectItem so that the notifications do not name the deleted item as the
        // old selection. SelectItem also checks that the successor still exists, and the parent
        // may refuse it, which leaves no caret.
        view.caret = nullptr;
        if (successor != nullptr) {
            SelectItem(hwnd, view, successor, TVC_UNKNOWN);
        }
    }
    Changed(hwnd, view);
    return true;
}

// TVM_EXPAND with TVE_COLLAPSE, TVE_EXPAND or TVE_TOGGLE.
bool Expand(HWND hwnd, TreeView& view, HTREEITEM handle, UINT code) {
    TreeItem* item = view.model.Find(handle);
    if (item == nullptr) {
        return false;
    }
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    bool expand = expanded;
    // TVE_TOGGLE is 3, the bits of TVE_COLLAPSE (1) and TVE_EXPAND (2) together, so it also serves
    // as the mask. Additional flag bits are dropped, and a code with neither bit fails in the
    // default case.
    switch (code & TVE_TOGGLE) {
    case TVE_COLLAPSE:
        expand = false;
        break;
    case TVE_EXPAND:
        expand = true;
        break;
    case TVE_TOGGLE:
        expand = !expanded;
        break;
    default:
        return false;
    }
    // Nothing to do returns false without notifying: the item is already in the wanted state or
    // has no children to show.
    if (expand == expanded || !view.model.HasChildren(*item)) {
        return false;
    }
    const UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    if (NotifyTreeExpand(hwnd, TVN_ITEMEXPANDINGA, handle, *item, action) != 0) {
        return false;
    }
    // The handler of TVN_ITEMEXPANDINGA may have deleted the item, so the pointer from before the
    // call is not reused.
    item = view.model.Find(handle);
    if (item == nullptr) {
        return false;
    }
    if (expand) {
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        item->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    }
    // Must come before the caret is moved, because SelectItem scrolls by row numbers and needs the
    // list without the hidden rows.
    view.model.InvalidateRows();
    // A caret hidden by the collapse moves up to the collapsed item.
    if (!expand && view.caret != handle && IsWithin(view.model, view.caret, handle)) {
        SelectItem(hwnd, view, handle, TVC_UNKNOWN);
    }
    Changed(hwnd, view);
    // Moving the caret notifies the parent too, so the item may be gone by now; then the final
    // notification is left out.
    if (const TreeItem* after = view.model.Find(handle)) {
        NotifyTreeExpand(hwnd, TVN_ITEMEXPANDEDA, handle, *after, action);
    }
    return true;
}

// Answers TVM_GETNEXTITEM in two stages. Relations that follow from the item links or the caret
// are answered at once; those that depend on displayed rows come after a Refresh.
HTREEITEM GetNextItem(HWND hwnd, TreeView& view, UINT code, HTREEITEM handle) {
    const TreeModel& model = view.model;
    switch (code) {
    case TVGN_ROOT:
        return model.FirstRoot();
    case TVGN_CHILD:
        return model.Child(handle);
    case TVGN_NEXT:
        return model.Next(handle);
    case TVGN_PREVIOUS:
        return model.Previous(handle);
    case TVGN_PARENT:
        return model.Parent(handle);
    case TVGN_CARET:
        return view.caret;
    // The view keeps no drop target, so the answer is always NULL, in line with TVM_SELECTITEM
    // accepting only NULL for it.
    case TVGN_DROPHILITE:
        return nullptr;
    default:
        break;
    }
    Refresh(hwnd, view);
    const auto& rows = model.Rows();
    const int count = static_cast<int>(rows.size());
    switch (code) {
    case TVGN_FIRSTVISIBLE:
        return view.topRow < count ? rows[static_cast<size_t>(view.topRow)] : nullptr;
    case TVGN_LASTVISIBLE:
        // This is the last row of the expanded tree, not the last one inside the window: with 30
        // rows and a page of 10 it is row 29 wherever the view is scrolled.
        return count > 0 ? rows.back() : nullptr;
    case TVGN_NEXTVISIBLE: {
        const int row = model.RowOf(handle);
        // An item hidden under a collapsed parent has a negative row and gets NULL, as does the
        // last row.
        return row >= 0 && row + 1 < count ? rows[static_cast<size_t>(row + 1)] : nullptr;
    }
    case TVGN_PREVIOUSVISIBLE: {
        const int row = model.RowOf(handle);
        return row > 0 ? rows[static_cast<size_t>(row - 1)] : nullptr;
    }
    default:
        return nullptr;
    }
}

// Fills just the fields named in the caller's mask and leaves the others untouched. Fails for a
// null structure or an unknown item.
BOOL GetItem(HWND hwnd, TreeView& view, TVITEMA* out) {
    if (out == nullptr) {
        return FALSE;
    }
    const TreeItem* item = view.model.Find(out->hItem);
    if (item == nullptr) {
        return FALSE;
    }
    if (out->mask & TVIF_TEXT) {
        // Without a usable buffer the text is skipped, but the other requested fields are still
        // filled and the call succeeds.
        if (out->pszText != nullptr && out->pszText != LPSTR_TEXTCALLBACKA && out->cchTextMax > 0) {
            CopyText(TextOf(hwnd, out->hItem, *item), out->pszText,
                     static_cast<size_t>(out->cchTextMax));
        }
    }
    if (out->mask & TVIF_IMAGE) {
        out->iImage = item->image;
    }
    if (out->mask & TVIF_SELECTEDIMAGE) {
        out->iSelectedImage = item->selectedImage;
    }
    if (out->mask & TVIF_PARAM) {
        out->lParam = item->param;
    }
    if (out->mask & TVIF_STATE) {
        out->state = item->state & out->stateMask;
    }
    if (out->mask & TVIF_CHILDREN) {
        out->cChildren = view.model.HasChildren(*item) ? 1 : 0;
    }
    return TRUE;
}

// Changes just the fields named in the mask. Expansion set through the state bits sends no
// notifications, unlike Expand.
BOOL SetItem(HWND hwnd, TreeView& view, const TVITEMA* in) {
    if (in == nullptr) {
        return FALSE;
    }
    TreeItem* item = view.model.Find(in->hItem);
    if (item == nullptr) {
        return FALSE;
    }
    bool rowsChanged = false;
    if (in->mask & TVIF_TEXT) {
        const bool callback = in->pszText == LPSTR_TEXTCALLBACKA;
        view.model.SetText(in->hItem,
                           (callback || in->pszText == nullptr) ? std::string() : in->pszText,
                           callback);
        // The cached width belongs to the old text; -1 makes TextMeasurer measure again.
        item->textWidth = -1;
    }
    if (in->mask & TVIF_IMAGE) {
        item->image = in->iImage;
    }
    if (in->mask & TVIF_SELECTEDIMAGE) {
        item->selectedImage = in->iSelectedImage;
    }
    if (in->mask & TVIF_PARAM) {
        item->param = in->lParam;
    }
    if (in->mask & TVIF_CHILDREN) {
        item->children = in->cChildren;
    }
    if (in->mask & TVIF_STATE) {
        // TVIS_SELECTED follows the caret and is not set from outside.
        const UINT mask = in->stateMask & ~static_cast<UINT>(TVIS_SELECTED);
        // Bits outside the mask survive. State 0x22 (selected, expanded) with stateMask 0x30 and
        // state 0x10 (bold) becomes 0x12: bold is set, expanded cleared, and selected kept because
        // the mask excludes it.
        const UINT next = (item->state & ~mask) | (in->state & mask);
        rowsChanged = ((next ^ item->state) & TVIS_EXPANDED) != 0;
        item->state = next;
    }
    // Only a change of TVIS_EXPANDED alters which rows exist; for the rest a repaint is enough and
    // the scroll range stays valid.
    if (rowsChanged) {
        view.model.InvalidateRows();
        Changed(hwnd, view);
    } else {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

// TVM_GETITEMRECT passes the item handle in the first bytes of the rectangle that later receives
// the answer. An item without a row, such as one below a collapsed parent, yields FALSE and leaves
// the rectangle unchanged.
BOOL GetItemRect(HWND hwnd, TreeView& view, BOOL textOnly, RECT* rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    HTREEITEM handle;
    // Read before the rectangle is overwritten. Copying bytes avoids reading a RECT through a
    // handle pointer, whose alignment can be stricter in 64-bit builds.
    std::memcpy(&handle, rect, sizeof handle);
    Refresh(hwnd, view);
    const int row = view.model.RowOf(handle);
    if (row < 0) {
        return FALSE;
    }
    TextMeasurer measure(hwnd, view, nullptr);
    // TextMeasurer owns a unique_ptr and cannot be copied, so std::ref passes the one object along
    // with its DC.
    const TreeRowGeometry g = TreeRowAt(view.model, MetricsOf(hwnd, view), row, std::ref(measure));
    *rect = textOnly ? g.label : g.line;
    return TRUE;
}

TreeHit HitTest(HWND hwnd, TreeView& view, POINT pt) {
    Refresh(hwnd, view);
    TextMeasurer measure(hwnd, view, nullptr);
    return HitTestTree(view.model, MetricsOf(hwnd, view), pt, std::ref(measure));
}

// Notifies the parent first and reads rows and caret afterwards, since the handler may change the
// tree. Keys known to RowForKey move the caret by rows; the rest open, close or step through
// levels.
void OnKeyDown(HWND hwnd, TreeView& view, WPARAM key) {
    NotifyTreeKeyDown(hwnd, static_cast<WORD>(key));
    Refresh(hwnd, view);
    const int count = static_cast<int>(view.model.Rows().size());
    if (count == 0) {
        return;
    }
    const int page = TreePageRows(MetricsOf(hwnd, view));
    // -1 stands for no current row, either without a caret or when the caret is not displayed.
    const int current = view.caret != nullptr ? view.model.RowOf(view.caret) : -1;
    const TreeItem* caretItem = view.model.Find(view.caret);
    int target = current;
    if (RowForKey(key, current, count, page, target)) {
        if (target != current) {
            SelectItem(hwnd, view, view.model.Rows()[static_cast<size_t>(target)], TVC_BYKEYBOARD);
        }
        return;
    }
    switch (key) {
    // Left closes an open item and, on a closed one, goes to the parent, so repeated presses climb
    // the tree. The minus key only closes.
    case VK_LEFT:
    case VK_SUBTRACT:
        if (caretItem != nullptr) {
            if ((caretItem->state & TVIS_EXPANDED) && view.model.HasChildren(*caretItem)) {
                Expand(hwnd, view, view.caret, TVE_COLLAPSE);
            } else if (key == VK_LEFT && caretItem->parent != 0) {
                SelectItem(hwnd, view, TreeModel::Handle(caretItem->parent), TVC_BYKEYBOARD);
            }
        }
        return;
    // Right opens a closed item and, on an open one, goes to the first child. The plus key only
    // opens.
    case VK_RIGHT:
    case VK_ADD:
        if (caretItem != nullptr) {
            if (!(caretItem->state & TVIS_EXPANDED) && view.model.HasChildren(*caretItem)) {
                Expand(hwnd, view, view.caret, TVE_EXPAND);
            } else if (key == VK_RIGHT && caretItem->firstChild != 0) {
                SelectItem(hwnd, view, TreeModel::Handle(caretItem->firstChild), TVC_BYKEYBOARD);
            }
        }
        return;
    default:
        return;
    }
}

// A completed left click: NM_CLICK first (the parent still sees the old caret), then the
// item under the button, if any, becomes the caret.
void OnLeftClick(HWND hwnd, TreeView& view, POINT pt) {
    const TreeHit hit = HitTest(hwnd, view, pt);
    // The hit was taken before this call, and a nonzero answer cancels the selection. If the
    // handler deletes the item, SelectItem rejects the stale handle.
    if (SendSimpleNotify(hwnd, NM_CLICK) != 0) {
        return;
    }
    const DWORD style = StyleOf(hwnd);
    // TVS_FULLROWSELECT has no effect together with TVS_HASLINES. When it applies, the indent and
    // the space right of the label select as well; otherwise only the item's icons and label do.
    const bool fullRow = (style & TVS_FULLROWSELECT) && !(style & TVS_HASLINES);
    const UINT selecting =
        TVHT_ONITEM | (fullRow ? static_cast<UINT>(TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT) : 0U);
    if (hit.item != nullptr && (hit.flags & selecting)) {
        SelectItem(hwnd, view, hit.item, TVC_BYMOUSE);
    }
}

void OnVScroll(HWND hwnd, TreeView& view, WPARAM wParam) {
    const int page = TreePageRows(MetricsOf(hwnd, view));
    const int rows = static_cast<int>(view.model.Rows().size());
    int row;
    if (ScrollBarTarget(hwnd, SB_VERT, wParam, view.topRow, 1, page, rows, row)) {
        ScrollTo(hwnd, view, row);
    }
}

void Paint(HWND hwnd, TreeView& view, HDC given) {
    // Done before painting starts, because it may show or hide the scroll bar and so change the
    // client area.
    Refresh(hwnd, view);
    PaintView(hwnd, view.font, given, [&](HDC hdc, const RECT& update) {
        // Measures with the DC being painted, so no second DC is needed; widths found here stay
        // cached for later hit tests.
        TextMeasurer measure(hwnd, view, hdc);
        TreePaintLook look;
        look.stateImages = view.stateImages;
        look.normalImages = view.normalImages;
        look.caret = view.caret;
        look.focused = view.focused;
        look.enabled = IsWindowEnabled(hwnd) != FALSE;
        look.background = view.background;
        look.text = view.text;
        PaintTree(hdc, update, view.model, MetricsOf(hwnd, view), look, std::ref(measure),
                  [hwnd](HTREEITEM h, const TreeItem& item) { return TextOf(hwnd, h, item); });
    });
}

// Resets the cached widths after a font change. Walks the whole tree without recursion, collapsed
// branches included: for A with children B and C, followed by root D, the order is A, B, C, D.
void ForgetTextWidths(TreeView& view) {
    HTREEITEM h = view.model.FirstRoot();
    while (h != nullptr) {
        TreeItem* item = view.model.Find(h);
        item->textWidth = -1;
        if (item->firstChild != 0) {
            h = TreeModel::Handle(item->firstChild);
            continue;
        }
        // Climbs until an item has a next sibling. After the last root there is no parent, so `h`
        // becomes NULL and the outer loop ends.
        while (h != nullptr && view.model.Next(h) == nullptr) {
            h = view.model.Parent(h);
        }
        if (h != nullptr) {
            h = view.model.Next(h);
        }
    }
}

LRESULT OnTreeMessage(HWND hwnd, TreeView& view, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TVM_INSERTITEMA: {
        const auto* insert = reinterpret_cast<const TVINSERTSTRUCTA*>(lParam);
        if (insert == nullptr || view.deleting) {
            return 0;
        }
        HTREEITEM handle = view.model.Insert(insert->hParent, insert->hInsertAfter, insert->item);
        if (handle != nullptr) {
            Changed(hwnd, view);
        }
        return reinterpret_cast<LRESULT>(handle);
    }
    case TVM_DELETEITEM:
        return DeleteItem(hwnd, view, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND:
        return Expand(hwnd, view, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
    case TVM_GETITEMRECT:
        return GetItemRect(hwnd, view, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(view.model.Count());
    case TVM_GETINDENT:
        return view.indent;
    case TVM_SETINDENT:
        // Indents below 4 are raised to 4, so a request for 2 is stored as 4.
        view.indent = std::max(static_cast<int>(wParam), 4);
        Changed(hwnd, view);
        return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE    ? view.stateImages
                                         : wParam == TVSIL_NORMAL ? view.normalImages
                                                                  : nullptr);
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_STATE    ? &view.stateImages
                           : wParam == TVSIL_NORMAL ? &view.normalImages
                                                    : nullptr;
        if (slot == nullptr) {
            return 0;
        }
        HIMAGELIST previous = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        Changed(hwnd, view);
        // The caller gets the former list back; nothing here destroys either one.
        return reinterpret_cast<LRESULT>(previous);
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(GetNextItem(hwnd, view, static_cast<UINT>(wParam),
                                                     reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        HTREEITEM handle = reinterpret_cast<HTREEITEM>(lParam);
        switch (wParam) {
        case TVGN_CARET:
            return SelectItem(hwnd, view, handle, TVC_UNKNOWN);
        case TVGN_FIRSTVISIBLE:
            // EnsureVisible opens the ancestors so that RowOf finds a row. ScrollTo may still stop
            // short of it: with 50 rows and a page of 10, row 45 appears below top row 40.
            if (!EnsureVisible(hwnd, view, handle)) {
                return FALSE;
            }
            ScrollTo(hwnd, view, view.model.RowOf(handle));
            return TRUE;
        case TVGN_DROPHILITE:
            return handle == nullptr;
        default:
            return FALSE;
        }
    }
    case TVM_GETITEMA:
        return GetItem(hwnd, view, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA:
        return SetItem(hwnd, view, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_GETVISIBLECOUNT:
        return TreePageRows(MetricsOf(hwnd, view));
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (info == nullptr) {
            return 0;
        }
        const TreeHit hit = HitTest(hwnd, view, info->pt);
        info->flags = hit.flags;
        info->hItem = hit.item;
        return reinterpret_cast<LRESULT>(hit.item);
    }
    case TVM_ENSUREVISIBLE:
        return EnsureVisible(hwnd, view, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETITEMHEIGHT:
        return MetricsOf(hwnd, view).itemHeight;
    case TVM_SETITEMHEIGHT: {
        const int previous = MetricsOf(hwnd, view).itemHeight;
        // The cast keeps the sign, so 0xFFFF is read as -1; zero and negative values restore the
        // automatic height.
        const int height = static_cast<short>(LOWORD(wParam));
        view.customItemHeight = height > 0 ? height : -1;
        Changed(hwnd, view);
        return previous;
    }
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
        COLORREF& slot = message == TVM_SETBKCOLOR ? view.background : view.text;
        const COLORREF previous = slot;
        const COLORREF next = static_cast<COLORREF>(lParam);
        // In the messages -1 means the default colour, so it is translated to CLR_DEFAULT on the
        // way in and back to -1 on the way out.
        slot = next == static_cast<COLORREF>(-1) ? CLR_DEFAULT : next;
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous == CLR_DEFAULT ? -1 : static_cast<LRESULT>(previous);
    }
    case TVM_GETBKCOLOR:
    case TVM_GETTEXTCOLOR: {
        const COLORREF value = message == TVM_GETBKCOLOR ? view.background : view.text;
        return value == CLR_DEFAULT ? -1 : static_cast<LRESULT>(value);
    }
    case TVM_GETITEMSTATE: {
        const TreeItem* item = view.model.Find(reinterpret_cast<HTREEITEM>(wParam));
        return item ? static_cast<LRESULT>(item->state & static_cast<UINT>(lParam)) : 0;
    }
    default:
        return 0;
    }
}

// WM_NCCREATE: fills the new window's state.
bool Init(HWND hwnd, TreeView& view, const CREATESTRUCTA*) {
    // No font has been set yet, so the line height is measured for a null font, matching the
    // initial value of `font`.
    view.textHeight = LineHeight(hwnd, nullptr);
    return true;
}

} // namespace

LRESULT CALLBACK TreeViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlCall<TreeView> call(Views(), hwnd, message, wParam, lParam, Init);
    if (call.Answered()) {
        return call.Result();
    }
    TreeView* view = &*call;
    // The whole block of 0x100 tree view messages goes to OnTreeMessage; unsupported ones return 0
    // there and do not reach DefWindowProcA.
    if (message >= TV_FIRST && message < TV_FIRST + 0x100) {
        return OnTreeMessage(hwnd, *view, message, wParam, lParam);
    }
    switch (message) {
    case WM_DESTROY:
        // Takes the same path as TVM_DELETEITEM, so the parent receives its delete notifications
        // while the window handle still exists.
        DeleteItem(hwnd, *view, TVI_ROOT);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        view->font = reinterpret_cast<HFONT>(wParam);
        view->textHeight = LineHeight(hwnd, view->font);
        // Widths and row height both depend on the font, so the cache is dropped and the scroll
        // range is marked for recomputing even when no redraw is requested.
        ForgetTextWidths(*view);
        view->layoutDirty = true;
        if (LOWORD(lParam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(view->font);
    case WM_SIZE:
        view->layoutDirty = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // A tree that gains the focus with nothing selected selects its first visible item,
        // with the selection notifications, before it reports the focus.
        if (view->caret == nullptr) {
            if (HTREEITEM first = GetNextItem(hwnd, *view, TVGN_FIRSTVISIBLE, nullptr)) {
                SelectItem(hwnd, *view, first, TVC_UNKNOWN);
            }
        }
        [[fallthrough]];
    case WM_KILLFOCUS:
        OnFocusChange(hwnd, view->focused, message == WM_SETFOCUS);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, *view, wParam);
        return 0;
    case WM_CHAR:
        return 0;
    case WM_LBUTTONDOWN: {
        // Focus comes before the hit test: WM_SETFOCUS may select the first visible item, and the
        // parent's handlers may change the rows.
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
        }
        const TreeHit hit = HitTest(hwnd, *view, PointOf(lParam));
        // The expand button acts on the press. leftPressed stays false, so the release that
        // follows sends no NM_CLICK and leaves the selection alone.
        if (hit.item != nullptr && (hit.flags & TVHT_ONITEMBUTTON)) {
            Expand(hwnd, *view, hit.item, TVE_TOGGLE);
            return 0;
        }
        view->leftPressed = true;
        // Capture brings the button release here even when the pointer has left the window.
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP:
        if (view->leftPressed) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED, and before the click
            // handlers run.
            view->leftPressed = false;
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            OnLeftClick(hwnd, *view, PointOf(lParam));
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window abandons the click, so a later release does
        // nothing.
        view->leftPressed = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        const TreeHit hit = HitTest(hwnd, *view, PointOf(lParam));
        // A nonzero answer suppresses the toggle. The second press arrives as this message and
        // does not set leftPressed, so its release produces no second NM_CLICK.
        if (SendSimpleNotify(hwnd, NM_DBLCLK) == 0 && hit.item != nullptr &&
            (hit.flags & TVHT_ONITEM)) {
            Expand(hwnd, *view, hit.item, TVE_TOGGLE);
        }
        return 0;
    }
    case WM_RBUTTONDOWN:
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
        }
        return 0;
    case WM_RBUTTONUP:
        SendSimpleNotify(hwnd, NM_RCLICK);
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel delta is signed, so 0xFF88 must be read as -120. The result is subtracted from
        // the top row, and ScrollTo clamps it at either end.
        ScrollTo(hwnd, *view,
                 view->topRow - WheelRows(view->wheelRest, static_cast<short>(HIWORD(wParam))));
        return 0;
    }
    case WM_VSCROLL:
        OnVScroll(hwnd, *view, wParam);
        return 0;
    case WM_ENABLE:
        OnEnable(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, so DefWindowProcA does not fill it with the class
        // brush before Paint draws.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // For WM_PRINTCLIENT wParam carries the DC to draw into; PaintView receives it as the
        // given DC.
        Paint(hwnd, *view, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace qx::controls
