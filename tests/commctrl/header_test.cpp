// Header: items, hit tests, clicks with each button, divider dragging, owner drawing, look.
#include "notify_fixture.h"
#include "pixel_canvas.h"

#include <cstdint>
#include <vector>

namespace {

class HeaderTest : public NotifyFixture {
protected:
    HWND MakeHeader(DWORD style = HDS_BUTTONS) {
        HWND header = Create("SysHeader32", style, 0, 0, 400, 20, 0);
        const char* names[] = {"Name", "Size", "Kind"};
        const int widths[] = {100, 60, 80};
        for (int i = 0; i < 3; ++i) {
            HDITEMA item{};
            item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
            item.pszText = const_cast<char*>(names[i]);
            item.cxy = widths[i];
            item.fmt = HDF_STRING | HDF_LEFT;
            item.lParam = 10 + i;
            EXPECT_EQ(SendMessageA(header, HDM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item)), i);
        }
        TakeLog();
        return header;
    }

    static int Width(HWND header, int index) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        SendMessageA(header, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
        return item.cxy;
    }

    static std::vector<int> Order(HWND header) {
        std::vector<int> order(static_cast<size_t>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)));
        EXPECT_TRUE(SendMessageA(header, HDM_GETORDERARRAY, order.size(),
                                 reinterpret_cast<LPARAM>(order.data())));
        return order;
    }

    static bool SetOrder(HWND header, std::vector<int> order) {
        return SendMessageA(header, HDM_SETORDERARRAY, order.size(),
                            reinterpret_cast<LPARAM>(order.data())) != 0;
    }

    static RECT ItemRect(HWND header, int index) {
        RECT rc{};
        EXPECT_TRUE(SendMessageA(header, HDM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }

    struct Hit {
        int x, y;
        UINT flags;
        int item;
    };

    static void ExpectHits(HWND header, const std::vector<Hit>& hits) {
        for (const Hit& h : hits) {
            HDHITTESTINFO info{};
            info.pt = POINT{h.x, h.y};
            EXPECT_EQ(SendMessageA(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), h.item)
                << h.x;
            EXPECT_EQ(info.flags, h.flags) << h.x;
        }
    }

    // Paints `header` and checks that raised item boxes meet at each of `edges`: the dark
    // shadow of the box on the left, then the highlight of the box on the right.
    static void ExpectEdgesAt(HWND header, const std::vector<int>& edges) {
        PixelCanvas canvas(400, 20);
        SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
        for (int edge : edges) {
            EXPECT_EQ(canvas.At(edge - 1, 10), GetSysColor(COLOR_3DDKSHADOW)) << edge;
            EXPECT_EQ(canvas.At(edge, 10), GetSysColor(COLOR_BTNHIGHLIGHT)) << edge;
        }
    }

    static void Inject(HWND hwnd, UINT event, int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        qxInjectMouse(event, pt.x, pt.y, 0);
    }
};

TEST_F(HeaderTest, ItemsKeepTheirFields) {
    HWND header = MakeHeader();
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
    char text[3] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_LPARAM | HDI_FORMAT | HDI_BITMAP;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, "Si");
    EXPECT_EQ(item.lParam, 11);
    EXPECT_EQ(item.fmt, HDF_STRING | HDF_LEFT);
    EXPECT_EQ(item.hbm, nullptr);
    EXPECT_FALSE(SendMessageA(header, HDM_GETITEMA, 3, reinterpret_cast<LPARAM>(&item)));
    // The callback marker is no buffer: nothing is written through it.
    item.pszText = LPSTR_TEXTCALLBACKA;
    EXPECT_TRUE(SendMessageA(header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));

    RECT rc{};
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc)));
    EXPECT_EQ(rc.left, 160);
    EXPECT_EQ(rc.right, 240);
    EXPECT_TRUE(SendMessageA(header, HDM_DELETEITEM, 0, 0));
    EXPECT_EQ(Width(header, 0), 60);
    EXPECT_FALSE(SendMessageA(header, HDM_DELETEITEM, 5, 0));
}

TEST_F(HeaderTest, HitTestFindsItemsAndDividers) {
    HWND header = MakeHeader();
    ExpectHits(header, {
                           {50, 10, HHT_ONHEADER, 0},
                           {98, 10, HHT_ONDIVIDER, 0},
                           {102, 10, HHT_ONDIVIDER, 0},
                           {130, 10, HHT_ONHEADER, 1},
                           {161, 10, HHT_ONDIVIDER, 1},
                           {300, 10, HHT_NOWHERE, -1},
                           {50, 30, HHT_BELOW, -1},
                           {-5, 10, HHT_TOLEFT, -1},
                       });
}

TEST_F(HeaderTest, ClicksReportItemAndButton) {
    HWND header = MakeHeader();
    std::string clicks;
    Answer() = [&](NMHDR* n) -> LRESULT {
        if (n->code == HDN_ITEMCLICKA) {
            auto* h = reinterpret_cast<NMHEADERA*>(n);
            clicks += std::to_string(h->iItem) + ":" + std::to_string(h->iButton) + ";";
        }
        return 0;
    };
    // Only the left button clicks an item; the right one sends NM_RCLICK alone.
    Click(header, 130, 10);
    EXPECT_EQ(TakeLog(), "HCLICK:0:1:0;RELEASED:0;");
    Click(header, 200, 10, QX_MOUSE_RIGHTDOWN, QX_MOUSE_RIGHTUP);
    EXPECT_EQ(TakeLog(), "RCLICK:0;");
    Click(header, 50, 10, QX_MOUSE_MIDDLEDOWN, QX_MOUSE_MIDDLEUP);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(clicks, "1:0;");
    // Released over another item: no click.
    clicks.clear();
    Inject(header, QX_MOUSE_LEFTDOWN, 130, 10);
    Inject(header, QX_MOUSE_MOVE, 50, 10);
    Inject(header, QX_MOUSE_LEFTUP, 50, 10);
    Pump();
    EXPECT_EQ(clicks, "");
}

TEST_F(HeaderTest, DraggingADividerResizesTheItem) {
    for (DWORD style : {DWORD{HDS_BUTTONS}, DWORD{HDS_BUTTONS | HDS_FULLDRAG}}) {
        HWND header = MakeHeader(style);
        Inject(header, QX_MOUSE_LEFTDOWN, 100, 10);
        Inject(header, QX_MOUSE_MOVE, 120, 10);
        Pump();
        EXPECT_EQ(Width(header, 0), style & HDS_FULLDRAG ? 120 : 100);
        Inject(header, QX_MOUSE_MOVE, 140, 10);
        Inject(header, QX_MOUSE_LEFTUP, 140, 10);
        const std::string log = TakeLog();
        EXPECT_EQ(Width(header, 0), 140);
        EXPECT_EQ(Width(header, 1), 60);
        const std::string begin = "code" + std::to_string(static_cast<int>(HDN_BEGINTRACKA));
        const std::string track = "code" + std::to_string(static_cast<int>(HDN_TRACKA));
        const std::string end = "code" + std::to_string(static_cast<int>(HDN_ENDTRACKA));
        const std::string changed = "code" + std::to_string(static_cast<int>(HDN_ITEMCHANGEDA));
        EXPECT_EQ(log.find(begin), 0U) << log;
        EXPECT_LT(log.find(track), log.find(end)) << log;
        // Without HDS_FULLDRAG the width changes once, when the drag ends.
        if (style & HDS_FULLDRAG) {
            EXPECT_LT(log.find(changed), log.find(end)) << log;
        } else {
            EXPECT_LT(log.find(end), log.find(changed)) << log;
        }
        EXPECT_EQ(log.find("HCLICK"), std::string::npos) << log;
        DestroyWindow(header);
    }
    // The parent may refuse the drag.
    HWND header = MakeHeader();
    Answer() = [](NMHDR* n) -> LRESULT { return n->code == HDN_BEGINTRACKA ? TRUE : 0; };
    Inject(header, QX_MOUSE_LEFTDOWN, 100, 10);
    Inject(header, QX_MOUSE_MOVE, 150, 10);
    Inject(header, QX_MOUSE_LEFTUP, 150, 10);
    Pump();
    EXPECT_EQ(Width(header, 0), 100);
}

TEST_F(HeaderTest, DraggingAnItemMovesItWithDragDrop) {
    const std::string begin = "code" + std::to_string(static_cast<int>(HDN_BEGINDRAG));
    const std::string end = "code" + std::to_string(static_cast<int>(HDN_ENDDRAG));
    struct Case {
        DWORD style;
        UINT refuse; // the notification the parent answers TRUE
        std::vector<int> order;
        bool notified;
    } cases[] = {
        {HDS_BUTTONS | HDS_DRAGDROP, 0, {1, 2, 0}, true},
        {HDS_BUTTONS | HDS_DRAGDROP, HDN_BEGINDRAG, {0, 1, 2}, true},
        {HDS_BUTTONS | HDS_DRAGDROP, HDN_ENDDRAG, {0, 1, 2}, true},
        {HDS_BUTTONS, 0, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        HWND header = MakeHeader(c.style);
        int droppedOn = -1;
        Answer() = [&](NMHDR* n) -> LRESULT {
            if (n->code == HDN_ENDDRAG) {
                droppedOn = reinterpret_cast<NMHEADERA*>(n)->pitem->iOrder;
            }
            return n->code == c.refuse ? TRUE : 0;
        };
        // Name (0..100) dropped on Kind (160..240).
        Inject(header, QX_MOUSE_LEFTDOWN, 50, 10);
        Inject(header, QX_MOUSE_MOVE, 120, 10);
        Inject(header, QX_MOUSE_MOVE, 200, 10);
        Inject(header, QX_MOUSE_LEFTUP, 200, 10);
        const std::string log = TakeLog();
        EXPECT_EQ(Order(header), c.order) << log;
        EXPECT_EQ(log.find("HCLICK"), std::string::npos) << log;
        EXPECT_EQ(log.find(begin) != std::string::npos, c.notified) << log;
        EXPECT_EQ(log.find(end) != std::string::npos, c.notified && c.refuse != HDN_BEGINDRAG)
            << log;
        if (c.notified && c.refuse != HDN_BEGINDRAG) {
            EXPECT_EQ(droppedOn, 2);
        }
        EXPECT_EQ(GetCapture(), nullptr);
        Answer() = nullptr;
        DestroyWindow(header);
    }
    // A move within SM_CXDRAG is still a click.
    HWND header = MakeHeader(HDS_BUTTONS | HDS_DRAGDROP);
    Inject(header, QX_MOUSE_LEFTDOWN, 50, 10);
    Inject(header, QX_MOUSE_MOVE, 50 + GetSystemMetrics(SM_CXDRAG), 10);
    Inject(header, QX_MOUSE_LEFTUP, 50 + GetSystemMetrics(SM_CXDRAG), 10);
    EXPECT_EQ(TakeLog(), "HCLICK:0:0:0;RELEASED:0;");
}

TEST_F(HeaderTest, LookOfDividersAndPressedItem) {
    HWND header = MakeHeader();
    // Each item is a raised box: highlight at its left edge, dark shadow at its right edge.
    ExpectEdgesAt(header, {100, 160});
    PixelCanvas canvas(400, 20);
    SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    EXPECT_EQ(canvas.At(130, 2), GetSysColor(COLOR_BTNFACE));

    Inject(header, QX_MOUSE_LEFTDOWN, 130, 10);
    Pump();
    PixelCanvas pressed(400, 20);
    SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(pressed.Dc()), 0);
    EXPECT_EQ(pressed.At(100, 10), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pressed.At(159, 10), GetSysColor(COLOR_BTNSHADOW));
    Inject(header, QX_MOUSE_LEFTUP, 130, 10);
    Pump();
}

TEST_F(HeaderTest, BitmapItemsShowTheirBitmapBeforeTheText) {
    HWND header = MakeHeader();
    const uint32_t red[16] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                              0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                              0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, red);
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    item.fmt = HDF_BITMAP;
    item.hbm = bitmap;
    ASSERT_TRUE(SendMessageA(header, HDM_SETITEMA, 2, reinterpret_cast<LPARAM>(&item)));
    PixelCanvas canvas(400, 20);
    SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    // Inside the two-pixel edge, after the item margin, centred in height.
    EXPECT_EQ(canvas.At(168, 8), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(171, 11), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(172, 8), GetSysColor(COLOR_BTNFACE));
    DeleteObject(bitmap);
}

TEST_F(HeaderTest, OwnerDrawnItemsArePaintedByTheParent) {
    HWND header = MakeHeader();
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    item.fmt = HDF_STRING | HDF_OWNERDRAW;
    ASSERT_TRUE(SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    // The parent's WM_DRAWITEM is not a notification; watch it through a subclass of the
    // parent's procedure.
    static DRAWITEMSTRUCT seen;
    static WNDPROC previous;
    seen = DRAWITEMSTRUCT{};
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        m_parent, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_DRAWITEM) {
                seen = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
                return LRESULT{TRUE};
            }
            return CallWindowProcA(previous, hwnd, message, wParam, lParam);
        })));
    PixelCanvas canvas(400, 20);
    SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    SetWindowLongPtrA(m_parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    EXPECT_EQ(seen.CtlType, static_cast<UINT>(ODT_HEADER));
    EXPECT_EQ(seen.itemID, 1U);
    EXPECT_EQ(seen.itemData, 11U);
    EXPECT_EQ(seen.rcItem.left, 100);
    EXPECT_EQ(seen.rcItem.right, 160);
}

TEST_F(HeaderTest, OrderPlacesItemsFromLeftToRight) {
    HWND header = MakeHeader();
    EXPECT_EQ(Order(header), (std::vector<int>{0, 1, 2}));
    // Kind (80), Name (100), Size (60).
    ASSERT_TRUE(SetOrder(header, {2, 0, 1}));
    EXPECT_EQ(Order(header), (std::vector<int>{2, 0, 1}));
    struct Place {
        int index, order, left, right;
    } places[] = {{2, 0, 0, 80}, {0, 1, 80, 180}, {1, 2, 180, 240}};
    for (const Place& p : places) {
        const RECT rc = ItemRect(header, p.index);
        EXPECT_EQ(rc.left, p.left) << p.index;
        EXPECT_EQ(rc.right, p.right) << p.index;
        HDITEMA item{};
        item.mask = HDI_ORDER;
        ASSERT_TRUE(SendMessageA(header, HDM_GETITEMA, p.index, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.iOrder, p.order) << p.index;
        EXPECT_EQ(SendMessageA(header, HDM_ORDERTOINDEX, p.order, 0), p.index);
    }
    // A place outside the items is answered as it was asked.
    EXPECT_EQ(SendMessageA(header, HDM_ORDERTOINDEX, 7, 0), 7);

    // Hit tests follow the places, dividers included.
    ExpectHits(header, {
                           {40, 10, HHT_ONHEADER, 2},
                           {79, 10, HHT_ONDIVIDER, 2},
                           {130, 10, HHT_ONHEADER, 0},
                           {181, 10, HHT_ONDIVIDER, 0},
                           {210, 10, HHT_ONHEADER, 1},
                           {238, 10, HHT_ONDIVIDER, 1},
                           {300, 10, HHT_NOWHERE, -1},
                       });

    // Painted in that order: the raised boxes meet at 80 and 180, and no more at 100.
    ExpectEdgesAt(header, {80, 180});
    PixelCanvas canvas(400, 20);
    SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    EXPECT_EQ(canvas.At(100, 2), GetSysColor(COLOR_BTNFACE));

    // A click reports the item under the mouse by its index.
    Click(header, 40, 10);
    EXPECT_EQ(TakeLog(), "HCLICK:0:2:0;RELEASED:0;");
}

TEST_F(HeaderTest, OrderArraysAreRefusedUnlessTheyPlaceEveryItemOnce) {
    HWND header = MakeHeader();
    const std::vector<int> refused[] = {{0, 1}, {0, 1, 2, 0}, {0, 0, 1}, {0, 1, 3}, {-1, 0, 1}};
    for (const std::vector<int>& order : refused) {
        EXPECT_FALSE(SetOrder(header, order)) << order.size();
        EXPECT_EQ(Order(header), (std::vector<int>{0, 1, 2}));
    }
    EXPECT_FALSE(SendMessageA(header, HDM_SETORDERARRAY, 3, 0));
    std::vector<int> small(2);
    EXPECT_FALSE(SendMessageA(header, HDM_GETORDERARRAY, small.size(),
                              reinterpret_cast<LPARAM>(small.data())));
}

TEST_F(HeaderTest, ItemOrderMovesInsertsAndDeletesKeepThePlaces) {
    HWND header = MakeHeader();
    // Moving Name to the right end shifts the others to the left.
    HDITEMA move{};
    move.mask = HDI_ORDER;
    move.iOrder = 2;
    ASSERT_TRUE(SendMessageA(header, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&move)));
    EXPECT_EQ(Order(header), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(ItemRect(header, 0).left, 140);
    // An order that names no place leaves the item where it is.
    move.iOrder = 3;
    SendMessageA(header, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&move));
    EXPECT_EQ(Order(header), (std::vector<int>{1, 2, 0}));

    // Inserted with an order of its own, at index 1: the indices after it move up by one.
    HDITEMA item{};
    item.mask = HDI_WIDTH | HDI_ORDER;
    item.cxy = 30;
    item.iOrder = 0;
    ASSERT_EQ(SendMessageA(header, HDM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(Order(header), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(ItemRect(header, 1).left, 0);
    EXPECT_EQ(ItemRect(header, 0).left, 170);
    // Without an order it is shown at the place of its index.
    item.mask = HDI_WIDTH;
    ASSERT_EQ(SendMessageA(header, HDM_INSERTITEMA, 4, reinterpret_cast<LPARAM>(&item)), 4);
    EXPECT_EQ(Order(header), (std::vector<int>{1, 2, 3, 0, 4}));

    ASSERT_TRUE(SendMessageA(header, HDM_DELETEITEM, 2, 0));
    EXPECT_EQ(Order(header), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(ItemRect(header, 0).left, 110);
}

} // namespace
