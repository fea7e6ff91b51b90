// Header: items, hit tests, clicks with each button, divider dragging, owner drawing, look.
#include "notify_fixture.h"
#include "pixel_canvas.h"

#include <cstdint>

namespace {

// Drives a SysHeader32 control through messages and injected mouse input, and checks what it
// returns, what it tells its parent and what it paints. MakeHeader gives each test items covering
// x 0 to 100, 100 to 160 and 160 to 240 of a 400 by 20 control, and the coordinates in the tests
// follow from those widths. Inject only queues input, so a test runs Pump or TakeLog before it
// looks at the outcome. The parent window, its log and the answer hook come from NotifyFixture,
// while painting is read back from a PixelCanvas handed over with WM_PRINTCLIENT.
class HeaderTest : public NotifyFixture {
protected:
    HWND MakeHeader(DWORD style = HDS_BUTTONS) {
        // The control id 0 comes back as idFrom in notifications, which is the first 0 in log
        // entries such as "HCLICK:0:1:0".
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
        // Drops whatever building the header logged, so a test sees only what it causes itself.
        TakeLog();
        return header;
    }

    // The item starts zeroed, so a read that fails and writes nothing gives 0 and not a leftover
    // width.
    static int Width(HWND header, int index) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        SendMessageA(header, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
        return item.cxy;
    }

    // Takes client coordinates, but the injected event needs screen ones. It does not pump, so a
    // test can queue several events or look at the state in the middle of a drag.
    static void Inject(HWND hwnd, UINT event, int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        qxInjectMouse(event, pt.x, pt.y, 0);
    }
};

TEST_F(HeaderTest, ItemsKeepTheirFields) {
    HWND header = MakeHeader();
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
    // Room for two characters and the terminator, so "Size" has to come back cut to "Si".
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
    // Index 3 is one past the last item and must be refused.
    EXPECT_FALSE(SendMessageA(header, HDM_GETITEMA, 3, reinterpret_cast<LPARAM>(&item)));
    // The callback marker is no buffer: nothing is written through it.
    item.pszText = LPSTR_TEXTCALLBACKA;
    EXPECT_TRUE(SendMessageA(header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));

    RECT rc{};
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc)));
    // Item 2 starts after the widths before it, 100 + 60 = 160, and ends 80 further on at 240.
    EXPECT_EQ(rc.left, 160);
    EXPECT_EQ(rc.right, 240);
    EXPECT_TRUE(SendMessageA(header, HDM_DELETEITEM, 0, 0));
    // The later items move down by one, so index 0 is now "Size" with its width of 60.
    EXPECT_EQ(Width(header, 0), 60);
    EXPECT_FALSE(SendMessageA(header, HDM_DELETEITEM, 5, 0));
}

TEST_F(HeaderTest, HitTestFindsItemsAndDividers) {
    HWND header = MakeHeader();
    // A divider belongs to the item on its left and reaches a few pixels to both sides of the
    // edge: 98 and 102 both give item 0 for the edge at 100, and 161 gives item 1 for the edge at
    // 160. The last edge is at 240, so 300 hits nothing, and y 30 lies below the 20 pixel height.
    struct Case {
        int x, y;
        UINT flags;
        int item;
    } cases[] = {
        {50, 10, HHT_ONHEADER, 0},  {98, 10, HHT_ONDIVIDER, 0},  {102, 10, HHT_ONDIVIDER, 0},
        {130, 10, HHT_ONHEADER, 1}, {161, 10, HHT_ONDIVIDER, 1}, {300, 10, HHT_NOWHERE, -1},
        {50, 30, HHT_BELOW, -1},    {-5, 10, HHT_TOLEFT, -1},
    };
    for (const Case& c : cases) {
        HDHITTESTINFO info{};
        info.pt = POINT{c.x, c.y};
        EXPECT_EQ(SendMessageA(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item)
            << c.x;
        EXPECT_EQ(info.flags, c.flags) << c.x;
    }
}

TEST_F(HeaderTest, ClicksReportItemAndButton) {
    HWND header = MakeHeader();
    std::string clicks;
    // Collects item and button apart from the log. Returning 0 leaves the header's normal
    // behaviour alone.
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
    // Pressed on item 1 (100 to 160) and released on item 0 (0 to 100).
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
        // Looked at while the button is still down: with HDS_FULLDRAG the width has followed the
        // 20 pixel move, otherwise it is still the old one.
        EXPECT_EQ(Width(header, 0), style & HDS_FULLDRAG ? 120 : 100);
        Inject(header, QX_MOUSE_MOVE, 140, 10);
        Inject(header, QX_MOUSE_LEFTUP, 140, 10);
        const std::string log = TakeLog();
        // The divider went from 100 to 140, so only item 0 grows by 40; item 1 keeps its width and
        // just moves right.
        EXPECT_EQ(Width(header, 0), 140);
        EXPECT_EQ(Width(header, 1), 60);
        // Describe has no case for these codes, so they are logged as "code" and the signed
        // number.
        const std::string begin = "code" + std::to_string(static_cast<int>(HDN_BEGINTRACKA));
        const std::string track = "code" + std::to_string(static_cast<int>(HDN_TRACKA));
        const std::string end = "code" + std::to_string(static_cast<int>(HDN_ENDTRACKA));
        const std::string changed = "code" + std::to_string(static_cast<int>(HDN_ITEMCHANGEDA));
        EXPECT_EQ(log.find(begin), 0U) << log;
        // A missing track entry would give npos, the largest value, and fail this comparison too.
        EXPECT_LT(log.find(track), log.find(end)) << log;
        // Without HDS_FULLDRAG the width changes once, when the drag ends.
        if (style & HDS_FULLDRAG) {
            EXPECT_LT(log.find(changed), log.find(end)) << log;
        } else {
            EXPECT_LT(log.find(end), log.find(changed)) << log;
        }
        EXPECT_EQ(log.find("HCLICK"), std::string::npos) << log;
        // The next header is created at the same place in the same parent, so this one has to go
        // before more mouse input is injected there.
        DestroyWindow(header);
    }
    // The parent may refuse the drag.
    HWND header = MakeHeader();
    // TRUE as the answer to HDN_BEGINTRACKA stops the drag before it starts, so the 50 pixel move
    // below changes nothing.
    Answer() = [](NMHDR* n) -> LRESULT { return n->code == HDN_BEGINTRACKA ? TRUE : 0; };
    Inject(header, QX_MOUSE_LEFTDOWN, 100, 10);
    Inject(header, QX_MOUSE_MOVE, 150, 10);
    Inject(header, QX_MOUSE_LEFTUP, 150, 10);
    Pump();
    EXPECT_EQ(Width(header, 0), 100);
}

TEST_F(HeaderTest, LookOfDividersAndPressedItem) {
    HWND header = MakeHeader();
    PixelCanvas canvas(400, 20);
    SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    // Each item is a raised box: highlight at its left edge, dark shadow at its right edge.
    EXPECT_EQ(canvas.At(100, 10), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.At(99, 10), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.At(160, 10), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.At(159, 10), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.At(130, 2), GetSysColor(COLOR_BTNFACE));

    Inject(header, QX_MOUSE_LEFTDOWN, 130, 10);
    Pump();
    // Painted while the button is held, since the pressed look ends with the release.
    PixelCanvas pressed(400, 20);
    SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(pressed.Dc()), 0);
    EXPECT_EQ(pressed.At(100, 10), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pressed.At(159, 10), GetSysColor(COLOR_BTNSHADOW));
    Inject(header, QX_MOUSE_LEFTUP, 130, 10);
    Pump();
}

TEST_F(HeaderTest, BitmapItemsShowTheirBitmapBeforeTheText) {
    HWND header = MakeHeader();
    // Four by four pixels written as 0xRRGGBB. A COLORREF has red in the low byte instead, so the
    // same red is read back as RGB(255, 0, 0), which is 0x0000FF.
    const uint32_t red[16] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                              0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                              0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, red);
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    // HDF_STRING is left out, so no text is drawn and the pixel right after the bitmap shows the
    // plain face colour.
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
    // Only the format is replaced; the item data stays 11 and is expected in the draw request
    // below.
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
                // Copied, because the structure behind lParam belongs to the sender and need not
                // outlive the message.
                seen = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
                return LRESULT{TRUE};
            }
            // Everything else still reaches ParentProc, so notifications go on being logged and
            // answered.
            return CallWindowProcA(previous, hwnd, message, wParam, lParam);
        })));
    PixelCanvas canvas(400, 20);
    SendMessageA(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    // The parent gets its own procedure back before the checks, so that teardown runs through it
    // again.
    SetWindowLongPtrA(m_parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    EXPECT_EQ(seen.CtlType, static_cast<UINT>(ODT_HEADER));
    EXPECT_EQ(seen.itemID, 1U);
    EXPECT_EQ(seen.itemData, 11U);
    EXPECT_EQ(seen.rcItem.left, 100);
    EXPECT_EQ(seen.rcItem.right, 160);
}

} // namespace
