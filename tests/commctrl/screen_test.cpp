// The message-type tree with the state images of bitmap 7000 and a three-column list with its
// header, painted by the window system onto the screen and written as a PNG for a person to see.
#include "notify_fixture.h"

#include <resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ScreenTest : public NotifyFixture {
protected:
    // The screen pixel at client point (x, y) of `hwnd`, as 0x00RRGGBB.
    static uint32_t ScreenPixel(HWND hwnd, int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        const RECT area{pt.x, pt.y, pt.x + 1, pt.y + 1};
        uint32_t pixel = 0;
        EXPECT_TRUE(qxCopyScreen(&area, &pixel, 1));
        return pixel & 0xFFFFFF;
    }

    // Three columns "Address", "Name" and "Type" of `widths` and three rows of addresses.
    static void FillAddresses(HWND list, const int (&widths)[3]) {
        const char* columns[3] = {"Address", "Name", "Type"};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNA column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = const_cast<char*>(columns[c]);
            column.cx = widths[c];
            SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
        }
        const char* rows[3][3] = {{"admin@example.org", "Administrator", "mail"},
                                  {"ops@example.org", "Operations", "mail"},
                                  {"pager@example.org", "Pager", "gateway"}};
        for (int r = 0; r < 3; ++r) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = r;
            item.pszText = const_cast<char*>(rows[r][0]);
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            for (int c = 1; c < 3; ++c) {
                item.iSubItem = c;
                item.pszText = const_cast<char*>(rows[r][c]);
                SendMessageA(list, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
            }
        }
    }

    // Writes `area` of the screen as the PNG `name` in the build folder.
    static void RenderPng(const RECT& area, const char* name) {
        const char* dir = std::getenv("QX_BUILD_DIR");
        const std::string path = std::string(dir ? dir : testing::TempDir().c_str()) + "/" + name;
        EXPECT_TRUE(qxRenderScreenPng(&area, path.c_str()));
    }
};

TEST_F(ScreenTest, MessageTypeTreeAndListRenderHeadless) {
    HBITMAP states = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_STATES));
    ASSERT_NE(states, nullptr);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
    ASSERT_EQ(ImageList_AddMasked(images, states, RGB(255, 255, 255)), 0);
    DeleteObject(states);

    HWND tree = Create("SysTreeView32", WS_BORDER | WS_TABSTOP | TVS_FULLROWSELECT, 10, 10, 300,
                       170, 26003);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(images));
    const char* types[9] = {"Error",   "Warning",  "Information", "Audit success", "Audit failure",
                            "Startup", "Shutdown", "Security",    "Application"};
    HTREEITEM items[9];
    for (int i = 0; i < 9; ++i) {
        TVINSERTSTRUCTA is{};
        is.hParent = TVI_ROOT;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT | TVIF_STATE;
        is.item.pszText = const_cast<char*>(types[i]);
        is.item.stateMask = TVIS_STATEIMAGEMASK;
        is.item.state = INDEXTOSTATEIMAGEMASK(i % 2 == 0 ? 2 : 1);
        items[i] = reinterpret_cast<HTREEITEM>(
            SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
        ASSERT_NE(items[i], nullptr);
    }

    HWND list = Create("SysListView32", WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 320, 10, 300,
                       170, 5000);
    FillAddresses(list, {110, 100, 90});
    Pump();

    // Checked rows show the cross of image 2, unchecked rows the empty box of image 1.
    for (int i = 0; i < 2; ++i) {
        RECT label{};
        std::memcpy(&label, &items[i], sizeof items[i]);
        ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
        const int left = label.left - 16;
        const int top = (label.top + label.bottom) / 2 - 8;
        EXPECT_EQ(ScreenPixel(tree, left + 2, top + 2), 0u) << "frame of row " << i;
        EXPECT_EQ(ScreenPixel(tree, left + 7, top + 7), i == 0 ? 0u : 0xFFFFFFu)
            << "centre of row " << i;
    }
    // The header is a raised button-face strip over the rows.
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    RECT headerRect{};
    GetClientRect(header, &headerRect);
    EXPECT_EQ(ScreenPixel(header, 30, headerRect.bottom / 2 - 3), 0xC0C0C0u);

    RECT area{};
    GetWindowRect(m_parent, &area);
    area.right = area.left + 630;
    area.bottom = area.top + 190;
    RenderPng(area, "commctrl_screen.png");

    DestroyWindow(list);
    DestroyWindow(tree);
    ImageList_Destroy(images);
}

// The state images of bitmap 7000 masked on white, as the page builds them.
HIMAGELIST StateImages() {
    HBITMAP states = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_STATES));
    EXPECT_NE(states, nullptr);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
    EXPECT_EQ(ImageList_AddMasked(images, states, RGB(255, 255, 255)), 0);
    DeleteObject(states);
    return images;
}

// The page's message-type tree: full-row selection, three rows shown of nine, every other
// type checked (the first of them too).
class MessageTypeTreeLook : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        m_images = StateImages();
        m_tree = Create("SysTreeView32", WS_BORDER | WS_TABSTOP | TVS_FULLROWSELECT, 10, 10, 300,
                        54, 26003);
        SendMessageA(m_tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_images));
        for (int i = 0; i < 9; ++i) {
            const std::string text = "Type " + std::to_string(i + 1);
            TVINSERTSTRUCTA is{};
            is.hParent = TVI_ROOT;
            is.hInsertAfter = TVI_LAST;
            is.item.mask = TVIF_TEXT | TVIF_STATE;
            is.item.pszText = const_cast<char*>(text.c_str());
            is.item.stateMask = TVIS_STATEIMAGEMASK;
            is.item.state = INDEXTOSTATEIMAGEMASK(i % 2 == 0 ? 2 : 1);
            m_items[i] = reinterpret_cast<HTREEITEM>(
                SendMessageA(m_tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
            ASSERT_NE(m_items[i], nullptr);
        }
        Pump();
    }

    void TearDown() override {
        DestroyWindow(m_tree);
        ImageList_Destroy(m_images);
        ScreenTest::TearDown();
    }

    RECT Label(int i) const {
        RECT label{};
        std::memcpy(&label, &m_items[i], sizeof m_items[i]);
        EXPECT_TRUE(SendMessageA(m_tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
        return label;
    }

    // The 16 x 16 pixels of item i's state image, row by row.
    std::vector<uint32_t> StateImagePixels(int i) const {
        const RECT label = Label(i);
        const int top = (label.top + label.bottom) / 2 - 8;
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                pixels.push_back(ScreenPixel(m_tree, label.left - 16 + x, top + y));
            }
        }
        return pixels;
    }

    // The screen area of the tree with its frame, to be written as a PNG.
    RECT Area() const {
        RECT area{};
        GetWindowRect(m_tree, &area);
        return area;
    }

    HIMAGELIST m_images = nullptr;
    HWND m_tree = nullptr;
    HTREEITEM m_items[9]{};
};

uint32_t Rgb(int color) {
    const COLORREF c = GetSysColor(color);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The selection bar covers the label: the check box of the selected type looks as that of an
// unselected checked type, and the focus rectangle stays off it too.
TEST_F(MessageTypeTreeLook, SelectedCheckedTypeKeepsItsCheckBox) {
    const std::vector<uint32_t> unselected = StateImagePixels(2);
    SetFocus(m_tree);
    ASSERT_TRUE(
        SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(m_items[0])));
    Pump();
    EXPECT_EQ(StateImagePixels(0), unselected);
    EXPECT_EQ(StateImagePixels(2), unselected);
    const RECT label = Label(0);
    EXPECT_EQ(ScreenPixel(m_tree, label.left + 1, label.top + 3), Rgb(COLOR_HIGHLIGHT));
    RECT client{};
    GetClientRect(m_tree, &client);
    EXPECT_EQ(ScreenPixel(m_tree, client.right - 2, label.top + 3), Rgb(COLOR_HIGHLIGHT))
        << "a full-row selection runs to the right edge";
    EXPECT_EQ(ScreenPixel(m_tree, 1, label.top + 3), Rgb(COLOR_WINDOW)) << "left of the box";
    RenderPng(Area(), "commctrl_tree_selected.png");
}

// A disabled tree is greyed: face-coloured background, grey texts, its check boxes drawn on
// the face colour. Enabled again, it looks as before.
TEST_F(MessageTypeTreeLook, DisabledTreeDrawsGreyed) {
    const std::vector<uint32_t> enabledBox = StateImagePixels(0);
    EnableWindow(m_tree, FALSE);
    Pump();
    RECT client{};
    GetClientRect(m_tree, &client);
    const RECT label = Label(0);
    EXPECT_EQ(ScreenPixel(m_tree, client.right / 2 + 40, label.top + 3), Rgb(COLOR_BTNFACE));
    EXPECT_EQ(ScreenPixel(m_tree, 1, label.top + 1), Rgb(COLOR_BTNFACE));
    int grey = 0, black = 0;
    for (int y = label.top; y < label.bottom; ++y) {
        for (int x = label.left; x < label.right; ++x) {
            const uint32_t pixel = ScreenPixel(m_tree, x, y);
            grey += pixel == Rgb(COLOR_GRAYTEXT);
            black += pixel == Rgb(COLOR_WINDOWTEXT);
        }
    }
    EXPECT_GT(grey, 0) << "the text is grey";
    EXPECT_EQ(black, 0) << "no text in the enabled colour";
    const std::vector<uint32_t> uncheckedBox = StateImagePixels(1);
    EXPECT_EQ(uncheckedBox[2 * 16 + 2], 0u) << "the box's frame keeps its colour";
    EXPECT_EQ(uncheckedBox[7 * 16 + 7], Rgb(COLOR_BTNFACE)) << "the box shows the face colour";

    EnableWindow(m_tree, TRUE);
    Pump();
    EXPECT_EQ(StateImagePixels(0), enabledBox);
    EXPECT_EQ(ScreenPixel(m_tree, client.right / 2 + 40, label.top + 3), Rgb(COLOR_WINDOW));
}

// The tree's vertical scroll bar: greyed without a thumb while the tree is disabled, arrows
// and a thumb at the position again once it is enabled, with no scroll in between.
TEST_F(MessageTypeTreeLook, ScrollBarFollowsTheWindow) {
    const LONG style = GetWindowLongA(m_tree, GWL_STYLE);
    ASSERT_TRUE(style & WS_VSCROLL) << "nine rows overflow three";
    RECT client{};
    GetClientRect(m_tree, &client);
    // Client coordinates of the bar's middle column, right of the client area.
    const int barX = client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // The track's middle column between the arrows: plain track colour but for the thumb's
    // raised edges.
    auto thumbPixels = [&] {
        int edge = 0;
        for (int y = arrow; y < client.bottom - arrow; ++y) {
            edge += ScreenPixel(m_tree, barX, y) != Rgb(COLOR_SCROLLBAR);
        }
        return edge;
    };
    // The up arrow's glyph inside its raised edge: pixels in the text colour (enabled) or the
    // grey (disabled).
    auto glyph = [&](int color) {
        int n = 0;
        for (int y = 2; y < arrow - 2; ++y) {
            for (int x = client.right + 2; x < client.right + GetSystemMetrics(SM_CXVSCROLL) - 2;
                 ++x) {
                n += ScreenPixel(m_tree, x, y) == Rgb(color);
            }
        }
        return n;
    };
    const int enabledThumb = thumbPixels();
    ASSERT_GT(enabledThumb, 0);
    ASSERT_GT(glyph(COLOR_BTNTEXT), 0);

    EnableWindow(m_tree, FALSE);
    Pump();
    EXPECT_EQ(thumbPixels(), 0) << "no thumb while disabled";
    EXPECT_EQ(glyph(COLOR_BTNTEXT), 0) << "the arrows are greyed";
    EXPECT_GT(glyph(COLOR_GRAYTEXT), 0) << "the arrows are greyed";

    EnableWindow(m_tree, TRUE);
    Pump();
    EXPECT_EQ(thumbPixels(), enabledThumb) << "the thumb is back";
    EXPECT_GT(glyph(COLOR_BTNTEXT), 0) << "the arrows are back";
    RenderPng(Area(), "commctrl_tree_enabled.png");
}

// A list with its columns reordered, grid lines, check boxes and full-row selection, painted
// by the window system onto the screen and written as a PNG.
TEST_F(ScreenTest, ListWithExtendedStylesRendersHeadless) {
    HWND list =
        Create("SysListView32", WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 330, 120, 5000);
    FillAddresses(list, {130, 100, 70});
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVITEMA state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    // Name (100), Address (130), Type (70).
    int order[3] = {1, 0, 2};
    ASSERT_TRUE(SendMessageA(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    Pump();

    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT headerRect{};
    GetClientRect(header, &headerRect);
    // The header's dividers and the grid's columns meet at 100 and 230 on the screen.
    for (int edge : {100, 230}) {
        EXPECT_EQ(ScreenPixel(header, edge - 1, headerRect.bottom / 2), 0u) << edge; // dark shadow
        EXPECT_EQ(ScreenPixel(list, edge - 1, headerRect.bottom + 60), 0xC0C0C0u) << edge;
    }
    // The check boxes sit at the start of the moved first column.
    RECT row0{};
    row0.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0)));
    const int boxTop = (row0.top + row0.bottom) / 2 - 8;
    EXPECT_EQ(ScreenPixel(list, 100 + 1, boxTop + 1), 0x808080u) << "the box's frame";

    RECT area{};
    GetWindowRect(list, &area);
    RenderPng(area, "commctrl_list_styles.png");
    DestroyWindow(list);
}

// The sortable list subclasses its header and paints over the standard drawing through the
// window's own device context; what it draws must stay on the screen.
TEST_F(ScreenTest, SubclassPaintsOverTheStandardDrawing) {
    HWND list = Create("SysListView32", WS_BORDER | LVS_REPORT, 10, 10, 300, 120, 5000);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>("Address");
    column.cx = 100;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    static WNDPROC original;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        header, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
            const LRESULT result = CallWindowProcA(original, hwnd, message, wParam, lParam);
            if (message == WM_PAINT) {
                HDC hdc = GetDC(hwnd);
                RECT mark{40, 0, 44, 4};
                HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                FillRect(hdc, &mark, red);
                DeleteObject(red);
                ReleaseDC(hwnd, hdc);
            }
            return result;
        })));
    Pump();
    EXPECT_EQ(ScreenPixel(header, 41, 1), 0xFF0000u) << "the subclass's drawing";
    EXPECT_EQ(ScreenPixel(header, 60, 2), 0xC0C0C0u) << "the standard face beside it";

    // A later repaint of the header draws both again.
    InvalidateRect(header, nullptr, TRUE);
    Pump();
    EXPECT_EQ(ScreenPixel(header, 41, 1), 0xFF0000u);
    SetWindowLongPtrA(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    DestroyWindow(list);
}

} // namespace
