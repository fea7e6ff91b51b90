// The dialog manager's mnemonics: matching a typed letter against the controls' captions.
#include "dialog_mnemonic.h"

#include "casefold.h"
#include "utf8.h"
#include "dialog.h"

#include <string>
#include <vector>

namespace utf8 = qx::text::utf8;

namespace {

// The start of a UTF-8 letter typed into a dialog whose last bytes have not come yet: its bytes
// and the messages that brought them.
struct PendingLetter {
    HWND dlg = nullptr;
    UINT message = 0;
    utf8::LetterGatherer letter;
    std::vector<MSG> messages;
};

thread_local PendingLetter t_pending;

// The folded letter after the caption's mnemonic "&", or 0 when it has none.
uint32_t MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // A bad byte after the "&" marks no letter.
        size_t at = i + 1;
        uint32_t letter = 0;
        return utf8::TryDecode(text, at, letter) ? qx::text::FoldCodePoint(letter) : 0;
    }
    return 0;
}

std::string TextOf(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(hwnd, text.data(), length + 1)));
    return text;
}

bool IsStaticClass(HWND hwnd) {
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return qx::text::EqualsFolded(name, "Static");
}

// The mnemonic of a control that can have one: an enabled, visible button, group box or
// static (a static with SS_NOPREFIX shows its "&" as it is).
uint32_t ControlMnemonic(HWND control) {
    const auto style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) {
        return 0;
    }
    const auto code = static_cast<UINT>(SendMessageA(control, WM_GETDLGCODE, 0, 0));
    if (!(code & (DLGC_BUTTON | DLGC_STATIC))) {
        return 0;
    }
    if ((code & DLGC_STATIC) && (style & SS_NOPREFIX) && IsStaticClass(control)) {
        return 0;
    }
    return MnemonicOf(TextOf(control));
}

std::vector<HWND> Controls(HWND dlg) {
    std::vector<HWND> list;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        list.push_back(c);
    }
    return list;
}

// The direct child of `dlg` holding the focus, or nullptr.
HWND FocusControl(HWND dlg) {
    HWND focus = GetFocus();
    while (focus && GetAncestor(focus, GA_PARENT) != dlg) {
        focus = GetAncestor(focus, GA_PARENT);
    }
    return focus;
}

// Sends messages held back on to where they were going, in the order they came.
void DispatchHeld(const std::vector<MSG>& messages, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
        DispatchMessageA(&messages[i]);
    }
}

// The letter begun is cut short: its bytes are a bad byte's character, and go on to the focus.
void FlushPending(PendingLetter& pending) {
    pending.letter.Flush();
    std::vector<MSG> held;
    held.swap(pending.messages);
    DispatchHeld(held, 0, held.size());
}

bool Choose(HWND dlg, uint32_t letter) {
    const std::vector<HWND> list = Controls(dlg);
    const size_t n = list.size();
    size_t start = 0;
    if (HWND focus = FocusControl(dlg)) {
        for (size_t i = 0; i < n; ++i) {
            if (list[i] == focus) {
                start = i + 1;
            }
        }
    }
    HWND found = nullptr;
    bool duplicated = false;
    for (size_t k = 0; k < n; ++k) {
        HWND c = list[(start + k) % n];
        if (ControlMnemonic(c) != letter) {
            continue;
        }
        if (found) {
            duplicated = true;
            break;
        }
        found = c;
    }
    if (!found) {
        return false;
    }
    const auto code = static_cast<UINT>(SendMessageA(found, WM_GETDLGCODE, 0, 0));
    if (code & DLGC_STATIC) {
        // A label names the control after it.
        HWND next = GetNextDlgTabItem(dlg, found, FALSE);
        if (next && next != found) {
            qx::user::DialogSetFocus(dlg, next);
        }
        return true;
    }
    qx::user::DialogSetFocus(dlg, found);
    if (!duplicated && IsWindow(found)) {
        SendMessageA(found, BM_CLICK, 0, 0);
    }
    return true;
}

} // namespace

namespace qx::user {

bool DialogMnemonic(HWND dlg, const MSG& msg) {
    const auto byte = static_cast<unsigned char>(msg.wParam);
    PendingLetter& pending = t_pending;
    if (pending.dlg != dlg || pending.message != msg.message || msg.wParam > 0xFF || byte <= ' ') {
        FlushPending(pending);
    }
    if (msg.wParam > 0xFF || byte <= ' ') {
        return false;
    }
    pending.dlg = dlg;
    pending.message = msg.message;
    pending.messages.push_back(msg);
    const utf8::TypedBytes typed = pending.letter.Add(byte);

    // The messages of what this byte completed, ending with its own; those of a letter still
    // begun stay held.
    const size_t held = pending.letter.Pending().size();
    std::vector<MSG> done(pending.messages.begin(), pending.messages.end() - held);
    pending.messages.erase(pending.messages.begin(), pending.messages.end() - held);
    if (held > 0) {
        DispatchHeld(done, 0, done.size());
        return true;
    }
    // Bad bytes are no letter: they go on to the focus as they came, before any letter after.
    const size_t badBytes = done.size() - typed.letter.size();
    if (!typed.letter.empty()) {
        DispatchHeld(done, 0, badBytes);
        size_t at = 0;
        uint32_t letter = 0;
        utf8::TryDecode(typed.letter, at, letter);
        if (Choose(dlg, qx::text::FoldCodePoint(letter))) {
            return true;
        }
        done.erase(done.begin(), done.begin() + static_cast<std::ptrdiff_t>(badBytes));
    }
    // No control has the letter: its bytes go on to the focus as they came, the last one by
    // the caller.
    DispatchHeld(done, 0, done.size() - 1);
    return false;
}

} // namespace qx::user
