// QueryConnection: asks the console whether it works on another machine, and under which names.
#pragma once

#include <qx/windef.h>

// Sends host request 63; in remote mode also request 64 (p1 = dwValue) for the machine's two
// names. pszName1 and pszName2 are cleared over their sizes and receive the names, at most
// size - 1 bytes each, zero-terminated; they stay empty in any mode other than remote, and
// when the list for request 64 cannot be allocated. A null buffer or a size of 0 is left alone.
// Answers the connection mode the console wrote (0 when it wrote none).
int QueryConnection(LPSTR pszName1, DWORD cbName1, LPSTR pszName2, DWORD cbName2, DWORD dwValue);
