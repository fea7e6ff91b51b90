// The process's text clipboard, shared by the edit controls for cut, copy and paste.
#pragma once

#include <string>

namespace qx::controls::clipboard {

// Replaces the clipboard's text.
void SetText(std::string text);

// The clipboard's text; empty when nothing was copied.
std::string Text();

} // namespace qx::controls::clipboard
