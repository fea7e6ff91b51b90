// The window classes of the class library: its own classes, whose procedure is AfxWndProc,
// and superclasses of other classes, so that a window created for an object reaches the
// object from its first message on.
#pragma once

#include <windows.h>

#include <string>

namespace qx::afx {

// The plain window class of CWnd::Create with no class, and the class of frames and views.
inline constexpr const char* kWndClass = "AfxWnd";
inline constexpr const char* kFrameOrViewClass = "AfxFrameOrView";

// The class to create a window of `lpszClassName` with (NULL: kWndClass): the class itself
// when its procedure is AfxWndProc, else a superclass of it. Empty when the class does not
// exist.
std::string CreationClass(LPCSTR lpszClassName);

// The procedure that messages an object does not handle go to for a window of `hWnd`'s
// class: the superclass's base procedure, or NULL for the class library's own classes.
WNDPROC BaseProcOf(HWND hWnd);

// Registers the class library's own classes once per process; TRUE when they exist.
bool RegisterOwnClasses();

} // namespace qx::afx
