// The controls driven through injected input and seen on the screen, as a user meets them.
#include "control_fixture.h"

#include <qx/display.h>

#include <vector>

namespace {

// Input goes in at screen coordinates through the injection calls, and the helpers that inject
// pump messages before returning, so a test may check state, focus or the log straight after one.
class InputTest : public ControlFixture {
protected:
    static POINT OnScreen(HWND hwnd, int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        return pt;
    }

    // All three mouse events are injected before the single pump, so a control that captures the
    // mouse on the press finds the release waiting. The point is in client coordinates of `hwnd`.
    static void Click(HWND hwnd, int x, int y) {
        const POINT pt = OnScreen(hwnd, x, y);
        qxInjectMouse(QX_MOUSE_MOVE, pt.x, pt.y, 0);
        qxInjectMouse(QX_MOUSE_LEFTDOWN, pt.x, pt.y, 0);
        qxInjectMouse(QX_MOUSE_LEFTUP, pt.x, pt.y, 0);
        qxPumpMessages();
    }

    static void Key(UINT vk) {
        qxInjectKey(vk, TRUE);
        qxInjectKey(vk, FALSE);
        qxPumpMessages();
    }

    // The modifier stays down while Key() pumps, so the key is handled with the modifier held; it
    // is released afterwards.
    static void Chord(UINT modifier, UINT vk) {
        qxInjectKey(modifier, TRUE);
        Key(vk);
        qxInjectKey(modifier, FALSE);
        qxPumpMessages();
    }

    // The screen's colour at client point (x, y) of `hwnd`.
    static COLORREF PixelOf(HWND hwnd, int x, int y) {
        // Painting still due must reach the surface before a pixel is read, otherwise the colour
        // would be the one from before the last change.
        qxPumpMessages();
        const POINT pt = OnScreen(hwnd, x, y);
        const QXSURFACE* screen = qxGetScreenSurface();
        // The stride counts pixels, not bytes, because it indexes `pixels` directly. Red sits in
        // bits 16 to 23 here but in the low byte of a COLORREF, so 0x00112233 becomes RGB(0x11,
        // 0x22, 0x33). The point must lie on the screen.
        const uint32_t p = screen->pixels[static_cast<size_t>(pt.y) * screen->stride + pt.x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

} // namespace

TEST_F(InputTest, ButtonsClickByMouseAndSpaceButNotWhenDisabled) {
    HWND push = Create("Button", "Apply", WS_TABSTOP | BS_PUSHBUTTON, 120, 40, 80, 24, 4000);
    HWND check = Create("Button", "Mail", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 40, 100, 16, 26000);
    qxPumpMessages();
    // TakeLog() also empties the log, so this drops what creation reported. An entry reads C, id,
    // colon, notification code: "C4000:0;" is BN_CLICKED from the push button.
    TakeLog();
    Click(push, 10, 10);
    EXPECT_EQ(TakeLog(), "C4000:0;");
    Click(check, 5, 8);
    EXPECT_EQ(TakeLog(), "C26000:0;");
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The click moved the focus here, which is what lets the Space below reach the check box
    // without a SetFocus call.
    EXPECT_EQ(GetFocus(), check);
    Key(VK_SPACE);
    EXPECT_EQ(TakeLog(), "C26000:0;");
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // A disabled window gets no mouse input, so the same click that logged a notification above
    // must now log nothing.
    EnableWindow(push, FALSE);
    Click(push, 10, 10);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(InputTest, CheckMarkAndDefaultFrameAppearOnTheScreen) {
    HWND push = Create("Button", "Apply", BS_PUSHBUTTON, 120, 40, 80, 24, 4000);
    HWND check = Create("Button", "Mail", BS_AUTOCHECKBOX, 10, 40, 100, 16, 26000);
    // The box sits at the left, centred: rows 1 to 13 of the 16-pixel window.
    const int boxTop = (16 - 13) / 2;
    // Client point (5, 8): integer division makes boxTop 1, and 1 + 3 + 4 is 8. Reading the field
    // colour here first shows that the dark pixel found later comes from the mark.
    EXPECT_EQ(PixelOf(check, 3 + 2, boxTop + 3 + 4), GetSysColor(COLOR_WINDOW));
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(PixelOf(check, 3 + 2, boxTop + 3 + 4), GetSysColor(COLOR_WINDOWTEXT))
        << "the mark's lowest column";
    EXPECT_EQ(PixelOf(check, 0, boxTop), GetSysColor(COLOR_BTNSHADOW)) << "the sunken box";

    EXPECT_EQ(PixelOf(push, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The TRUE asks for a redraw. The frame takes the outermost pixels, (0, 0) and (79, 23) of the
    // 80 by 24 button, and pushes the raised edge in to (1, 1).
    SendMessageA(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(PixelOf(push, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(PixelOf(push, 79, 23), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(PixelOf(push, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    SendMessageA(push, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(PixelOf(push, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(InputTest, ToggleRepaintsOnlyTheToggledControl) {
    HWND check = Create("Button", "Mail", BS_AUTOCHECKBOX, 10, 40, 100, 16, 26000);
    Create("Button", "Apply", BS_PUSHBUTTON, 120, 40, 80, 24, 4000);
    Create("Static", "Label", SS_LEFT, 10, 70, 100, 16, 26009);
    qxPumpMessages();
    std::vector<RECT> changed;
    // The lambda captures nothing, so it can serve as a plain callback; the vector travels through
    // the context pointer and must outlive the sink's registration.
    qxSetDisplaySink(
        [](void* context, const RECT* rects, int count) {
            auto* out = static_cast<std::vector<RECT>*>(context);
            out->insert(out->end(), rects, rects + count);
        },
        &changed);
    qxFlushDisplay();
    // The flush delivers what creating the controls painted, and the clear discards it, so the
    // rectangles kept from here on come from the click.
    changed.clear();
    Click(check, 5, 8);
    qxFlushDisplay();
    qxSetDisplaySink(nullptr, nullptr);
    RECT bounds;
    GetWindowRect(check, &bounds);
    // With no rectangles the loop below would pass without having checked anything.
    ASSERT_FALSE(changed.empty());
    for (const RECT& r : changed) {
        RECT inside;
        IntersectRect(&inside, &r, &bounds);
        // Clipping a rectangle to the control's bounds leaves it unchanged exactly when it lies
        // wholly inside them. Both are in screen coordinates.
        EXPECT_TRUE(EqualRect(&inside, &r))
            << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " outside the box";
    }
}

TEST_F(InputTest, SetStyleLeavesTheDialogsDefaultIdAlone) {
    // A dialog with an edit, an Apply push button and a hidden default button under it.
    alignas(4) WORD buffer[256] = {};
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(buffer);
    dialog->style = WS_CHILD | WS_VISIBLE;
    dialog->cdit = 2;
    dialog->cx = 200;
    dialog->cy = 60;
    WORD* p = reinterpret_cast<WORD*>(dialog + 1) + 3; // no menu, class or title
    struct Item {
        DWORD style;
        WORD id;
        const char* text;
    };
    for (const Item& item : {Item{WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4000, "Apply"},
                             Item{WS_CHILD | BS_DEFPUSHBUTTON, 4001, "Hidden"}}) {
        // Each item header must start on a 4-byte boundary too. Adding 3 and clearing the low two
        // bits moves an address 2 past a boundary up by 2 and leaves an aligned one alone.
        p = reinterpret_cast<WORD*>((reinterpret_cast<ULONG_PTR>(p) + 3) & ~ULONG_PTR{3});
        auto* it = reinterpret_cast<DLGITEMTEMPLATE*>(p);
        it->style = item.style;
        it->x = 100;
        it->y = 30;
        it->cx = 50;
        it->cy = 15;
        it->id = item.id;
        // After the header come the class, given as 0xFFFF and the predefined Button atom, the
        // text in 16-bit characters with its terminator, and a zero count of creation data.
        p = reinterpret_cast<WORD*>(it + 1);
        *p++ = 0xFFFF;
        *p++ = 0x0080;
        for (const char* c = item.text; *c; ++c) {
            *p++ = static_cast<WORD>(*c);
        }
        *p++ = 0;
        *p++ = 0;
    }
    HWND dlg = CreateDialogIndirectParamA(nullptr, dialog, m_parent, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    HWND apply = GetDlgItem(dlg, 4000);
    EXPECT_EQ(LOWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)), 4001);
    // The low byte of the style holds the button type; with BS_PUSHBUTTON being 0, the OR yields
    // BS_DEFPUSHBUTTON. The dialog's default id is separate state, so it must still be 4001
    // afterwards.
    SendMessageA(apply, BM_SETSTYLE, (GetWindowLongA(apply, GWL_STYLE) & 0xFF) | BS_DEFPUSHBUTTON,
                 TRUE);
    EXPECT_EQ(LOWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)), 4001);
    EXPECT_EQ(PixelOf(apply, 0, 0), GetSysColor(COLOR_WINDOWFRAME)) << "only the look changed";
    DestroyWindow(dlg);
}

TEST_F(InputTest, TypingIntoAnEditStopsAtItsLimit) {
    HWND edit = Create("Edit", "", WS_BORDER | ES_AUTOHSCROLL, 65, 108, 185, 20, 26005);
    SendMessageA(edit, EM_LIMITTEXT, 254, 0);
    Click(edit, 5, 5);
    ASSERT_EQ(GetFocus(), edit);
    TakeLog();
    // 46 characters more than the limit, so the edit has to refuse some.
    const std::string typed(300, 'm');
    qxInjectText(typed.c_str());
    qxPumpMessages();
    EXPECT_EQ(Text(edit), std::string(254, 'm'));
    const std::string log = TakeLog();
    // 1281 is 0x0501, EN_MAXTEXT. It is searched for because the accepted characters may log
    // notifications of their own.
    EXPECT_NE(log.find("C26005:1281;"), std::string::npos) << "EN_MAXTEXT for the refused";

    // Shift with the arrows selects; typing replaces the selection; Backspace deletes.
    SetWindowTextA(edit, "user@example");
    Key(VK_END);
    // Shift is held by hand because it has to span seven keys. End puts the caret at 12, the
    // text's length, and seven steps left bring it to 5, just after the "@".
    qxInjectKey(VK_SHIFT, TRUE);
    for (int i = 0; i < 7; ++i) {
        Key(VK_LEFT);
    }
    qxInjectKey(VK_SHIFT, FALSE);
    qxPumpMessages();
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 12u);
    // The last two bytes are one character in UTF-8, so the single Backspace must remove both to
    // leave "host".
    qxInjectText("host\xc3\xa9");
    Key(VK_BACK);
    qxPumpMessages();
    EXPECT_EQ(Text(edit), "user@host");
    Chord(VK_SHIFT, VK_HOME);
    Key(VK_DELETE);
    EXPECT_EQ(Text(edit), "");
}

TEST_F(InputTest, DropDownListChosenByMouseAndByKeyboard) {
    HWND combo =
        Create("ComboBox", "", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 5, 136, 105, 128, 26010);
    for (const char* text : {"Readable/editable", "Only readable", "Not readable"}) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    qxPumpMessages();
    TakeLog();
    RECT field;
    GetClientRect(combo, &field);
    Click(combo, field.right - 5, field.bottom / 2); // the arrow
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The open list holds the mouse capture, which is how the test gets its window handle.
    HWND list = GetCapture();
    ASSERT_NE(list, nullptr);
    const int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // The middle of the second row: with a height of 16, y is 16 + 8 = 24, which picks index 1.
    Click(list, 10, row + row / 2);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    std::string log = TakeLog();
    EXPECT_NE(log.find("C26010:1;"), std::string::npos) << log;

    // The list drawn on the screen shows the highlighted row in the selection colour.
    Click(combo, 10, field.bottom / 2);
    list = GetCapture();
    ASSERT_NE(list, nullptr);
    // Index 1 is the current selection, so the reopened list highlights the second row; the sample
    // is one pixel inside that row's top.
    EXPECT_EQ(PixelOf(list, 1, row + 1), GetSysColor(COLOR_HIGHLIGHT));
    Key(VK_ESCAPE);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));

    TakeLog();
    Chord(VK_MENU, VK_DOWN);
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    Key(VK_UP);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    log = TakeLog();
    // Drop, end with OK, close up, change; then Up on the closed box: OK, change.
    EXPECT_EQ(log, "C26010:7;C26010:9;C26010:8;C26010:1;C26010:9;C26010:1;");
}

TEST_F(InputTest, GroupBoxFillsAroundTheControlsItFrames) {
    Create("Button", "", BS_GROUPBOX, 0, 0, 300, 200, 1); // holds the other group box
    HWND group = Create("Button", "Group", BS_GROUPBOX, 5, 5, 200, 100, 26001);
    HWND check = Create("Button", "Mail", BS_AUTOCHECKBOX, 10, 40, 100, 16, 26000);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    const int boxTop = (16 - 13) / 2;
    ASSERT_EQ(PixelOf(check, 5, boxTop + 7), GetSysColor(COLOR_WINDOWTEXT));
    // The group box alone repaints, over and under the check box in the z-order.
    for (HWND after : {HWND_TOP, HWND_BOTTOM}) {
        // The flags make the zero position and size ignored, so just the z-order changes.
        SetWindowPos(group, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        qxPumpMessages();
        SetWindowTextA(group, "Renamed");
        InvalidateRect(group, nullptr, TRUE);
        UpdateWindow(group);
        // The check box was not asked to repaint, so its mark survives only if the group box's
        // fill left that area alone.
        EXPECT_EQ(PixelOf(check, 5, boxTop + 7), GetSysColor(COLOR_WINDOWTEXT));
        // Point (100, 80) of the group box is (105, 85) in the parent, below the check box, which
        // ends at y 56.
        EXPECT_EQ(PixelOf(group, 100, 80), GetSysColor(COLOR_BTNFACE)) << "its inside is filled";
    }
}
