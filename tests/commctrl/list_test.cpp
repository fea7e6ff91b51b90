// Report list view: columns, rows, find, states, selection by mouse and keys, header, look.
#include "notify_fixture.h"
#include "pixel_canvas.h"

#include <vector>

namespace {

constexpr int kListId = 5000;

// Builds lists inside the parent window of `NotifyFixture`, which logs the notifications it
// receives. `TakeLog` hands over the log so far and empties it, so a test calls it once to drop
// what its setup caused and again to read what one action sent. An entry such as
// "ITEMCHANGED:1:0>3;" gives the row, then the old and the new state.
class ListTest : public NotifyFixture {
protected:
    // Three columns of 120, 100 and 80 pixels and the rows "Zebra", "apple", "Apple" with item
    // data 100, 101, 102 and a second column "z2", "a2", "A2".
    HWND MakeList(DWORD style = WS_BORDER | LVS_REPORT, int rows = 3) {
        HWND list = Create("SysListView32", style, 10, 10, 400, 150, kListId);
        const char* columns[] = {"Name", "Size", "Kind"};
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNA column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = const_cast<char*>(columns[i]);
            // The widths come out as 120, 100 and 80, so the columns end at 120, 220 and 300; the
            // positions in the tests below rest on these sums.
            column.cx = 120 - 20 * i;
            EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column)),
                      i);
        }
        const char* names[] = {"Zebra", "apple", "Apple"};
        const char* seconds[] = {"z2", "a2", "A2"};
        for (int i = 0; i < rows; ++i) {
            LVITEMA item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = i;
            // Rows after the third get filler text, so a long list can be made with the same
            // helper.
            item.pszText = const_cast<char*>(i < 3 ? names[i] : "row");
            item.lParam = 100 + i;
            EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), i);
            // The message takes the row in its `wParam` and only the column from the structure.
            LVITEMA sub{};
            sub.iSubItem = 1;
            sub.pszText = const_cast<char*>(i < 3 ? seconds[i] : "sub");
            SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&sub));
        }
        // Drops whatever building the list has logged, so that each test starts with an empty log.
        TakeLog();
        return list;
    }

    // Reads a cell through a buffer that is 4 bytes longer than the size it admits to and filled
    // with 'x'. If the byte just past that size has changed, the list wrote beyond the buffer.
    static std::string Text(HWND list, int row, int column, int size = 64) {
        std::vector<char> buffer(static_cast<size_t>(size) + 4, 'x');
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(buffer[static_cast<size_t>(size)], 'x');
        return buffer.data();
    }

    // The mask asks for the plain states in the low four bits and for the overlay and state image
    // bits in the high byte.
    static UINT State(HWND list, int row) {
        return static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, row, 0xFF0F));
    }

    // Only the bits in `mask` change; a bit set in `state` alone has no effect.
    static void SetState(HWND list, int row, UINT state, UINT mask) {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }

    static RECT ItemRect(HWND list, int row, int code) {
        RECT rc{};
        // The message reads the wanted part from `left` on entry and then overwrites the whole
        // rectangle.
        rc.left = code;
        EXPECT_TRUE(SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }

    static HWND Header(HWND list) {
        return reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    }
};

TEST_F(ListTest, HeaderIsAChildWithIdZeroHoldingTheColumns) {
    HWND list = MakeList();
    HWND header = Header(list);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(GetParent(header), list);
    EXPECT_EQ(GetDlgCtrlID(header), 0);
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 100);
    // The width is set through the list and read back from the header below, so both must agree on
    // it.
    EXPECT_TRUE(SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(70, 0)));
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    SendMessageA(header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.cxy, 70);

    // A column inserted in the middle moves the texts of the later columns along.
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>("New");
    column.cx = 50;
    EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)), 1);
    // The new column starts empty in the rows that exist already, and "z2" now belongs to column
    // 2.
    EXPECT_EQ(Text(list, 0, 1), "");
    EXPECT_EQ(Text(list, 0, 2), "z2");
    // Deleting the column moves the texts back again.
    EXPECT_TRUE(SendMessageA(list, LVM_DELETECOLUMN, 1, 0));
    EXPECT_EQ(Text(list, 0, 1), "z2");
}

// The search begins after the start row, so -1 covers the whole list. Whole texts must match
// unless `LVFI_PARTIAL` is given, and only `LVFI_WRAP` goes on from the top.
TEST_F(ListTest, FindComparesWholeTextsWithoutRegardToCase) {
    HWND list = MakeList();
    LVITEMA extra{};
    extra.mask = LVIF_TEXT;
    extra.iItem = 3;
    // Accented letters test that case is ignored beyond ASCII too.
    extra.pszText = const_cast<char*>("Árvíztűrő");
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&extra));
    struct Case {
        UINT flags;
        const char* text;
        LPARAM param;
        int start;
        int expected;
    } cases[] = {
        {LVFI_STRING, "APPLE", 0, -1, 1},
        {LVFI_STRING, "app", 0, -1, -1},
        {LVFI_PARTIAL | LVFI_STRING, "app", 0, -1, 1},
        {LVFI_STRING, "apple", 0, 1, 2},
        {LVFI_STRING, "zebra", 0, 0, -1},
        {LVFI_STRING | LVFI_WRAP, "zebra", 0, 0, 0},
        {LVFI_STRING, "ÁRVÍZTŰRŐ", 0, -1, 3},
        {LVFI_STRING, "árvíztűrő", 0, -1, 3},
        {LVFI_PARAM, nullptr, 102, -1, 2},
        {LVFI_STRING, nullptr, 0, -1, -1},
    };
    // "apple" from row 1 finds row 2, because row 1 itself is left out. "zebra" from row 0 finds
    // nothing for the same reason, until wrapping brings the search back to row 0. A null text
    // must find nothing.
    for (const Case& c : cases) {
        LVFINDINFOA info{};
        info.flags = c.flags;
        info.psz = c.text;
        info.lParam = c.param;
        EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(c.start),
                               reinterpret_cast<LPARAM>(&info)),
                  c.expected)
            << (c.text ? c.text : "(null)") << " from " << c.start;
    }
}

TEST_F(ListTest, StatesAndItemDataAreKept) {
    HWND list = MakeList();
    SetState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Both bits change in a single step, focused 1 and selected 2 making 3, so there is one pair
    // of notifications and not two.
    EXPECT_EQ(TakeLog(), "ITEMCHANGING:1:0>3;ITEMCHANGED:1:0>3;");
    // Starting from -1 lets row 0 take part, since the start row is not examined.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    LVITEMA get{};
    get.mask = LVIF_STATE | LVIF_PARAM;
    get.iItem = 1;
    // The state comes back only for the bits asked for here.
    get.stateMask = 0xFF0F;
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.state, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(get.lParam, 101);

    // The focus is one row's; selections add up unless LVS_SINGLESEL.
    SetState(list, 2, LVIS_SELECTED | LVIS_FOCUSED | INDEXTOSTATEIMAGEMASK(2), 0xF003);
    // Row 1 has lost the focus to row 2 but keeps its selection.
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(State(list, 2), LVIS_SELECTED | LVIS_FOCUSED | INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    // Row 1 is selected as well, yet the search from it moves on to row 2.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, 1, LVNI_SELECTED), 2);

    // The parent may refuse a change.
    Answer() = [](NMHDR* n) -> LRESULT { return n->code == LVN_ITEMCHANGING ? TRUE : 0; };
    SetState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(State(list, 0), 0U);
    // The refusal has to be lifted, or it would go on applying to later changes.
    Answer() = nullptr;

    LVITEMA set{};
    set.mask = LVIF_PARAM | LVIF_IMAGE;
    set.iItem = 0;
    set.lParam = 555;
    set.iImage = 4;
    ASSERT_TRUE(SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));
    LVITEMA back{};
    back.mask = LVIF_PARAM | LVIF_IMAGE;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back.lParam, 555);
    EXPECT_EQ(back.iImage, 4);
    // Three bytes hold two letters and the terminating zero.
    EXPECT_EQ(Text(list, 0, 0, 3), "Ze");
    // The callback marker is no buffer: nothing is written through it.
    LVITEMA marker{};
    // The marker is a special pointer value and not an address, so writing through it would crash.
    marker.pszText = LPSTR_TEXTCALLBACKA;
    marker.cchTextMax = 16;
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&marker)), 0);
    marker.mask = LVIF_TEXT;
    EXPECT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&marker)));
    // Row 9 does not exist, so the call must fail.
    back.iItem = 9;
    EXPECT_FALSE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&back)));
}

// Under `LVS_SINGLESEL`, selecting row 2 has to take the selection away from row 0, even when it
// is set by message and not by the user.
TEST_F(ListTest, SingleSelectionKeepsOneRowSelected) {
    HWND list = MakeList(WS_BORDER | LVS_REPORT | LVS_SINGLESEL);
    SetState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
    SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(State(list, 0), 0U);
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListTest, RectanglesFollowTheColumns) {
    HWND list = MakeList();
    const RECT bounds = ItemRect(list, 0, LVIR_BOUNDS);
    const RECT label = ItemRect(list, 0, LVIR_LABEL);
    // 120 + 100 + 80 = 300: the bounds cover the columns and not the full width of the window.
    EXPECT_EQ(bounds.right - bounds.left, 300);
    EXPECT_GE(label.left, bounds.left);
    EXPECT_EQ(label.right, bounds.left + 120);
    const RECT second = ItemRect(list, 1, LVIR_BOUNDS);
    // Rows follow each other without a gap.
    EXPECT_EQ(second.top, bounds.bottom);
    RECT headerRect;
    GetWindowRect(Header(list), &headerRect);
    // The header's rectangle is in screen coordinates and the row's in the list's own, so only the
    // header's height can be compared.
    EXPECT_EQ(bounds.top, headerRect.bottom - headerRect.top) << "rows start below the header";

    // A small image takes the start of the first column; the label follows it.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 0);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    const RECT icon = ItemRect(list, 0, LVIR_ICON);
    EXPECT_EQ(icon.left, bounds.left);
    EXPECT_EQ(icon.right, bounds.left + 16);
    // The label gives up the icon's 16 pixels at its left end.
    EXPECT_EQ(ItemRect(list, 0, LVIR_LABEL).left, icon.right);
    // The list must let go of the images before they are destroyed, or it would keep a dead
    // handle.
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(images);

    LVHITTESTINFO hit{};
    // x = 130 lies between 120 and 220, in the second column.
    hit.pt = POINT{130, (second.top + second.bottom) / 2};
    EXPECT_EQ(SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMLABEL));
    // x = 350 is right of the last column's end at 300, so it meets no row although its height is
    // that of row 1.
    hit.pt = POINT{350, (second.top + second.bottom) / 2};
    EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_NOWHERE));
}

// Counts the pixels of the band [left, right) x [top, bottom) that differ from `background`.
int Marks(const PixelCanvas& canvas, int left, int right, int top, int bottom,
          COLORREF background) {
    int marks = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            marks += canvas.At(x, y) != background ? 1 : 0;
        }
    }
    return marks;
}

TEST_F(ListTest, ColumnsFollowTheHeadersOrder) {
    HWND list = MakeList();
    // Kind (80) first, then Name (120), then Size (100).
    std::vector<int> order{2, 0, 1};
    // The array gives the column at each place from the left. With {2, 0, 1} Kind covers 0 to 80,
    // Name 80 to 200 and Size 200 to 300.
    ASSERT_TRUE(SendMessageA(list, LVM_SETCOLUMNORDERARRAY, order.size(),
                             reinterpret_cast<LPARAM>(order.data())));
    std::vector<int> seen(3);
    ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNORDERARRAY, seen.size(),
                             reinterpret_cast<LPARAM>(seen.data())));
    EXPECT_EQ(seen, order);
    // Column 0 appears twice and column 2 not at all, so the list must refuse the order.
    std::vector<int> bad{0, 0, 1};
    EXPECT_FALSE(SendMessageA(list, LVM_SETCOLUMNORDERARRAY, bad.size(),
                              reinterpret_cast<LPARAM>(bad.data())));
    for (int column = 0; column < 3; ++column) {
        LVCOLUMNA info{};
        info.mask = LVCF_ORDER;
        ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&info)));
        // `iOrder` is the reverse of the array: the place of each column. Column 0 stands at place
        // 1, column 1 at place 2 and column 2 at place 0.
        EXPECT_EQ(info.iOrder, (std::vector<int>{1, 2, 0})[static_cast<size_t>(column)]);
    }

    // The label belongs to column 0 wherever that column stands, so it now begins after Kind.
    const RECT label = ItemRect(list, 0, LVIR_LABEL);
    EXPECT_EQ(label.left, 80);
    EXPECT_EQ(label.right, 200);
    EXPECT_EQ(ItemRect(list, 0, LVIR_BOUNDS).right, 300);
    struct Cell {
        int column, left, right;
    } cells[] = {{1, 200, 300}, {2, 0, 80}};
    for (const Cell& c : cells) {
        RECT rc{};
        // On entry `top` names the column and `left` the part wanted, where 0 means the bounds; on
        // return both are coordinates.
        rc.top = c.column;
        ASSERT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&rc)));
        EXPECT_EQ(rc.left, c.left) << c.column;
        EXPECT_EQ(rc.right, c.right) << c.column;
    }
    // The answer must be the column's own number and not its place: x = 40 is in the leftmost
    // column, which is column 2.
    struct Hit {
        int x, subItem;
    } hits[] = {{40, 2}, {100, 0}, {250, 1}};
    for (const Hit& h : hits) {
        LVHITTESTINFO hit{};
        hit.pt = POINT{h.x, (label.top + label.bottom) / 2};
        EXPECT_EQ(SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
        EXPECT_EQ(hit.iSubItem, h.subItem) << h.x;
    }

    // Drawn where the header shows them: the selected label from 80 to 200, the second
    // column's "z2" right of 200 and nothing where that column stood before.
    SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    // Without the focus a selected row would be drawn in the window colour and the checks below
    // would find no highlight.
    SetFocus(list);
    PixelCanvas canvas(400, 150);
    // Has the list draw itself into the canvas, so that single pixels can be read.
    SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    const RECT selected = ItemRect(list, 1, LVIR_LABEL);
    EXPECT_EQ(canvas.At(85, selected.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(canvas.At(195, selected.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    // x = 75 is in Kind, left of the label: the highlight covers only the label.
    EXPECT_EQ(canvas.At(75, selected.top + 2), GetSysColor(COLOR_WINDOW));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_GT(Marks(canvas, 200, 240, label.top, label.bottom, window), 0);
    // "z2" would begin at 120 in the old order. The band starts a little later, at 125, and has to
    // be empty.
    EXPECT_EQ(Marks(canvas, 125, 200, label.top, label.bottom, window), 0);

    // A column's order set through the column moves it too.
    LVCOLUMNA move{};
    move.mask = LVCF_ORDER;
    // Size moves to the front and the others keep their order, so Name comes after 100 + 80 = 180
    // pixels.
    move.iOrder = 0;
    ASSERT_TRUE(SendMessageA(list, LVM_SETCOLUMNA, 1, reinterpret_cast<LPARAM>(&move)));
    EXPECT_EQ(ItemRect(list, 0, LVIR_LABEL).left, 180);
}

TEST_F(ListTest, GridLinesMarkRowsAndColumnsDownToTheBottom) {
    // The run without grid lines reads the same pixels, which shows that the colour found in the
    // other run comes from the lines.
    for (bool grid : {false, true}) {
        HWND list = MakeList();
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES,
                     grid ? LVS_EX_GRIDLINES : 0);
        EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
                  grid ? LVS_EX_GRIDLINES : 0);
        PixelCanvas canvas(400, 150);
        SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
        const RECT row = ItemRect(list, 0, LVIR_BOUNDS);
        const int height = row.bottom - row.top;
        // Without the style the line positions must have the window colour like everything around
        // them.
        const COLORREF line = GetSysColor(grid ? COLOR_BTNFACE : COLOR_WINDOW);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        // A line takes the last pixel of its column or row: the first column covers 0 to 119, so
        // its line is at x = 119.
        struct Pixel {
            int x, y;
            COLORREF color;
        } pixels[] = {
            {119, row.top + 1, line},             // the first column's right edge
            {219, row.top + 1, line},             // the second column's
            {299, row.top + 1, line},             // the third column's
            {50, row.bottom - 1, line},           // under the first row
            {50, row.top + 5 * height - 1, line}, // where a fifth row would end
            {219, row.top + 6 * height, line},    // columns continue below the rows
            {50, row.bottom - 2, window},         // inside a row
            {350, row.bottom - 1, window},        // right of the columns
        };
        for (const Pixel& p : pixels) {
            EXPECT_EQ(canvas.At(p.x, p.y), p.color) << grid << " " << p.x << "," << p.y;
        }
        // The next round puts a new list at the same place with the same id.
        DestroyWindow(list);
    }
}

TEST_F(ListTest, ExtendedStylesAreKeptOnlyWhenTheyAreCarriedOut) {
    HWND list = MakeList();
    // These are the extended styles the list acts on; the rest must not be reported as set.
    constexpr DWORD kCarriedOut =
        LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
    // A mask of 0 means that all styles are replaced. The answer is the styles before the call,
    // here none.
    EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), kCarriedOut);
    // Column dragging is the header's work, so the list has to pass the style on to it, and take
    // it away again below.
    EXPECT_TRUE(GetWindowLongA(Header(list), GWL_STYLE) & HDS_DRAGDROP);
    // Only the styles under the mask change; the answer is the styles before.
    EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, 0),
              kCarriedOut);
    EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(GetWindowLongA(Header(list), GWL_STYLE) & HDS_DRAGDROP);
}

// State image 1 is an empty box and 2 a checked one. The image number is kept in the state's bits
// from 12 up, so the two read as 4096 and 8192 in the log.
TEST_F(ListTest, CheckBoxesAreStateImagesTheUserToggles) {
    HWND list = MakeList();
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    EXPECT_NE(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_STATE, 0), 0);
    auto check = [&](int row) { return State(list, row) & LVIS_STATEIMAGEMASK; };
    // Turning the style on gives the rows that exist already an empty box.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(check(row), INDEXTOSTATEIMAGEMASK(1)) << row;
    }
    LVITEMA added{};
    added.mask = LVIF_TEXT;
    added.iItem = 3;
    added.pszText = const_cast<char*>("new");
    ASSERT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&added)), 3);
    // A row inserted later gets its box without asking for one.
    EXPECT_EQ(check(3), INDEXTOSTATEIMAGEMASK(1));
    // Removes the changes made so far, so that the log read below comes from the click.
    TakeLog();

    // A click on the box checks its row and selects nothing.
    const RECT row1 = ItemRect(list, 1, LVIR_BOUNDS);
    const int y = (row1.top + row1.bottom) / 2;
    // 8 pixels in is the middle of the 16 pixel box.
    Click(list, row1.left + 8, y);
    EXPECT_EQ(check(1), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(State(list, 1) & LVIS_SELECTED, 0U);
    // The change from 1 to 2 is reported as an ordinary state change, 4096 to 8192, which is how
    // the parent learns of it.
    EXPECT_NE(TakeLog().find("ITEMCHANGED:1:4096>8192;"), std::string::npos);
    // A click on the label selects as ever and leaves the box alone.
    Click(list, 60, y);
    EXPECT_EQ(check(1), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_TRUE(State(list, 1) & LVIS_SELECTED);
    // The space bar toggles the focused row's box.
    SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
    // The click on the label gave row 1 the focus, so the key acts on that row.
    EXPECT_EQ(check(1), INDEXTOSTATEIMAGEMASK(1));
    SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(check(1), INDEXTOSTATEIMAGEMASK(2));

    // Drawn as boxes: only the checked one holds a mark.
    PixelCanvas canvas(400, 150);
    SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    const COLORREF white = GetSysColor(COLOR_WINDOW);
    const RECT row0 = ItemRect(list, 0, LVIR_BOUNDS);
    // The box is 16 pixels high and centred in its row.
    const int boxTop0 = row0.top + (row0.bottom - row0.top - 16) / 2;
    const int boxTop1 = row1.top + (row1.bottom - row1.top - 16) / 2;
    // The band from 4 to 12 lies inside the frame, so pixels found there belong to the mark and
    // not to the box.
    EXPECT_EQ(Marks(canvas, row0.left + 4, row0.left + 12, boxTop0 + 4, boxTop0 + 12, white), 0);
    EXPECT_GT(Marks(canvas, row1.left + 4, row1.left + 12, boxTop1 + 4, boxTop1 + 12, white), 0);
    EXPECT_NE(canvas.At(row0.left + 1, boxTop0 + 1), white) << "the box's frame";

    // Without the style the boxes go; the rows keep their state.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);
    // The list gives up the box images together with the style.
    EXPECT_EQ(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_STATE, 0), 0);
    EXPECT_EQ(check(1), INDEXTOSTATEIMAGEMASK(2));
    // The click lands where the box used to be and must no longer toggle anything.
    Click(list, row1.left + 8, y);
    EXPECT_EQ(check(1), INDEXTOSTATEIMAGEMASK(2));
}

TEST_F(ListTest, HeaderDragDropMovesColumns) {
    // Without the style the same drag must leave the columns as they are and report nothing.
    for (bool dragDrop : {false, true}) {
        HWND list = MakeList();
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dragDrop ? LVS_EX_HEADERDRAGDROP : 0);
        // Name (0..120) dropped on Kind (220..300).
        POINT from{60, 8}, to{260, 8};
        // Injected mouse events take screen coordinates, so the header's own positions are
        // converted first.
        ClientToScreen(Header(list), &from);
        ClientToScreen(Header(list), &to);
        // The order matters: the pointer must be on the column before the press, and has to move
        // while the button is down for a drag to begin.
        qxInjectMouse(QX_MOUSE_MOVE, from.x, from.y, 0);
        qxInjectMouse(QX_MOUSE_LEFTDOWN, from.x, from.y, 0);
        qxInjectMouse(QX_MOUSE_MOVE, to.x, to.y, 0);
        qxInjectMouse(QX_MOUSE_LEFTUP, to.x, to.y, 0);
        const std::string log = TakeLog();
        // The log shows this notification by its number; the cast to `int` gives the negative
        // value that appears there.
        const std::string end = "code" + std::to_string(static_cast<int>(HDN_ENDDRAG));
        EXPECT_EQ(log.find(end) != std::string::npos, dragDrop) << log;
        // Size (100), Kind (80), Name.
        EXPECT_EQ(ItemRect(list, 0, LVIR_LABEL).left, dragDrop ? 180 : 0) << log;
        // Both rounds use the same place and id, so the first list has to go before the next is
        // made.
        DestroyWindow(list);
    }
}

TEST_F(ListTest, MouseAndKeysSelect) {
    HWND list = MakeList();
    const RECT row1 = ItemRect(list, 1, LVIR_BOUNDS);
    const int y1 = (row1.top + row1.bottom) / 2;
    Click(list, 20, y1);
    // A click also gives the list the focus, without which later keys would not belong to it.
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    std::string log = TakeLog();
    // The state change is reported before the click, so a parent that handles the click already
    // sees the new selection.
    EXPECT_NE(log.find("ITEMCHANGED:1:0>3;CLICK;"), std::string::npos) << log;

    // Ctrl adds a row.
    const RECT row2 = ItemRect(list, 2, LVIR_BOUNDS);
    // Sent directly because the Ctrl key travels in the message's `wParam`.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL,
                 MAKELPARAM(20, (row2.top + row2.bottom) / 2));
    SendMessageA(list, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(20, (row2.top + row2.bottom) / 2));
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    // Row 1 stays selected, but the focus has gone to row 2.
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED));

    // A key is reported first, then moves focus and selection.
    TakeLog();
    // The focus is on row 2, so Up goes to row 1.
    SendMessageA(list, WM_KEYDOWN, VK_UP, 0);
    log = TakeLog();
    // 38 is the value of `VK_UP`; position 0 shows that the key comes before the changes it
    // causes.
    EXPECT_EQ(log.find("LKEY:38;"), 0U) << log;
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    // An arrow key without Ctrl replaces the selection, so the two rows become one.
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    SendMessageA(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);

    // A click below the rows clears the selection.
    Click(list, 20, 130);
    // y = 130 is below the header and the three rows, so the click meets no row.
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListTest, HeaderClicksAndDragsReachTheParent) {
    HWND list = MakeList();
    HWND header = Header(list);
    // A left click is the list's LVN_COLUMNCLICK first, then the header's item click passed on
    // from the header (id 0); the header's NM_RELEASEDCAPTURE and NM_RCLICK stay in the list.
    std::vector<HWND> senders;
    // Records who sent each notification, because the log alone does not tell the list from its
    // header.
    Answer() = [&](NMHDR* n) -> LRESULT {
        senders.push_back(n->hwndFrom);
        return 0;
    };
    // x = 150 is in the second column, which covers 120 to 220, hence the 1 in both entries.
    Click(header, 150, 5);
    EXPECT_EQ(TakeLog(), "COLCLICK:1;HCLICK:0:1:0;");
    EXPECT_EQ(senders, (std::vector<HWND>{list, header}));
    // Right and middle clicks on the header must leave the parent's log empty.
    Click(header, 60, 5, QX_MOUSE_RIGHTDOWN, QX_MOUSE_RIGHTUP);
    EXPECT_EQ(TakeLog(), "");
    Click(header, 250, 5, QX_MOUSE_MIDDLEDOWN, QX_MOUSE_MIDDLEUP);
    EXPECT_EQ(TakeLog(), "");
    // The handler refers to the local `senders`, so it is taken off before the drag brings further
    // notifications.
    Answer() = nullptr;

    POINT pt{120, 5};
    // x = 120 is the divider between the first two columns, so the press takes hold of it and does
    // not click a column.
    ClientToScreen(header, &pt);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, pt.x, pt.y, 0);
    qxInjectMouse(QX_MOUSE_MOVE, pt.x + 30, pt.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, pt.x + 30, pt.y, 0);
    Pump();
    // The drag of 30 pixels widens the first column from 120 to 150.
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 150);
    // The rows must follow the new width, not only the header.
    EXPECT_EQ(ItemRect(list, 0, LVIR_LABEL).right, ItemRect(list, 0, LVIR_BOUNDS).left + 150);
}

TEST_F(ListTest, DeletionIsReported) {
    HWND list = MakeList();
    EXPECT_TRUE(SendMessageA(list, LVM_DELETEITEM, 1, 0));
    EXPECT_EQ(TakeLog(), "LDELETE:1;");
    // The rows below move up: "Apple" was row 2 and is now row 1.
    EXPECT_EQ(Text(list, 1, 0), "Apple");
    // A row that does not exist is refused.
    EXPECT_FALSE(SendMessageA(list, LVM_DELETEITEM, 7, 0));
    EXPECT_TRUE(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
    // Two rows are left by now. The whole deletion is announced first, then each row under the
    // number it had before.
    EXPECT_EQ(TakeLog(), "LDELETEALL;LDELETE:0;LDELETE:1;");
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

// A row's second column and its state have to travel with it when the rows are sorted, and a text
// for a column that does not exist must be refused.
TEST_F(ListTest, SortMovesWholeRowsAndSubItemsNeedAColumn) {
    HWND list = MakeList();
    // Row 0 is "Zebra", which the sort sends to the end, so its focus can be followed to row 2.
    SetState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    // By item data, descending: 102 "Apple", 101 "apple", 100 "Zebra".
    auto descending = [](LPARAM a, LPARAM b, LPARAM) -> int { return a > b ? -1 : a < b ? 1 : 0; };
    // The list calls back through a plain function pointer; the lambda converts to one because it
    // captures nothing.
    EXPECT_TRUE(SendMessageA(list, LVM_SORTITEMS, 0,
                             reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>(descending))));
    EXPECT_EQ(Text(list, 0, 0), "Apple");
    EXPECT_EQ(Text(list, 0, 1), "A2");
    EXPECT_EQ(Text(list, 2, 0), "Zebra");
    EXPECT_EQ(State(list, 2), static_cast<UINT>(LVIS_FOCUSED)) << "state moves with its row";

    LVITEMA far{};
    // An index this large must be refused and must not make the row grow to hold it.
    far.iSubItem = 1000000;
    far.pszText = const_cast<char*>("x");
    EXPECT_FALSE(SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&far)));
    // Column 2 exists but has had no text so far, so the cell is filled on first use.
    far.iSubItem = 2;
    EXPECT_TRUE(SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&far)));
    EXPECT_EQ(Text(list, 0, 2), "x");
}

TEST_F(ListTest, ManyRowsScroll) {
    HWND list = MakeList(WS_BORDER | LVS_REPORT, 40);
    Pump();
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    // The wheel distance is a signed 16 bit number in the high word. -120 is one notch towards the
    // end and moves three rows.
    SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 3);
    // A fine-grained wheel sends parts of a notch; together they scroll as the notch would.
    for (int i = 0; i < 4; ++i) {
        // Four times 30 makes one notch of 120, so the list has to keep the remainder between
        // messages to get back to row 0.
        SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 30), 0);
    }
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
    // The new position travels in the high word of `wParam`, so this form can carry no more than
    // 16 bits.
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 10);
    SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 11);
    // FALSE asks for the row to be visible in full. Row 39 is the last, so it ends up at the
    // bottom and the top row is 40 less one page.
    SendMessageA(list, LVM_ENSUREVISIBLE, 39, FALSE);
    const int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 40 - page);
}

// The scroll message carries only 16 bits of the thumb's position, so row 70,000 would arrive as
// 4,464. The list has to get the full position in another way, and this test drags the real scroll
// bar to see that it does.
TEST_F(ListTest, DraggingTheScrollThumbReachesRowsPastTheSixteenBitLimit) {
    HWND list = Create("SysListView32", WS_BORDER | LVS_REPORT, 10, 10, 400, 150, kListId);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>("Name");
    column.cx = 200;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    // Enough rows that the last 5% of the track still begins past row 65,535: 95% of 70,001 is
    // about 66,500.
    constexpr int kRows = 70001;
    for (int i = 0; i < kRows; ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<char*>("row");
        // Stops at the first failure, which would otherwise be repeated for thousands of rows.
        ASSERT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), i);
    }
    Pump();
    ASSERT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    RECT client;
    GetClientRect(list, &client);
    // The scroll bar stands outside the client area, so its left edge is at `client.right`.
    POINT top{client.right, 0}, bottom{client.right, client.bottom};
    ClientToScreen(list, &top);
    ClientToScreen(list, &bottom);
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    // The middle of the bar, so that the pointer stays on it all the way down.
    const int x = top.x + cx / 2;
    // The thumb sits just below the up arrow at row 0; 95% down the track is past row 65,535.
    const int grab = top.y + cx + 3;
    qxInjectMouse(QX_MOUSE_MOVE, x, grab, 0);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, x, grab, 0);
    // The track is taken to end one arrow's height above the bottom; `cx` serves as that height.
    qxInjectMouse(QX_MOUSE_MOVE, x, grab + (bottom.y - cx - grab) * 95 / 100, 0);
    Pump();
    // Read before the button is released, so it shows that the list scrolls during the drag and
    // not only at its end.
    const auto during = SendMessageA(list, LVM_GETTOPINDEX, 0, 0);
    EXPECT_GT(during, 65535) << "the list follows the thumb while it is dragged";
    // The pointer goes 30 pixels past the end, where the position has to stop at the last possible
    // one.
    qxInjectMouse(QX_MOUSE_MOVE, x, bottom.y + 30, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, x, bottom.y + 30, 0);
    Pump();
    const auto page = SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0);
    EXPECT_GT(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), during);
    // At the end of the track the last row is at the bottom, so the top row is the row count less
    // one page.
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), kRows - page);
    // The mouse capture taken for the drag must be given back on release.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListTest, LookOfSelectionAndHeaderDividers) {
    // A selected label has the highlight colour with the focus and the plain window colour without
    // it. `LVS_SHOWSELALWAYS` keeps it visible in the button colour.
    struct Case {
        DWORD style;
        bool focused;
        int colour;
    } cases[] = {
        {0, true, COLOR_HIGHLIGHT},
        {0, false, COLOR_WINDOW},
        {LVS_SHOWSELALWAYS, false, COLOR_BTNFACE},
    };
    for (const Case& c : cases) {
        HWND list = MakeList(WS_BORDER | LVS_REPORT | c.style);
        SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
        // Giving the focus to the parent makes sure that the list does not have it.
        SetFocus(c.focused ? list : m_parent);
        PixelCanvas canvas(400, 150);
        SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
        const RECT label = ItemRect(list, 1, LVIR_LABEL);
        // Three pixels from the label's right end the short text is over, so the background is
        // what is read.
        EXPECT_EQ(canvas.At(label.right - 3, label.top + 2), GetSysColor(c.colour)) << c.style;
        // 30 pixels past the label is in the second column, which must stay unmarked in each case.
        EXPECT_EQ(canvas.At(label.right + 30, label.top + 2), GetSysColor(COLOR_WINDOW)) << c.style;
        DestroyWindow(list);
    }
    HWND list = MakeList();
    PixelCanvas header(400, 30);
    SendMessageA(Header(list), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(header.Dc()), 0);
    // The columns end at 120, 120 + 100 = 220 and 220 + 80 = 300. A divider is two pixels wide: a
    // dark one that closes the column and a light one just after it.
    for (int divider : {120, 220, 300}) {
        EXPECT_EQ(header.At(divider - 1, 8), GetSysColor(COLOR_3DDKSHADOW)) << divider;
        EXPECT_EQ(header.At(divider, 8), GetSysColor(COLOR_BTNHIGHLIGHT)) << divider;
    }
}

} // namespace
