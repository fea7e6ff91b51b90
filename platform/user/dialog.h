// Dialogs built from templates: creation, the modal loop and the dialog manager's helpers.
#pragma once

#include "window_manager.h"

#include <qx/dlgtemplate.h>

namespace qx::user {

// Creates a dialog from a parsed template (see CreateDialogIndirectParamA). A modal dialog
// (`modal` is its loop's outcome, which EndDialog fills in) stays hidden until the loop shows it.
HWND CreateDialogFromTemplate(HINSTANCE instance, const qx::DialogTemplate& tpl, HWND parent,
                              DLGPROC proc, LPARAM param, ModalOutcome* modal);
// Runs a modal dialog: disables the owner, loops until EndDialog or until the dialog is
// destroyed, re-enables (and, when nothing else is active, activates) the owner and destroys
// the dialog. Answers the EndDialog result, even when the dialog was destroyed after it; -1
// when creation failed or the dialog was destroyed without EndDialog.
INT_PTR RunModal(HINSTANCE instance, const qx::DialogTemplate& tpl, HWND owner, DLGPROC proc,
                 LPARAM param);
// The dialog state of `hwnd`, or nullptr when it is no dialog. Lock held.
DialogState* DialogOf(HWND hwnd);
// Moves the focus to a control of the dialog as the dialog manager does: an edit control's
// text is selected, and a push button taking the focus shows the default look while it has it.
void DialogSetFocus(HWND dlg, HWND control);

} // namespace qx::user
