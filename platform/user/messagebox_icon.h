// The icons of message boxes, drawn with GDI shapes in the classic look.
#pragma once

#include <windows.h>

namespace qx::user {

constexpr int kMessageBoxIconSize = 32;

// Whether `type` (a message box style) names an icon we draw: stop, question, exclamation or
// information.
bool HasMessageBoxIcon(UINT type);

// Draws the icon that `type` names with its top left corner at (x, y).
void DrawMessageBoxIcon(HDC dc, int x, int y, UINT type);

} // namespace qx::user
