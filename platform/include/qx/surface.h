/* Device contexts over a caller's 32-bit framebuffer, and PNG output of such a buffer. */
#pragma once
#include "windef.h"

#ifdef __cplusplus
namespace qx {
/* A 32-bit framebuffer owned by the caller. A pixel is 0x00RRGGBB; `stride` counts pixels
 * from one row to the next (at least `width`). */
struct Surface {
    uint32_t* pixels;
    int width;
    int height;
    int stride;
};
} // namespace qx
typedef qx::Surface QXSURFACE;
#else
typedef struct QXSURFACE {
    uint32_t* pixels;
    int width;
    int height;
    int stride;
} QXSURFACE;
#endif

/* A device context drawing into `surface`, which must outlive it. Logical (0,0) is surface
 * pixel (originX, originY); drawing is clipped to the union of `clipRects` (surface
 * coordinates, disjoint; parts outside the surface are dropped), or to the whole surface when
 * `clipCount` is 0. GetClipBox answers the bounding box of the clip in logical coordinates.
 * Freed with DeleteDC. Returns NULL with ERROR_INVALID_PARAMETER when `surface` is NULL, has
 * no pixels, a negative size or a stride below its width, or when clipCount > 0 and clipRects
 * is NULL. */
QXAPI HDC WINAPI qxCreateSurfaceDC(QXSURFACE* surface, int originX, int originY,
                                   const RECT* clipRects, int clipCount);

/* Moves a surface device context to a new origin and clip (as qxCreateSurfaceDC), dropping
 * any clip the DC's user set. The DC's selected objects, colours and modes are kept.
 * Returns FALSE with ERROR_INVALID_HANDLE when `hdc` is not a live surface DC, or
 * ERROR_INVALID_PARAMETER for a bad clip list. */
QXAPI BOOL WINAPI qxSetSurfaceDCClip(HDC hdc, int originX, int originY, const RECT* clipRects,
                                     int clipCount);

/* Whether anything was drawn through the surface device context since it was made: FALSE
 * for one that only measured or read. FALSE with ERROR_INVALID_HANDLE for a handle that is
 * not a live surface DC. */
QXAPI BOOL WINAPI qxSurfaceDCDrawn(HDC hdc);

/* Writes `area` of `surface` (surface coordinates, cut to the surface; NULL: all of it) to
 * `path` as an 8-bit RGB PNG, replacing the file through a temporary beside it so that a
 * failed write leaves no half file. Returns TRUE, or FALSE with a message on stderr naming the
 * path and the cause (bad arguments, an empty area, the file not writable, libpng failing). */
QXAPI BOOL WINAPI qxWritePng(const QXSURFACE* surface, const RECT* area, const char* path);
