// Message boxes: a modal dialog with the text and the buttons of its type.
#include "dialog.h"
#include "messagebox_icon.h"

#include <qx/winctrl.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qx::user;

namespace {

// The id is both the button's control id and the value MessageBoxA returns for it. The label
// points at a constant string and is not owned.
struct Choice {
    int id;
    const char* label;
};

// Lives on the stack of MessageBoxA while the box runs; the dialog procedure reaches it through
// DWLP_USER.
struct MessageBoxInfo {
    std::vector<Choice> choices;
    // Index into `choices`, kept in range by MessageBoxA, as WM_INITDIALOG uses it unchecked.
    int defaultIndex = 0;
    bool hasCancel = false;
    bool okOnly = false;
    UINT icon = 0; // the MB_ICON* bits, 0 for none
};

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20; // the SS_ICON static that shows the box's icon
constexpr int kMargin = 11;
constexpr int kGap = 6;
constexpr int kIconGap = 12;

// The button captions in one user-interface language.
struct Labels {
    // Both tables below are filled by position, so a field added or moved here must be added or
    // moved in each of them.
    const char* error; // the caption of a box given none
    const char* ok;
    const char* cancel;
    const char* abort;
    const char* retry;
    const char* ignore;
    const char* yes;
    const char* no;
    const char* tryAgain;
    const char* resume;
};

constexpr Labels kEnglish{"Error",   "OK",   "Cancel", "&Abort",     "&Retry",
                          "&Ignore", "&Yes", "&No",    "&Try Again", "&Continue"};
// The accented letters are UTF-8 bytes. The last caption is split in two because a hex escape
// takes every hex digit that follows, and would swallow the "bb".
constexpr Labels kHungarian{"Hiba",
                            "OK",
                            "M\xc3\xa9gse",
                            "&Megszak\xc3\xadt\xc3\xa1s",
                            "&\xc3\x9ajra",
                            "&Kihagy\xc3\xa1s",
                            "&Igen",
                            "&Nem",
                            "&\xc3\x9ajra",
                            "&Tov\xc3\xa1"
                            "bb"};

// The captions of the calling thread's user-interface language: Hungarian, else English.
const Labels& CurrentLabels() {
    return PRIMARYLANGID(GetThreadUILanguage()) == LANG_HUNGARIAN ? kHungarian : kEnglish;
}

// The platform's icon that an MB_ICON* style names.
LPCSTR IconName(UINT icon) {
    switch (icon & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    default:
        return IDI_ASTERISK;
    }
}

// The order here is the order on the screen from left to right, and the one defaultIndex counts
// in. An unknown type gives an empty list, which MessageBoxA turns into an error.
std::vector<Choice> ChoicesOf(UINT type) {
    const Labels& l = CurrentLabels();
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return {{IDOK, l.ok}};
    case MB_OKCANCEL:
        return {{IDOK, l.ok}, {IDCANCEL, l.cancel}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, l.abort}, {IDRETRY, l.retry}, {IDIGNORE, l.ignore}};
    case MB_YESNOCANCEL:
        return {{IDYES, l.yes}, {IDNO, l.no}, {IDCANCEL, l.cancel}};
    case MB_YESNO:
        return {{IDYES, l.yes}, {IDNO, l.no}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, l.retry}, {IDCANCEL, l.cancel}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, l.cancel}, {IDTRYAGAIN, l.tryAgain}, {IDCONTINUE, l.resume}};
    default:
        return {};
    }
}

// Lays the icon, the text and the buttons out in pixels, sizes the box to them and centres it
// over its owner (or the screen).
void Layout(HWND box, MessageBoxInfo& info) {
    // The id is narrowed to a signed 16-bit value first, so 0xFFFF is looked up as -1.
    HWND text = GetDlgItem(box, static_cast<int>(static_cast<short>(kTextId)));
    // The button size is in dialog units, which MapDialogRect turns into pixels by the box's font,
    // so buttons grow with it.
    RECT button{0, 0, 50, 14};
    MapDialogRect(box, &button);
    int bw = button.right, bh = button.bottom;
    // Text wraps at three quarters of the screen, 768 pixels on a screen of 1024. DT_CALCRECT
    // draws nothing; it sets the rectangle to the size the text needs.
    RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 4, 0};
    if (text) {
        char buffer[4096];
        int n = GetWindowTextA(text, buffer, sizeof buffer);
        // Measuring needs a device context with the box's own font selected, or the size would be
        // that of another font. The old font goes back before the context is deleted.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
        DrawTextA(dc, buffer, n, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    const int iconWidth = info.icon ? kMessageBoxIconSize + kIconGap : 0;
    const int bodyHeight = std::max<int>(textRect.bottom, info.icon ? kMessageBoxIconSize : 0);
    int count = static_cast<int>(info.choices.size());
    // Gaps lie only between buttons: three of 75 pixels take 3 * 75 + 2 * 6 = 237, so the client
    // area is at least 259 wide with its margins.
    int buttonsWidth = count * bw + (count - 1) * kGap;
    int width = std::max<int>(iconWidth + textRect.right + 2 * kMargin, buttonsWidth + 2 * kMargin);
    // Without an icon, a text 13 high and buttons of 23 give 11 + 13 + 11 + 23 + 11 = 69, and the
    // buttons start at 69 - 11 - 23 = 35.
    int height = kMargin + bodyHeight + kMargin + bh + kMargin;
    if (HWND icon = GetDlgItem(box, kIconId))
        MoveWindow(icon, kMargin, kMargin, kMessageBoxIconSize, kMessageBoxIconSize, FALSE);
    // A text shorter than the icon stands beside its middle.
    if (text)
        MoveWindow(text, kMargin + iconWidth, kMargin + (bodyHeight - textRect.bottom) / 2,
                   textRect.right + 1, textRect.bottom, FALSE);
    int x = (width - buttonsWidth) / 2, y = height - kMargin - bh;
    for (const Choice& c : info.choices) {
        MoveWindow(GetDlgItem(box, c.id), x, y, bw, bh, FALSE);
        x += bw + kGap;
    }
    // Width and height so far are those of the client area; the caption and frame are added around
    // it, which is why the outer size is taken as differences.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(box, GWL_EXSTYLE)));
    int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND owner = GetWindow(box, GW_OWNER))
        GetWindowRect(owner, &area);
    // Held at 0 so the caption stays reachable: a box 300 wide over an owner 100 wide at x 10
    // would start at -90.
    int left = std::max(0, area.left + (area.right - area.left - fw) / 2);
    int top = std::max(0, area.top + (area.bottom - area.top - fh) / 2);
    SetWindowPos(box, nullptr, left, top, fw, fh, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, so a WM_COMMAND that comes earlier is left
    // alone.
    auto* info = reinterpret_cast<MessageBoxInfo*>(GetWindowLongPtrA(box, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        info = reinterpret_cast<MessageBoxInfo*>(lParam);
        SetWindowLongPtrA(box, DWLP_USER, lParam);
        if (info->icon)
            SendDlgItemMessageA(box, kIconId, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconA(nullptr, IconName(info->icon))),
                                0);
        // The layout waits until now because it needs the created controls and the font of the
        // box.
        Layout(box, *info);
        HWND def = GetDlgItem(box, info->choices[static_cast<size_t>(info->defaultIndex)].id);
        SendMessageA(box, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(def)), 0);
        DialogSetFocus(box, def);
        // FALSE tells the dialog manager that the focus has been set here; TRUE would let it
        // choose the control itself.
        return FALSE;
    }
    case WM_COMMAND: {
        if (!info)
            return FALSE;
        int id = LOWORD(wParam);
        // Escape and the close box mean Cancel, or OK where OK is the only answer; a box
        // without either ignores them.
        if (id == IDCANCEL && !info->hasCancel) {
            if (info->okOnly)
                EndDialog(box, IDOK);
            return TRUE;
        }
        // Only the ids of the box's own buttons end it; a command from another control is reported
        // as not handled.
        for (const Choice& c : info->choices)
            if (c.id == id) {
                EndDialog(box, id);
                return TRUE;
            }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

// Returns the id of the button chosen, or 0 when the box could not be shown.
QXAPI int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    MessageBoxInfo info;
    info.choices = ChoicesOf(type);
    if (info.choices.empty()) {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    int count = static_cast<int>(info.choices.size());
    // MB_DEFBUTTON2 and 3 name the second and third buttons; one the box lacks leaves the first.
    const int chosen = static_cast<int>((type & MB_DEFMASK) >> 8);
    // MB_DEFBUTTON2 shifts down to 1 and MB_DEFBUTTON3 to 2. With MB_OK there is one button, so
    // MB_DEFBUTTON2 falls back to index 0.
    info.defaultIndex = chosen < count ? chosen : 0;
    info.okOnly = (type & MB_TYPEMASK) == MB_OK;
    for (const Choice& c : info.choices)
        info.hasCancel |= c.id == IDCANCEL;
    info.icon = HasMessageBoxIcon(type) ? (type & MB_ICONMASK) : 0;

    qx::DialogTemplate tpl;
    // No positions or sizes are given in the template; Layout sets them all before the box is
    // used.
    tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    // Only a null caption gets the default; an empty one stays empty.
    tpl.title = caption ? caption : CurrentLabels().error;
    tpl.hasFont = true;
    tpl.pointSize = 8;
    tpl.weight = FW_NORMAL;
    tpl.faceName = "MS Sans Serif";
    qx::DialogItemTemplate label;
    // SS_NOPREFIX shows an ampersand in the text as it is, matching the DT_NOPREFIX that Layout
    // measures with.
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    label.id = kTextId;
    label.className = "Static";
    label.text = text ? text : "";
    tpl.items.push_back(label);
    if (info.icon) {
        qx::DialogItemTemplate icon;
        icon.style = WS_CHILD | WS_VISIBLE | SS_ICON;
        icon.id = kIconId;
        icon.className = "Static";
        tpl.items.push_back(icon);
    }
    for (int i = 0; i < count; ++i) {
        qx::DialogItemTemplate b;
        // WS_GROUP on the first button alone puts all the buttons in one group, within which the
        // arrow keys move.
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (i == info.defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        b.id = static_cast<DWORD>(info.choices[static_cast<size_t>(i)].id);
        b.className = "Button";
        b.text = info.choices[static_cast<size_t>(i)].label;
        tpl.items.push_back(b);
    }
    // The box sounds its kind as it comes up.
    MessageBeep(type & MB_ICONMASK);
    // The call returns only when the box has closed, so passing the address of the local `info` is
    // sound. A negative result, meaning no box ran, becomes the 0 that callers expect for failure.
    INT_PTR result = RunModal(nullptr, tpl, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&info));
    return result < 0 ? 0 : static_cast<int>(result);
}
