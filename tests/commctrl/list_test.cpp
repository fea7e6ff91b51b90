// Report list view: columns, rows, find, states, selection by mouse and keys, header, look.
#include "notify_fixture.h"
#include "pixel_canvas.h"

#include <vector>

namespace {

// Works a SysListView32 in report style the way a program would: messages fill it and read it
// back, sent or injected input drives it, and the parent's log shows which notifications went out
// and in what order. MakeList supplies the rows and columns, except in the test that needs 70001
// rows, and empties the log so that each test starts clean. Row positions are asked from the list
// through ItemRect, so the tests do not depend on a fixed row height. The header is a child window
// of the list with id 0, and its notifications show up in the same log as the list's own.
constexpr int kListId = 5000;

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
            // Gives 120, 100 and 80, so the column edges lie at 120, 220 and 300 and a row is 300
            // pixels wide in a 400 pixel list.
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
            // Rows past the third share one filler text, so a test can ask for as many rows as it
            // likes.
            item.pszText = const_cast<char*>(i < 3 ? names[i] : "row");
            item.lParam = 100 + i;
            // The position comes from item.iItem, not from wParam. The result is the index the row
            // really got, so this also proves that the rows stay in the order they were added.
            EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), i);
            LVITEMA sub{};
            // LVM_SETITEMTEXTA takes the row from wParam and only the column and the text from the
            // structure, so no mask is set.
            sub.iSubItem = 1;
            sub.pszText = const_cast<char*>(i < 3 ? seconds[i] : "sub");
            SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&sub));
        }
        TakeLog();
        return list;
    }

    // Reads a cell into a buffer that is longer than the list is told and filled with 'x'. The
    // byte just past the stated size must still be 'x' afterwards, which catches a write beyond
    // cchTextMax: with size 3 the buffer has 7 bytes and index 3 is checked.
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

    // The mask lets through the bits in 0x000F and 0xFF00, which include focus (1), selection (2)
    // and the state image bits (0xF000).
    static UINT State(HWND list, int row) {
        return static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, row, 0xFF0F));
    }

    // Only bits set in mask can change; the row's other state bits stay as they are.
    static void SetState(HWND list, int row, UINT state, UINT mask) {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }

    static RECT ItemRect(HWND list, int row, int code) {
        RECT rc{};
        // LVM_GETITEMRECT reads the wanted part (LVIR_BOUNDS, LVIR_LABEL, LVIR_ICON) from left,
        // then overwrites the whole rectangle with the answer.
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
    // Set through the list and read back from the header below: both must show the same column
    // width.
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
    // The new column starts without text, while "z2" has moved on to column 2.
    EXPECT_EQ(Text(list, 0, 1), "");
    EXPECT_EQ(Text(list, 0, 2), "z2");
    // Deleting the column takes its texts with it, so "z2" returns to column 1.
    EXPECT_TRUE(SendMessageA(list, LVM_DELETECOLUMN, 1, 0));
    EXPECT_EQ(Text(list, 0, 1), "z2");
}

TEST_F(ListTest, FindComparesWholeTextsWithoutRegardToCase) {
    HWND list = MakeList();
    LVITEMA extra{};
    extra.mask = LVIF_TEXT;
    extra.iItem = 3;
    // Together with the upper and lower case searches below, this row checks that case is also
    // ignored for letters outside ASCII.
    extra.pszText = const_cast<char*>("Árvíztűrő");
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&extra));
    // The search begins after the start row, and -1 means from the top. So "apple" from 1 finds
    // "Apple" in row 2, and "zebra" from 0 finds nothing, because row 0 itself is skipped, unless
    // LVFI_WRAP carries the search round to it. Without LVFI_PARTIAL the whole text has to match,
    // so "app" alone fails. LVFI_PARAM compares item data, hence row 2 for 102, and a null text
    // matches no row.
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
    // Both bits change in one step, 0 to 3 (focus 1 plus selection 2), with a single pair of
    // notifications: the question first, then the report.
    EXPECT_EQ(TakeLog(), "ITEMCHANGING:1:0>3;ITEMCHANGED:1:0>3;");
    // Starting at -1 puts row 0 among the candidates, since the start row itself is not looked at.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    LVITEMA get{};
    get.mask = LVIF_STATE | LVIF_PARAM;
    get.iItem = 1;
    get.stateMask = 0xFF0F;
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.state, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(get.lParam, 101);

    // The focus is one row's; selections add up unless LVS_SINGLESEL.
    SetState(list, 2, LVIS_SELECTED | LVIS_FOCUSED | INDEXTOSTATEIMAGEMASK(2), 0xF003);
    // Row 1 loses the focus to row 2 but stays selected.
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(State(list, 2), LVIS_SELECTED | LVIS_FOCUSED | INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, 1, LVNI_SELECTED), 2);

    // The parent may refuse a change.
    Answer() = [](NMHDR* n) -> LRESULT { return n->code == LVN_ITEMCHANGING ? TRUE : 0; };
    SetState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(State(list, 0), 0U);
    // Without this the lambda would go on refusing state changes in the rest of the test.
    Answer() = nullptr;

    LVITEMA set{};
    // Only item data and image index are written; the text "Zebra" must survive, as the read
    // further down shows.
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
    // Size 3 leaves room for two characters and the terminator.
    EXPECT_EQ(Text(list, 0, 0, 3), "Ze");
    // The callback marker is no buffer: nothing is written through it.
    LVITEMA marker{};
    marker.pszText = LPSTR_TEXTCALLBACKA;
    marker.cchTextMax = 16;
    // The result is the length of the copied text, here 0.
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&marker)), 0);
    marker.mask = LVIF_TEXT;
    EXPECT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&marker)));
    back.iItem = 9;
    EXPECT_FALSE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&back)));
}

TEST_F(ListTest, SingleSelectionKeepsOneRowSelected) {
    HWND list = MakeList(WS_BORDER | LVS_REPORT | LVS_SINGLESEL);
    SetState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
    SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    // Selecting row 2 has to clear row 0 by itself; the test never deselects it.
    EXPECT_EQ(State(list, 0), 0U);
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListTest, RectanglesFollowTheColumns) {
    HWND list = MakeList();
    const RECT bounds = ItemRect(list, 0, LVIR_BOUNDS);
    const RECT label = ItemRect(list, 0, LVIR_LABEL);
    // The sum of the column widths, 120 + 100 + 80, and not the 400 pixel width of the list.
    EXPECT_EQ(bounds.right - bounds.left, 300);
    EXPECT_GE(label.left, bounds.left);
    // The label is confined to the first column, whereas the bounds span the whole row.
    EXPECT_EQ(label.right, bounds.left + 120);
    const RECT second = ItemRect(list, 1, LVIR_BOUNDS);
    // Rows touch without a gap, so each y between the first and the last row belongs to one of
    // them.
    EXPECT_EQ(second.top, bounds.bottom);
    RECT headerRect;
    GetWindowRect(Header(list), &headerRect);
    EXPECT_EQ(bounds.top, headerRect.bottom - headerRect.top) << "rows start below the header";

    // A small image takes the start of the first column; the label follows it.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 0);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    const RECT icon = ItemRect(list, 0, LVIR_ICON);
    EXPECT_EQ(icon.left, bounds.left);
    EXPECT_EQ(icon.right, bounds.left + 16);
    EXPECT_EQ(ItemRect(list, 0, LVIR_LABEL).left, icon.right);
    // The list has to let go of the image list before it is destroyed, or it would be left with a
    // dead handle.
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(images);

    LVHITTESTINFO hit{};
    // x 130 is 10 pixels into the second column, which runs from 120 to 220.
    hit.pt = POINT{130, (second.top + second.bottom) / 2};
    EXPECT_EQ(SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMLABEL));
    // The same row, but past the last column edge at 300, where no item is hit.
    hit.pt = POINT{350, (second.top + second.bottom) / 2};
    EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_NOWHERE));
}

TEST_F(ListTest, MouseAndKeysSelect) {
    HWND list = MakeList();
    const RECT row1 = ItemRect(list, 1, LVIR_BOUNDS);
    const int y1 = (row1.top + row1.bottom) / 2;
    Click(list, 20, y1);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    std::string log = TakeLog();
    // The state change is reported before the click itself, so a parent handling NM_CLICK already
    // sees the new selection.
    EXPECT_NE(log.find("ITEMCHANGED:1:0>3;CLICK;"), std::string::npos) << log;

    // Ctrl adds a row.
    const RECT row2 = ItemRect(list, 2, LVIR_BOUNDS);
    // Sent straight to the list, because wParam can then carry MK_CONTROL along with the button.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL,
                 MAKELPARAM(20, (row2.top + row2.bottom) / 2));
    SendMessageA(list, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(20, (row2.top + row2.bottom) / 2));
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    // Row 2 has taken the focus, so row 1 is left with the selection bit alone.
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED));

    // A key is reported first, then moves focus and selection.
    TakeLog();
    // The focus is on row 2 after the Ctrl click, so Up moves it to row 1. A plain key also drops
    // the added selection, leaving one row. VK_UP is 38, the number seen in the log.
    SendMessageA(list, WM_KEYDOWN, VK_UP, 0);
    log = TakeLog();
    EXPECT_EQ(log.find("LKEY:38;"), 0U) << log;
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    SendMessageA(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);

    // A click below the rows clears the selection.
    Click(list, 20, 130);
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListTest, HeaderClicksAndDragsReachTheParent) {
    HWND list = MakeList();
    HWND header = Header(list);
    // The header's own notifications reach the list's parent from the header (id 0).
    std::vector<HWND> senders;
    Answer() = [&](NMHDR* n) -> LRESULT {
        senders.push_back(n->hwndFrom);
        return 0;
    };
    // x 150 lies in column 1, between the edges at 120 and 220.
    Click(header, 150, 5);
    EXPECT_EQ(TakeLog(), "HCLICK:0:1:0;COLCLICK:1;RELEASED:0;");
    // The header's click arrives first, then the list's own LVN_COLUMNCLICK for the same column,
    // and last the header's release of the mouse capture.
    EXPECT_EQ(senders, (std::vector<HWND>{header, list, header}));
    Click(header, 60, 5, QX_MOUSE_RIGHTDOWN, QX_MOUSE_RIGHTUP);
    EXPECT_EQ(TakeLog(), "RCLICK:0;");
    Click(header, 250, 5, QX_MOUSE_MIDDLEDOWN, QX_MOUSE_MIDDLEUP);
    EXPECT_EQ(TakeLog(), "");
    // The lambda holds a reference to senders and is no longer wanted for the drag.
    Answer() = nullptr;

    // x 120 is the edge of column 0, so moving it by 30 makes the column 150 wide. The list must
    // pick up the width from the header's drag and lay out its rows anew.
    POINT pt{120, 5};
    ClientToScreen(header, &pt);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, pt.x, pt.y, 0);
    qxInjectMouse(QX_MOUSE_MOVE, pt.x + 30, pt.y, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, pt.x + 30, pt.y, 0);
    Pump();
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 150);
    EXPECT_EQ(ItemRect(list, 0, LVIR_LABEL).right, ItemRect(list, 0, LVIR_BOUNDS).left + 150);
}

TEST_F(ListTest, DeletionIsReported) {
    HWND list = MakeList();
    EXPECT_TRUE(SendMessageA(list, LVM_DELETEITEM, 1, 0));
    EXPECT_EQ(TakeLog(), "LDELETE:1;");
    // The row after the deleted one moves up, from index 2 to 1.
    EXPECT_EQ(Text(list, 1, 0), "Apple");
    // A refused deletion logs nothing: the next log starts with LDELETEALL.
    EXPECT_FALSE(SendMessageA(list, LVM_DELETEITEM, 7, 0));
    EXPECT_TRUE(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
    // The two remaining rows are reported with the indices 0 and 1 they had before; the numbers do
    // not shift while the list is being emptied.
    EXPECT_EQ(TakeLog(), "LDELETEALL;LDELETE:0;LDELETE:1;");
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListTest, SortMovesWholeRowsAndSubItemsNeedAColumn) {
    HWND list = MakeList();
    SetState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    // By item data, descending: 102 "Apple", 101 "apple", 100 "Zebra".
    auto descending = [](LPARAM a, LPARAM b, LPARAM) -> int { return a > b ? -1 : a < b ? 1 : 0; };
    // The inner cast turns the lambda into a function pointer, which can then travel in lParam.
    // The 0 in wParam is handed to the comparison as its third argument, which it ignores.
    EXPECT_TRUE(SendMessageA(list, LVM_SORTITEMS, 0,
                             reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>(descending))));
    EXPECT_EQ(Text(list, 0, 0), "Apple");
    EXPECT_EQ(Text(list, 0, 1), "A2");
    EXPECT_EQ(Text(list, 2, 0), "Zebra");
    // The focus was set on "Zebra" in row 0 and has to be found on it again in row 2.
    EXPECT_EQ(State(list, 2), static_cast<UINT>(LVIS_FOCUSED)) << "state moves with its row";

    LVITEMA far{};
    // No such column exists, so the text must be refused. Column 2, the last one, is accepted
    // below.
    far.iSubItem = 1000000;
    far.pszText = const_cast<char*>("x");
    EXPECT_FALSE(SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&far)));
    far.iSubItem = 2;
    EXPECT_TRUE(SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&far)));
    EXPECT_EQ(Text(list, 0, 2), "x");
}

TEST_F(ListTest, ManyRowsScroll) {
    HWND list = MakeList(WS_BORDER | LVS_REPORT, 40);
    Pump();
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    // One full notch, -120 in the high word of wParam, scrolls down three rows.
    SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 3);
    // A fine-grained wheel sends parts of a notch; together they scroll as the notch would.
    for (int i = 0; i < 4; ++i) {
        // Four parts of 30 make 120, one notch up, from row 3 back to 0. Each part alone is worth
        // 3 * 30 / 120 = 0.75 rows, so the list has to carry the remainder from message to
        // message; rounding each one down would never move it.
        SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 30), 0);
    }
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 10);
    SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 11);
    SendMessageA(list, LVM_ENSUREVISIBLE, 39, FALSE);
    const int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // The last row ends up at the bottom of the page, so the top row is the row count less the
    // rows that fit.
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 40 - page);
}

TEST_F(ListTest, DraggingTheScrollThumbReachesRowsPastTheSixteenBitLimit) {
    HWND list = Create("SysListView32", WS_BORDER | LVS_REPORT, 10, 10, 400, 150, kListId);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>("Name");
    column.cx = 200;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    // WM_VSCROLL carries a thumb position of only 16 bits. Row 66000 would arrive there as 66000 -
    // 65536 = 464, so the list has to get the position in some other way to pass this test.
    constexpr int kRows = 70001;
    for (int i = 0; i < kRows; ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<char*>("row");
        // A fatal check, so one failed insert ends the test instead of repeating the failure
        // thousands of times.
        ASSERT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), i);
    }
    Pump();
    ASSERT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    RECT client;
    GetClientRect(list, &client);
    // The scroll bar lies just outside the client area, so client.right is its left edge and half
    // its width further is the middle of the thumb.
    POINT top{client.right, 0}, bottom{client.right, client.bottom};
    ClientToScreen(list, &top);
    ClientToScreen(list, &bottom);
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int x = top.x + cx / 2;
    // The thumb sits just below the up arrow at row 0; 95% down the track is past row 65,535.
    const int grab = top.y + cx + 3;
    qxInjectMouse(QX_MOUSE_MOVE, x, grab, 0);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, x, grab, 0);
    // The track ends one arrow above the bottom, and cx serves as the arrow's height as well as
    // the bar's width. At 95% of 70001 rows the thumb stands near row 66500.
    qxInjectMouse(QX_MOUSE_MOVE, x, grab + (bottom.y - cx - grab) * 95 / 100, 0);
    Pump();
    const auto during = SendMessageA(list, LVM_GETTOPINDEX, 0, 0);
    EXPECT_GT(during, 65535) << "the list follows the thumb while it is dragged";
    // Dragged past the end of the bar, the position must stop at the last full page.
    qxInjectMouse(QX_MOUSE_MOVE, x, bottom.y + 30, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, x, bottom.y + 30, 0);
    Pump();
    const auto page = SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0);
    EXPECT_GT(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), during);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), kRows - page);
    // The release must also give back the mouse capture, or later input would still go to the
    // list.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListTest, LookOfSelectionAndHeaderDividers) {
    // The selected row is highlighted while the list has the focus and looks like any other row
    // without it. LVS_SHOWSELALWAYS keeps it visible in the button face colour instead.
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
        SetFocus(c.focused ? list : m_parent);
        PixelCanvas canvas(400, 150);
        SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
        const RECT label = ItemRect(list, 1, LVIR_LABEL);
        // A point near the right end of the label, clear of the short text, shows the row's
        // background. The next check, 30 pixels into the second column, shows that the selection
        // does not spread over the whole row.
        EXPECT_EQ(canvas.At(label.right - 3, label.top + 2), GetSysColor(c.colour)) << c.style;
        EXPECT_EQ(canvas.At(label.right + 30, label.top + 2), GetSysColor(COLOR_WINDOW)) << c.style;
        // Each round creates its list at the same place and with the same id.
        DestroyWindow(list);
    }
    HWND list = MakeList();
    PixelCanvas header(400, 30);
    SendMessageA(Header(list), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(header.Dc()), 0);
    // The sums of the column widths: 120, 120 + 100 and 220 + 80. The highlight is expected at 300
    // too, although no column follows there.
    for (int divider : {120, 220, 300}) {
        EXPECT_EQ(header.At(divider - 1, 8), GetSysColor(COLOR_3DDKSHADOW)) << divider;
        EXPECT_EQ(header.At(divider, 8), GetSysColor(COLOR_BTNHIGHLIGHT)) << divider;
    }
}

} // namespace
