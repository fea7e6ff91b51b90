/* The screen as a display sees it: input injection, the framebuffer, changed rectangles, PNG. */
#pragma once
#include "windef.h"
#include "surface.h"

/* Mouse events of qxInjectMouse. */
#define QX_MOUSE_MOVE 0
#define QX_MOUSE_LEFTDOWN 1
#define QX_MOUSE_LEFTUP 2
#define QX_MOUSE_RIGHTDOWN 3
#define QX_MOUSE_RIGHTUP 4
#define QX_MOUSE_MIDDLEDOWN 5
#define QX_MOUSE_MIDDLEUP 6
#define QX_MOUSE_WHEEL 7

/* Queues a mouse event at screen point (x, y), from any thread. When a message loop takes it,
 * it moves the cursor (what GetCursorPos answers) and goes to the capture window, else to the
 * window under the point; a disabled window (or one under a disabled parent) gets nothing.
 * `wheelDelta` is used by QX_MOUSE_WHEEL only. FALSE with ERROR_INVALID_PARAMETER for an
 * unknown event. */
QXAPI BOOL WINAPI qxInjectMouse(UINT event, int x, int y, int wheelDelta);
/* Queues a key press (`down` TRUE) or release of virtual key `vk`, from any thread. It goes to
 * the focus window as WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN to the active window when nothing has
 * the focus or Alt is down). GetAsyncKeyState follows at once, GetKeyState when taken. */
QXAPI BOOL WINAPI qxInjectKey(UINT vk, BOOL down);
/* Queues the UTF-8 text as one event, from any thread; when taken it becomes WM_CHAR for each
 * byte, to the focus window. */
QXAPI BOOL WINAPI qxInjectText(const char* utf8);
/* The input queue holds 16384 units (a text counts a unit a byte, any other event one). A
 * mouse move or wheel step merges into the last event waiting when that is one of its kind.
 * The three calls above answer FALSE with ERROR_NOT_ENOUGH_QUOTA for an event that does not
 * fit, except a release of a key or button that is down, which is always queued. */
/* The units of input queued so far (a merged mouse move counts too) and taken by the window
 * system so far; the difference is what waits. */
QXAPI void WINAPI qxGetInputProgress(ULONGLONG* injected, ULONGLONG* taken);

/* Answers the messages waiting for the calling thread (input, paint, timers) without waiting,
 * then reports changed rectangles. Answers FALSE when WM_QUIT was met (it stays queued). */
QXAPI BOOL WINAPI qxPumpMessages(void);

/* Resizes the screen (64..8192 pixels each way; default 1024 x 768, or QX_SCREEN="WxH" at
 * start). Everything is repainted. FALSE while a device context on the screen is out. A
 * smaller screen keeps the memory of the larger one, so that growing back costs nothing new,
 * until qxTrimScreen. */
QXAPI BOOL WINAPI qxSetScreenSize(int cx, int cy);
/* Gives back the memory a larger screen left. FALSE with ERROR_ACCESS_DENIED while a device
 * context on the screen is out. */
QXAPI BOOL WINAPI qxTrimScreen(void);
/* The screen framebuffer. Read it on the painting thread, or copy it with qxCopyScreen. */
QXAPI const QXSURFACE* WINAPI qxGetScreenSurface(void);
/* Copies `area` of the screen (inside it) into `out` with `outStride` pixels a row, under the
 * window system's lock, from any thread; a drawing primitive under way on the screen finishes
 * first, so the copy never holds half of one. */
QXAPI BOOL WINAPI qxCopyScreen(const RECT* area, uint32_t* out, int outStride);

/* Receives the screen rectangles changed by painting (disjoint, screen coordinates) on the
 * painting thread, when its message loop has nothing left to do or qxFlushDisplay is called. */
typedef void(CALLBACK* QXDISPLAYSINK)(void* context, const RECT* rects, int count);
/* Sets the one display sink (NULL: none). */
QXAPI void WINAPI qxSetDisplaySink(QXDISPLAYSINK sink, void* context);
/* Reports the changed rectangles now. */
QXAPI void WINAPI qxFlushDisplay(void);

/* Receives each MessageBeep on the calling thread with its type (MB_OK, MB_ICONHAND, ...,
 * 0xFFFFFFFF for the simple beep), for a display to sound it where its user is. */
typedef void(CALLBACK* QXBEEPSINK)(void* context, UINT type);
/* Sets the one beep sink (NULL: none, and MessageBeep rings the bell of the terminal on
 * standard error, failing with ERROR_NOT_SUPPORTED when that is no terminal). */
QXAPI void WINAPI qxSetBeepSink(QXBEEPSINK sink, void* context);

/* Writes the screen (or `area` of it) as a PNG file. FALSE with a message on stderr when the
 * file cannot be written. */
QXAPI BOOL WINAPI qxRenderScreenPng(const RECT* area, const char* path);
/* Writes what is visible of the window (its whole rectangle, frame included) as a PNG. FALSE
 * with ERROR_INVALID_PARAMETER for a hidden window or one wholly off the screen, with
 * ERROR_INVALID_WINDOW_HANDLE for a stale handle. */
QXAPI BOOL WINAPI qxRenderWindowPng(HWND hwnd, const char* path);

/* One item of an open pop-up menu, as the accessible mirror reads it. */
typedef struct QXMENUITEMSTATE {
    char text[256]; /* the item's text, '&' marks and accelerator text as in the menu */
    UINT type;      /* MF_STRING or MF_SEPARATOR */
    UINT state;     /* MF_GRAYED, MF_DISABLED, MF_CHECKED */
    BOOL hasPopup;  /* it opens a pop-up */
    BOOL highlighted;
    RECT rect; /* screen coordinates */
} QXMENUITEMSTATE;
/* Copies up to `max` items of the pop-up menu that window `popup` shows while a menu is
 * tracked, on the window's thread. Answers the number of items, or -1 when `popup` shows no
 * open pop-up. */
QXAPI int WINAPI qxGetPopupMenuItems(HWND popup, QXMENUITEMSTATE* items, int max);
/* While the menu bar of window `hwnd` is tracked (by Alt, F10 or the mouse): the position of
 * its highlighted item (-1 for none) in *hot and whether that item's pop-up is open in *open.
 * FALSE when the bar is not tracked. */
QXAPI BOOL WINAPI qxGetMenuBarState(HWND hwnd, int* hot, BOOL* open);
