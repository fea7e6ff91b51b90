// The dialog manager's mnemonics: matching a typed letter against the controls' captions.
#include "dialog_mnemonic.h"

#include "casefold.h"
#include "controls/utf8.h"
#include "dialog.h"

#include <string>
#include <vector>

namespace utf8 = qx::controls::utf8;

namespace {

// The start of a UTF-8 letter typed into a dialog whose last bytes have not come yet.
struct PendingLetter {
    HWND dlg = nullptr;
    UINT message = 0;
    std::vector<MSG> bytes;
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
        size_t at = i + 1;
        return qx::text::FoldCodePoint(utf8::Decode(text, at));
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
    const bool continues = (byte & 0xC0) == 0x80 && !pending.bytes.empty() && pending.dlg == dlg &&
                           pending.message == msg.message;
    if (!continues) {
        pending.bytes.clear();
    }
    if (msg.wParam > 0xFF || (!continues && byte <= ' ')) {
        return false;
    }
    pending.dlg = dlg;
    pending.message = msg.message;
    pending.bytes.push_back(msg);
    std::string letter;
    for (const MSG& m : pending.bytes) {
        letter += static_cast<char>(m.wParam);
    }
    const auto lead = static_cast<unsigned char>(letter[0]);
    if (letter.size() < utf8::SequenceLength(lead)) {
        return true;
    }
    std::vector<MSG> held;
    held.swap(pending.bytes);
    size_t at = 0;
    if (Choose(dlg, qx::text::FoldCodePoint(utf8::Decode(letter, at)))) {
        return true;
    }
    // No control has the letter: its bytes go on to the focus as they came.
    held.pop_back();
    for (const MSG& m : held) {
        DispatchMessageA(&m);
    }
    return false;
}

} // namespace qx::user
