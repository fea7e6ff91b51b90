/* Image lists: rows of equally sized images with optional masks, drawn onto device contexts. */
#pragma once
#include "windef.h"

struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
#define CLR_HILIGHT CLR_DEFAULT

/* Creation flags. Every colour depth is stored as 32 bits; ILC_MASK adds a mask. */
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

/* Drawing styles. */
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_OVERLAYMASK 0x00000F00
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

typedef struct _IMAGEINFO {
    HBITMAP hbmImage; /* all images side by side; owned by the list */
    HBITMAP hbmMask;  /* the mask (white = transparent), or NULL without ILC_MASK */
    int Unused1;
    int Unused2;
    RECT rcImage; /* the image's place in hbmImage and hbmMask */
} IMAGEINFO, *LPIMAGEINFO;

/* A list of `cx` by `cy` images with room for `cInitial` (grows by `cGrow`). NULL with
 * ERROR_INVALID_PARAMETER for a size below 1 or above 4096. Freed with ImageList_Destroy. */
QXAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
/* Frees the list and its bitmaps. FALSE for a stale handle. */
QXAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);
/* Appends the images of `hbmImage`, split into widths of cx from the left (a partial image at
 * the right end is dropped); `hbmMask` (monochrome or colour, white = transparent) gives
 * their mask when the list has one. Answers the index of the first new image, or -1 for bad
 * handles or a bitmap narrower than one image. The bitmaps are copied, not kept. */
QXAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
/* As ImageList_Add, the mask made from the pixels of colour `crMask`, which are transparent
 * (and black in the stored image, so that drawing without the mask shows black there). */
QXAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
/* Replaces image `i` with the first image of `hbmImage` (and of `hbmMask`). */
QXAPI BOOL WINAPI ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
/* Removes image `i` (the later ones move down); -1 removes all. */
QXAPI BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i);
#define ImageList_RemoveAll(himl) ImageList_Remove(himl, -1)
/* The number of images; 0 for a bad handle. */
QXAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
/* Grows the list with black, transparent images or cuts it to `uNewCount`. */
QXAPI BOOL WINAPI ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
/* The image size. FALSE for a bad handle or missing output. */
QXAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
/* Changes the image size; all images are removed. */
QXAPI BOOL WINAPI ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);
/* The list's bitmaps and image `i`'s place in them; FALSE for a bad handle or index. The
 * bitmaps stay the list's: DeleteObject leaves them alone. */
QXAPI BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo);
/* The colour that fills transparent pixels in ILD_NORMAL drawing; CLR_NONE (the default)
 * draws them transparent. Answers the previous colour, CLR_NONE for a bad handle. */
QXAPI COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
QXAPI COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl);
/* Draws image `i` with its top-left corner at (x,y). ILD_TRANSPARENT, or ILD_NORMAL with the
 * background colour CLR_NONE, leaves the pixels under the mask's transparent part alone;
 * ILD_NORMAL with a background colour fills them with it; ILD_MASK draws the mask itself;
 * ILD_BLEND50/ILD_BLEND25 mix the image with COLOR_HIGHLIGHT. FALSE for bad handles or
 * index. */
QXAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
/* As ImageList_Draw, with a size (0: the image's), background colour (CLR_DEFAULT: the
 * list's) and blend colour (CLR_DEFAULT: COLOR_HIGHLIGHT). */
QXAPI BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                                   COLORREF rgbBk, COLORREF rgbFg, UINT fStyle);
/* A copy of the list with all its images. */
QXAPI HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST himl);
/* Loads bitmap resource `lpbmp` of `hi` and splits it into images of width `cx` (the
 * height is the bitmap's), masked by `crMask` unless it is CLR_NONE. */
QXAPI HIMAGELIST WINAPI ImageList_LoadBitmapA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow,
                                              COLORREF crMask);
