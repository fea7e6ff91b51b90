// Painting of a header control in the classic look.
#include "header_paint.h"

#include "classic_painter.h"
#include "header_layout.h"

#include <algorithm>

namespace qx::controls {

namespace {

// Space between an item's edge and its bitmap or text.
constexpr int kItemMargin = 6;

// Draws the frame and face first, then either hands the item to the parent or draws bitmap and
// text inside the frame. `rc` is the whole item, while `inside` is what the frame leaves over.
void PaintItem(HWND hwnd, HDC hdc, const HeaderItem& item, size_t index, const RECT& rc,
               bool pressed) {
    RECT inside = rc;
    if (pressed) {
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        classic::FillSolid(hdc, rc, GetSysColor(COLOR_BTNFACE));
        classic::FillSolid(hdc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, shadow);
        classic::FillSolid(hdc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, shadow);
        classic::FillSolid(hdc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, shadow);
        classic::FillSolid(hdc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, shadow);
        // The frame takes one pixel on each side, and the shift then moves the content down and
        // right so that the item looks pushed in: {0, 0, 100, 20} becomes {1, 1, 99, 19} and then
        // {2, 2, 100, 20}.
        InflateRect(&inside, -1, -1);
        OffsetRect(&inside, 1, 1);
    } else {
        inside = classic::DrawRaisedEdge(hdc, rc);
        classic::FillSolid(hdc, inside, GetSysColor(COLOR_BTNFACE));
    }
    if (item.format & HDF_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_HEADER;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = pressed ? ODS_SELECTED : 0;
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        // The parent gets the full item rectangle, over a frame and face that are already drawn.
        dis.rcItem = rc;
        dis.itemData = static_cast<ULONG_PTR>(item.param);
        if (HWND parent = GetParent(hwnd)) {
            SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        // Bitmap and text are skipped for an owner-drawn item, even when there is no parent to
        // draw it.
        return;
    }
    RECT content = inside;
    content.left += kItemMargin;
    content.right -= kItemMargin;
    if ((item.format & HDF_BITMAP) && item.bitmap != nullptr) {
        BITMAP info{};
        // If the handle does not describe a bitmap, nothing is drawn for it and the text starts at
        // the margin.
        if (GetObjectA(item.bitmap, sizeof info, &info) != 0) {
            HDC memory = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(memory, item.bitmap);
            const int width = std::min<int>(info.bmWidth, content.right - content.left);
            // Centres the bitmap vertically: 16 pixels in a content height of 20 start 2 below the
            // top.
            const int top = content.top + (content.bottom - content.top - info.bmHeight) / 2;
            if (width > 0) {
                BitBlt(hdc, content.left, top, width, info.bmHeight, memory, 0, 0, SRCCOPY);
            }
            // The bitmap has to leave the memory DC before that DC is deleted, because a bitmap
            // can be selected into one DC at a time.
            SelectObject(memory, old);
            DeleteDC(memory);
            // Advances by the full bitmap width, not the clipped one. A bitmap wider than the
            // content thus pushes `left` past `right`, and the text below is skipped.
            content.left += info.bmWidth + kItemMargin;
        }
    }
    if ((item.format & HDF_STRING) && !item.text.empty() && content.right > content.left) {
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
        switch (item.format & HDF_JUSTIFYMASK) {
        case HDF_RIGHT:
            format |= DT_RIGHT;
            break;
        case HDF_CENTER:
            format |= DT_CENTER;
            break;
        default:
            format |= DT_LEFT;
            break;
        }
        classic::DrawLabel(hdc, item.text.c_str(), static_cast<int>(item.text.size()), content,
                           format, GetSysColor(COLOR_BTNTEXT), IsWindowEnabled(hwnd) != FALSE);
    }
}

} // namespace

void PaintHeader(HWND hwnd, HDC hdc, const RECT& client, const HeaderModel& model, int pressed) {
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    int left = 0;
    WalkHeaderItems(model, client.bottom, [&](const HeaderItemGeometry& g) {
        // Recorded for skipped items too (zero width, or beyond the right edge), so that the empty
        // rest starts behind the last item. Without items it stays 0 and the rest covers the whole
        // header.
        left = g.rect.right;
        if (g.rect.right > g.rect.left && g.rect.left < client.right) {
            PaintItem(hwnd, hdc, model.Item(g.index), g.index, g.rect,
                      static_cast<int>(g.index) == pressed);
        }
        return true;
    });
    if (left < client.right) {
        const RECT rest{left, 0, client.right, client.bottom};
        const RECT inside = classic::DrawRaisedEdge(hdc, rest);
        classic::FillSolid(hdc, inside, GetSysColor(COLOR_BTNFACE));
    }
    SetBkMode(hdc, oldMode);
}

} // namespace qx::controls
