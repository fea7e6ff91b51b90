// Dialogs from templates: the dialog window, its font and base units, its controls, the modal
// loop, and the dialog item helpers.
#include "dialog.h"

#include <qx/winctrl.h>
#include <qx/winres.h>

#include "casefold.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

using namespace qx::user;

namespace {

// Templates handed over as a bare pointer carry no size; this bounds how far their reader may
// look. A well-formed template ends long before.
constexpr size_t kIndirectTemplateLimit = 0x10000;

// FontBaseUnits relies on there being exactly 52 letters, both for the length it passes and for
// its divisor.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The dialog base units of a font: the average width of the alphabet and the line height.
bool FontBaseUnits(HFONT font, int& cx, int& cy) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    // Without a font, the one already selected in the new DC is measured.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    TEXTMETRICA tm{};
    bool ok = GetTextExtentPoint32A(dc, kAlphabet, 52, &size) && GetTextMetricsA(dc, &tm);
    // The font is deselected before the DC goes, so its owner can delete it later.
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    if (!ok || size.cx <= 0 || tm.tmHeight <= 0)
        return false;
    // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it: 338
    // pixels give 13 and then 7, while 312 give 12 and then 6.
    cx = (size.cx / 26 + 1) / 2;
    cy = tm.tmHeight;
    return true;
}

// Measuring the font is the costliest step of making a dialog, and every dialog made from a
// template asks for the same font again: the units of each font description are kept.
bool TemplateFontBaseUnits(const LOGFONTA& lf, HFONT font, int& cx, int& cy) {
    using Key = std::tuple<LONG, LONG, BYTE, BYTE, std::string>;
    static std::mutex mutex;
    static auto* known = new std::map<Key, std::pair<int, int>>; // never destroyed
    // The key is the description and not the handle, because each dialog creates a new font and
    // its handle would not identify the same face again.
    Key key{lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfCharSet, lf.lfFaceName};
    {
        std::lock_guard lock(mutex);
        if (auto it = known->find(key); it != known->end()) {
            std::tie(cx, cy) = it->second;
            return true;
        }
    }
    // Measuring happens outside the lock, so two threads may measure the same font; emplace then
    // keeps the first entry. A failure is not stored, and the next dialog tries again.
    if (!FontBaseUnits(font, cx, cy))
        return false;
    std::lock_guard lock(mutex);
    known->emplace(std::move(key), std::make_pair(cx, cy));
    return true;
}

bool IsButtonClass(const std::string& name) {
    return qx::text::EqualsFolded(name, "Button");
}

// Reads a dialog word from the window's extra bytes when they are large enough to hold it, and
// from its DialogState otherwise. In the second case every index other than DWLP_DLGPROC reads the
// message result. An unknown window, or one with neither store, gives 0.
LONG_PTR DialogWord(HWND hwnd, int index) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        // The word is copied bytewise because the extra bytes promise no alignment at this offset.
        memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    if (!w->dialog)
        return 0;
    return index == DWLP_DLGPROC ? reinterpret_cast<LONG_PTR>(w->dialog->proc)
                                 : w->dialog->msgResult;
}

// Must choose between the two stores by the same test as DialogWord, or a value written here would
// not be read back.
void SetDialogWord(HWND hwnd, int index, LONG_PTR value) {
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w)
        return;
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        memcpy(w->extra.data() + index, &value, sizeof value);
        return;
    }
    if (!w->dialog)
        return;
    if (index == DWLP_DLGPROC)
        w->dialog->proc = reinterpret_cast<DLGPROC>(value);
    else
        w->dialog->msgResult = value;
}

// A dialog that no longer exists counts as ended.
bool Ended(HWND dlg) {
    Guard g(Lock());
    DialogState* d = DialogOf(dlg);
    return !d || d->ended;
}

// The key whose press ended this thread's last modal loop, while it may still be held. Its
// repeats and its release belong to the keystroke that loop took, so the next loop lets them
// pass unseen; a new press of the key is its own again.
thread_local UINT t_spentKey = 0;

bool IsKeyDown(const MSG& msg) {
    return msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
}

bool IsKeyUp(const MSG& msg) {
    return msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
}

// Whether `msg` is the rest of the spent keystroke, to be dropped.
bool RestOfSpentKeystroke(const MSG& msg) {
    if (!t_spentKey || msg.wParam != t_spentKey || !(IsKeyDown(msg) || IsKeyUp(msg)))
        return false;
    const bool repeat = IsKeyDown(msg) && (msg.lParam & (1 << 30));
    if (!repeat)
        t_spentKey = 0; // released, or pressed anew
    return IsKeyUp(msg) || repeat;
}

// A modal loop runs until its dialog is ended or destroyed.
bool LoopDone(HWND dlg, const ModalOutcome& outcome) {
    Guard g(Lock());
    return outcome.ended || !DialogOf(dlg);
}

} // namespace

namespace qx::user {

DLGPROC DialogProcOf(HWND hwnd) {
    return reinterpret_cast<DLGPROC>(DialogWord(hwnd, DWLP_DLGPROC));
}
LRESULT DialogMsgResult(HWND hwnd) {
    return DialogWord(hwnd, DWLP_MSGRESULT);
}
void SetDialogMsgResult(HWND hwnd, LRESULT value) {
    SetDialogWord(hwnd, DWLP_MSGRESULT, value);
}

// Takes no lock itself. Callers hold Lock() for the call and for as long as they use the pointer,
// since the state goes with its window.
DialogState* DialogOf(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->dialog.get() : nullptr;
}

// Makes the dialog hidden, adds its controls, sends WM_INITDIALOG and shows it if it is modeless.
// `modal` is null for a modeless dialog; otherwise it must outlive the dialog's use of it, because
// EndDialog writes through it. Window procedures run at many points and may destroy the dialog, so
// its existence is tested again after them, and nullptr is returned once it is gone.
HWND CreateDialogFromTemplate(HINSTANCE instance, const qx::DialogTemplate& tpl, HWND parent,
                              DLGPROC proc, LPARAM param, ModalOutcome* modal) {
    DWORD style = tpl.style, ex = tpl.exStyle;
    if (style & DS_MODALFRAME)
        ex |= WS_EX_DLGMODALFRAME;
    // A DS_CONTROL dialog is a page inside another one: it loses its caption, and
    // WS_EX_CONTROLPARENT lets tabbing enter its controls.
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        ex |= WS_EX_CONTROLPARENT;
    }
    // 1. The font and the base units it gives.
    HFONT font = nullptr;
    // The system font's units stay in use when the template names no font or its font cannot be
    // made or measured.
    int baseX = LOWORD(GetDialogBaseUnits()), baseY = HIWORD(GetDialogBaseUnits());
    if (tpl.hasFont) {
        LOGFONTA lf{};
        // Points become pixels at 96 per inch, so 8 points give 11. The negative sign asks for
        // character height rather than cell height.
        lf.lfHeight = -MulDiv(tpl.pointSize, 96, 72);
        lf.lfWeight = tpl.weight ? tpl.weight : FW_NORMAL;
        lf.lfItalic = tpl.italic ? 1 : 0;
        lf.lfCharSet = tpl.charset;
        snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", tpl.faceName.c_str());
        font = CreateFontIndirectA(&lf);
        int fx, fy;
        if (font && TemplateFontBaseUnits(lf, font, fx, fy)) {
            baseX = fx;
            baseY = fy;
        }
    }
    // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the
    // base height. With a base of 6 by 13, 50 units across are 75 pixels and 14 down are 23.
    auto px = [&](int du) { return MulDiv(du, baseX, 4); };
    auto py = [&](int du) { return MulDiv(du, baseY, 8); };
    // 2. The dialog window: the template's point is the client area's corner.
    RECT r{0, 0, px(tpl.cx), py(tpl.cy)};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    // AdjustWindowRectEx moves left and top to zero or below by the size of the frame, which
    // shifts the window outwards and leaves the client corner on the template's point.
    int x = px(tpl.x) + r.left, y = py(tpl.y) + r.top;
    int width = r.right - r.left, height = r.bottom - r.top;
    if (!(style & WS_CHILD)) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // An owned dialog is placed from the parent's client corner and centred over the parent's
        // window. With DS_ABSALIGN, or without a parent, both refer to the screen.
        if (parent && !(style & DS_ABSALIGN)) {
            POINT o{0, 0};
            ClientToScreen(parent, &o);
            x += o.x;
            y += o.y;
            GetWindowRect(parent, &area);
        }
        // Centring replaces the template's position: a width of 300 in an area from 0 to 1024
        // starts at 362.
        if (style & DS_CENTER) {
            x = area.left + (area.right - area.left - width) / 2;
            y = area.top + (area.bottom - area.top - height) / 2;
        }
    }
    std::string cls = tpl.className.empty() ? "#32770" : tpl.className;
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run.
    HWND dlg = CreateWindowExA(ex, cls.c_str(), tpl.title.c_str(), style & ~WS_VISIBLE, x, y, width,
                               height, parent, nullptr, instance, nullptr);
    if (!dlg) {
        // No dialog state owns the font yet, so it is deleted here; from the next block on, the
        // state records the ownership.
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    {
        Guard g(Lock());
        Window* w = Find(dlg);
        w->dialog = std::make_unique<DialogState>();
        w->dialog->font = font;
        w->dialog->ownsFont = font != nullptr;
        w->dialog->baseX = baseX;
        w->dialog->baseY = baseY;
        w->dialog->modal = modal;
    }
    SetDialogWord(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font)
        SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // 3. The controls in template order, each with the dialog's font.
    UINT defId = 0;
    for (const auto& item : tpl.items) {
        // Creating a control or setting its font runs window procedures, which may have destroyed
        // the dialog in the previous round.
        if (!IsWindow(dlg))
            return nullptr;
        DWORD cstyle = item.style | WS_CHILD;
        // A plain template has 16-bit ids, where 0xFFFF stands for -1; an extended one carries the
        // full 32 bits.
        int id = tpl.extended ? static_cast<int>(item.id)
                              : (item.id == 0xFFFF ? -1 : static_cast<int>(item.id));
        HWND c = CreateWindowExA(
            item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(),
            item.textIsOrdinal ? "" : item.text.c_str(), cstyle, px(item.x), py(item.y),
            px(item.cx), py(item.cy), dlg, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)),
            instance,
            item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
        if (!c) {
            // DS_NOFAILCREATE leaves out a control that cannot be created; without it the whole
            // dialog is given up.
            if (tpl.style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dlg);
            return nullptr;
        }
        SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first default push button wins. The button type is a number and not a flag, so the
        // masked value is compared: BS_AUTOCHECKBOX is 3 and would pass a test for the bit of
        // BS_DEFPUSHBUTTON, which is 1.
        if (!defId && IsButtonClass(item.className) && (cstyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defId = static_cast<UINT>(id);
    }
    {
        Guard g(Lock());
        if (DialogState* d = DialogOf(dlg))
            d->defId = defId;
    }
    // 4. WM_INITDIALOG, and the focus to the first tab stop when it asks for it.
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    // The dialog procedure may have destroyed the first control or moved it elsewhere, so it is
    // checked again before it gets the focus.
    if (SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first &&
        IsWindow(first) && IsChild(dlg, first))
        DialogSetFocus(dlg, first);
    if (!IsWindow(dlg))
        return nullptr;
    // 5. Shown when the template says so; a modal dialog is shown by its loop.
    if (!modal && (tpl.style & WS_VISIBLE) && !Ended(dlg))
        ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

INT_PTR RunModal(HINSTANCE instance, const qx::DialogTemplate& tpl, HWND parent, DLGPROC proc,
                 LPARAM param) {
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    ModalOutcome outcome;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        outcome.disabledOwner = owner;
    }
    HWND dlg = CreateDialogFromTemplate(instance, tpl, owner, proc, param, &outcome);
    if (dlg && !LoopDone(dlg, outcome))
        ShowWindow(dlg, SW_SHOWNORMAL);
    MSG msg;
    const bool idleMessages = !(tpl.style & DS_NOIDLEMSG);
    // The key last pressed, while its press or the character it typed is what the loop took
    // last: the key that ended the loop, when it ends there.
    UINT pressedKey = 0;
    while (dlg && !LoopDone(dlg, outcome)) {
        // The owner hears that the box waits for the user, so that it can update its state.
        if (idleMessages && owner && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dlg));
            if (LoopDone(dlg, outcome))
                break;
        }
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        if (RestOfSpentKeystroke(msg))
            continue;
        if (IsKeyDown(msg))
            pressedKey = static_cast<UINT>(msg.wParam);
        else if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
            pressedKey = 0;
        if (!IsDialogMessageA(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (pressedKey && GetKeyState(static_cast<int>(pressedKey)) < 0)
        t_spentKey = pressedKey;
    const bool destroyed = dlg && !IsWindow(dlg);
    HWND stillDisabled;
    {
        Guard g(Lock());
        stillDisabled = outcome.disabledOwner;
        outcome.disabledOwner = nullptr;
    }
    if (stillDisabled)
        EnableWindow(stillDisabled, TRUE);
    // A dialog destroyed rather than ended went while its owner was disabled, leaving nothing
    // active: the owner takes the keyboard back.
    if (owner && !GetActiveWindow() && IsWindow(owner) && IsWindowVisible(owner) &&
        IsWindowEnabled(owner))
        SetActiveWindow(owner);
    if (dlg && IsWindow(dlg))
        DestroyWindow(dlg);
    Guard g(Lock());
    if (DialogState* d = DialogOf(dlg))
        d->modal = nullptr; // the outcome goes with this call
    return !dlg || (destroyed && !outcome.ended) ? -1 : outcome.result;
}

} // namespace qx::user

// A missing resource keeps the error set by FindResourceA, while one that cannot be loaded or
// parsed reports ERROR_INVALID_DATA.
static bool LoadTemplate(HINSTANCE instance, LPCSTR name, qx::DialogTemplate& tpl) {
    HRSRC res = FindResourceA(instance, name, RT_DIALOG);
    if (!res)
        return false;
    HGLOBAL data = LoadResource(instance, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    DWORD size = SizeofResource(instance, res);
    if (!bytes || !qx::ParseDialogTemplate(bytes, size, tpl)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

static bool ParseIndirect(LPCDLGTEMPLATEA tpl, qx::DialogTemplate& out) {
    if (!tpl || !qx::ParseDialogTemplate(tpl, kIndirectTemplateLimit, out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

QXAPI HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tpl, HWND parent,
                                             DLGPROC proc, LPARAM param) {
    qx::DialogTemplate t;
    if (!ParseIndirect(tpl, t))
        return nullptr;
    // The null outcome makes the dialog modeless: it is shown at once if the template has
    // WS_VISIBLE, and the caller's own loop serves it.
    return CreateDialogFromTemplate(instance, t, parent, proc, param, nullptr);
}

QXAPI HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                                     LPARAM param) {
    qx::DialogTemplate t;
    if (!LoadTemplate(instance, name, t))
        return nullptr;
    return CreateDialogFromTemplate(instance, t, parent, proc, param, nullptr);
}

QXAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                                     LPARAM param) {
    qx::DialogTemplate t;
    if (!LoadTemplate(instance, name, t))
        return -1;
    return RunModal(instance, t, parent, proc, param);
}

QXAPI INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tpl, HWND parent,
                                             DLGPROC proc, LPARAM param) {
    qx::DialogTemplate t;
    if (!ParseIndirect(tpl, t))
        return -1;
    return RunModal(instance, t, parent, proc, param);
}

// Marks the dialog as ended and hides it, but does not destroy it. For a modal dialog RunModal
// does that once its loop sees the mark; a modeless one has no outcome, so `result` is not kept.
QXAPI BOOL WINAPI EndDialog(HWND dlg, INT_PTR result) {
    HWND owner;
    {
        Guard g(Lock());
        DialogState* d = DialogOf(dlg);
        if (!d) {
            // The error tells a window that is not a dialog from a handle that names no window.
            SetLastError(Find(dlg) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        d->ended = true;
        owner = nullptr;
        if (d->modal) {
            d->modal->ended = true;
            d->modal->result = result;
            owner = d->modal->disabledOwner;
            d->modal->disabledOwner = nullptr;
        }
    }
    // The owner is enabled before the dialog hides so that it becomes active again.
    if (owner)
        EnableWindow(owner, TRUE);
    ShowWindow(dlg, SW_HIDE);
    // The modal loop may be waiting in GetMessageA. This empty message wakes it, so that it tests
    // LoopDone without waiting for other input.
    PostMessageA(dlg, WM_NULL, 0, 0);
    return TRUE;
}

QXAPI BOOL WINAPI MapDialogRect(HWND dlg, LPRECT r) {
    Guard g(Lock());
    DialogState* d = DialogOf(dlg);
    if (!d || !r) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Uses the same scaling as the template's controls, so a mapped rectangle lines up with them.
    r->left = MulDiv(r->left, d->baseX, 4);
    r->right = MulDiv(r->right, d->baseX, 4);
    r->top = MulDiv(r->top, d->baseY, 8);
    r->bottom = MulDiv(r->bottom, d->baseY, 8);
    return TRUE;
}

QXAPI LONG WINAPI GetDialogBaseUnits(void) {
    static LONG units = [] {
        // FontBaseUnits writes its results only on success, so 8 by 16 remains if measuring fails.
        // The units are measured once, on the first call.
        int cx = 8, cy = 16;
        FontBaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), cx, cy);
        return MAKELONG(cx, cy);
    }();
    return units;
}

QXAPI LRESULT WINAPI SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dlg, id);
    return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}

QXAPI BOOL WINAPI SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
    HWND item = GetDlgItem(dlg, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

QXAPI UINT WINAPI GetDlgItemTextA(HWND dlg, int id, LPSTR buffer, int size) {
    // The buffer is emptied first, so a missing control leaves an empty string rather than old
    // contents.
    if (buffer && size > 0)
        buffer[0] = 0;
    HWND item = GetDlgItem(dlg, id);
    return item ? static_cast<UINT>(GetWindowTextA(item, buffer, size)) : 0;
}

QXAPI BOOL WINAPI SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    // The longest number, -2147483648, needs 11 characters and a terminator.
    char text[16];
    if (isSigned)
        snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dlg, id, text);
}

QXAPI UINT WINAPI GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
    char text[32];
    // Set to FALSE first, so each early return reports a failed conversion; a returned 0 alone
    // could also be a real value.
    if (translated)
        *translated = FALSE;
    if (!GetDlgItemTextA(dlg, id, text, sizeof text))
        return 0;
    char* end = nullptr;
    // Parsing in 64 bits lets values beyond 32 bits be seen and refused instead of wrapping.
    // Trailing spaces are allowed: "12 " gives 12, while "12a" and text without digits fail.
    // Unsigned, 4294967295 is accepted and -1 is not.
    long long v = strtoll(text, &end, 10);
    while (end && *end == ' ')
        ++end;
    if (!end || end == text || *end || (!isSigned && v < 0) || v > 0xFFFFFFFFLL ||
        (isSigned && (v < INT32_MIN || v > INT32_MAX)))
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative signed value comes back as its 32-bit pattern, -1 as 0xFFFFFFFF, and the caller
    // casts it to int.
    return static_cast<UINT>(v);
}

QXAPI BOOL WINAPI CheckDlgButton(HWND dlg, int id, UINT check) {
    HWND item = GetDlgItem(dlg, id);
    if (!item)
        return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

QXAPI UINT WINAPI IsDlgButtonChecked(HWND dlg, int id) {
    HWND item = GetDlgItem(dlg, id);
    return item ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

QXAPI BOOL WINAPI CheckRadioButton(HWND dlg, int first, int last, int check) {
    // Ids without a control are skipped. If `check` lies outside the range, every button in it is
    // cleared.
    for (int id = first; id <= last; ++id)
        if (HWND item = GetDlgItem(dlg, id))
            SendMessageA(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
