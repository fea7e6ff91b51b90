// The header control: its items, hit-testing, divider tracking and clicks.
#include "header.h"

#include "commctrl_notify.h"
#include "control_support.h"
#include "header_layout.h"
#include "header_paint.h"
#include "control_lifetime.h"
#include "window_state_table.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

namespace qx::controls {

namespace {

struct Header : StateLifetime {
    HeaderModel items;
    HFONT font = nullptr;
    int tracking = -1;     // item whose divider is being dragged
    int trackOffset = 0;   // mouse x minus the divider x when the drag began
    int trackWidth = 0;    // width the drag has reached
    int pressed = -1;      // item the left button went down on
    int pressX = 0;        // where it went down
    bool dragging = false; // HDS_DRAGDROP: the pressed item is being moved
    bool pressedShown = false;
};

WindowStateTable<Header>& Headers() {
    static WindowStateTable<Header> table;
    return table;
}

int ClientHeight(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc.bottom;
}

HDHITTESTINFO HitTest(HWND hwnd, const Header& header, POINT pt) {
    RECT client;
    GetClientRect(hwnd, &client);
    return HitTestHeader(header.items, client, pt);
}

void Describe(const Header& header, size_t index, HDITEMA& out) {
    const HeaderItem& item = header.items.Item(index);
    out.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE | HDI_ORDER;
    out.cxy = item.width;
    out.fmt = item.format;
    out.lParam = item.param;
    out.hbm = item.bitmap;
    out.iImage = item.image;
    out.iOrder = header.items.OrderOf(index);
}

LRESULT Notify(HWND hwnd, UINT code, int index, int button, HDITEMA* item) {
    NMHEADERA nm{};
    nm.iItem = index;
    nm.iButton = button;
    nm.pitem = item;
    return SendNotify(hwnd, code, &nm.hdr);
}

// Applies the fields of `in` to item `index` between HDN_ITEMCHANGINGA (the parent may refuse)
// and HDN_ITEMCHANGEDA. Returns false for a bad index or a refusal.
bool ChangeItem(HWND hwnd, Header& header, int index, const HDITEMA& in) {
    if (index < 0 || !header.items.Valid(static_cast<size_t>(index))) {
        return false;
    }
    HDITEMA copy = in;
    if (Notify(hwnd, HDN_ITEMCHANGINGA, index, 0, &copy) != 0) {
        return false;
    }
    if (!header.items.Valid(static_cast<size_t>(index))) {
        return false;
    }
    HeaderItem& item = header.items.Item(static_cast<size_t>(index));
    if (in.mask & HDI_WIDTH) {
        item.width = std::max(0, in.cxy);
    }
    if (in.mask & HDI_TEXT) {
        item.text = (in.pszText == nullptr || in.pszText == LPSTR_TEXTCALLBACKA) ? std::string()
                                                                                 : in.pszText;
    }
    if (in.mask & HDI_FORMAT) {
        item.format = in.fmt;
    }
    if (in.mask & HDI_BITMAP) {
        item.bitmap = in.hbm;
    }
    if (in.mask & HDI_LPARAM) {
        item.param = in.lParam;
    }
    if (in.mask & HDI_IMAGE) {
        item.image = in.iImage;
    }
    // An order that names no place among the items leaves the item where it is.
    if (in.mask & HDI_ORDER) {
        header.items.Move(static_cast<size_t>(index), in.iOrder);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    copy = in;
    Notify(hwnd, HDN_ITEMCHANGEDA, index, 0, &copy);
    return true;
}

void ChangeWidth(HWND hwnd, Header& header, int index, int width) {
    HDITEMA change{};
    change.mask = HDI_WIDTH;
    change.cxy = width;
    ChangeItem(hwnd, header, index, change);
}

int InsertItem(HWND hwnd, Header& header, WPARAM position, const HDITEMA* in) {
    if (in == nullptr) {
        return -1;
    }
    HeaderItem item;
    if (in->mask & HDI_WIDTH) {
        item.width = std::max(0, in->cxy);
    }
    if ((in->mask & HDI_TEXT) && in->pszText != nullptr && in->pszText != LPSTR_TEXTCALLBACKA) {
        item.text = in->pszText;
    }
    if (in->mask & HDI_FORMAT) {
        item.format = in->fmt;
    }
    if (in->mask & HDI_BITMAP) {
        item.bitmap = in->hbm;
    }
    if (in->mask & HDI_LPARAM) {
        item.param = in->lParam;
    }
    if (in->mask & HDI_IMAGE) {
        item.image = in->iImage;
    }
    // Without an order of its own the item is shown at the place of its index.
    const size_t at = std::min(static_cast<size_t>(position), header.items.Count());
    const int order = (in->mask & HDI_ORDER) ? in->iOrder : static_cast<int>(at);
    const size_t index = header.items.Insert(at, std::move(item), order);
    InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<int>(index);
}

BOOL GetItem(const Header& header, WPARAM index, HDITEMA* out) {
    if (out == nullptr || !header.items.Valid(index)) {
        return FALSE;
    }
    const HeaderItem& item = header.items.Item(index);
    if (out->mask & HDI_WIDTH) {
        out->cxy = item.width;
    }
    if ((out->mask & HDI_TEXT) && out->pszText != nullptr && out->pszText != LPSTR_TEXTCALLBACKA &&
        out->cchTextMax > 0) {
        CopyText(item.text, out->pszText, static_cast<size_t>(out->cchTextMax));
    }
    if (out->mask & HDI_FORMAT) {
        out->fmt = item.format;
    }
    if (out->mask & HDI_BITMAP) {
        out->hbm = item.bitmap;
    }
    if (out->mask & HDI_LPARAM) {
        out->lParam = item.param;
    }
    if (out->mask & HDI_IMAGE) {
        out->iImage = item.image;
    }
    if (out->mask & HDI_ORDER) {
        out->iOrder = header.items.OrderOf(index);
    }
    return TRUE;
}

int HeaderHeight(HWND hwnd, const Header& header) {
    return LineHeight(hwnd, header.font) + 4;
}

// The place an item dragged to client x lands on: that of the item under x, the first or the
// last one beside the items.
int DropOrder(const Header& header, int x) {
    int order = x < 0 ? 0 : static_cast<int>(header.items.Count()) - 1;
    WalkHeaderItems(header.items, 0, [&](const HeaderItemGeometry& g) {
        if (x >= g.rect.left && x < g.rect.right) {
            order = g.order;
            return false;
        }
        return true;
    });
    return order;
}

void SetPressed(HWND hwnd, Header& header, bool shown) {
    if (header.pressedShown != shown) {
        header.pressedShown = shown;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void OnLeftDown(HWND hwnd, Header& header, POINT pt) {
    const HDHITTESTINFO hit = HitTest(hwnd, header, pt);
    if (hit.flags & HHT_ONDIVIDER) {
        HDITEMA item{};
        Describe(header, static_cast<size_t>(hit.iItem), item);
        if (Notify(hwnd, HDN_BEGINTRACKA, hit.iItem, 0, &item) != 0) {
            return;
        }
        const RECT rc = HeaderItemRect(header.items, static_cast<size_t>(hit.iItem), 0);
        header.tracking = hit.iItem;
        header.trackOffset = pt.x - rc.right;
        header.trackWidth = rc.right - rc.left;
        SetCapture(hwnd);
        return;
    }
    if (hit.flags & HHT_ONHEADER) {
        header.pressed = hit.iItem;
        header.pressX = pt.x;
        header.dragging = false;
        SetPressed(hwnd, header, (GetWindowLongA(hwnd, GWL_STYLE) & HDS_BUTTONS) != 0);
        SetCapture(hwnd);
    }
}

void OnMouseMove(HWND hwnd, Header& header, POINT pt) {
    if (header.tracking >= 0 && header.items.Valid(static_cast<size_t>(header.tracking))) {
        const RECT rc = HeaderItemRect(header.items, static_cast<size_t>(header.tracking), 0);
        const int width = std::max(0, pt.x - header.trackOffset - rc.left);
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        if (Notify(hwnd, HDN_TRACKA, header.tracking, 0, &item) != 0) {
            return;
        }
        header.trackWidth = width;
        if (GetWindowLongA(hwnd, GWL_STYLE) & HDS_FULLDRAG) {
            ChangeWidth(hwnd, header, header.tracking, width);
        }
        return;
    }
    if (header.pressed >= 0 && !header.dragging &&
        (GetWindowLongA(hwnd, GWL_STYLE) & HDS_DRAGDROP) &&
        std::abs(pt.x - header.pressX) > GetSystemMetrics(SM_CXDRAG)) {
        // The parent answering TRUE moves the item itself; the press then ends without a click.
        const int item = header.pressed;
        HDITEMA describe{};
        Describe(header, static_cast<size_t>(item), describe);
        if (Notify(hwnd, HDN_BEGINDRAG, item, 0, &describe) != 0) {
            header.pressed = -1;
            SetPressed(hwnd, header, false);
            return;
        }
        header.dragging = true;
    }
    if (header.dragging) {
        // The moved item keeps its pressed look until it is dropped.
        SetPressed(hwnd, header, true);
        return;
    }
    if (header.pressed >= 0) {
        const HDHITTESTINFO hit = HitTest(hwnd, header, pt);
        const bool buttons = (GetWindowLongA(hwnd, GWL_STYLE) & HDS_BUTTONS) != 0;
        SetPressed(hwnd, header,
                   buttons && (hit.flags & HHT_ONHEADER) && hit.iItem == header.pressed);
    }
}

// Ends a drag or a press. The capture goes first, so that what the parent does on the click
// runs without it; NM_RELEASEDCAPTURE comes last. A moved item is placed unless the parent
// answers TRUE to HDN_ENDDRAG.
void OnLeftUp(HWND hwnd, Header& header, POINT pt) {
    const int tracking = header.tracking;
    const int pressed = header.pressed;
    const bool dragging = header.dragging;
    header.tracking = -1;
    header.pressed = -1;
    header.dragging = false;
    SetPressed(hwnd, header, false);
    const bool captured = GetCapture() == hwnd;
    if (captured) {
        ReleaseCapture();
    }
    if (tracking >= 0 && header.items.Valid(static_cast<size_t>(tracking))) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        item.cxy = header.trackWidth;
        Notify(hwnd, HDN_ENDTRACKA, tracking, 0, &item);
        if (header.items.Valid(static_cast<size_t>(tracking)) &&
            header.items.Item(static_cast<size_t>(tracking)).width != header.trackWidth) {
            ChangeWidth(hwnd, header, tracking, header.trackWidth);
        }
    } else if (dragging && header.items.Valid(static_cast<size_t>(pressed))) {
        HDITEMA item{};
        item.mask = HDI_ORDER;
        item.iOrder = DropOrder(header, pt.x);
        if (Notify(hwnd, HDN_ENDDRAG, pressed, 0, &item) == 0 &&
            header.items.Valid(static_cast<size_t>(pressed)) &&
            item.iOrder != header.items.OrderOf(static_cast<size_t>(pressed))) {
            ChangeItem(hwnd, header, pressed, item);
        }
    } else if (pressed >= 0) {
        const HDHITTESTINFO hit = HitTest(hwnd, header, pt);
        if ((hit.flags & HHT_ONHEADER) && hit.iItem == pressed) {
            Notify(hwnd, HDN_ITEMCLICKA, pressed, 0, nullptr);
        }
    }
    if (captured) {
        SendSimpleNotify(hwnd, NM_RELEASEDCAPTURE);
    }
}

LRESULT OnHeaderMessage(HWND hwnd, Header& header, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case HDM_GETITEMCOUNT:
        return static_cast<LRESULT>(header.items.Count());
    case HDM_INSERTITEMA:
        return InsertItem(hwnd, header, wParam, reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_DELETEITEM:
        if (!header.items.Valid(wParam) || header.tracking >= 0) {
            return FALSE;
        }
        header.items.Erase(wParam);
        header.pressed = -1;
        header.dragging = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case HDM_GETITEMA:
        return GetItem(header, wParam, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA: {
        const auto* in = reinterpret_cast<const HDITEMA*>(lParam);
        return in != nullptr && ChangeItem(hwnd, header, static_cast<int>(wParam), *in);
    }
    case HDM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (rc == nullptr || !header.items.Valid(wParam)) {
            return FALSE;
        }
        *rc = HeaderItemRect(header.items, wParam, ClientHeight(hwnd));
        return TRUE;
    }
    case HDM_ORDERTOINDEX: {
        // A place outside the items is answered unchanged.
        const std::vector<int>& order = header.items.Order();
        return wParam < order.size() ? order[wParam] : static_cast<LRESULT>(wParam);
    }
    case HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        const std::vector<int>& order = header.items.Order();
        if (out == nullptr || wParam != order.size()) {
            return FALSE;
        }
        std::copy(order.begin(), order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY:
        if (!header.items.SetOrder(reinterpret_cast<const int*>(lParam), wParam)) {
            return FALSE;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (info == nullptr) {
            return -1;
        }
        const HDHITTESTINFO hit = HitTest(hwnd, header, info->pt);
        info->flags = hit.flags;
        info->iItem = hit.iItem;
        return hit.iItem;
    }
    case HDM_LAYOUT: {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (layout == nullptr || layout->prc == nullptr || layout->pwpos == nullptr) {
            return FALSE;
        }
        const bool hidden = (GetWindowLongA(hwnd, GWL_STYLE) & HDS_HIDDEN) != 0;
        const int height = hidden ? 0 : HeaderHeight(hwnd, header);
        WINDOWPOS& pos = *layout->pwpos;
        pos.hwnd = hwnd;
        pos.hwndInsertAfter = nullptr;
        pos.x = layout->prc->left;
        pos.y = layout->prc->top;
        pos.cx = layout->prc->right - layout->prc->left;
        pos.cy = height;
        pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        layout->prc->top += height;
        return TRUE;
    }
    default:
        return 0;
    }
}

} // namespace

int HeaderItemCount(HWND hwnd) {
    const Header* header = Headers().Find(hwnd);
    return header != nullptr ? static_cast<int>(header->items.Count()) : 0;
}

LRESULT CALLBACK HeaderWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlCall<Header> call(Headers(), hwnd, message, wParam, lParam);
    if (call.Answered()) {
        return call.Result();
    }
    Header* header = &*call;
    if (message >= HDM_FIRST && message < HDM_FIRST + 0x100) {
        return OnHeaderMessage(hwnd, *header, message, wParam, lParam);
    }
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_SETFONT:
        header->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(header->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLeftDown(hwnd, *header, pt);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, *header, pt);
        return 0;
    case WM_LBUTTONUP:
        OnLeftUp(hwnd, *header, pt);
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd) {
            header->tracking = -1;
            header->pressed = -1;
            header->dragging = false;
            SetPressed(hwnd, *header, false);
        }
        return 0;
    case WM_RBUTTONUP:
        // A right click is no item click: NM_RCLICK alone.
        SendSimpleNotify(hwnd, NM_RCLICK);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(hwnd, &client);
        const int pressed = header->pressedShown ? header->pressed : -1;
        if (message == WM_PRINTCLIENT || wParam != 0) {
            HDC hdc = reinterpret_cast<HDC>(wParam);
            HGDIOBJ old = header->font ? SelectObject(hdc, header->font) : nullptr;
            PaintHeader(hwnd, hdc, client, header->items, pressed);
            if (old != nullptr) {
                SelectObject(hdc, old);
            }
            return 0;
        }
        PaintScope paint(hwnd, header->font);
        if (paint.Dc() != nullptr) {
            PaintHeader(hwnd, paint.Dc(), client, header->items, pressed);
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace qx::controls
