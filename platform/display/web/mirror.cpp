// Walking the window tree into mirror nodes, and the changes between two walks.
#include "mirror.h"

#include "ui_actions.h"

#include <commctrl.h>
#include <qx/display.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace qx::web {

namespace {

// Lower-case hex without a prefix, so 0x1A2B becomes "1a2b". The digits of a 64-bit value and the
// terminator fit in the 24 bytes. Ids made of such digits and plain letters need no escaping,
// which MirrorState relies on when it quotes them by hand.
std::string Hex(uintptr_t v) {
    char b[24];
    snprintf(b, sizeof b, "%lx", static_cast<unsigned long>(v));
    return b;
}

// The id follows from the handle alone, so a window keeps it from walk to walk and MirrorState can
// compare the two. Ids of items, rows, cells and menus are built by appending to it.
std::string WindowId(HWND h) {
    return "w" + Hex(reinterpret_cast<uintptr_t>(h));
}

// At most 1023 bytes come back, and a longer text is cut, possibly inside a UTF-8 character;
// NodeJson replaces such a broken tail. No text and a failed call both give an empty string.
std::string TextOf(HWND h) {
    char buffer[1024];
    int n = GetWindowTextA(h, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// A label as it reads: "&&" is an ampersand, a single "&" marks the mnemonic and is dropped.
std::string WithoutMnemonic(const std::string& s) {
    // The character after an ampersand is copied unseen, which covers both cases at once: "Save &&
    // E&xit" gives "Save & Exit". An ampersand at the very end has nothing to mark and is dropped.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size())
            ++i;
        else if (s[i] == '&')
            continue;
        out.push_back(s[i]);
    }
    return out;
}

// Whether the window is of class `name`, or of the class library's superclass of it
// ("Afx:" and the base class's name), which behaves as its base.
bool ClassIs(HWND h, const char* name) {
    // The comparison ignores case. "Afx:Button" is compared from its fifth character on, so it
    // counts as "Button". A window whose class cannot be read matches no name.
    char cls[128];
    if (GetClassNameA(h, cls, sizeof cls) <= 0)
        return false;
    const char* base = strncasecmp(cls, "Afx:", 4) == 0 ? cls + 4 : cls;
    return strcasecmp(base, name) == 0;
}

// Halves round towards zero: edges 10 and 21 give 15. For most nodes this is the point stored as
// the action.
POINT Centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Both corners are moved separately, so the size stays as it was and only the origin changes.
RECT ClientToScreenRect(HWND h, RECT r) {
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ClientToScreen(h, &a);
    ClientToScreen(h, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

// An edit's, combo box's, tree's or list's name is the static text or group box before it.
std::string LabelBefore(HWND h) {
    // The nearest visible sibling decides alone. If it is not a label the search ends without a
    // name, so the second of two edits in a row does not take the label that belongs to the first.
    // Hidden siblings are passed over, since the user does not see them as a label either.
    for (HWND p = GetWindow(h, GW_HWNDPREV); p; p = GetWindow(p, GW_HWNDPREV)) {
        if (!IsWindowVisible(p))
            continue;
        LONG style = GetWindowLongA(p, GWL_STYLE);
        bool label =
            ClassIs(p, "Static") || (ClassIs(p, "Button") && (style & BS_TYPEMASK) == BS_GROUPBOX);
        return label ? WithoutMnemonic(TextOf(p)) : std::string();
    }
    return {};
}

// A message box is a dialog of static texts and answer buttons (IDOK to IDCONTINUE) only.
bool IsMessageBox(HWND h) {
    // One child of another class, or one button with an id outside the range, settles it as an
    // ordinary dialog. At least one static text is required, so a dialog without children is not a
    // message box.
    bool text = false;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ClassIs(c, "Static"))
            text = true;
        else if (!ClassIs(c, "Button") || GetDlgCtrlID(c) < IDOK || GetDlgCtrlID(c) > IDCONTINUE)
            return false;
    }
    return text;
}

// A group box without a caption of its own is named by the control that stands on its top
// edge in the caption's place (a check box that switches the whole group, say).
std::string CaptionOnTopEdge(HWND group) {
    RECT g;
    GetWindowRect(group, &g);
    HWND parent = GetParent(group);
    for (HWND c = parent ? GetWindow(parent, GW_CHILD) : nullptr; c;
         c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == group || !IsWindowVisible(c))
            continue;
        RECT r;
        GetWindowRect(c, &r);
        // The control must straddle the group's top edge and lie within its sides. With the
        // group's top at 100, a check box from 94 to 110 qualifies and one from 104 to 120 does
        // not. The first match among the parent's children wins.
        if (r.top <= g.top && r.bottom > g.top && r.left >= g.left && r.right <= g.right)
            return WithoutMnemonic(TextOf(c));
    }
    return {};
}

void DescribeButton(HWND h, MirrorNode& n) {
    LONG style = GetWindowLongA(h, GWL_STYLE);
    n.name = WithoutMnemonic(TextOf(h));
    // The button type is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole.
    switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON:
        n.isDefault = true;
        n.role = "button";
        break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        n.role = "checkbox";
        // The value is passed on as it is, because a three-state box also answers 2 for its
        // indeterminate state. A radio button below is reduced to 0 or 1.
        n.checked = static_cast<int>(SendMessageA(h, BM_GETCHECK, 0, 0));
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        n.role = "radio";
        n.checked = SendMessageA(h, BM_GETCHECK, 0, 0) ? 1 : 0;
        break;
    case BS_GROUPBOX:
        n.role = "group";
        if (n.name.empty())
            n.name = CaptionOnTopEdge(h);
        break;
    default:
        n.role = "button";
        break;
    }
}

// Where the state image of a tree item lies: found by the tree's own hit test, leftwards from
// its label, so that the mirror clicks exactly where the mouse would.
bool StateImagePoint(HWND tree, HTREEITEM item, const RECT& label, const RECT& client, POINT& at) {
    // A row cut by the tree's bottom edge is hit-tested within the part that shows.
    int y = std::min<int>((label.top + label.bottom) / 2, client.bottom - 1);
    // The right and left ends of the run of pixels that hit the image; -1 means not met yet.
    int right = -1, left = -1;
    // The scan covers at most 64 pixels and stops at the first miss after a hit. With the label
    // starting at 40 and the image on 20 to 35, x runs from 39, sets right at 35, moves left down
    // to 20 and breaks at 19; the point is then (20 + 35) / 2 = 27. All of this is in the tree's
    // client coordinates.
    for (int x = label.left - 1; x >= 0 && x >= label.left - 64; --x) {
        TVHITTESTINFO hit{};
        hit.pt = POINT{x, y};
        SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        bool on = hit.hItem == item && (hit.flags & TVHT_ONITEMSTATEICON);
        if (on && right < 0)
            right = x;
        if (on)
            left = x;
        else if (right >= 0)
            break;
    }
    // Without a hit `at` stays unset, so the caller may read it only after a true result.
    if (right < 0)
        return false;
    at = POINT{(left + right) / 2, y};
    return true;
}

// Gives null when there is no such item, which is what ends the sibling loops. TVGN_ROOT needs no
// starting item, hence the null passed for it.
HTREEITEM TreeNext(HWND tree, UINT how, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// The item's place among its siblings and their number, as a screen reader tells them.
void PlaceAmongSiblings(HWND tree, HTREEITEM item, MirrorNode& n) {
    // A root item has no parent, so its siblings are counted from the tree's first root instead.
    HTREEITEM parent = TreeNext(tree, TVGN_PARENT, item);
    HTREEITEM first =
        parent ? TreeNext(tree, TVGN_CHILD, parent) : TreeNext(tree, TVGN_ROOT, nullptr);
    // The loop runs on past the item, because the total is needed as well: the second of five
    // siblings gets 2 and 5. An item not met among them gets a total of 0.
    int count = 0;
    for (HTREEITEM s = first; s; s = TreeNext(tree, TVGN_NEXT, s)) {
        ++count;
        if (s == item)
            n.posInSet = count;
    }
    n.setSize = n.posInSet ? count : 0;
}

void WalkTreeItems(HWND tree, const std::string& treeId, std::vector<MirrorNode>& out) {
    RECT client;
    GetClientRect(tree, &client);
    HTREEITEM caret =
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // Only rows on display are walked: from the first one scrolled into view, through expanded
    // branches, down to the bottom edge. A large tree therefore costs no more than its visible
    // part, apart from the counting of siblings.
    auto item =
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    for (; item; item = reinterpret_cast<HTREEITEM>(SendMessageA(
                     tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)))) {
        // TVM_GETITEMRECT takes the item in the rectangle it fills.
        RECT label{};
        memcpy(&label, &item, sizeof item);
        // TRUE asks for the rectangle of the text alone, without indent and images;
        // StateImagePoint depends on that, as it searches left of it.
        if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)))
            continue;
        // Rows come from top to bottom, so nothing after this one can show. A row that is only cut
        // by the edge still counts.
        if (label.top >= client.bottom)
            break;
        char text[1024] = "";
        TVITEMA tv{};
        tv.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN | TVIF_HANDLE;
        tv.hItem = item;
        tv.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED | TVIS_SELECTED;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        MirrorNode n;
        n.hwnd = tree;
        // The id carries the item's handle and not its row, so scrolling or expanding a branch
        // above does not turn it into another node.
        n.id = treeId + "i" + Hex(reinterpret_cast<uintptr_t>(item));
        n.parent = treeId;
        n.role = "treeitem";
        n.name = text;
        // Selection follows the caret item, the same for each row of this walk, and not the
        // selected bit of the item's state.
        n.selected = item == caret;
        n.rect = ClientToScreenRect(tree, label);
        n.action = Centre(n.rect);
        // The count starts with the item itself, so a root adds 1 and its grandchild 3.
        for (HTREEITEM p = item; p;
             p = reinterpret_cast<HTREEITEM>(
                 SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(p))))
            ++n.level;
        // Only an item with children is open or closed; for a leaf the field is left alone.
        if (tv.cChildren)
            n.expanded = (tv.state & TVIS_EXPANDED) ? 1 : 0;
        PlaceAmongSiblings(tree, item, n);
        // State image 1 is the unchecked box, 2 the checked one; the state is told also when
        // the box lies outside the part of the row that shows.
        UINT image = (tv.state & TVIS_STATEIMAGEMASK) >> 12;
        // The image number sits in bits 12 to 15 of the state: 0x2000 gives 2 and so checked,
        // 0x1000 gives 1 and so unchecked. With 0 the item has no box and `checked` is left alone.
        if (image >= 1)
            n.checked = image >= 2 ? 1 : 0;
        POINT box;
        // With a box in reach, a click on the node goes to the box instead of the label, so that
        // it toggles the item.
        if (image >= 1 && StateImagePoint(tree, item, label, client, box)) {
            POINT screen = box;
            ClientToScreen(tree, &screen);
            n.action = screen;
            // The rectangle grows to the left until it takes in the new click point: a label
            // starting at 140 with the box centred on 127 now starts at 119.
            n.rect.left = std::min(n.rect.left, screen.x - 8);
        }
        out.push_back(std::move(n));
    }
}

// The list's column headers as a row of column headers, and each visible row with a cell per
// column, so that a screen reader reads the grid by row and column.
void WalkListRows(HWND list, const std::string& listId, std::vector<MirrorNode>& out) {
    RECT client;
    GetClientRect(list, &client);
    auto header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    // A list without a header, or with one that has no columns yet, is still told as one column,
    // so that each row has a cell.
    columns = std::max(columns, 1);
    // Each column's left and right edge, in the list's client coordinates.
    std::vector<std::pair<int, int>> edges(static_cast<size_t>(columns),
                                           {client.left, client.right});
    // When the header is missing or hidden, the edges keep their first value and a cell takes the
    // full client width.
    if (header && IsWindowVisible(header)) {
        MirrorNode head;
        head.hwnd = list;
        head.id = listId + "h";
        head.parent = listId;
        head.role = "row";
        GetWindowRect(header, &head.rect);
        head.action = Centre(head.rect);
        // Copied, not moved: the column headers below still need its id.
        out.push_back(head);
        for (int c = 0; c < columns; ++c) {
            RECT r{};
            SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(c),
                         reinterpret_cast<LPARAM>(&r));
            char text[256] = "";
            HDITEMA hd{};
            hd.mask = HDI_TEXT;
            hd.pszText = text;
            hd.cchTextMax = sizeof text;
            SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(c),
                         reinterpret_cast<LPARAM>(&hd));
            MirrorNode n;
            n.hwnd = header;
            n.id = head.id + "c" + std::to_string(c);
            n.parent = head.id;
            n.role = "columnheader";
            n.name = text;
            n.rect = ClientToScreenRect(header, r);
            n.action = Centre(n.rect);
            // The header is a window of its own and may be shifted against the list. If it starts
            // at -30 in the list, a column from 100 to 180 in the header covers 70 to 150 of the
            // list, and the cells below must use the latter.
            POINT a{r.left, 0}, b{r.right, 0};
            MapWindowPoints(header, list, &a, 1);
            MapWindowPoints(header, list, &b, 1);
            edges[static_cast<size_t>(c)] = {a.x, b.x};
            out.push_back(std::move(n));
        }
    }
    int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT r{};
        // LVM_GETITEMRECT reads in `left` which part of the row is wanted, before it fills the
        // rectangle.
        r.left = LVIR_BOUNDS;
        if (!SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&r)))
            continue;
        // The loop asks about every row of the list, but rows wholly above or below the client
        // area make no nodes, which keeps the mirror of a long list small.
        if (r.bottom <= client.top || r.top >= client.bottom)
            continue;
        MirrorNode row;
        row.hwnd = list;
        // The id names the position, not the content. After a sort or an insertion the same ids
        // carry other texts, and MirrorState sends them as changed nodes.
        row.id = listId + "i" + std::to_string(i);
        row.parent = listId;
        row.role = "row";
        row.selected =
            SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) != 0;
        // Cutting the sides keeps the click point in view: bounds from -30 to 570 in a client area
        // from 0 to 300 become 0 to 300, with the centre at 150 and not 270.
        r.left = std::max(r.left, client.left);
        r.right = std::min(r.right, client.right);
        row.rect = ClientToScreenRect(list, r);
        row.action = Centre(row.rect);
        // The cells wait here because the row must come before them in the output, while its name
        // is complete only after the last column is read.
        std::vector<MirrorNode> cells;
        for (int c = 0; c < columns; ++c) {
            char text[1024] = "";
            LVITEMA lv{};
            lv.iSubItem = c;
            lv.pszText = text;
            lv.cchTextMax = sizeof text;
            SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&lv));
            // The row's name joins its cells with spaces: "a.txt" and "12" give "a.txt 12".
            row.name += (c ? " " : "") + std::string(text);
            MirrorNode cell;
            cell.hwnd = list;
            cell.id = row.id + "c" + std::to_string(c);
            cell.parent = row.id;
            cell.role = "gridcell";
            cell.name = text;
            RECT cr{std::max<int>(edges[static_cast<size_t>(c)].first, client.left), r.top,
                    std::min<int>(edges[static_cast<size_t>(c)].second, client.right), r.bottom};
            cell.rect = ClientToScreenRect(list, cr);
            cell.action = row.action; // a click on a cell selects its row
            cells.push_back(std::move(cell));
        }
        out.push_back(std::move(row));
        for (MirrorNode& cell : cells)
            out.push_back(std::move(cell));
    }
}

// A menu item's name: its text without the mnemonic mark and the accelerator after a tab.
std::string MenuItemName(const char* text) {
    // "&Open\tCtrl+O" gives "Open". Without a tab the search finds nothing and the whole text is
    // kept.
    std::string s(text);
    return WithoutMnemonic(s.substr(0, s.find('\t')));
}

void WalkMenuBar(HWND frame, HMENU menu, const std::string& frameId, std::vector<MirrorNode>& out) {
    // The count is negative on failure and 0 for an empty menu; neither makes a bar.
    int count = GetMenuItemCount(menu);
    if (count <= 0)
        return;
    MirrorNode bar;
    bar.hwnd = frame;
    bar.id = frameId + "m";
    bar.parent = frameId;
    bar.role = "menubar";
    bar.enabled = IsWindowEnabled(frame) != FALSE;
    int hot = -1;
    BOOL open = FALSE;
    // Once a menu has dropped down, the bar gives up the focus, because Walk marks the open pop-up
    // as focused instead. The hot item stays selected meanwhile.
    const bool tracked = qxGetMenuBarState(frame, &hot, &open) != FALSE;
    // While the bar is worked by the keyboard or the mouse, it has the user's attention.
    bar.focused = tracked && !open;
    // The items are gathered first, since the bar precedes them in the output but takes its
    // rectangle from theirs.
    std::vector<MirrorNode> items;
    for (int i = 0; i < count; ++i) {
        MirrorNode n;
        n.selected = tracked && i == hot;
        // An item without a rectangle is left out, yet `i` goes on counting, so the ids of the
        // others still give their true position in the menu.
        if (!GetMenuItemRect(frame, menu, static_cast<UINT>(i), &n.rect))
            continue;
        char text[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        n.hwnd = frame;
        n.id = bar.id + std::to_string(i);
        n.parent = bar.id;
        n.role = "menuitem";
        n.name = MenuItemName(text);
        n.enabled = !(state & (MF_GRAYED | MF_DISABLED));
        n.hasPopup = GetSubMenu(menu, i) != nullptr;
        n.action = Centre(n.rect);
        items.push_back(std::move(n));
    }
    if (items.empty())
        return;
    // The bar's rectangle is the union of its items, starting from the first, and so covers only
    // the part of the strip that they fill.
    bar.rect = items.front().rect;
    for (const MirrorNode& n : items)
        UnionRect(&bar.rect, &bar.rect, &n.rect);
    bar.action = Centre(bar.rect);
    out.push_back(std::move(bar));
    for (MirrorNode& n : items)
        out.push_back(std::move(n));
}

void WalkPopupMenu(HWND popup, const std::string& menuId, std::vector<MirrorNode>& out) {
    // A pop-up is mirrored up to its 64th item.
    QXMENUITEMSTATE items[64];
    int count = qxGetPopupMenuItems(popup, items, 64);
    for (int i = 0; i < count; ++i) {
        const QXMENUITEMSTATE& it = items[i];
        MirrorNode n;
        n.hwnd = popup;
        n.id = menuId + "i" + std::to_string(i);
        n.parent = menuId;
        n.rect = it.rect;
        n.action = Centre(it.rect);
        // A separator takes up an index as well, so the ids count positions and not choices. It
        // gets no name or state.
        if (it.type == MF_SEPARATOR) {
            n.role = "separator";
        } else {
            n.role = "menuitem";
            n.name = MenuItemName(it.text);
            n.enabled = !(it.state & (MF_GRAYED | MF_DISABLED));
            n.hasPopup = it.hasPopup != FALSE;
            n.selected = it.highlighted != FALSE;
            if (it.state & MF_CHECKED)
                n.checked = 1;
        }
        out.push_back(std::move(n));
    }
}

// Adds the window and then what lies inside it, parents before children. A hidden or empty window
// ends the descent, so its children are left out with it.
void Walk(HWND h, const std::string& parent, std::vector<MirrorNode>& out) {
    if (!IsWindowVisible(h))
        return;
    MirrorNode n;
    n.hwnd = h;
    n.id = WindowId(h);
    n.parent = parent;
    GetWindowRect(h, &n.rect);
    if (n.rect.right <= n.rect.left || n.rect.bottom <= n.rect.top)
        return;
    n.action = Centre(n.rect);
    n.enabled = IsWindowEnabled(h) != FALSE;
    // GetFocus answers for the calling thread's own windows, so the walk belongs on the thread
    // that owns them.
    n.focused = GetFocus() == h;
    LONG style = GetWindowLongA(h, GWL_STYLE);
    bool walkChildren = true;
    // The known classes are tested before the WS_CHILD style, so a control gets its role wherever
    // it stands; only what is left is told apart as a top-level window or a container.
    if (ClassIs(h, "Button")) {
        DescribeButton(h, n);
    } else if (ClassIs(h, "Static")) {
        n.name = WithoutMnemonic(TextOf(h));
    } else if (ClassIs(h, "Edit")) {
        n.role = "textbox";
        n.name = LabelBefore(h);
        // A password is never sent to the page.
        n.value = (style & ES_PASSWORD) ? std::string() : TextOf(h);
    } else if (ClassIs(h, "ComboBox")) {
        n.role = "combobox";
        n.name = LabelBefore(h);
        n.value = TextOf(h);
        n.expanded = SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0) ? 1 : 0;
        // The node already carries the combo box's text and whether it is open, so its inner
        // windows would only repeat it.
        walkChildren = false;
    } else if (ClassIs(h, WC_TREEVIEWA)) {
        n.role = "tree";
        // Without a label before it, a tree is named by its own (unshown) text.
        n.name = LabelBefore(h);
        if (n.name.empty())
            n.name = TextOf(h);
    } else if (ClassIs(h, WC_LISTVIEWA)) {
        n.role = "grid";
        n.name = LabelBefore(h);
        if (n.name.empty())
            n.name = TextOf(h);
    } else if (ClassIs(h, "ScrollBar") || ClassIs(h, WC_HEADERA)) {
        // A header is told by WalkListRows as part of its grid; as a window of its own it would
        // appear twice.
        return;
    } else if (ClassIs(h, "#32768")) {
        n.role = "menu";
        n.focused = true; // an open pop-up has the keyboard while it is open
        walkChildren = false;
    } else if (!(style & WS_CHILD)) {
        // Only top-level windows reach this branch. A dialog embedded as a child takes the one
        // below and stays a mere container.
        n.name = TextOf(h);
        n.role = ClassIs(h, "#32770") ? (IsMessageBox(h) ? "alertdialog" : "dialog") : "region";
    } else {
        n.role = "none"; // a container: a child dialog, a view
    }
    // Copied before the node is moved into the list; `n` must not be read after that.
    std::string id = n.id;
    std::string role = n.role;
    out.push_back(std::move(n));
    // The menu bar is asked for only on windows without WS_CHILD, since a child window keeps its
    // control id where others keep their menu. The bar, and the items of a tree or list, come
    // before the child windows.
    if (role == "menu")
        WalkPopupMenu(h, id, out);
    else if (!(style & WS_CHILD))
        if (HMENU bar = GetMenu(h))
            WalkMenuBar(h, bar, id, out);
    if (role == "tree")
        WalkTreeItems(h, id, out);
    else if (role == "grid")
        WalkListRows(h, id, out);
    if (!walkChildren)
        return;
    // The siblings are visited in z-order from the top, which in a dialog is also the tab order,
    // so the page gets the controls in that sequence.
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        Walk(c, id, out);
}

} // namespace

std::vector<MirrorNode> WalkWindows() {
    std::vector<HWND> tops = TopLevelWindows();
    std::vector<MirrorNode> out;
    // The list of top-level windows is taken from its end, and each window's whole subtree is
    // finished before the next begins.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        Walk(*it, std::string(), out);
    return out;
}

// MirrorState compares these texts to find changes, so whatever is written here makes a node be
// sent again when it changes. The window handle and the click point are left out; they stay on
// this side, for Find. Optional keys appear only when they say something, which keeps the messages
// short.
std::string NodeJson(const MirrorNode& n) {
    nlohmann::json j;
    j["id"] = n.id;
    j["p"] = n.parent;
    j["role"] = n.role;
    j["name"] = n.name;
    // Position and size, not two corners: edges 10, 20, 110, 45 become [10, 20, 100, 25].
    j["r"] = {n.rect.left, n.rect.top, n.rect.right - n.rect.left, n.rect.bottom - n.rect.top};
    // Fields that hold text tell their value even when it is empty, so that the page can clear
    // what it showed before. This is also how a password field appears, with an empty value.
    if (!n.value.empty() || n.role == "textbox" || n.role == "combobox")
        j["val"] = n.value;
    if (!n.enabled)
        j["dis"] = true;
    if (n.focused)
        j["foc"] = true;
    if (n.isDefault)
        j["def"] = true;
    if (n.selected)
        j["sel"] = true;
    if (n.hasPopup)
        j["pop"] = true;
    // 0 is a real state, unchecked, and must be sent; a negative value means that the node has no
    // check state at all.
    if (n.checked >= 0)
        j["chk"] = n.checked;
    if (n.expanded >= 0)
        j["exp"] = n.expanded == 1;
    if (n.level)
        j["lvl"] = n.level;
    // Positions count from 1, so 0 means that the node has no place in a set, and then the size is
    // left out too.
    if (n.posInSet) {
        j["pos"] = n.posInSet;
        j["size"] = n.setSize;
    }
    // Window texts are UTF-8 by the platform's rule; a stray byte must not stop the mirror.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Takes a full walk, makes it the new state and returns only the difference as a message, or an
// empty string when there is none. If w1 and w2 were known and the walk brings a changed w1 and a
// new w3, the message sets w1 and w3, deletes w2 and gives the order w1, w3.
std::string MirrorState::Update(const std::vector<MirrorNode>& nodes) {
    std::map<std::string, Entry> next;
    std::vector<std::string> order;
    std::string set;
    for (const MirrorNode& n : nodes) {
        std::string json = NodeJson(n);
        auto old = m_nodes.find(n.id);
        if (old == m_nodes.end() || old->second.json != json)
            set += (set.empty() ? "" : ",") + json;
        order.push_back(n.id);
        // Stored for unchanged nodes too, because the click point or the handle can differ while
        // the text sent to the page is the same.
        next[n.id] = Entry{std::move(json), n.action, n.hwnd};
    }
    std::string del;
    for (const auto& [id, e] : m_nodes)
        if (!next.count(id))
            del += (del.empty() ? "\"" : ",\"") + id + "\"";
    // Compared before the old order is overwritten. An added or removed node changes the sequence
    // as well, so such a message carries the full order.
    bool reordered = order != m_order;
    m_nodes = std::move(next);
    m_order = std::move(order);
    if (set.empty() && del.empty() && !reordered)
        return {};
    std::string ids;
    if (reordered)
        for (const std::string& id : m_order)
            ids += (ids.empty() ? "\"" : ",\"") + id + "\"";
    return "{\"t\":\"tree\",\"set\":[" + set + "],\"del\":[" + del + "]" +
           (reordered ? ",\"order\":[" + ids + "]" : std::string()) + "}";
}

// The whole mirror for a page that has no earlier state to build on; the reset flag tells it apart
// from a change. The lookup finds each id, because Update replaces the order and the nodes
// together.
std::string MirrorState::Snapshot() const {
    std::string set, ids;
    for (const std::string& id : m_order) {
        set += (set.empty() ? "" : ",") + m_nodes.at(id).json;
        ids += (ids.empty() ? "\"" : ",\"") + id + "\"";
    }
    return "{\"t\":\"tree\",\"reset\":true,\"set\":[" + set + "],\"del\":[],\"order\":[" + ids +
           "]}";
}

// Answers from the last walk and does not ask the window system, so the point is as old as that
// walk. For an unknown id both outputs are left untouched.
bool MirrorState::Find(const std::string& id, POINT& action, HWND& hwnd) const {
    auto it = m_nodes.find(id);
    if (it == m_nodes.end())
        return false;
    action = it->second.action;
    hwnd = it->second.hwnd;
    return true;
}

} // namespace qx::web
