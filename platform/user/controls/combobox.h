// The drop-down list combo box.
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "ComboBox" class, drop-down list kind (CBS_DROPDOWNLIST; the
// other kinds behave the same, without an edit field). The window keeps the height of its
// selection field; the height it was created or sized with sets how tall the list may drop.
// The list opens by a press on the field or the arrow, by F4 or Alt+Down, or CB_SHOWDROPDOWN,
// and chooses by click, Enter, F4 or Alt+Up (Escape, a click elsewhere or losing the focus
// cancel). On the closed box the arrows, Home, End, Page Up/Down and a typed initial change
// the selection. The parent hears CBN_DROPDOWN, CBN_SELENDOK or CBN_SELENDCANCEL, CBN_CLOSEUP,
// and CBN_SELCHANGE whenever the user (never CB_SETCURSEL) changes the selection.
// CB_SETCURSEL out of range clears the selection and answers CB_ERR.
LRESULT CALLBACK ComboBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Called by the drop-down list of `combo`: the user chose item `index` (it is selected, the
// list closes and the parent hears of it), or cancelled (the list closes, nothing changes).
void ComboListChose(HWND combo, int index);
void ComboListCancelled(HWND combo);

} // namespace qx::controls
