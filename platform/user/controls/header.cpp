// The header control: its items, hit-testing, divider tracking and clicks.
#include "header.h"

#include "commctrl_notify.h"
#include "control_support.h"
#include "header_paint.h"
#include "control_lifetime.h"
#include "window_state_table.h"

#include <commctrl.h>

#include <algorithm>

namespace qx::controls {

namespace {

// Half the width of the zone around a divider where the mouse grabs it.
constexpr int kDividerGrip = 4;

// State of one header window. A left press sets either tracking or pressed, depending on whether
// it hit a divider or an item; release and loss of capture set both back to -1. Both are indexes
// into items, so they have to be checked again after anything that may remove items.
struct Header {
    int useCount = 0;       // calls of the window procedure still running
    bool destroyed = false; // the window is gone; the last running call drops the state
    std::vector<HeaderItem> items;
    HFONT font = nullptr;
    int tracking = -1;   // item whose divider is being dragged
    int trackOffset = 0; // mouse x minus the divider x when the drag began
    int trackWidth = 0;  // width the drag has reached
    int pressed = -1;    // item the left button went down on
    bool pressedShown = false;
};

// One table serves all header windows, and is constructed on first use.
WindowStateTable<Header>& Headers() {
    static WindowStateTable<Header> table;
    return table;
}

int ClientHeight(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc.bottom;
}

// Outside the client area the flags may combine, such as HHT_TOLEFT with HHT_ABOVE for (-1, -1),
// and iItem stays -1. Inside it, dividers are tried first, then items.
HDHITTESTINFO HitTest(HWND hwnd, const Header& header, POINT pt) {
    HDHITTESTINFO info{};
    info.pt = pt;
    info.iItem = -1;
    RECT client;
    GetClientRect(hwnd, &client);
    UINT outside = 0;
    if (pt.x < 0) {
        outside |= HHT_TOLEFT;
    } else if (pt.x >= client.right) {
        outside |= HHT_TORIGHT;
    }
    if (pt.y < 0) {
        outside |= HHT_ABOVE;
    } else if (pt.y >= client.bottom) {
        outside |= HHT_BELOW;
    }
    if (outside != 0) {
        info.flags = outside;
        return info;
    }
    // A divider wins over the items beside it; of two close dividers the later one, so that
    // an item dragged down to no width can be widened again.
    int left = 0;
    // The loop runs on after a match so that the last one counts. With widths 50, 0 and 30, the
    // dividers lie at 50, 50 and 80; x = 48 matches the first two and answers item 1, the one
    // without width.
    for (size_t i = 0; i < header.items.size(); ++i) {
        const int right = left + header.items[i].width;
        if (pt.x >= right - kDividerGrip && pt.x < right + kDividerGrip) {
            info.flags = HHT_ONDIVIDER;
            info.iItem = static_cast<int>(i);
        }
        left = right;
    }
    if (info.iItem >= 0) {
        return info;
    }
    // Left edges are inclusive and right edges exclusive, so neighbours don't overlap and an item
    // of width 0 can't match here.
    left = 0;
    for (size_t i = 0; i < header.items.size(); ++i) {
        const int right = left + header.items[i].width;
        if (pt.x >= left && pt.x < right) {
            info.flags = HHT_ONHEADER;
            info.iItem = static_cast<int>(i);
            return info;
        }
        left = right;
    }
    info.flags = HHT_NOWHERE;
    return info;
}

// Fills in everything but the text; HDI_TEXT is left out of the mask to tell the receiver that
// pszText holds nothing.
void Describe(const HeaderItem& item, HDITEMA& out) {
    out.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE | HDI_ORDER;
    out.cxy = item.width;
    out.fmt = item.format;
    out.lParam = item.param;
    out.hbm = item.bitmap;
    out.iImage = item.image;
    out.iOrder = item.order;
}

// Returns the parent's answer, which callers read as a refusal when it isn't 0. The header is the
// first member of NMHEADERA, so its address serves for the whole structure. The item pointer
// refers to the caller's local and is good just for the duration of the call.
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
    if (index < 0 || static_cast<size_t>(index) >= header.items.size()) {
        return false;
    }
    // The parent gets a copy, so whatever it writes there doesn't alter the values applied below.
    HDITEMA copy = in;
    if (Notify(hwnd, HDN_ITEMCHANGINGA, index, 0, &copy) != 0) {
        return false;
    }
    // The parent may have deleted items while handling the notification. The index is checked
    // again, and the reference is taken after that, since erasing invalidates references into the
    // vector.
    if (static_cast<size_t>(index) >= header.items.size()) {
        return false;
    }
    HeaderItem& item = header.items[static_cast<size_t>(index)];
    if (in.mask & HDI_WIDTH) {
        item.width = std::max(0, in.cxy);
    }
    if (in.mask & HDI_TEXT) {
        // LPSTR_TEXTCALLBACKA is a marker value, not a readable string, so it must be caught
        // before the assignment; it is stored as empty text, as null is.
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
    if (in.mask & HDI_ORDER) {
        item.order = in.iOrder;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // Copied afresh, because the parent may have written into the first copy.
    copy = in;
    Notify(hwnd, HDN_ITEMCHANGEDA, index, 0, &copy);
    return true;
}

// Goes through ChangeItem so that the parent is asked and told as for HDM_SETITEMA. A refusal
// simply leaves the old width.
void ChangeWidth(HWND hwnd, Header& header, int index, int width) {
    HDITEMA change{};
    change.mask = HDI_WIDTH;
    change.cxy = width;
    ChangeItem(hwnd, header, index, change);
}

// Answers the new item's index, or -1 for a null description. Fields whose mask bit is missing
// keep the defaults of HeaderItem. Unlike a change, an insertion sends no notification.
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
    // A position past the end appends: with 3 items, position 99 gives index 3. A negative
    // position arrives as a huge unsigned value and appends too.
    const size_t index = std::min(static_cast<size_t>(position), header.items.size());
    item.order = static_cast<int>(index);
    header.items.insert(header.items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<int>(index);
}

// Writes just the fields named in the caller's mask. Text goes into the caller's buffer; without a
// usable buffer it is skipped, and the answer is still TRUE.
BOOL GetItem(const Header& header, WPARAM index, HDITEMA* out) {
    if (out == nullptr || index >= header.items.size()) {
        return FALSE;
    }
    const HeaderItem& item = header.items[index];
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
        out->iOrder = item.order;
    }
    return TRUE;
}

int HeaderHeight(HWND hwnd, const Header& header) {
    return LineHeight(hwnd, header.font) + 4;
}

// Repaints on a real change alone, so that mouse moves during a held press don't redraw the header
// each time.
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
        Describe(header.items[static_cast<size_t>(hit.iItem)], item);
        // A nonzero answer refuses the drag, before any drag state is set or the mouse captured.
        if (Notify(hwnd, HDN_BEGINTRACKA, hit.iItem, 0, &item) != 0) {
            return;
        }
        // Height 0 will do, as just the left and right edges are used.
        const RECT rc = HeaderItemRect(header.items, static_cast<size_t>(hit.iItem), 0);
        header.tracking = hit.iItem;
        // Remembers how far from the divider the grab was, so that it doesn't jump to the mouse:
        // pressed at 103 with the divider at 100, the offset is 3, and a move to 123 puts the
        // divider at 120. Starting trackWidth at the current width makes a release without a move
        // change nothing.
        header.trackOffset = pt.x - rc.right;
        header.trackWidth = rc.right - rc.left;
        SetCapture(hwnd);
        return;
    }
    if (hit.flags & HHT_ONHEADER) {
        // Recorded with or without HDS_BUTTONS, because clicks are reported either way; the style
        // governs just the pressed look. The capture brings the release here even when it happens
        // outside the window.
        header.pressed = hit.iItem;
        SetPressed(hwnd, header, (GetWindowLongA(hwnd, GWL_STYLE) & HDS_BUTTONS) != 0);
        SetCapture(hwnd);
    }
}

void OnMouseMove(HWND hwnd, Header& header, POINT pt) {
    if (header.tracking >= 0 && static_cast<size_t>(header.tracking) < header.items.size()) {
        const RECT rc = HeaderItemRect(header.items, static_cast<size_t>(header.tracking), 0);
        // With the item's left edge at 40 and an offset of 3, x = 123 gives width 80; x = 20 would
        // give -23 and is held at 0.
        const int width = std::max(0, pt.x - header.trackOffset - rc.left);
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        // A refused step leaves trackWidth at the last accepted width, but the drag goes on with
        // the next move.
        if (Notify(hwnd, HDN_TRACKA, header.tracking, 0, &item) != 0) {
            return;
        }
        header.trackWidth = width;
        if (GetWindowLongA(hwnd, GWL_STYLE) & HDS_FULLDRAG) {
            // If the parent took the capture away during HDN_TRACKA, tracking is -1 by now, and
            // ChangeItem rejects that index.
            ChangeWidth(hwnd, header, header.tracking, width);
        }
        return;
    }
    if (header.pressed >= 0) {
        const HDHITTESTINFO hit = HitTest(hwnd, header, pt);
        const bool buttons = (GetWindowLongA(hwnd, GWL_STYLE) & HDS_BUTTONS) != 0;
        // Leaving the item lifts the pressed look and coming back restores it, while pressed
        // itself stays. The grip zone of a divider counts as off the item.
        SetPressed(hwnd, header,
                   buttons && (hit.flags & HHT_ONHEADER) && hit.iItem == header.pressed);
    }
}

// Ends a drag or a press. The capture goes first, so that what the parent does on the click
// runs without it; NM_RELEASEDCAPTURE comes last.
void OnLeftUp(HWND hwnd, Header& header, POINT pt) {
    // Taken into locals and cleared first, because ReleaseCapture sends WM_CAPTURECHANGED straight
    // back into this window procedure, which resets the same fields.
    const int tracking = header.tracking;
    const int pressed = header.pressed;
    header.tracking = -1;
    header.pressed = -1;
    SetPressed(hwnd, header, false);
    // Noted before the release, since GetCapture can no longer tell afterwards; NM_RELEASEDCAPTURE
    // below depends on it.
    const bool captured = GetCapture() == hwnd;
    if (captured) {
        ReleaseCapture();
    }
    if (tracking >= 0 && static_cast<size_t>(tracking) < header.items.size()) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        item.cxy = header.trackWidth;
        Notify(hwnd, HDN_ENDTRACKA, tracking, 0, &item);
        // The index is checked again because the parent may delete items during HDN_ENDTRACKA.
        // With HDS_FULLDRAG the width usually matches already, and no second pair of change
        // notifications goes out.
        if (static_cast<size_t>(tracking) < header.items.size() &&
            header.items[static_cast<size_t>(tracking)].width != header.trackWidth) {
            ChangeWidth(hwnd, header, tracking, header.trackWidth);
        }
    } else if (pressed >= 0) {
        const HDHITTESTINFO hit = HitTest(hwnd, header, pt);
        // Releasing on another item, or in a divider's grip zone, sends no click.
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
        return static_cast<LRESULT>(header.items.size());
    case HDM_INSERTITEMA:
        return InsertItem(hwnd, header, wParam, reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_DELETEITEM:
        // Refused during a drag, because erasing shifts the later items and the tracked index
        // could then mean another one.
        if (wParam >= header.items.size() || header.tracking >= 0) {
            return FALSE;
        }
        header.items.erase(header.items.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Indexes may have moved, so a press in progress is dropped and its release sends no
        // click.
        header.pressed = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case HDM_GETITEMA:
        return GetItem(header, wParam, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA: {
        const auto* in = reinterpret_cast<const HDITEMA*>(lParam);
        // A null description or a refusal by the parent answers FALSE; a negative index is turned
        // away by ChangeItem.
        return in != nullptr && ChangeItem(hwnd, header, static_cast<int>(wParam), *in);
    }
    case HDM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (rc == nullptr || wParam >= header.items.size()) {
            return FALSE;
        }
        *rc = HeaderItemRect(header.items, wParam, ClientHeight(hwnd));
        return TRUE;
    }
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
        // A hidden header still gets a position, with height 0, so the whole rectangle is left to
        // the content below.
        const int height = hidden ? 0 : HeaderHeight(hwnd, header);
        WINDOWPOS& pos = *layout->pwpos;
        pos.hwnd = hwnd;
        pos.hwndInsertAfter = nullptr;
        pos.x = layout->prc->left;
        pos.y = layout->prc->top;
        pos.cx = layout->prc->right - layout->prc->left;
        pos.cy = height;
        pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        // Comes after pos.y has been read from the same field. For a rectangle from (0, 0) to
        // (300, 200) and height 20, the header gets 300 by 20 at the top and the caller's
        // rectangle then starts at y = 20.
        layout->prc->top += height;
        return TRUE;
    }
    default:
        return 0;
    }
}

} // namespace

// The state is created with WM_NCCREATE and dropped with WM_NCDESTROY; messages outside that span
// go to DefWindowProcA. Within it, HDM messages go to OnHeaderMessage, and mouse, font and paint
// messages are handled here.
LRESULT CALLBACK HeaderWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        if (Headers().Create(hwnd) == nullptr) {
            // FALSE from WM_NCCREATE makes the window's creation fail, so no header starts out
            // without its state.
            return FALSE;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        DropState(Headers(), hwnd);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    Header* header = Headers().Find(hwnd);
    if (header == nullptr) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    // Marks the state as in use until this call returns. The parent may destroy the window while
    // handling a notification, and the handlers still use the reference afterwards.
    StateUse use(Headers(), hwnd, *header);
    if (message >= HDM_FIRST && message < HDM_FIRST + 0x100) {
        return OnHeaderMessage(hwnd, *header, message, wParam, lParam);
    }
    // Computed for every message but meaningful just for mouse ones. The signed macros matter:
    // with the mouse captured, coordinates left of or above the window are negative.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_SETFONT:
        // The handle is stored without taking ownership; the header never deletes it.
        header->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(header->font);
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; handling it as a press lets it
    // start a drag or a click as well.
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
        // Losing the capture to another window, or to none, abandons the drag or press without
        // HDN_ENDTRACKA or a click. Widths already applied by HDS_FULLDRAG stay.
        if (reinterpret_cast<HWND>(lParam) != hwnd) {
            header->tracking = -1;
            header->pressed = -1;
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
        // Reports the background as erased, so that nothing is filled ahead of WM_PAINT.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(hwnd, &client);
        const int pressed = header->pressedShown ? header->pressed : -1;
        // Here the caller supplies the DC in wParam, also for a WM_PAINT that carries one, so
        // PaintScope is not used. The previous font is selected back because the DC belongs to the
        // caller.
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
