// Calls a message-map entry's handler with the arguments its signature code names.
#pragma once

#include <afxwin.h>

namespace qx::afx {

// Calls a WM_COMMAND or WM_NOTIFY entry (pExtra: AFX_NOTIFY* for notifications). Returns
// whether the command counts as handled (a BOOL handler may decline).
BOOL DispatchCommand(CCmdTarget* pTarget, UINT nID, const AFX_MSGMAP_ENTRY& entry, void* pExtra);

// Calls a window-message entry with the message's unpacked arguments and stores the result
// the message answers in *pResult.
void DispatchWindowMessage(CWnd* pWnd, const AFX_MSGMAP_ENTRY& entry, UINT message, WPARAM wParam,
                           LPARAM lParam, LRESULT* pResult);

} // namespace qx::afx
