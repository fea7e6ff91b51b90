/* Basic types, handles, geometry records and macros of the platform API.
 *
 * Widths follow the platform: DWORD and LONG are 32 bits, WPARAM, LPARAM and
 * LRESULT are pointer-sized. Handles are opaque pointer types; a window handle
 * carries a table index and a generation number rather than an address. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
/* Without C linkage a C++ build would mangle the names, and C callers or a lookup by plain name
   would not find the functions. */
#define QX_EXTERN_C extern "C"
#else
#define QX_EXTERN_C extern
#endif

/* Marks what a library of ours exports; everything else stays hidden. */
#define QX_EXPORT __attribute__((visibility("default")))
/* A function of the platform's C API, exported under its plain name. */
#define QXAPI QX_EXTERN_C QX_EXPORT

/* Calling conventions: the caller cleans the stack on x86-64, so all of them are empty. */
#define WINAPI
#define CALLBACK
#define APIENTRY
#define PASCAL
#define CDECL
#define FAR
#define NEAR
#define CONST const
#define VOID void

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint8_t BOOLEAN;
typedef uint16_t WORD;
typedef uint32_t DWORD;
/* Fixed at 32 bits because long is 64 bits on x86-64 Linux; with long, RECT would grow from 16 to
   32 bytes and fail the assertion below. */
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef DWORD LCID;
typedef WORD LANGID;
typedef LONG HRESULT;

typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef const BYTE* LPCBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef INT* LPINT;
typedef UINT* LPUINT;
typedef DWORD_PTR* PDWORD_PTR;
typedef COLORREF* LPCOLORREF;

/* Gives each handle kind its own struct pointer type, so passing an HPEN where an HDC is expected
   fails to compile in C++. The struct is only a tag: handle values need not be addresses, so never
   dereference one. */
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HDC);
/* Being void*, it accepts a pen, brush, font, bitmap or region without a cast; in C++ a returned
   HGDIOBJ must be cast back to its kind. */
typedef void* HGDIOBJ;
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HMONITOR);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HKEY* PHKEY;

/* A placeholder signature: cast the pointer to the function's real type before calling it. */
typedef INT_PTR(WINAPI* FARPROC)(void);
typedef INT_PTR(WINAPI* NEARPROC)(void);
typedef INT_PTR(WINAPI* PROC)(void);

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef NULL
#define NULL 0
#endif

#define MAX_PATH 260
/* The largest DWORD, so the longest finite wait is 0xFFFFFFFE milliseconds. */
#define INFINITE 0xFFFFFFFFu

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagPOINTS {
    SHORT x;
    SHORT y;
} POINTS, *PPOINTS;

#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | (((WORD)((BYTE)(b))) << 8)))
/* The WORD casts stop a negative low half from spilling into the high one: MAKELONG(-1, 2) is
   0x0002FFFF. */
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | (((DWORD)((WORD)(b))) << 16)))
/* MAKELONG is signed, so the DWORD cast comes first to widen with zeros: MAKEWPARAM(0, 0x8000) is
   0x80000000, not 0xFFFFFFFF80000000. */
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
/* The SHORT cast restores the sign, which plain LOWORD loses: a low half of 0xFFFB reads as -5,
   not 65531. */
#define GET_X_LPARAM(lp) ((int)(SHORT)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(SHORT)HIWORD(lp))

/* Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211. Surface pixels are 0x00RRGGBB,
   so red and blue must be swapped between the two. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

/* The primary language takes the low 10 bits and the sublanguage the bits above: MAKELANGID(0x09,
   0x01) is 0x0409. */
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_HUNGARIAN 0x0e
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01

/* Carries a 16-bit number in a pointer; test with IS_INTRESOURCE before reading it as text. NULL
   passes that test too, as number 0. */
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

#define UNREFERENCED_PARAMETER(p) (void)(p)

#ifdef __cplusplus
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2, "platform widths");
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*), "pointer-sized");
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8, "geometry records");
#endif
