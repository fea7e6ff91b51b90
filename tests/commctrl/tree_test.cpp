// Tree view: items, state images, hit tests, selection, keys, deletion, scrolling and look.
#include "notify_fixture.h"
#include "pixel_canvas.h"

#include <qx/display.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kTreeId = 26003;

// Three 16 x 16 state images side by side on white (the transparent colour): none, an empty
// box with a black two-pixel frame from 2 to 14, and the box with a black cross from 5 to 11.
HIMAGELIST MakeStateImages() {
    // Pixels are stored row by row, 48 to a row, so pixel (x, y) of image n sits at y * 48 + n *
    // 16 + x. The loops start at image 1, which leaves image 0 all white and so wholly
    // transparent.
    std::vector<uint32_t> bits(48 * 16, 0xFFFFFF);
    for (int image = 1; image <= 2; ++image) {
        for (int y = 2; y < 14; ++y) {
            for (int x = 2; x < 14; ++x) {
                const bool frame = x < 4 || x >= 12 || y < 4 || y >= 12;
                // The cross is two diagonals, each two pixels thick: x - y of 0 or 1 for one, x +
                // y of 15 or 16 for the other. Pixel (7, 7) has x - y = 0 and is black in image 2
                // but white in image 1, which is why the look tests sample it to tell the two
                // images apart.
                const bool cross = image == 2 && x >= 5 && x < 11 && y >= 5 && y < 11 &&
                                   (x - y == 0 || x + y == 15 || x - y == 1 || x + y == 16);
                if (frame || cross) {
                    // For the centre of image 2 this is 7 * 48 + 2 * 16 + 7 = 375.
                    bits[static_cast<size_t>(y) * 48 + image * 16 + x] = 0;
                }
            }
        }
    }
    HBITMAP bitmap = CreateBitmap(48, 16, 1, 32, bits.data());
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
    // White turns into the transparent part of the mask, which needs the ILC_MASK of the list. The
    // list keeps its own copy of the pixels, so the bitmap can be deleted straight after.
    ImageList_AddMasked(list, bitmap, RGB(255, 255, 255));
    DeleteObject(bitmap);
    return list;
}

// Wraps the tree view messages in small typed helpers, so that a test reads as a series of steps
// on handles. Trees report to the parent window of the base fixture: TakeLog gives the
// notifications as text and Answer holds the callback that decides the parent's reply. Tests
// therefore call TakeLog once after their setup, to drop what the setup itself reported.
class TreeTest : public NotifyFixture {
protected:
    void SetUp() override {
        NotifyFixture::SetUp();
        m_images = MakeStateImages();
    }
    // The image list goes last. A tree view does not own the list set with TVM_SETIMAGELIST, so
    // the list has to outlast the use a tree makes of it and be destroyed here.
    void TearDown() override {
        NotifyFixture::TearDown();
        ImageList_Destroy(m_images);
    }

    // The height decides how many rows fit. Tests that scroll or page pass a small one such as 60
    // or 80, and the hit test passes 250 to leave empty space under nine rows.
    HWND MakeTree(DWORD style = WS_BORDER | WS_TABSTOP | TVS_FULLROWSELECT, int height = 150) {
        return Create("SysTreeView32", style, 10, 20, 300, height, kTreeId);
    }

    // Returns the new handle, or null when the tree refuses the insert, as it must for an unknown
    // parent. The item data in `param` is what a later DELETE entry in the log shows, so tests
    // that check deletions give each item its own number.
    static HTREEITEM Insert(HWND tree, const char* text, HTREEITEM after = TVI_LAST,
                            LPARAM param = 0, HTREEITEM parent = TVI_ROOT) {
        TVINSERTSTRUCTA is{};
        is.hParent = parent;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        is.item.pszText = const_cast<char*>(text);
        is.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
    }

    // Nine root items "t1".."t9" with item data 1..9.
    std::vector<HTREEITEM> InsertNine(HWND tree) {
        std::vector<HTREEITEM> items;
        for (int i = 1; i <= 9; ++i) {
            // The temporary string lives until the end of the whole statement, so its pointer is
            // valid throughout the insert message. Item data is the index plus one: items[4]
            // carries 5.
            items.push_back(Insert(tree, ("t" + std::to_string(i)).c_str(), TVI_LAST, i));
        }
        return items;
    }

    // The state mask limits the change to the image bits, so selection and expansion stay as they
    // are. INDEXTOSTATEIMAGEMASK shifts the index up by 12 bits, which makes 0x2000 of image 2;
    // index 0 means no state image.
    static void SetStateImage(HWND tree, HTREEITEM item, int index) {
        TVITEMA ti{};
        ti.mask = TVIF_HANDLE | TVIF_STATE;
        ti.hItem = item;
        ti.stateMask = TVIS_STATEIMAGEMASK;
        ti.state = INDEXTOSTATEIMAGEMASK(index);
        SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&ti));
    }

    static int StateImage(HWND tree, HTREEITEM item) {
        TVITEMA ti{};
        ti.mask = TVIF_HANDLE | TVIF_STATE;
        ti.hItem = item;
        ti.stateMask = TVIS_STATEIMAGEMASK;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&ti));
        // Undoes the shift of INDEXTOSTATEIMAGEMASK: 0x2000 gives 2 again.
        return static_cast<int>((ti.state & TVIS_STATEIMAGEMASK) >> 12);
    }

    static std::string Text(HWND tree, HTREEITEM item, int size = 64) {
        std::vector<char> buffer(static_cast<size_t>(size) + 8, 'x');
        TVITEMA ti{};
        ti.mask = TVIF_HANDLE | TVIF_TEXT;
        ti.hItem = item;
        ti.pszText = buffer.data();
        ti.cchTextMax = size;
        if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&ti))) {
            return "<none>";
        }
        EXPECT_EQ(buffer[static_cast<size_t>(size)], 'x') << "wrote past cchTextMax";
        return buffer.data();
    }

    static RECT ItemRect(HWND tree, HTREEITEM item, BOOL textOnly) {
        RECT rc{};
        // TVM_GETITEMRECT expects the item handle in the first bytes of the very rectangle it
        // fills. Copying it with memcpy avoids writing to a RECT through a pointer of another
        // type.
        std::memcpy(&rc, &item, sizeof item);
        // This expects success, so it suits items that have a row. For an item hidden under a
        // collapsed parent a test has to send the message itself.
        EXPECT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }

    static TVHITTESTINFO Hit(HWND tree, int x, int y) {
        TVHITTESTINFO ht{};
        ht.pt = POINT{x, y};
        SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
        return ht;
    }

    // Codes such as TVGN_ROOT, TVGN_CARET and TVGN_FIRSTVISIBLE do not start from an item, hence
    // the null default. TVGN_CHILD with TVI_ROOT gives the first root item.
    static HTREEITEM Next(HWND tree, UINT code, HTREEITEM item = nullptr) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }

    // Writes a handle as the decimal number that stands in the log, where a selection change reads
    // "SELCHANGED:old>new:" and then how it came about. No item is written as 0.
    static std::string Id(HTREEITEM item) {
        return std::to_string(reinterpret_cast<uintptr_t>(item));
    }

    HIMAGELIST m_images = nullptr;
};

TEST_F(TreeTest, ClassNameIsFoundWhateverItsCase) {
    HWND tree = Create("SYSTREEVIEW32", 0, 0, 0, 100, 100, 1);
    ASSERT_NE(tree, nullptr);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&icc));
}

TEST_F(TreeTest, InsertPositionsAndNavigation) {
    HWND tree = MakeTree();
    // The items go in as b, d, a, c, but TVI_FIRST puts a in front and the handle of b puts c
    // right behind it. The order a, b, c, d can thus only come from the insert positions, not from
    // arrival.
    HTREEITEM b = Insert(tree, "b");
    HTREEITEM d = Insert(tree, "d");
    HTREEITEM a = Insert(tree, "a", TVI_FIRST);
    HTREEITEM c = Insert(tree, "c", b);
    HTREEITEM child = Insert(tree, "child", TVI_LAST, 0, c);
    // The parent is a number the tree never gave out. The insert must fail without leaving
    // anything behind, so the count below is five and not six.
    EXPECT_EQ(Insert(tree, "orphan", TVI_LAST, 0, reinterpret_cast<HTREEITEM>(999999)), nullptr);

    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 5);
    std::string order;
    // Walks the siblings of the root level only, so the child under c does not appear in the
    // order.
    for (HTREEITEM h = Next(tree, TVGN_CHILD, TVI_ROOT); h; h = Next(tree, TVGN_NEXT, h)) {
        order += Text(tree, h);
    }
    EXPECT_EQ(order, "abcd");
    EXPECT_EQ(Next(tree, TVGN_ROOT), a);
    EXPECT_EQ(Next(tree, TVGN_PREVIOUS, c), b);
    EXPECT_EQ(Next(tree, TVGN_PREVIOUS, a), nullptr);
    EXPECT_EQ(Next(tree, TVGN_CHILD, c), child);
    EXPECT_EQ(Next(tree, TVGN_PARENT, child), c);
    // A root item reports no parent at all, rather than TVI_ROOT.
    EXPECT_EQ(Next(tree, TVGN_PARENT, c), nullptr);
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), a);
    EXPECT_EQ(Next(tree, TVGN_NEXT, d), nullptr);
    // A collapsed parent hides its child: it has no row and no rectangle.
    RECT rc{};
    // Sent by hand because ItemRect would record a failure when the tree answers FALSE.
    std::memcpy(&rc, &child, sizeof child);
    EXPECT_FALSE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)));
    // Bringing the child into view has to expand its parent c, after which the child is the next
    // visible row below c.
    EXPECT_TRUE(SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(child)));
    EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, c), child);
}

// TVI_SORT goes before the first sibling whose text is greater (case folded), whatever order
// the siblings are in; equal texts keep the order they came in.
TEST_F(TreeTest, SortedInsertsFindTheirPlaceAmongTheSiblings) {
    enum class Op { Sort, Last, First, Rename, Delete, SortChild };
    struct Step {
        Op op;
        const char* text;
        const char* other = nullptr; // Rename: the new text
    };
    // Each case replays its steps on a tree of its own and compares the outcome as one string:
    // roots separated by commas, children in brackets behind their parent. In "unsorted siblings"
    // m and c stand as appended; d goes before m, the first greater text, z finds none greater and
    // goes last, a goes before d, which gives a,d,m,c,z.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* order;
    } cases[] = {
        {"unordered input",
         {{Op::Sort, "m"}, {Op::Sort, "c"}, {Op::Sort, "x"}, {Op::Sort, "a"}, {Op::Sort, "d"}},
         "a,c,d,m,x"},
        {"equal texts in arrival order",
         {{Op::Sort, "b"}, {Op::Sort, "a"}, {Op::Sort, "B"}, {Op::Sort, "c"}, {Op::Sort, "b"}},
         "a,b,B,b,c"},
        {"ordered input", {{Op::Sort, "a"}, {Op::Sort, "b"}, {Op::Sort, "c"}}, "a,b,c"},
        {"unsorted siblings",
         {{Op::Last, "m"}, {Op::Last, "c"}, {Op::Sort, "d"}, {Op::Sort, "z"}, {Op::Sort, "a"}},
         "a,d,m,c,z"},
        {"a sibling placed out of order",
         {{Op::Sort, "a"}, {Op::Sort, "c"}, {Op::Last, "b"}, {Op::Sort, "bb"}},
         "a,bb,c,b"},
        {"a sibling placed in order",
         {{Op::Sort, "b"}, {Op::Sort, "d"}, {Op::First, "a"}, {Op::Sort, "c"}},
         "a,b,c,d"},
        {"a renamed sibling",
         {{Op::Sort, "a"},
          {Op::Sort, "c"},
          {Op::Sort, "e"},
          {Op::Rename, "c", "x"},
          {Op::Sort, "d"}},
         "a,d,x,e"},
        {"a deleted sibling",
         {{Op::Sort, "a"},
          {Op::Sort, "b"},
          {Op::Sort, "c"},
          {Op::Delete, "b"},
          {Op::Sort, "bb"},
          {Op::Sort, "b"}},
         "a,b,bb,c"},
        {"children apart from the roots",
         {{Op::Sort, "p"}, {Op::SortChild, "z"}, {Op::SortChild, "a"}, {Op::Sort, "b"}},
         "b,p(a,z)"},
    };
    for (const Case& c : cases) {
        HWND tree = MakeTree();
        // Finds a root item by its exact text, case included, and returns the first match or null.
        // Children are not searched, so the steps can rename, delete or nest under root items
        // only.
        auto find = [&](const char* text) {
            for (HTREEITEM h = Next(tree, TVGN_CHILD, TVI_ROOT); h; h = Next(tree, TVGN_NEXT, h)) {
                if (Text(tree, h) == text) {
                    return h;
                }
            }
            // The cast gives both return statements the same type, which a lambda with a deduced
            // return type requires.
            return static_cast<HTREEITEM>(nullptr);
        };
        for (const Step& step : c.steps) {
            switch (step.op) {
            case Op::Sort:
                // Equal texts do not count as greater, so a newcomer lands behind them. After b,
                // a, B and c the order is a,b,B,c, and a second b goes before c to give a,b,B,b,c.
                Insert(tree, step.text, TVI_SORT);
                break;
            case Op::Last:
                Insert(tree, step.text, TVI_LAST);
                break;
            case Op::First:
                Insert(tree, step.text, TVI_FIRST);
                break;
            // A rename leaves the item where it is. With a,c,e and c renamed to x the order is
            // a,x,e, no longer sorted, and d must then go before x. A tree that relied on its
            // siblings still being sorted would miss that place.
            case Op::Rename: {
                TVITEMA ti{};
                ti.mask = TVIF_HANDLE | TVIF_TEXT;
                ti.hItem = find(step.text);
                ti.pszText = const_cast<char*>(step.other);
                ASSERT_TRUE(SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&ti)));
                break;
            }
            // Takes away an item that later inserts might have been placed against. From a,c the
            // text bb goes before c and the new b before bb, giving a,b,bb,c.
            case Op::Delete:
                ASSERT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0,
                                         reinterpret_cast<LPARAM>(find(step.text))));
                break;
            case Op::SortChild:
                // The root "p" has to exist by this step, since a null parent would put the item
                // among the roots.
                Insert(tree, step.text, TVI_SORT, 0, find("p"));
                break;
            }
        }
        std::string order;
        for (HTREEITEM h = Next(tree, TVGN_CHILD, TVI_ROOT); h; h = Next(tree, TVGN_NEXT, h)) {
            order += (order.empty() ? "" : ",") + Text(tree, h);
            std::string children;
            for (HTREEITEM k = Next(tree, TVGN_CHILD, h); k; k = Next(tree, TVGN_NEXT, k)) {
                children += (children.empty() ? "" : ",") + Text(tree, k);
            }
            if (!children.empty()) {
                order += "(" + children + ")";
            }
        }
        EXPECT_EQ(order, c.order) << c.name;
        DestroyWindow(tree);
    }
}

TEST_F(TreeTest, ItemFieldsAreKeptAndTextCopiesAreBounded) {
    HWND tree = MakeTree();
    const auto items = InsertNine(tree);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_images));
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0)),
              m_images);
    for (int i = 0; i < 9; ++i) {
        // Images 1 and 2 alternate, so items[1] gets 1 % 2 + 1 = 2.
        SetStateImage(tree, items[static_cast<size_t>(i)], i % 2 + 1);
    }
    EXPECT_EQ(StateImage(tree, items[1]), 2);

    TVITEMA set{};
    // The mask leaves out TVIF_STATE, so the tree has to change the named fields and keep the
    // state bits it already holds.
    set.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE;
    set.hItem = items[1];
    set.pszText = const_cast<char*>("Központi t2");
    set.lParam = 4711;
    set.iImage = 3;
    ASSERT_TRUE(SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));
    EXPECT_EQ(StateImage(tree, items[1]), 2) << "a text change keeps the state image";
    EXPECT_EQ(Text(tree, items[1]), "Központi t2");
    // "Közp" is 5 bytes; a 5-byte buffer keeps whole characters only.
    EXPECT_EQ(Text(tree, items[1], 5), "K\xC3\xB6z");
    TVITEMA get{};
    get.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_IMAGE;
    get.hItem = items[1];
    ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.lParam, 4711);
    EXPECT_EQ(get.iImage, 3);
}

TEST_F(TreeTest, CallbackTextsComeFromTheParent) {
    HWND tree = MakeTree();
    Answer() = [](NMHDR* n) -> LRESULT {
        if (n->code == TVN_GETDISPINFOA) {
            auto* info = reinterpret_cast<NMTVDISPINFOA*>(n);
            // The text is written into the buffer the tree supplies, within the size it names. The
            // item data tells the parent which item is meant, so 42 becomes "item 42".
            std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "item %d",
                          static_cast<int>(info->item.lParam));
        }
        return 0;
    };
    // LPSTR_TEXTCALLBACKA is a marker and not a pointer to characters. The tree has to recognise
    // it before it reads or copies the text, and ask the parent each time it needs one.
    HTREEITEM item = Insert(tree, LPSTR_TEXTCALLBACKA, TVI_LAST, 42);
    EXPECT_EQ(Text(tree, item), "item 42");
    PixelCanvas canvas(300, 150);
    SendMessageA(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    // The label must be measured with the text from the parent; measured as an empty text it would
    // have next to no width.
    EXPECT_GT(ItemRect(tree, item, TRUE).right - ItemRect(tree, item, TRUE).left, 20);
}

TEST_F(TreeTest, ButtonsExpandAndCollapsingMovesTheCaretUp) {
    // TVS_LINESATROOT is needed besides TVS_HASBUTTONS, because without it root items get no
    // button and there would be nothing to click left of "parent".
    HWND tree = MakeTree(WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    HTREEITEM parent = Insert(tree, "parent");
    HTREEITEM child = Insert(tree, "child", TVI_LAST, 0, parent);
    HTREEITEM after = Insert(tree, "after");
    const RECT row = ItemRect(tree, parent, FALSE);
    const RECT label = ItemRect(tree, parent, TRUE);
    const TVHITTESTINFO onButton = Hit(tree, label.left - 10, (row.top + row.bottom) / 2);
    // Stops the test here if the point is not on the button, as the click below uses the same
    // point and would otherwise prove nothing.
    ASSERT_EQ(onButton.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
    // Focus comes first and clearing the selection second. Gaining the focus selects the first
    // visible item, so in the other order the caret would already be set before the click.
    SetFocus(tree);
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, 0);
    Click(tree, label.left - 10, (row.top + row.bottom) / 2);
    EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, parent), child);
    EXPECT_EQ(Next(tree, TVGN_CARET), nullptr) << "a button click does not select";
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
    // The first left arrow moves from the childless item to its parent. The second finds the
    // parent expanded and collapses it, so "after" becomes the next visible row.
    SendMessageA(tree, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(Next(tree, TVGN_CARET), parent);
    SendMessageA(tree, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, parent), after);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
    // Collapsing would hide the selected child, so the selection has to move to the parent.
    SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(parent));
    EXPECT_EQ(Next(tree, TVGN_CARET), parent);
}

TEST_F(TreeTest, HitTestFlagsAroundTheFirstLabel) {
    HWND tree = MakeTree(WS_BORDER | TVS_FULLROWSELECT, 250);
    const auto items = InsertNine(tree);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_images));
    SetStateImage(tree, items[0], 1);
    // Measured after the state image is set, since the points in the table count from the label as
    // it stands beside the image: left - 8 is the middle of the 16 pixels in front of it.
    const RECT label = ItemRect(tree, items[0], TRUE);
    const int mid = (label.top + label.bottom) / 2;
    // The last three points lie off the items. The border takes one pixel at the top and one at
    // the bottom of the 250, leaving client rows 0 to 247: y = 240 is inside but under the last
    // item, and y = 249 is already below the client area.
    struct Case {
        int x, y;
        UINT flags;
        bool onFirst;
    } cases[] = {
        {label.left - 8, mid, TVHT_ONITEMSTATEICON, true},
        {(label.left + label.right) / 2, mid, TVHT_ONITEMLABEL, true},
        {label.right + 20, mid, TVHT_ONITEMRIGHT, true},
        {5, 240, TVHT_NOWHERE, false},
        {5, 249, TVHT_BELOW, false},
        {-3, mid, TVHT_TOLEFT, false},
    };
    for (const Case& c : cases) {
        const TVHITTESTINFO ht = Hit(tree, c.x, c.y);
        EXPECT_EQ(ht.flags, c.flags) << c.x << "," << c.y;
        EXPECT_EQ(ht.hItem, c.onFirst ? items[0] : nullptr) << c.x << "," << c.y;
    }
    // A normal image sits between the state image and the label.
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
    const RECT shifted = ItemRect(tree, items[0], TRUE);
    // The normal image takes 16 pixels and pushes the label right by as many. Its middle is now 8
    // pixels left of the label, and that of the state image is 8 + 16 = 24.
    EXPECT_EQ(shifted.left, label.left + 16);
    EXPECT_EQ(Hit(tree, shifted.left - 8, mid).flags, static_cast<UINT>(TVHT_ONITEMICON));
    EXPECT_EQ(Hit(tree, shifted.left - 24, mid).flags, static_cast<UINT>(TVHT_ONITEMSTATEICON));
}

// The page's way: on NM_CLICK, hit-test where the cursor is.
TEST_F(TreeTest, ClickOnStateIconIsToldApartFromClickOnText) {
    HWND tree = MakeTree();
    const auto items = InsertNine(tree);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_images));
    for (HTREEITEM item : items) {
        SetStateImage(tree, item, 1);
    }
    // Focused with nothing selected, so that the click alone moves the caret.
    SetFocus(tree);
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, 0);
    TakeLog();
    UINT flagsAtClick = 0;
    // Starts as a value that is neither null nor a real item, so that a null afterwards shows the
    // handler ran and found no caret.
    HTREEITEM caretAtClick = reinterpret_cast<HTREEITEM>(1);
    Answer() = [&](NMHDR* n) -> LRESULT {
        if (n->code == NM_CLICK) {
            // NM_CLICK carries no position, so the handler asks for the cursor and converts it
            // from screen to client coordinates, which TVM_HITTEST expects.
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(tree, &pt);
            flagsAtClick = Hit(tree, pt.x, pt.y).flags;
            caretAtClick = Next(tree, TVGN_CARET);
        }
        return 0;
    };
    const RECT label = ItemRect(tree, items[2], TRUE);
    const int mid = (label.top + label.bottom) / 2;
    Click(tree, label.left - 8, mid);
    EXPECT_EQ(flagsAtClick, static_cast<UINT>(TVHT_ONITEMSTATEICON));
    EXPECT_EQ(caretAtClick, nullptr) << "NM_CLICK comes before the selection changes";
    EXPECT_EQ(Next(tree, TVGN_CARET), items[2]);
    EXPECT_EQ(GetFocus(), tree);
    Click(tree, label.left + 4, mid);
    EXPECT_EQ(flagsAtClick, static_cast<UINT>(TVHT_ONITEMLABEL));
    const std::string log = TakeLog();
    // The entry ends in 1 for a mouse click, where selection by message or focus ends in 0 and by
    // key in 2. The second click hits the item that is already selected and needs no further
    // change.
    EXPECT_NE(log.find("CLICK;SELCHANGING;SELCHANGED:0>" + Id(items[2]) + ":1;"), std::string::npos)
        << log;
}

TEST_F(TreeTest, SelectionNotificationsCarryOldAndNewItem) {
    HWND tree = MakeTree();
    const auto items = InsertNine(tree);
    TakeLog();
    EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);
    EXPECT_TRUE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[2])));
    EXPECT_EQ(TakeLog(), "SELCHANGING;SELCHANGED:0>" + Id(items[2]) + ":0;");
    EXPECT_TRUE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[4])));
    EXPECT_EQ(TakeLog(), "SELCHANGING;SELCHANGED:" + Id(items[2]) + ">" + Id(items[4]) + ":0;");
    EXPECT_EQ(
        SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(items[4]), TVIS_SELECTED),
        TVIS_SELECTED);
    EXPECT_EQ(
        SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(items[2]), TVIS_SELECTED), 0);

    // The parent refuses: the caret stays.
    Answer() = [](NMHDR* n) -> LRESULT { return n->code == TVN_SELCHANGINGA ? TRUE : 0; };
    EXPECT_FALSE(
        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[0])));
    EXPECT_EQ(Next(tree, TVGN_CARET), items[4]);
    EXPECT_EQ(TakeLog(), "SELCHANGING;");
    // Without this the same veto would also block the clearing of the selection below.
    Answer() = nullptr;

    EXPECT_TRUE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, 0));
    EXPECT_EQ(TakeLog(), "SELCHANGING;SELCHANGED:" + Id(items[4]) + ">0:0;");
    EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);
    // A number that is no item is refused, unlike 0, which is the valid way to select nothing.
    EXPECT_FALSE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, 12345));
}

TEST_F(TreeTest, GainingTheFocusSelectsTheFirstVisibleItemOnlyWhenNoneIsSelected) {
    // Nine rows do not fit into a height of 60, which the scrolling step at the end depends on.
    HWND tree = MakeTree(WS_BORDER | WS_TABSTOP | TVS_FULLROWSELECT, 60);
    HWND other = Create("Button", WS_TABSTOP, 10, 300, 80, 20, 1);
    SetFocus(other);
    // An empty tree has nothing to select.
    SetFocus(tree);
    EXPECT_EQ(TakeLog(), "");
    // The focus has to leave the tree before items are added, since only gaining it again triggers
    // the selection under test.
    SetFocus(other);
    const auto items = InsertNine(tree);
    TakeLog();
    SetFocus(tree);
    EXPECT_EQ(Next(tree, TVGN_CARET), items[0]);
    EXPECT_EQ(TakeLog(), "SELCHANGING;SELCHANGED:0>" + Id(items[0]) + ":0;");
    // A selection kept while the focus was away stays.
    SetFocus(other);
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[3]));
    TakeLog();
    SetFocus(tree);
    EXPECT_EQ(Next(tree, TVGN_CARET), items[3]);
    EXPECT_EQ(TakeLog(), "");
    // Scrolled down, the first row in view is the one selected.
    SetFocus(other);
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, 0);
    SendMessageA(tree, WM_VSCROLL, SB_LINEDOWN, 0);
    const HTREEITEM firstVisible = Next(tree, TVGN_FIRSTVISIBLE);
    // Makes sure the tree has really scrolled. If items[0] were still on top, the last check would
    // only repeat the first one.
    ASSERT_NE(firstVisible, items[0]);
    TakeLog();
    SetFocus(tree);
    EXPECT_EQ(Next(tree, TVGN_CARET), firstVisible);
}

TEST_F(TreeTest, KeysAreReportedThenMoveTheCaret) {
    HWND tree = MakeTree(WS_BORDER | TVS_FULLROWSELECT, 60);
    const auto items = InsertNine(tree);
    TakeLog();
    // These keys reach the parent but do not move the caret.
    SendMessageA(tree, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(tree, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(TakeLog(), "KEY:32;KEY:65;");
    EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);

    // The steps build on one another, so their order matters. With no caret the first down key
    // selects item 0 and the second goes on to 1; end gives 8, up 7, home 0, and a further up
    // stays at 0.
    struct Case {
        WPARAM key;
        size_t expected;
    } cases[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 8}, {VK_UP, 7}, {VK_HOME, 0}, {VK_UP, 0}};
    for (const Case& c : cases) {
        SendMessageA(tree, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(Next(tree, TVGN_CARET), items[c.expected]) << "key " << c.key;
    }
    const std::string log = TakeLog();
    EXPECT_EQ(log.rfind("KEY:38;", 0), std::string::npos);
    // The key is reported before the selection it causes, and the change ends in 2 for the
    // keyboard. VK_DOWN is 40.
    EXPECT_NE(log.find("KEY:40;SELCHANGING;SELCHANGED:0>" + Id(items[0]) + ":2;"),
              std::string::npos)
        << log;
    // A page down moves by the rows that fit, less one; the caret is kept in view.
    const int page = static_cast<int>(SendMessageA(tree, TVM_GETVISIBLECOUNT, 0, 0));
    // With a single visible row the move by page - 1 would be zero and the check below would pass
    // without any movement.
    ASSERT_GT(page, 1);
    SendMessageA(tree, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Next(tree, TVGN_CARET), items[static_cast<size_t>(page - 1)]);
    SendMessageA(tree, WM_KEYDOWN, VK_END, 0);
    // The last page is filled to the bottom: if three rows fit, items 6, 7 and 8 show and the
    // first visible one is 9 - 3 = 6.
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[static_cast<size_t>(9 - page)]);
}

TEST_F(TreeTest, DeletingTheCaretSelectsItsNeighbour) {
    HWND tree = MakeTree();
    const auto items = InsertNine(tree);
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[4]));
    TakeLog();
    EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[4])));
    // The old item is logged as 0 because it is already gone when the new selection is announced;
    // only its item data, 5, is still reported in the delete entry. The next sibling, items[5],
    // takes over.
    EXPECT_EQ(TakeLog(), "DELETE:5;SELCHANGING;SELCHANGED:0>" + Id(items[5]) + ":0;");
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(Text(tree, items[4]), "<none>") << "a deleted handle finds nothing";
    EXPECT_FALSE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[4])));

    // The last item has no next sibling: the previous one follows it.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[8]));
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[8]));
    EXPECT_EQ(Next(tree, TVGN_CARET), items[7]);

    // Deleting a parent reports its children first.
    HTREEITEM child = Insert(tree, "child", TVI_LAST, 77, items[0]);
    ASSERT_NE(child, nullptr);
    TakeLog();
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[0]));
    EXPECT_EQ(TakeLog(), "DELETE:77;DELETE:1;");

    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Items 5, 9 and 1 were deleted above, so six are left and are reported in order. The caret
    // was on item 8, yet emptying the whole tree announces no selection change.
    EXPECT_EQ(TakeLog(), "DELETE:2;DELETE:3;DELETE:4;DELETE:6;DELETE:7;DELETE:8;");
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Next(tree, TVGN_CHILD, TVI_ROOT), nullptr);
    EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);
}

TEST_F(TreeTest, DeletionCannotBeReenteredFromItsNotification) {
    HWND tree = MakeTree();
    const auto items = InsertNine(tree);
    // Neither TRUE nor FALSE, so the check for FALSE also proves that the handler ran. It is also
    // the guard that lets the handler try the nested delete only until it has an answer.
    LRESULT nested = -1;
    Answer() = [&](NMHDR* n) -> LRESULT {
        if (n->code == TVN_DELETEITEMA && nested == -1) {
            nested = SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[1]));
        }
        return 0;
    };
    EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[0])));
    EXPECT_EQ(nested, FALSE);
    // Only items[0] is gone; the refused nested delete has left items[1] in place.
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 8);
}

// A parent may destroy the tree while it is told of a change; the tree must not touch what is
// gone (the address sanitizer builds check this).
TEST_F(TreeTest, ParentMayDestroyTheTreeFromANotification) {
    // Each round destroys the tree from within a different notification, as the tree still has
    // work to do after sending it: moving the caret after a key, or finishing a deletion.
    for (UINT code : {UINT{TVN_SELCHANGEDA}, UINT{TVN_KEYDOWN}, UINT{TVN_DELETEITEMA}}) {
        HWND tree = MakeTree();
        const auto items = InsertNine(tree);
        Answer() = [&](NMHDR* n) -> LRESULT {
            if (n->code == code && IsWindow(tree)) {
                DestroyWindow(tree);
            }
            return 0;
        };
        if (code == TVN_DELETEITEMA) {
            SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[3]));
        } else {
            // One key press serves two rounds. It is first reported as TVN_KEYDOWN and then moves
            // the caret from nothing to the first item, which sends TVN_SELCHANGED.
            SendMessageA(tree, WM_KEYDOWN, VK_DOWN, 0);
        }
        EXPECT_FALSE(IsWindow(tree)) << code;
        // The callback refers to `tree` and `code` of this round, so it must be gone before they
        // go out of scope.
        Answer() = nullptr;
    }
}

TEST_F(TreeTest, DeepNestingIsDeletedWithoutRecursion) {
    HWND tree = MakeTree();
    HTREEITEM parent = TVI_ROOT;
    // Every item becomes the parent of the next, which gives a chain 50000 levels deep. A deletion
    // that called itself for each level would need as many stack frames.
    for (int i = 0; i < 50000; ++i) {
        parent = Insert(tree, "level", TVI_LAST, i, parent);
        ASSERT_NE(parent, nullptr);
    }
    EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeTest, OverflowShowsScrollBarAndWheelScrolls) {
    HWND tree = MakeTree(WS_BORDER, 80);
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 40; ++i) {
        items.push_back(Insert(tree, "row"));
    }
    Pump();
    EXPECT_TRUE(GetWindowLongA(tree, GWL_STYLE) & WS_VSCROLL);
    // The high word holds the wheel delta as a signed number, hence the cast of the negative
    // value. One notch of -120 scrolls down three rows, so items[3] is on top.
    SendMessageA(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[3]);
    // Five notches up would be 15 rows but only three lie above, so the position stops at 0.
    SendMessageA(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 5), 0);
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[0]);
    // A fine-grained wheel sends parts of a notch; together they scroll as the notch would.
    for (int i = 0; i < 4; ++i) {
        SendMessageA(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-30)), 0);
    }
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[3]);

    const auto page = static_cast<size_t>(SendMessageA(tree, TVM_GETVISIBLECOUNT, 0, 0));
    // The scroll codes run one after another, starting from top row 3. A thumb position travels in
    // the high word beside the code. SB_PAGEDOWN moves by a full page, one row more than the page
    // down key moves the caret.
    struct Case {
        WPARAM code;
        size_t top;
    } cases[] = {{SB_LINEDOWN, 4},
                 {SB_LINEUP, 3},
                 {MAKEWPARAM(SB_THUMBPOSITION, 20), 20},
                 {SB_TOP, 0},
                 {SB_PAGEDOWN, page}};
    for (const Case& c : cases) {
        SendMessageA(tree, WM_VSCROLL, c.code, 0);
        EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[c.top]) << LOWORD(c.code);
    }
    SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[39]));
    // The last row ends up at the bottom: if four rows fit, items 36 to 39 show and 40 - 4 = 36 is
    // the first.
    EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[40 - page]);
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    Pump();
    EXPECT_FALSE(GetWindowLongA(tree, GWL_STYLE) & WS_VSCROLL);
}

// Pixels of the classic look, painted into a canvas through WM_PRINTCLIENT.
class TreeLookTest : public TreeTest {
protected:
    // WM_PRINTCLIENT draws at once into the given device context, so no messages need pumping and
    // canvas points are client coordinates of the tree.
    void Render(HWND tree, PixelCanvas& canvas) {
        SendMessageA(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    }
};

TEST_F(TreeLookTest, StateImagesAreDrawnLeftOfTheLabel) {
    HWND tree = MakeTree(WS_BORDER);
    const auto items = InsertNine(tree);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_images));
    SetStateImage(tree, items[0], 2);
    SetStateImage(tree, items[1], 1);
    PixelCanvas canvas(300, 150);
    Render(tree, canvas);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    for (int row = 0; row < 2; ++row) {
        const RECT label = ItemRect(tree, items[static_cast<size_t>(row)], TRUE);
        const int left = label.left - 16;
        // The image is 16 high and centred on its row: a label from 16 to 32 has its middle at 24
        // and the image its top at 16.
        const int top = (label.top + label.bottom) / 2 - 8;
        EXPECT_EQ(canvas.At(left + 2, top + 2), RGB(0, 0, 0)) << "frame of row " << row;
        EXPECT_EQ(canvas.At(left + 13, top + 13), RGB(0, 0, 0)) << "frame of row " << row;
        EXPECT_EQ(canvas.At(left + 1, top + 1), window) << "transparent corner of row " << row;
        EXPECT_EQ(canvas.At(left + 7, top + 7), row == 0 ? RGB(0, 0, 0) : window)
            << "cross of row " << row;
    }
}

// The same drawing reaches the screen through the window system's own painting.
TEST_F(TreeLookTest, WindowPaintingReachesTheScreen) {
    HWND tree = MakeTree(WS_BORDER);
    const auto items = InsertNine(tree);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_images));
    SetStateImage(tree, items[0], 2);
    Pump();
    const RECT label = ItemRect(tree, items[0], TRUE);
    // The same corner as in the canvas test, but moved to screen coordinates, because the pixels
    // are now read from the screen and not from a canvas.
    POINT origin{label.left - 16, (label.top + label.bottom) / 2 - 8};
    ClientToScreen(tree, &origin);
    const RECT area{origin.x, origin.y, origin.x + 16, origin.y + 16};
    uint32_t pixels[16 * 16] = {};
    ASSERT_TRUE(qxCopyScreen(&area, pixels, 16));
    // The pixels lie row by row, 16 to a row, so this is point (2, 2). The mask drops the top
    // byte, which is no part of the colour.
    EXPECT_EQ(pixels[2 * 16 + 2] & 0xFFFFFF, 0U) << "frame";
    EXPECT_EQ(pixels[7 * 16 + 7] & 0xFFFFFF, 0U) << "cross";
    EXPECT_EQ(pixels[1 * 16 + 1] & 0xFFFFFF, 0xFFFFFFU) << "window colour around the box";
}

TEST_F(TreeLookTest, SelectionColourFollowsFocusAndShowSelAlways) {
    struct Case {
        DWORD style;
        bool focused;
        int colour;
    } cases[] = {
        {0, true, COLOR_HIGHLIGHT},
        {0, false, COLOR_WINDOW},
        {TVS_SHOWSELALWAYS, false, COLOR_BTNFACE},
    };
    for (const Case& c : cases) {
        HWND tree = MakeTree(WS_BORDER | c.style);
        const auto items = InsertNine(tree);
        // The item is selected before the focus moves, otherwise the tree would select its first
        // item on gaining the focus.
        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[1]));
        SetFocus(c.focused ? tree : m_parent);
        PixelCanvas canvas(300, 150);
        Render(tree, canvas);
        const RECT label = ItemRect(tree, items[1], TRUE);
        const int mid = (label.top + label.bottom) / 2;
        EXPECT_EQ(canvas.At(label.left + 1, mid - 3), GetSysColor(c.colour)) << c.style;
        // Without TVS_FULLROWSELECT the bar ends with the label, so five pixels further right the
        // window colour shows in all three cases.
        EXPECT_EQ(canvas.At(label.right + 5, mid), GetSysColor(COLOR_WINDOW)) << c.style;
        DestroyWindow(tree);
    }
}

TEST_F(TreeLookTest, FullRowSelectFillsTheWholeRow) {
    HWND tree = MakeTree(WS_BORDER | TVS_FULLROWSELECT);
    const auto items = InsertNine(tree);
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[0]));
    SetFocus(tree);
    PixelCanvas canvas(300, 150);
    Render(tree, canvas);
    const RECT row = ItemRect(tree, items[0], FALSE);
    // Twenty pixels from the right edge is far beyond the short text "t1", so only a bar across
    // the whole row can reach it. The point below lies in the next row, which is not selected.
    EXPECT_EQ(canvas.At(row.right - 20, row.top + 3), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(canvas.At(row.right - 20, row.bottom + 3), GetSysColor(COLOR_WINDOW));
}

} // namespace
