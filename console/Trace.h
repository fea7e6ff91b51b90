// --trace: one line on standard error for every host request and console event.
#pragma once

#include <windows.h>

#include <string>

namespace qx::console {

// "request 49 (modified state) component 0x18000000 p1 0x1 p2 0x0 -> 1"
std::string FormatRequest(DWORD compId, WORD code, UINT_PTR p1, UINT_PTR p2, int answer);
// "event 5 (may read) param 0x0 -> 1 out 0xffffffff"
std::string FormatEvent(WORD code, DWORD param, int result, const UINT_PTR* out);
void TraceLine(const std::string& line);

} // namespace qx::console
