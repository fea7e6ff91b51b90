// Initialisation entry points of the common controls.
#include <commctrl.h>

// The tree, list and header classes are registered with the basic controls when the window
// system first uses its class table, so there is nothing left to do here.
QXAPI void WINAPI InitCommonControls(void) {}

QXAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
