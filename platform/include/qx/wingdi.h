/* GDI: device contexts, pens, brushes, fonts, bitmaps, regions, drawing and text, together
 * with the drawing helpers and system colours that sit on top of them, and the screen size
 * the system metrics answer.
 *
 * Colours are COLORREF 0x00BBGGRR. Coordinates are logical: a device context adds its viewport
 * origin. Rectangles include left/top and exclude right/bottom. Functions that take a handle
 * refuse a stale handle or one of the wrong kind (ERROR_INVALID_HANDLE) instead of using it. */
#pragma once
#include "windef.h"

/* ---- Records ---------------------------------------------------------------------------- */

#define LF_FACESIZE 32

typedef struct tagLOGFONTA {
    LONG lfHeight; /* < 0: character height in pixels; > 0: cell height; 0: default */
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight; /* FW_NORMAL 400, FW_BOLD 700; 0 means FW_NORMAL */
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; /* x is the width; y is unused */
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER, *PBITMAPCOREHEADER, *LPBITMAPCOREHEADER;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; /* > 0: rows stored bottom-up; < 0: top-down */
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
} RGBTRIPLE, *LPRGBTRIPLE;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

typedef struct tagNONCLIENTMETRICSA {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
} NONCLIENTMETRICSA, *PNONCLIENTMETRICSA, *LPNONCLIENTMETRICSA;

typedef struct _RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

#ifdef __cplusplus
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA layout");
static_assert(sizeof(NONCLIENTMETRICSA) == 340, "NONCLIENTMETRICSA layout");
static_assert(sizeof(TEXTMETRICA) == 56, "TEXTMETRICA layout");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER layout");
static_assert(sizeof(BITMAPCOREHEADER) == 12, "BITMAPCOREHEADER layout");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD layout");
#endif

/* ---- Constants -------------------------------------------------------------------------- */

/* Object types (GetObjectType, GetCurrentObject). */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

/* Stock objects. */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

/* Pen styles. */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

/* Brush styles. */
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

/* Background modes. */
#define TRANSPARENT 1
#define OPAQUE 2

/* Text alignment. */
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
#define CLR_INVALID 0xFFFFFFFF

/* ExtTextOut options. */
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

/* Raster operations. */
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

/* Binary raster operations for lines and fills (SetROP2). */
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

/* StretchBlt modes. */
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

/* Region results and combination modes. */
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RDH_RECTANGLES 1

/* DIBs. */
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

/* Device capabilities. */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define COLORRES 108
#define DT_RASDISPLAY 1

/* Font weights, character sets, precision, quality, pitch and family. */
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
/* tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font. */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

/* ---- Device contexts -------------------------------------------------------------------- */

/* A memory device context whose drawing surface is the bitmap selected into it; it starts
 * with a 1 by 1 monochrome bitmap. `hdc` is ignored (every DC is compatible with the screen).
 * Freed with DeleteDC. */
QXAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
/* Frees a DC made by CreateCompatibleDC or qxCreateSurfaceDC; its selected objects are
 * released (not deleted). FALSE with ERROR_INVALID_HANDLE for anything else. */
QXAPI BOOL WINAPI DeleteDC(HDC hdc);
/* Pushes the DC's state (objects, colours, modes, origin, clip, position). Returns the new
 * depth (>= 1), or 0 for a bad handle. */
QXAPI int WINAPI SaveDC(HDC hdc);
/* Pops to saved state `nSavedDC` (> 0: that depth; < 0: relative to the top; -1 the last).
 * FALSE when no such state exists or the handle is bad. */
QXAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
/* Answers HORZRES, VERTRES (screen size), BITSPIXEL 32 (also for memory DCs, which answer for
 * the screen whatever bitmap they hold), PLANES 1, LOGPIXELSX/Y 96, NUMCOLORS -1, TECHNOLOGY
 * DT_RASDISPLAY and the physical size at 96 dpi. 0 for unknown indices or a bad handle. */
QXAPI int WINAPI GetDeviceCaps(HDC hdc, int index);
/* The selected object of type `type` (OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP), or NULL. */
QXAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);

/* Moves the viewport origin: logical (0,0) lands on device (x,y). The old origin goes to
 * `lppt` when given. FALSE for a bad handle. */
QXAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
QXAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT lppt);
QXAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt);
/* The window origin: logical (x,y) lands on the viewport origin. */
QXAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
QXAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppt);
/* Converts between logical and device coordinates of `hdc`. */
QXAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c);
QXAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c);

/* Colours and modes. Each answers the previous value; CLR_INVALID or 0 for a bad handle. */
QXAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
QXAPI COLORREF WINAPI GetTextColor(HDC hdc);
QXAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
QXAPI COLORREF WINAPI GetBkColor(HDC hdc);
/* OPAQUE or TRANSPARENT; 0 for another value or a bad handle. */
QXAPI int WINAPI SetBkMode(HDC hdc, int mode);
QXAPI int WINAPI GetBkMode(HDC hdc);
/* TA_ flags; GDI_ERROR for a bad handle. */
QXAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align);
QXAPI UINT WINAPI GetTextAlign(HDC hdc);
/* R2_COPYPEN, R2_XORPEN, R2_NOT, R2_BLACK, R2_WHITE, R2_NOP for lines and Rectangle. */
QXAPI int WINAPI SetROP2(HDC hdc, int rop2);
QXAPI int WINAPI GetROP2(HDC hdc);
QXAPI int WINAPI SetStretchBltMode(HDC hdc, int mode);
QXAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);

/* ---- Objects ---------------------------------------------------------------------------- */

/* A pen of PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL or PS_INSIDEFRAME
 * (drawn as solid); width 0 means 1. Styled pens of width > 1 draw solid, as the platform's
 * do. NULL with ERROR_INVALID_PARAMETER for an unknown style or negative width. */
QXAPI HPEN WINAPI CreatePen(int style, int width, COLORREF color);
QXAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen);
QXAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
/* Solid and hollow brushes only; NULL with ERROR_INVALID_PARAMETER for other styles. */
QXAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush);
/* A stock object (WHITE_BRUSH ... DEFAULT_GUI_FONT, DC_BRUSH, DC_PEN); NULL for others.
 * Stock objects are never deleted. */
QXAPI HGDIOBJ WINAPI GetStockObject(int index);
/* Selects a pen, brush, font or (memory DCs only) bitmap into `hdc` and returns the object
 * it replaces; a region is copied as the clip region and the region type is returned. NULL
 * (HGDI_ERROR for a region) when the handle is bad, the kind does not fit the DC, or the
 * bitmap is already selected into another DC. */
QXAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
/* Deletes a pen, brush, font, bitmap or region. Stock objects and system colour brushes are
 * left alone (TRUE). A DC that still has the object selected keeps using it until it is
 * replaced. FALSE with ERROR_INVALID_HANDLE for a stale or non-object handle. */
QXAPI BOOL WINAPI DeleteObject(HGDIOBJ h);
/* Copies the object's description (LOGPEN, LOGBRUSH, LOGFONTA, BITMAP or DIBSECTION) into
 * `pv`, at most `c` bytes. With `pv` NULL answers the full size. 0 for a bad handle. */
QXAPI int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
/* OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_DC or OBJ_MEMDC; 0 when the
 * handle is not a live GDI object. */
QXAPI DWORD WINAPI GetObjectType(HGDIOBJ h);

/* A font from a description. The face is looked up by name ("MS Sans Serif", "MS Shell Dlg",
 * "Tahoma", "Arial" and the message font's face are Liberation Sans; "Courier New" and
 * "Courier" Liberation Mono; "Times New Roman" Liberation Serif; other names go to the font
 * matcher, then to Liberation Sans). Weights from 600 use the bold face. NULL with
 * ERROR_INVALID_PARAMETER when `lplf` is NULL. */
QXAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf);
QXAPI HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation,
                               int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                               DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                               DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);

/* ---- Regions and clipping --------------------------------------------------------------- */

/* Rectangular regions; an empty or inverted rectangle gives an empty region. */
QXAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
QXAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect);
/* Makes `hrgn` that rectangle. FALSE for a bad handle. */
QXAPI BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
/* hrgnDst := hrgnSrc1 op hrgnSrc2 (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF; RGN_COPY uses Src1).
 * Answers NULLREGION, SIMPLEREGION, COMPLEXREGION, or ERROR for bad handles or mode. */
QXAPI int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int mode);
/* Moving a region and asking about it: OffsetRgn and GetRgnBox answer the region type (ERROR
 * for a bad handle), the others FALSE for a bad handle. */
QXAPI int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
QXAPI int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
QXAPI BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
QXAPI BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect);
QXAPI BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
/* The region's rectangles as RGNDATA: with `lpRgnData` NULL or `nCount` too small answers
 * the size needed (and copies nothing); otherwise the size written. 0 for a bad handle. */
QXAPI DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
/* Fills the region (logical coordinates) with the brush. FALSE for bad handles. */
QXAPI BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);

/* The DC's own clip region: a copy of `hrgn` in device coordinates (NULL removes it), always
 * within what the DC's owner allows. Answers the region type of the resulting clip. */
QXAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
QXAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
/* Narrows or cuts the clip by a logical rectangle; answers the resulting region type. */
QXAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
QXAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
QXAPI int WINAPI OffsetClipRgn(HDC hdc, int x, int y);
/* The bounding box of what can be drawn, logical coordinates; answers the region type. */
QXAPI int WINAPI GetClipBox(HDC hdc, LPRECT lprect);
/* 1 and a copy of the DC's own clip region (device coordinates) in `hrgn`; 0 when it has
 * none; -1 on a bad handle. */
QXAPI int WINAPI GetClipRgn(HDC hdc, HRGN hrgn);
/* Whether the logical point or any of the rectangle lies in the DC's clip. */
QXAPI BOOL WINAPI PtVisible(HDC hdc, int x, int y);
QXAPI BOOL WINAPI RectVisible(HDC hdc, const RECT* lprect);

/* ---- Lines, shapes, pixels -------------------------------------------------------------- */

/* Sets (or reads) the current position; the old one goes to `lppt` when given. FALSE for a bad
 * handle. */
QXAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
QXAPI BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
/* A line from the current position to (x,y) with the selected pen; the end point itself is
 * not drawn. The current position moves to (x,y). */
QXAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
/* Lines through `cpt` points; the last point is not drawn. The current position stays. */
QXAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
/* A filled polygon (brush, alternate fill) outlined with the pen. */
QXAPI BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
/* Outline with the pen, interior with the brush; covers [left,right) x [top,bottom). */
QXAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
/* Fills [x,x+w) x [y,y+h) with the selected brush combined by `rop` (PATCOPY, PATINVERT,
 * DSTINVERT, BLACKNESS, WHITENESS). */
QXAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
/* SetPixel answers the colour the pixel got (nearest black or white on a monochrome bitmap),
 * GetPixel the pixel's colour; both CLR_INVALID outside the clip or for a bad handle. */
QXAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
QXAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y);

/* ---- Text ------------------------------------------------------------------------------- */

/* Text in the selected font (a DC starts with DEFAULT_GUI_FONT, 8 point "MS Sans Serif",
 * -11 pixels), positioned by the text alignment, background filled in OPAQUE mode. `c` is
 * a byte count of UTF-8 text; -1 is not accepted (as on the platform). */
QXAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
/* As TextOutA, with ETO_OPAQUE (fill `lprect` with the background colour first) and
 * ETO_CLIPPED (clip to `lprect`); `lpDx` gives each character's advance when not NULL. */
QXAPI BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                              LPCSTR lpString, UINT c, const INT* lpDx);
/* Width (sum of the advances TextOutA uses) and height (tmHeight) of `c` bytes of text. */
QXAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
QXAPI BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
/* As GetTextExtentPoint32A; also the number of bytes whose extent fits `nMaxExtent` (when
 * `lpnFit`) and the extent up to the end of each byte position (`lpnDx`, `cchString`
 * entries; the bytes of one character share its end position). */
QXAPI BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                                        LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize);
/* The selected font's metrics (8 point MS Sans Serif: height 13, ascent 10, descent 3). FALSE
 * for a bad handle or no record. */
QXAPI BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
/* Copies the selected font's face name (at most `c` - 1 bytes and a zero); answers the
 * bytes copied including the zero, or the length needed when `lpName` is NULL. */
QXAPI int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName);
/* Advances of the characters `iFirst`..`iLast` (code points, at most 65536 of them); FALSE
 * with ERROR_INVALID_PARAMETER for a bad range. */
QXAPI BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
QXAPI BOOL WINAPI GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);

/* ---- Bitmaps ---------------------------------------------------------------------------- */

/* A bitmap of 1 (monochrome) or 32 bits per pixel (other depths are kept as 32 bits and
 * report their depth); `lpBits` (rows WORD-aligned) initialises it when not NULL, for 1, 24
 * and 32 bits. NULL with ERROR_INVALID_PARAMETER for a bad size or depth. */
QXAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                  const void* lpBits);
QXAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm);
/* A bitmap of the DC's format: monochrome when `hdc` holds a monochrome bitmap, 32-bit
 * otherwise. Starts black. */
QXAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
/* A 32-bit bitmap whose pixels (0x00RRGGBB, rows bottom-up for a positive height) the caller
 * reaches through `*ppvBits`. Only 32-bit BI_RGB / BI_BITFIELDS descriptions are accepted;
 * the memory lives as long as the bitmap. */
QXAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                      HANDLE hSection, DWORD offset);
/* A device bitmap made from a DIB (1, 4, 8, 16, 24 or 32 bits, BI_RGB, BI_BITFIELDS, BI_RLE4
 * and BI_RLE8); with CBM_INIT the bits are decoded into it. Monochrome DIBs become 32-bit
 * bitmaps too. NULL with ERROR_INVALID_PARAMETER for a malformed description. */
QXAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit,
                                    const void* pjBits, const BITMAPINFO* pbmi, UINT iUsage);
/* Reads `cLines` rows from `start` (counted from the bottom) of `hbm` as 32 or 24-bit DIB
 * rows into `lpvBits`, in the row order `lpbmi` asks for. With `lpvBits` NULL, fills in the
 * header (size, depth 32, biSizeImage) instead. Answers the rows copied, 0 on error. */
QXAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                           LPBITMAPINFO lpbmi, UINT usage);
/* Draws rows of a DIB at (xDest,yDest); `StartScan`/`cLines` select which rows `lpvBits`
 * holds (counted from the bottom of the full image). Answers the rows drawn. */
QXAPI int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc,
                                   int ySrc, UINT StartScan, UINT cLines, const void* lpvBits,
                                   const BITMAPINFO* lpbmi, UINT ColorUse);
QXAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight,
                               int xSrc, int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                               const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
/* Bitmaps carry no physical dimension here: answers 0 by 0, FALSE for a bad handle. */
QXAPI BOOL WINAPI GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize);

/* Copies [x1,x1+cx) x [y1,y1+cy) of `hdcSrc` to (x,y) of `hdc`, combined by `rop` (any
 * ternary raster operation; the pattern is the destination's brush). `hdcSrc` may be NULL
 * for operations without a source. Monochrome to colour maps 0 to the text colour and 1 to
 * the background colour of `hdc`; colour to monochrome maps the source's background colour
 * to 1 and every other colour to 0. Overlapping copies within one surface work. */
QXAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                         DWORD rop);
/* As BitBlt, scaling by nearest neighbour; negative sizes mirror. */
QXAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                             int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);

/* ---- Drawing helpers, system colours and metrics ----------------------------------------- */

/* Fills [left,right) x [top,bottom) with `hbr`, which may also be a system colour index + 1
 * cast to HBRUSH. Answers FALSE for bad handles. */
QXAPI int WINAPI FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
/* A one-pixel frame on the inside of the rectangle in the brush's colour. */
QXAPI int WINAPI FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
/* Inverts every pixel of the rectangle. */
QXAPI BOOL WINAPI InvertRect(HDC hdc, const RECT* lprc);
/* Inverts every other pixel of the rectangle's one-pixel frame (those where the sum of the
 * device coordinates is even); drawing it twice restores the pixels. */
QXAPI BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* lprc);

/* 3-D edges. */
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000
/* Draws the outer and inner edge rings given by `edge` on the sides in `grfFlags`: a raised
 * ring is light at top/left and dark at bottom/right, a sunken ring the reverse (outer
 * raised: COLOR_3DLIGHT / COLOR_3DDKSHADOW, inner raised: COLOR_BTNHIGHLIGHT /
 * COLOR_BTNSHADOW; BF_SOFT swaps the two light colours). Bottom/right lines own the
 * top-right and bottom-left corners. BF_MIDDLE fills the inside with COLOR_BTNFACE, BF_FLAT
 * and BF_MONO draw flat rings, BF_ADJUST shrinks `qrc` to the inside. Diagonals are not
 * drawn. FALSE for a bad DC or rectangle pointer. */
QXAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);

/* DrawText formats. */
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000
/* Draws `cchText` bytes of UTF-8 text (-1: up to the zero) in `lprc` with the DC's font,
 * colours and background mode: lines split at line breaks (and, with DT_WORDBREAK, between
 * words; DT_SINGLELINE keeps one line), aligned left, centred or right, and vertically
 * (DT_VCENTER, DT_BOTTOM) for single lines; tabs expanded with DT_EXPANDTABS; "&x" underlines
 * x and "&&" shows "&" unless DT_NOPREFIX (DT_HIDEPREFIX drops the underline); a line wider
 * than the rectangle ends in "..." with DT_END_ELLIPSIS, DT_WORD_ELLIPSIS or DT_PATH_ELLIPSIS
 * (the text itself is never modified); clipped to the rectangle unless DT_NOCLIP. With
 * DT_CALCRECT nothing is drawn and `lprc` is set to the bounds of the text (right and bottom
 * adjusted). Answers the text height (with DT_VCENTER or DT_BOTTOM, the offset from the top
 * of `lprc` to the bottom of the text), 0 on failure. */
QXAPI int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);

/* System colours. */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
/* The classic colour of system colour `nIndex`; 0 for an unknown index. */
QXAPI DWORD WINAPI GetSysColor(int nIndex);
/* A shared solid brush of that colour, never deleted; NULL for an unknown index. */
QXAPI HBRUSH WINAPI GetSysColorBrush(int nIndex);

/* Sets the screen size that SM_CXSCREEN/SM_CYSCREEN, the work area and HORZRES/VERTRES
 * answer (the window manager calls it for its display; default 1024 by 768). Sizes below 1
 * are ignored. */
QXAPI void WINAPI qxSetScreenMetrics(int cx, int cy);

/* A bitmap resource (RT_BITMAP) of `hInstance` (NULL: the executable) as a 32-bit device
 * bitmap; 1, 4, 8, 16, 24 and 32-bit resources with their palettes are decoded. NULL with
 * the resource lookup's error, or ERROR_INVALID_DATA for a malformed bitmap. */
QXAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
