// System colours of the classic look, and their shared brushes.
#include "stockobjects.h"

using namespace qx::gdi;

DWORD WINAPI GetSysColor(int nIndex) {
    COLORREF c = 0;
    SysColor(nIndex, c);
    return c;
}

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
    return SysColorBrush(nIndex);
}
