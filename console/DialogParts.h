// What the console's own dialogs are built from: an in-memory template without controls, and
// the controls made in WM_INITDIALOG at places given in dialog units.
#pragma once

#include <windows.h>

#include <vector>

namespace qx::console {

// The style of the console's modal dialogs: framed, centred, with the dialog font.
constexpr DWORD kModalDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
// A template of `cx` by `cy` dialog units with the dialog font, no controls and an empty title
// (set later, in UTF-8); modal unless another style is given.
std::vector<WORD> EmptyDialogTemplate(WORD cx, WORD cy, DWORD style = kModalDialogStyle);
// A rectangle in dialog units of `dlg`, in pixels.
RECT DialogUnits(HWND dlg, int x, int y, int cx, int cy);
// A visible child control of `dlg` with its font.
HWND AddControl(HWND dlg, DWORD exStyle, const char* cls, const char* text, DWORD style, RECT r,
                int id);

} // namespace qx::console
