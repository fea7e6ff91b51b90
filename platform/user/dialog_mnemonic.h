// The dialog manager's mnemonics: the "&" letters of button and static captions.
#pragma once

#include <windows.h>

namespace qx::user {

// Takes a WM_CHAR or WM_SYSCHAR byte meant for dialog `dlg` as a mnemonic: the enabled,
// visible button or static whose caption marks that letter with "&" (without regard to
// case; "&&" is a literal ampersand) is chosen, searching from the control after the focus
// and wrapping. A button takes the focus and is clicked; a static or group box hands the focus
// to the next tab stop after it; when two controls share the letter the focus moves to the
// next one and nothing is clicked. The bytes of a UTF-8 letter are held until it is whole; bad
// bytes (by the UTF-8 module's rule) are no letter and go on to the focus as they came.
// Answers true when the byte was used; the caller dispatches it otherwise.
bool DialogMnemonic(HWND dlg, const MSG& msg);

} // namespace qx::user
