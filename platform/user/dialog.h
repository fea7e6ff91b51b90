// Dialogs built from templates: creation, the modal loop and the dialog manager's helpers.
#pragma once

#include "window_manager.h"

#include <qx/dlgtemplate.h>

namespace qx::user {

// Creates a dialog from a parsed template (see CreateDialogIndirectParamA). `modal` dialogs
// stay hidden until the modal loop shows them.
HWND CreateDialogFromTemplate(HINSTANCE instance, const qx::DialogTemplate& tpl, HWND parent,
                              DLGPROC proc, LPARAM param, bool modal);
// Runs a modal dialog: disables the owner, loops until EndDialog, re-enables the owner and
// destroys the dialog. Answers the EndDialog result, -1 when creation failed.
INT_PTR RunModal(HINSTANCE instance, const qx::DialogTemplate& tpl, HWND owner, DLGPROC proc,
                 LPARAM param);
// The dialog state of `hwnd`, or nullptr when it is no dialog. Lock held.
DialogState* DialogOf(HWND hwnd);
// Moves the focus to a control of the dialog as the dialog manager does: an edit control's
// text is selected, and a push button taking the focus shows the default look while it has it.
void DialogSetFocus(HWND dlg, HWND control);

} // namespace qx::user
