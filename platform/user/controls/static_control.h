// The static control: text labels, and the plain rectangles and frames of the same class.
#pragma once

#include <windows.h>

namespace qx::controls {

// Window procedure of the "Static" class. SS_LEFT text is word-wrapped within the window,
// SS_CENTER and SS_RIGHT aligned, SS_LEFTNOWORDWRAP and SS_SIMPLE on one line; the background
// is the brush the parent answers to WM_CTLCOLORSTATIC (the button face without one). A
// disabled label is drawn embossed. SS_NOTIFY sends STN_CLICKED and STN_DBLCLK; without it
// the control is transparent to the mouse. WM_GETDLGCODE answers DLGC_STATIC.
LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qx::controls
