// Image list functions.
#include "handletable.h"
#include "imagelistobject.h"
#include "raster.h"
#include "stockobjects.h"

#include <qx/imagelist.h>

using namespace qx::gdi;

namespace {

// Turns image list handles into shared ImageList objects and runs the handle-based calls on them.
// Calls pass through ListOf, which holds a shared pointer for the length of the call, so the
// object outlives its removal from the table in ImageList_Destroy. New lists from creation and
// duplication reach the table through AddList, and loading a bitmap is built from the create, add
// and destroy calls. Images lie side by side in one strip, so image i starts at column i * cx.
// Drawing reads that strip and its mask and writes through the device context's canvas and clip.
std::shared_ptr<ImageList> ListOf(HIMAGELIST h) {
    auto list = lookup<ImageList>(h, Kind::ImageList);
    if (!list)
        SetLastError(ERROR_INVALID_HANDLE);
    return list;
}

// Sets no error of its own, unlike ListOf. A null result means the handle is not a bitmap, and the
// caller decides how to report it.
std::shared_ptr<Bitmap> BitmapOf(HBITMAP h) {
    return lookup<Bitmap>(h, Kind::Bitmap);
}

// Passes the table a copy of the pointer, so that list can still be destroyed here when no handle
// could be made.
HIMAGELIST AddList(std::shared_ptr<ImageList> list) {
    HIMAGELIST h = static_cast<HIMAGELIST>(HandleTable::instance().add(list));
    if (!h) {
        list->destroy();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return h;
}

// Both ends count: 1 and 4096 pass, 0 and 4097 fail. Creation and ImageList_SetIconSize share this
// limit, so resizing cannot get past it.
bool ValidSide(int v) {
    return v >= 1 && v <= 4096;
}

} // namespace

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
    if (!ValidSide(cx) || !ValidSide(cy)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddList(std::make_shared<ImageList>(cx, cy, flags, cInitial, cGrow));
}

// The local pointer keeps the object alive across both steps: first its contents are destroyed,
// then the handle leaves the table.
BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) {
    auto list = ListOf(himl);
    if (!list)
        return FALSE;
    list->destroy();
    HandleTable::instance().remove(himl);
    return TRUE;
}

int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    auto list = ListOf(himl);
    auto image = BitmapOf(hbmImage);
    if (!list || !image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    auto mask = hbmMask ? BitmapOf(hbmMask) : nullptr;
    // Declared outside the if because add receives its address; the canvas must still exist when
    // add runs.
    Canvas maskCanvas;
    if (mask)
        maskCanvas = mask->canvas();
    return list->add(image->canvas(), mask ? &maskCanvas : nullptr, false, 0);
}

int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    auto list = ListOf(himl);
    auto image = BitmapOf(hbmImage);
    if (!list || !image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // CLR_NONE switches colour keying off, and the last argument then carries no meaningful key.
    // No mask bitmap is passed, so transparency can come only from the key colour.
    return list->add(image->canvas(), nullptr, crMask != CLR_NONE, ToPixel(crMask));
}

BOOL WINAPI ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
    auto list = ListOf(himl);
    auto image = BitmapOf(hbmImage);
    if (!list || !image)
        return FALSE;
    auto mask = hbmMask ? BitmapOf(hbmMask) : nullptr;
    Canvas maskCanvas;
    if (mask)
        maskCanvas = mask->canvas();
    return list->replace(i, image->canvas(), mask ? &maskCanvas : nullptr);
}

BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i) {
    auto list = ListOf(himl);
    return list && list->remove(i);
}

int WINAPI ImageList_GetImageCount(HIMAGELIST himl) {
    auto list = ListOf(himl);
    return list ? list->count() : 0;
}

BOOL WINAPI ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount) {
    auto list = ListOf(himl);
    // The comparison is made unsigned, before the cast to int, so a huge count is refused instead
    // of turning negative.
    if (!list || uNewCount > UINT(kMaxBitmapSide))
        return FALSE;
    list->SetCount(int(uNewCount));
    return TRUE;
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    auto list = ListOf(himl);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->cx();
    *cy = list->cy();
    return TRUE;
}

BOOL WINAPI ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
    auto list = ListOf(himl);
    if (!list || !ValidSide(cx) || !ValidSide(cy))
        return FALSE;
    list->SetSize(cx, cy);
    return TRUE;
}

BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo) {
    auto list = ListOf(himl);
    if (!list || !pImageInfo || i < 0 || i >= list->count())
        return FALSE;
    IMAGEINFO info{};
    info.hbmImage = list->ImageHandle();
    info.hbmMask = list->MaskHandle();
    // Gives the cell's place in the strip, not a size. With 16 by 16 images, i = 2 gives left 32,
    // top 0, right 48, bottom 16.
    info.rcImage = RECT{i * list->cx(), 0, (i + 1) * list->cx(), list->cy()};
    *pImageInfo = info;
    return TRUE;
}

COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
    auto list = ListOf(himl);
    if (!list)
        return CLR_NONE;
    COLORREF old = list->background;
    // CLR_NONE has to be tested before the mask is applied: 0xFFFFFFFF cut to 24 bits would become
    // 0xFFFFFF, which is plain white.
    list->background = clrBk == CLR_NONE ? CLR_NONE : (clrBk & 0xFFFFFF);
    return old;
}

COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl) {
    auto list = ListOf(himl);
    return list ? list->background : CLR_NONE;
}

BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                             COLORREF rgbBk, COLORREF rgbFg, UINT fStyle) {
    auto list = ListOf(himl);
    auto dc = DcOf(hdcDst);
    if (!list || !dc || i < 0 || i >= list->count())
        return FALSE;
    // Zero or negative sizes mean the whole image. Larger ones are cut to the cell so that drawing
    // doesn't run into the next image: with cx 16, a dx of 40 gives 16 and a dx of 8 stays 8.
    int w = dx > 0 ? std::min(dx, list->cx()) : list->cx();
    int h = dy > 0 ? std::min(dy, list->cy()) : list->cy();
    COLORREF bk = rgbBk == CLR_DEFAULT ? list->background : rgbBk;
    bool transparentBack = (fStyle & ILD_TRANSPARENT) || bk == CLR_NONE;
    COLORREF blendColor = rgbFg;
    if (rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE)
        blendColor = GetSysColor(COLOR_HIGHLIGHT);
    // ILD_BLEND50 is tested first and wins if both blend bits are set.
    unsigned blendAlpha = (fStyle & ILD_BLEND50) ? 128 : (fStyle & ILD_BLEND25) ? 64 : 0;

    // Stays in scope until the function returns, so it spans all the pixel writes below.
    DeviceContext::WriteLock writing;
    Canvas canvas = dc->drawTarget(writing);
    Canvas img = list->ImageCanvas(), msk = list->MaskCanvas();
    const bool masked = list->masked();
    const uint32_t bkPixel = ForCanvas(canvas, ToPixel(bk));
    // Left unconverted, unlike bkPixel, because it is mixed with image pixels first and the result
    // goes through ForCanvas afterwards.
    const uint32_t blendPixel = ToPixel(blendColor);
    const int srcX = i * list->cx();
    RECT area = dc->ToCanvas(RectFromSize(x, y, w, h));
    ForEachSpan(canvas, dc->clip(), area, [&](uint32_t* row, int x0, int x1, int py) {
        int sy = py - area.top;
        // Shifted back by area.left so that the canvas column px can index the image directly.
        // With srcX 32 and area.left 100, px 100 reads strip column 32.
        const uint32_t* irow = img.row(sy) + srcX - area.left;
        const uint32_t* mrow = msk.row(sy) + srcX - area.left;
        for (int px = x0; px < x1; ++px) {
            // The masked test comes first, so mask pixels are not read for a list without a mask.
            // A nonzero mask pixel means transparent.
            bool transparent = masked && mrow[px] != 0;
            // Draws the mask itself, white where transparent and black where opaque, and skips
            // background and blending.
            if (fStyle & ILD_MASK) {
                row[px] = ForCanvas(canvas, transparent ? 0xFFFFFFu : 0u);
                continue;
            }
            if (transparent) {
                if (!transparentBack)
                    row[px] = bkPixel;
                continue;
            }
            uint32_t p = irow[px];
            if (blendAlpha)
                p = blend(p, blendPixel, blendAlpha);
            row[px] = ForCanvas(canvas, p);
        }
    });
    return TRUE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST himl) {
    auto list = ListOf(himl);
    if (!list)
        return nullptr;
    // Starts with room for at least one image, even when the source is empty. The mask flag must
    // follow the source before CopyFrom runs.
    auto copy = std::make_shared<ImageList>(list->cx(), list->cy(),
                                            list->masked() ? ILC_MASK | ILC_COLOR32 : ILC_COLOR32,
                                            std::max(1, list->count()), 4);
    copy->CopyFrom(*list);
    return AddList(std::move(copy));
}

HIMAGELIST WINAPI ImageList_LoadBitmapA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow,
                                        COLORREF crMask) {
    HBITMAP bitmap = LoadBitmapA(hi, lpbmp);
    if (!bitmap)
        return nullptr;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    UINT flags = ILC_COLOR32 | (crMask != CLR_NONE ? ILC_MASK : 0);
    // The bitmap's height becomes the image height and its width sets the initial count: 64 pixels
    // at cx 16 gives 4. Testing cx first avoids a division by zero.
    HIMAGELIST list =
        cx > 0 ? ImageList_Create(cx, bm.bmHeight, flags, bm.bmWidth / cx, cGrow) : nullptr;
    // A list that could not take the images is destroyed, so the caller gets either a filled list
    // or null.
    if (list && ImageList_AddMasked(list, bitmap, crMask) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    // Reached whether or not the list was made, so the loaded bitmap does not leak.
    DeleteObject(bitmap);
    return list;
}
