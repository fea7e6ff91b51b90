// The button control: push and default push buttons, check boxes, radio buttons and group
// boxes.
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "Button" class.
//
// Input: a press inside and a release inside clicks, as does Space (key down presses, key up
// clicks) and BM_CLICK; a disabled button and a group box take no input. A click toggles an
// auto check box (auto three-state boxes cycle) or checks an auto radio button and unchecks
// the other radio buttons of its WS_GROUP group, and then sends BN_CLICKED to the parent.
// Messages: BM_GETCHECK/BM_SETCHECK (no notification; repaints only on a change),
// BM_GETSTATE/BM_SETSTATE, BM_SETSTYLE (changes the button kind in the style's low four bits,
// repainting when lParam is TRUE; nothing else hears of it), BM_CLICK, WM_GETDLGCODE.
LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qx::controls
