// The non-client area: frame widths by style, hit-testing and the classic frame painting.
#pragma once

#include <windows.h>

namespace qx::user {

// The insets of the client area inside the window rectangle for these styles.
RECT FrameInsets(DWORD style, DWORD exStyle);
// DefWindowProc's answers to WM_NCCALCSIZE, WM_NCHITTEST and WM_NCPAINT.
LRESULT NcCalcSize(HWND hwnd, BOOL calcValid, LPARAM lParam);
LRESULT NcHitTest(HWND hwnd, POINT screen);
void NcPaint(HWND hwnd);

} // namespace qx::user
