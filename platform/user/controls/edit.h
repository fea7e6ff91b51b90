// The single-line edit control.
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "Edit" class, single line. Text is UTF-8; positions (EM_GETSEL,
// EM_SETSEL, EM_LIMITTEXT, EM_POSFROMCHAR...) count characters, WM_GETTEXTLENGTH counts
// bytes. Every change of the text, WM_SETTEXT included, sends EN_UPDATE and then EN_CHANGE.
// Typing or pasting past the limit (EM_LIMITTEXT, default 0x7FFFFFFE characters) refuses
// what does not fit and sends EN_MAXTEXT; WM_SETTEXT is not limited. Keys: arrows, Home and
// End (with Shift to select, with Ctrl by words), Backspace, Delete, Ctrl+A/C/X/V/Z, and the
// Insert/Delete clipboard chords. Mouse: press to place the caret, drag or Shift+press to
// select, double click selects a word. ES_READONLY, ES_PASSWORD, ES_NUMBER, ES_UPPERCASE,
// ES_LOWERCASE, ES_CENTER and ES_RIGHT are honoured; the view scrolls to keep the caret visible.
LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qx::controls
