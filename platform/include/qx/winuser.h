/* Windows, classes, messages and queues, input, painting, dialogs, message boxes, system metrics
 * and system parameters. */
#pragma once
#include "windef.h"
#include "dlgtemplate.h"

/* Procedures and callbacks. */
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef BOOL(CALLBACK* PROPENUMPROCA)(HWND, LPCSTR, HANDLE);

/* Window classes. */
typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

/* Messages and queues. */
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagSTYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

/* Window messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
/* Sent to the owner of a modal loop whose queue is empty: wParam MSGF_DIALOGBOX (lParam the
 * dialog or message box) or MSGF_MENU (lParam the deepest open pop-up window). */
#define WM_ENTERIDLE 0x0121
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_NEXTMENU 0x0213
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_MDIACTIVATE 0x0222
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_USER 0x0400
#define WM_APP 0x8000

/* WM_ACTIVATE states. */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

/* WM_MOUSEACTIVATE answers. */
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

/* WM_SIZE kinds. */
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

/* WM_NCCALCSIZE answers. */
#define WVR_ALIGNTOP 0x0010
#define WVR_VALIDRECTS 0x0400

/* WM_SYSCOMMAND commands. */
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

/* WM_NCHITTEST answers. */
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

/* Key and button state in mouse messages. */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

/* Window styles. */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LTRREADING 0x00000000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_RIGHTSCROLLBAR 0x00000000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

#define CW_USEDEFAULT ((int)0x80000000)

/* ShowWindow commands. */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

/* SetWindowPos flags and insert-after values. */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_DESKTOP ((HWND)0)
#define HWND_BROADCAST ((HWND)0xffff)

/* GetWindow relations. */
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

/* GetAncestor relations. */
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

/* Window and class words. */
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)

#define GCL_MENUNAME (-8)
#define GCL_HBRBACKGROUND (-10)
#define GCL_HCURSOR (-12)
#define GCL_HICON (-14)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCLP_WNDPROC (-24)

/* Extra words of a dialog window: the message result, the dialog procedure, the user's word. */
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(DLGPROC))
#define DLGWINDOWEXTRA 30

/* PeekMessage options. */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

/* RedrawWindow flags. */
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

/* ScrollWindowEx flags. */
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004

/* Scroll bars. */
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

/* Dialogs. */
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

#define WM_NEXTDLGCTL 0x0028

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* The dialog class. */
#define WC_DIALOG ((LPCSTR)(ULONG_PTR)0x8002)

/* Answers of dialogs and message boxes. */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

/* MessageBox types. */
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

/* Virtual keys. */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

/* The platform's cursors and icons (LoadCursorA and LoadIconA with no module). */
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)

/* What GetIconInfo answers of an icon or cursor; the caller deletes both bitmaps. */
typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008

#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

/* Error codes of the window system (GetLastError). */
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_NOT_CHILD_WINDOW 1442L
#define ERROR_INVALID_MSGBOX_STYLE 1438L
#define ERROR_TIMER_NOT_FOUND 1402L
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_NO_SCROLLBARS 1447L
#define ERROR_INVALID_ICON_HANDLE 1414L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_NOT_ENOUGH_QUOTA 1816L

/* ---- Rectangles. Each answers FALSE for a NULL argument. ---- */
QXAPI BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
QXAPI BOOL WINAPI SetRectEmpty(LPRECT lprc);
QXAPI BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
QXAPI BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy);
QXAPI BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy);
/* The overlap of two rectangles; FALSE (and an empty `lprcDst`) when they do not overlap. */
QXAPI BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
/* The bounding box of two rectangles, ignoring empty ones; FALSE when both are empty. */
QXAPI BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
/* `lprcSrc1` less `lprcSrc2` where the result is a rectangle, else `lprcSrc1`. */
QXAPI BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
QXAPI BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2);
/* TRUE when the rectangle has no area (right <= left or bottom <= top), or is NULL. */
QXAPI BOOL WINAPI IsRectEmpty(const RECT* lprc);
/* TRUE when `pt` lies inside: left and top included, right and bottom excluded. */
QXAPI BOOL WINAPI PtInRect(const RECT* lprc, POINT pt);

/* ---- Classes. ---- */
/* Registers a class; the name compares case-insensitively. Returns its atom, or 0 with
 * ERROR_CLASS_ALREADY_EXISTS, or ERROR_INVALID_PARAMETER for a NULL record, name or
 * procedure, or negative extra sizes. */
QXAPI ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
QXAPI ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass);
/* Removes a class that has no windows left. FALSE with ERROR_CLASS_DOES_NOT_EXIST or
 * ERROR_CLASS_HAS_WINDOWS. */
QXAPI BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
/* Fills `lpWndClass` from a registered class (name or atom). FALSE with
 * ERROR_CLASS_DOES_NOT_EXIST. */
QXAPI BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);
/* Copies the class name of `hWnd`, zero-terminated and cut to `nMaxCount`; returns its
 * length, 0 on a bad handle (ERROR_INVALID_WINDOW_HANDLE). */
QXAPI int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
QXAPI ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex);
QXAPI ULONG_PTR WINAPI SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
QXAPI DWORD WINAPI GetClassLongA(HWND hWnd, int nIndex);

/* ---- Windows. ---- */
/* Creates a window: WM_GETMINMAXINFO (top-level), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, then
 * WM_SIZE and WM_MOVE, WM_PARENTNOTIFY to the parent, and WM_SHOWWINDOW when WS_VISIBLE.
 * A FALSE answer to WM_NCCREATE or -1 to WM_CREATE destroys the window and returns NULL.
 * Errors: ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE (bad parent),
 * ERROR_TLW_WITH_WSCHILD (WS_CHILD without parent), ERROR_NOT_ENOUGH_MEMORY (table full). */
QXAPI HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                  DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                  HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam);
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, l)                                             \
    CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, l)
/* Destroys the window, its owned windows and its children: WM_DESTROY parent first, then
 * WM_NCDESTROY children first, the window's own last. Its handle is stale afterwards.
 * FALSE with ERROR_INVALID_WINDOW_HANDLE, or ERROR_ACCESS_DENIED from another thread. */
QXAPI BOOL WINAPI DestroyWindow(HWND hWnd);
QXAPI BOOL WINAPI IsWindow(HWND hWnd);
/* What every window procedure hands on for what it does not handle. */
QXAPI LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* Calls the procedure `lpPrevWndFunc` (a subclass's saved procedure). 0 when NULL. */
QXAPI LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                     LPARAM lParam);

/* Window words. Indexes: GWL_STYLE, GWL_EXSTYLE, GWLP_WNDPROC, GWLP_USERDATA, GWLP_ID,
 * GWLP_HINSTANCE, GWLP_HWNDPARENT, or a byte offset into the class's window extra bytes.
 * Setting answers the previous value. Errors: ERROR_INVALID_WINDOW_HANDLE,
 * ERROR_INVALID_INDEX. Setting GWL_STYLE sends WM_STYLECHANGING/WM_STYLECHANGED. */
QXAPI LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);
QXAPI LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
QXAPI LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
QXAPI LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
QXAPI WORD WINAPI GetWindowWord(HWND hWnd, int nIndex);

/* Relations. GetParent answers the parent of a child, the owner of a popup, else NULL. */
QXAPI HWND WINAPI GetParent(HWND hWnd);
/* Moves a child under a new parent (NULL: the desktop). Answers the old parent. */
QXAPI HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
QXAPI HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
QXAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
QXAPI HWND WINAPI GetTopWindow(HWND hWnd);
QXAPI HWND WINAPI GetDesktopWindow(void);
QXAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
QXAPI int WINAPI GetDlgCtrlID(HWND hWnd);
/* The first child of `hDlg` with id `nIDDlgItem`, NULL with ERROR_CONTROL_ID_NOT_FOUND. */
QXAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
/* Calls `lpEnumFunc` for every descendant, parents before their children, until it answers
 * FALSE. Windows created or destroyed during the walk are seen or skipped safely. */
QXAPI BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
QXAPI BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
QXAPI BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
QXAPI HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
QXAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

/* Text (UTF-8). GetWindowTextA copies at most nMaxCount-1 bytes, cut at a whole character,
 * zero-terminated, and answers the bytes copied. Both go through WM_GETTEXT/WM_SETTEXT. */
QXAPI BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
QXAPI int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
QXAPI int WINAPI GetWindowTextLengthA(HWND hWnd);

/* State. */
/* Shows or hides; answers whether the window was visible before. */
QXAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
/* TRUE when the window and all its ancestors carry WS_VISIBLE. */
QXAPI BOOL WINAPI IsWindowVisible(HWND hWnd);
/* Enables or disables (WM_ENABLE); a disabled window loses focus and capture. Answers whether
 * the window was disabled before. */
QXAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
QXAPI BOOL WINAPI IsWindowEnabled(HWND hWnd);
QXAPI BOOL WINAPI IsIconic(HWND hWnd);
QXAPI BOOL WINAPI IsZoomed(HWND hWnd);

/* Geometry. Child positions are relative to the parent's client area. */
QXAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
/* Moves, sizes, reorders, shows or hides with WM_WINDOWPOSCHANGING (which may change the
 * WINDOWPOS), WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE. */
QXAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                               UINT uFlags);
QXAPI BOOL WINAPI BringWindowToTop(HWND hWnd);
/* The window's rectangle in screen coordinates. */
QXAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
/* The client area: (0, 0, width, height). */
QXAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
QXAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
QXAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
/* Converts points between client areas (NULL: the screen). Answers the offset: x in the low
 * word, y in the high word. */
QXAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
/* The window rectangle that gives the client rectangle `lpRect` for these styles. */
QXAPI BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
QXAPI BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
/* The deepest visible, enabled window under the screen point (disabled windows, group boxes
 * and other windows answering HTTRANSPARENT let it through); the desktop where no window is. */
QXAPI HWND WINAPI WindowFromPoint(POINT Point);
/* The child of `hWndParent` (client coordinates) that contains the point, `hWndParent` itself
 * when no child does, NULL when the point is outside. */
QXAPI HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point);

/* Properties: named handles kept per window, removed when it is destroyed. A name may be an
 * atom (MAKEINTATOM). */
QXAPI BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData);
QXAPI HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString);
QXAPI HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString);
QXAPI int WINAPI EnumPropsA(HWND hWnd, PROPENUMPROCA lpEnumFunc);

/* ---- Messages and queues. ---- */
/* Calls the window's procedure and answers its result. For a window of another thread the
 * message is handed to that thread and the caller waits, answering messages sent to itself
 * meanwhile. 0 with ERROR_INVALID_WINDOW_HANDLE for a bad handle. */
QXAPI LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* Queues the message for the window's thread, from any thread; NULL queues it for the
 * calling thread. FALSE with ERROR_INVALID_WINDOW_HANDLE for a stale handle, or
 * ERROR_MESSAGE_SYNC_ONLY for messages carrying pointers that cannot be posted (WM_SETTEXT,
 * WM_GETTEXT, WM_NOTIFY...). */
QXAPI BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
QXAPI BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
QXAPI BOOL WINAPI SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* Waits for the next message of the thread (sent messages are answered meanwhile). Order:
 * posted messages and input, then WM_PAINT, then WM_TIMER. Answers 0 for WM_QUIT, -1 for a
 * bad window filter, else nonzero. */
QXAPI BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
/* As GetMessageA without waiting: FALSE when nothing is there. */
QXAPI BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                               UINT wRemoveMsg);
/* Posts WM_CHAR for a WM_KEYDOWN of a key that types a character (letters follow Shift and
 * Caps Lock). Answers TRUE when it posted one. */
QXAPI BOOL WINAPI TranslateMessage(const MSG* lpMsg);
/* Calls the message's window procedure (or the timer procedure of a WM_TIMER). */
QXAPI LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
QXAPI void WINAPI PostQuitMessage(int nExitCode);
QXAPI BOOL WINAPI WaitMessage(void);
QXAPI DWORD WINAPI GetMessageTime(void);
QXAPI DWORD WINAPI GetMessagePos(void);
QXAPI BOOL WINAPI InSendMessage(void);
QXAPI BOOL WINAPI ReplyMessage(LRESULT lResult);
/* A message number in 0xC000..0xFFFF, the same for the same name (case-insensitive). 0 for an
 * empty or NULL name. */
QXAPI UINT WINAPI RegisterWindowMessageA(LPCSTR lpString);

/* Timers. A window timer answers `nIDEvent`; a timer without window answers a new id. The
 * interval is at least 10 ms. WM_TIMER comes when nothing else is queued, with lParam the
 * procedure (which DispatchMessage calls instead of the window procedure). */
QXAPI UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
QXAPI BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

/* ---- Input. ---- */
/* Focus moves with WM_KILLFOCUS (wParam: the window gaining it) and WM_SETFOCUS (wParam: the
 * window losing it). Answers the previous focus; NULL and no change for a disabled, minimised,
 * bad window or one of another thread. NULL removes the focus. */
QXAPI HWND WINAPI SetFocus(HWND hWnd);
QXAPI HWND WINAPI GetFocus(void);
QXAPI HWND WINAPI SetActiveWindow(HWND hWnd);
QXAPI HWND WINAPI GetActiveWindow(void);
QXAPI HWND WINAPI GetForegroundWindow(void);
QXAPI BOOL WINAPI SetForegroundWindow(HWND hWnd);
/* Mouse messages go to the capture window wherever the mouse is, until ReleaseCapture. The
 * window losing capture gets WM_CAPTURECHANGED. */
QXAPI HWND WINAPI SetCapture(HWND hWnd);
QXAPI BOOL WINAPI ReleaseCapture(void);
QXAPI HWND WINAPI GetCapture(void);
/* The mouse position of the last input message taken from the queue, in screen coordinates. */
QXAPI BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
QXAPI BOOL WINAPI SetCursorPos(int X, int Y);
/* Key state as of the last input message taken: bit 15 down, bit 0 toggled. */
QXAPI SHORT WINAPI GetKeyState(int nVirtKey);
/* Key state as of the last input injected. */
QXAPI SHORT WINAPI GetAsyncKeyState(int vKey);
QXAPI UINT WINAPI GetDoubleClickTime(void);
/* The cursor `lpCursorName` of the module's cursor groups (RT_GROUP_CURSOR, the member nearest
 * SM_CXCURSOR), or with `hInstance` NULL one of the platform's (IDC_*, all drawn as the
 * arrow). Loading the same one again answers the same shared handle. NULL with the error of
 * FindResourceA when the module lacks it, ERROR_RESOURCE_NAME_NOT_FOUND for an unknown IDC_
 * value, ERROR_INVALID_DATA for an image that is no bitmap with mask. */
QXAPI HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
QXAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor);
/* The icon `lpIconName` of the module's icon groups (RT_GROUP_ICON, the member nearest
 * SM_CXICON, the deepest of those), or with `hInstance` NULL one of the platform's (IDI_*).
 * Shared, and failing, as LoadCursorA. */
QXAPI HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
/* The hot spot and new copies of the image (hbmColor) and mask (hbmMask: white where the icon
 * is transparent), both 32-bit. FALSE with ERROR_INVALID_ICON_HANDLE for an unknown handle. */
QXAPI BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo);
/* Draws the icon at (xLeft, yTop), `cxWidth` x `cyWidth` pixels (0: its own size, or
 * SM_CXICON with DI_DEFAULTSIZE); with DI_MASK its transparent pixels leave the DC as it is.
 * `istepIfAniCur` and `hbrFlickerFreeDraw` are not used. */
QXAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                             UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);
/* DrawIconEx at the system icon size with DI_NORMAL. */
QXAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
/* Icons here are all shared: TRUE for a known handle, which stays usable. */
QXAPI BOOL WINAPI DestroyIcon(HICON hIcon);
/* Sounds the beep of `uType` through the display's beep sink (see qxSetBeepSink), else the
 * terminal's bell; FALSE with ERROR_NOT_SUPPORTED when there is neither. */
QXAPI BOOL WINAPI MessageBeep(UINT uType);

/* ---- Painting. ---- */
/* Adds `lpRect` (client coordinates; NULL: the whole client area) to the update region.
 * `bErase` asks for WM_ERASEBKGND at BeginPaint. Children are not included (they are
 * clipped out of their parent's painting). */
QXAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
QXAPI BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
QXAPI BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
/* The bounding box of the update region; FALSE when it is empty. */
QXAPI BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
/* Sends WM_PAINT at once when the update region is not empty. */
QXAPI BOOL WINAPI UpdateWindow(HWND hWnd);
QXAPI BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
/* Starts painting: WM_NCPAINT and WM_ERASEBKGND when pending, a client DC clipped to the
 * update region, which is then empty. NULL on a bad handle. */
QXAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
QXAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
/* A DC on the window's client area clipped to what is visible of it (NULL: the screen).
 * Release it with ReleaseDC, which reports what was drawn to the display. */
QXAPI HDC WINAPI GetDC(HWND hWnd);
/* A DC on the whole window, non-client area included. */
QXAPI HDC WINAPI GetWindowDC(HWND hWnd);
QXAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
/* Scrolls the client area by moving its pixels and invalidates what was uncovered
 * (SW_INVALIDATE, SW_ERASE); SW_SCROLLCHILDREN moves the children too. */
QXAPI int WINAPI ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll,
                                const RECT* prcClip, HRGN hrgnUpdate, LPRECT prcUpdate, UINT flags);
QXAPI BOOL WINAPI ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect,
                               const RECT* lpClipRect);

/* Scroll bars of a window (SB_HORZ, SB_VERT): state kept per window, drawn in the non-client
 * area when the window has WS_HSCROLL/WS_VSCROLL. */
QXAPI int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw);
QXAPI BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi);
QXAPI int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
QXAPI int WINAPI GetScrollPos(HWND hWnd, int nBar);
QXAPI BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
QXAPI BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
QXAPI BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
/* Enables or disables the arrows of the window's SB_HORZ, SB_VERT or SB_BOTH bars: `wArrows`
 * ESB_DISABLE_LTUP, ESB_DISABLE_RTDN, ESB_DISABLE_BOTH (the whole bar: no thumb, no presses)
 * or ESB_ENABLE_BOTH. A disabled arrow is drawn grey and ignores presses. FALSE when every
 * arrow already was as asked, or with ERROR_NO_SCROLLBARS for SB_CTL (there is no scroll-bar
 * control) or another value, ERROR_INVALID_PARAMETER for other arrow bits. */
QXAPI BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);

/* Carets: kept as state (position, size, shown) for the control that owns the focus. */
QXAPI BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
QXAPI BOOL WINAPI DestroyCaret(void);
QXAPI BOOL WINAPI SetCaretPos(int X, int Y);
QXAPI BOOL WINAPI GetCaretPos(LPPOINT lpPoint);
QXAPI BOOL WINAPI ShowCaret(HWND hWnd);
QXAPI BOOL WINAPI HideCaret(HWND hWnd);

/* ---- Dialogs. ---- */
/* Creates a modeless dialog from a template in memory: the dialog window (class "#32770"
 * unless the template names one), its font (DS_SETFONT), its controls in template order with
 * their rectangles converted from dialog units and the font sent to each, then WM_INITDIALOG
 * (focus to the first WS_TABSTOP control when it answers TRUE) and showing when WS_VISIBLE.
 * NULL when the template is malformed (ERROR_INVALID_PARAMETER), a control cannot be created,
 * or the dialog procedure ends the dialog during creation. */
QXAPI HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam);
/* As CreateDialogIndirectParamA with the RT_DIALOG resource `lpTemplateName` of `hInstance`.
 * ERROR_RESOURCE_NAME_NOT_FOUND when it is missing. */
QXAPI HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define CreateDialogA(i, t, p, f) CreateDialogParamA(i, t, p, f, 0)
#define CreateDialogIndirectA(i, t, p, f) CreateDialogIndirectParamA(i, t, p, f, 0)
/* Modal dialogs: the owner is disabled, a nested loop runs until EndDialog, the owner is
 * enabled again and the dialog destroyed. Answers the EndDialog result, -1 on failure. */
QXAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam);
QXAPI INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam);
#define DialogBoxA(i, t, p, f) DialogBoxParamA(i, t, p, f, 0)
#define DialogBoxIndirectA(i, t, p, f) DialogBoxIndirectParamA(i, t, p, f, 0)
/* Ends a modal dialog with `nResult` (the loop ends once the current message is done); for a
 * modeless dialog it only hides it. FALSE on a bad handle or a window that is no dialog. */
QXAPI BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
/* The dialog class's procedure: asks the dialog procedure first, then the dialog manager's
 * defaults (DM_GETDEFID, DM_SETDEFID, WM_NEXTDLGCTL, WM_CLOSE as IDCANCEL, font, focus). */
QXAPI LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
QXAPI LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                         LPARAM lParam);
QXAPI BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
QXAPI UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
QXAPI BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
QXAPI UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
QXAPI BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
QXAPI UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
QXAPI BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                   int nIDCheckButton);
/* Converts dialog units to pixels with the dialog's base units (x * cx / 4, y * cy / 8). */
QXAPI BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
/* The base units of dialogs without a font: cx in the low word, cy in the high word. */
QXAPI LONG WINAPI GetDialogBaseUnits(void);
/* The next (or previous) visible, enabled WS_TABSTOP control after `hCtl`, wrapping. */
QXAPI HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
/* The next (or previous) visible, enabled control of `hCtl`'s WS_GROUP group, wrapping. */
QXAPI HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
/* Handles the dialog keys of a message meant for `hDlg` or one of its controls: Tab and
 * Shift+Tab, arrows within a group, Enter (a focused push button, else the default id's
 * BN_CLICKED, which a hidden default button still gets), Escape (IDCANCEL), and mnemonics:
 * WM_SYSCHAR, and WM_CHAR while the focus does not want characters (DLGC_WANTCHARS,
 * DLGC_WANTMESSAGE), choose the enabled, visible button or static whose "&" letter it is
 * (see dialog_mnemonic.h). Other messages of the dialog are translated and dispatched. FALSE
 * when the message is not the dialog's. */
QXAPI BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg);

/* ---- Message boxes. ---- */
/* Shows a modal message box with `lpText`, `lpCaption` (NULL: "Error"), the icon of `uType`'s
 * MB_ICON* bits and its buttons, captioned in the calling thread's UI language
 * (GetThreadUILanguage: Hungarian "&Igen", "&Nem", "Mégse", "OK", else English), disables
 * `hWnd`'s top-level window while it runs a nested message loop, and answers the button chosen
 * (IDOK, IDCANCEL, IDYES, IDNO, ...). The default button (MB_DEFBUTTON1 to 3; the first when
 * the box has fewer) has the focus and the default look; Enter picks it, the buttons' letters
 * pick theirs, Escape picks Cancel where there is one, OK on MB_OK, and nothing otherwise. 0
 * with ERROR_INVALID_MSGBOX_STYLE for an unknown type. */
QXAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

/* ---- System metrics and parameters. ---- */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_NETWORK 63
#define SM_CLEANBOOT 67
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_SHOWSOUNDS 70
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_REMOTESESSION 0x1000
/* The classic metric `nIndex` (screen-size metrics follow qxSetScreenMetrics); 0 for an
 * unknown index. */
QXAPI int WINAPI GetSystemMetrics(int nIndex);

#define SPI_GETWORKAREA 0x0030
#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETKEYBOARDCUES 0x100A
#define SPI_GETFOCUSBORDERWIDTH 0x200E
#define SPI_GETFOCUSBORDERHEIGHT 0x2010
/* SPI_GETNONCLIENTMETRICS fills the NONCLIENTMETRICSA at `pvParam`, whose cbSize must be
 * 340 (fonts: caption "MS Sans Serif" -11 bold, the others "MS Sans Serif" -11 normal);
 * SPI_GETICONTITLELOGFONT a LOGFONTA; SPI_GETWORKAREA a RECT (the whole screen);
 * SPI_GETKEYBOARDCUES a BOOL (TRUE: mnemonics always underlined); SPI_GETFOCUSBORDERWIDTH
 * and HEIGHT a UINT (1). FALSE with ERROR_INVALID_PARAMETER for a missing or wrongly sized
 * record or an action not listed. `fWinIni` is ignored. */
QXAPI BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
