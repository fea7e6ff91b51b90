/* System services: last error, libraries and modules, synchronisation, version. */
#pragma once
#include "windef.h"

QXAPI DWORD WINAPI GetLastError(void);
QXAPI void WINAPI SetLastError(DWORD dwErrCode);
