// Bitmap functions: creation, DIB sections, DIB conversion, resources and block transfers.
#include "blit.h"
#include "dibdecoder.h"
#include "handletable.h"
#include "resourcedibs.h"

#include <algorithm>
#include <cstring>

using namespace qx::gdi;

namespace {

HBITMAP AddBitmap(std::shared_ptr<Bitmap> bitmap) {
    HBITMAP h = static_cast<HBITMAP>(HandleTable::instance().add(std::move(bitmap)));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

bool ValidSize(long w, long h) {
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide;
}

// A device bitmap holding a decoded DIB.
std::shared_ptr<Bitmap> BitmapFrom(const DecodedDib& dib) {
    auto bitmap = std::make_shared<Bitmap>(dib.width, dib.height, 32, false);
    Canvas c = bitmap->canvas();
    for (int y = 0; y < dib.height; ++y)
        std::copy_n(dib.pixels.data() + size_t(y) * dib.width, dib.width, c.row(y));
    return bitmap;
}

// A canvas over a decoded DIB's pixels.
Canvas CanvasOf(DecodedDib& dib) {
    Canvas c;
    c.pixels = dib.pixels.data();
    c.width = dib.width;
    c.height = dib.height;
    c.stride = dib.width;
    return c;
}

// A caller's BITMAPINFO: as on the platform, the record is as long as its header says, with
// the colour table (or masks) its header calls for right behind it.
bool ParseInfo(const BITMAPINFO* bmi, UINT usage, DibFormat& f) {
    if (!bmi || usage != DIB_RGB_COLORS)
        return false;
    return ParseDibFormat(bmi, 1024 + 256 * 4 + 12, f);
}

BlitSource SourceOf(DeviceContext& dc, int x, int y) {
    BlitSource s;
    s.canvas = dc.canvas();
    s.x = ClampCoord(0LL + x + dc.OffsetX());
    s.y = ClampCoord(0LL + y + dc.OffsetY());
    s.background = dc.state().bkColor;
    return s;
}

// Samples `src` (w by h source pixels at sx, sy) to a dw by dh image, mirrored as asked.
std::vector<uint32_t> sample(const Canvas& src, int sx, int sy, int w, int h, int dw, int dh,
                             bool mirrorX, bool mirrorY) {
    // Starts as zeros, so destination pixels whose sample falls outside the source stay black.
    std::vector<uint32_t> out(size_t(dw) * size_t(dh), 0);
    for (int y = 0; y < dh; ++y) {
        // Takes the source row under the middle of the destination row. Doubling 2 rows to 4 gives
        // k = 0, 0, 1, 1; halving 4 rows to 2 gives 1 and 3. k always stays below h, and the
        // 64-bit product cannot overflow.
        int k = int((int64_t(y) * 2 + 1) * h / (int64_t(dh) * 2));
        // Mirroring counts from the far end of the source area: with h = 4, k = 0 reads row 3 of
        // the area.
        int yy = sy + (mirrorY ? h - 1 - k : k);
        if (yy < 0 || yy >= src.height)
            continue;
        const uint32_t* row = src.row(yy);
        for (int x = 0; x < dw; ++x) {
            int j = int((int64_t(x) * 2 + 1) * w / (int64_t(dw) * 2));
            int xx = sx + (mirrorX ? w - 1 - j : j);
            if (xx >= 0 && xx < src.width)
                out[size_t(y) * dw + x] = row[xx];
        }
    }
    return out;
}

// Scales a source area onto the logical destination area (negative sizes mirror).
void stretch(DeviceContext& dst, int xDest, int yDest, int wDest, int hDest, const Canvas& src,
             int xSrc, int ySrc, int wSrc, int hSrc, COLORREF srcBk, DWORD rop) {
    int dw = std::abs(wDest), dh = std::abs(hDest), w = std::abs(wSrc), h = std::abs(hSrc);
    if (!dw || !dh || !w || !h || dw > kMaxBitmapSide || dh > kMaxBitmapSide)
        return;
    RECT source = RectFromSize(xSrc, ySrc, wSrc, hSrc);
    int sx = source.left, sy = source.top;
    std::vector<uint32_t> pixels =
        sample(src, sx, sy, w, h, dw, dh, (wDest < 0) != (wSrc < 0), (hDest < 0) != (hSrc < 0));
    BlitSource s;
    s.canvas.pixels = pixels.data();
    s.canvas.width = dw;
    s.canvas.height = dh;
    s.canvas.stride = dw;
    s.canvas.mono = src.mono;
    s.background = srcBk;
    RECT area = RectFromSize(xDest, yDest, wDest, hDest);
    blit(dst, area, &s, rop);
}

} // namespace

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                            const void* lpBits) {
    bool depthOk = nBitCount == 1 || nBitCount == 4 || nBitCount == 8 || nBitCount == 16 ||
                   nBitCount == 24 || nBitCount == 32;
    if (!ValidSize(nWidth, nHeight) || nPlanes != 1 || !depthOk) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool mono = nBitCount == 1;
    auto bitmap = std::make_shared<Bitmap>(nWidth, nHeight, int(nBitCount), mono);
    if (lpBits && (mono || nBitCount == 24 || nBitCount == 32)) {
        const auto* b = static_cast<const unsigned char*>(lpBits);
        size_t stride = size_t(bitmap->WidthBytes());
        Canvas c = bitmap->canvas();
        for (int y = 0; y < nHeight; ++y) {
            const unsigned char* s = b + size_t(y) * stride;
            uint32_t* row = c.row(y);
            for (int x = 0; x < nWidth; ++x) {
                if (mono)
                    row[x] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
                else if (nBitCount == 24)
                    row[x] =
                        (uint32_t(s[3 * x + 2]) << 16) | (uint32_t(s[3 * x + 1]) << 8) | s[3 * x];
                else
                    row[x] =
                        (uint32_t(s[4 * x + 2]) << 16) | (uint32_t(s[4 * x + 1]) << 8) | s[4 * x];
            }
        }
    }
    return AddBitmap(std::move(bitmap));
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm) {
    if (!pbm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // All checks of size, planes and depth are left to CreateBitmap.
    return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto dc = DcOf(hdc);
    if (!dc)
        return nullptr;
    if (cx == 0 || cy == 0)
        return AddBitmap(std::make_shared<Bitmap>(1, 1, 1, true));
    if (!ValidSize(cx, cy)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool mono = dc->IsMemory() && dc->bitmap() && dc->bitmap()->mono();
    return AddBitmap(std::make_shared<Bitmap>(cx, cy, mono ? 1 : 32, mono));
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                HANDLE hSection, DWORD) {
    if (ppvBits)
        *ppvBits = nullptr;
    // Only 32-bit sections are made; the depth is checked before anything else of the record
    // (a colour table for other depths) is read.
    DibFormat f;
    if (hSection || !pbmi || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        pbmi->bmiHeader.biBitCount != 32 || !ParseInfo(pbmi, usage, f) ||
        (f.compression == BI_BITFIELDS &&
         (f.masks[0] != 0xFF0000 || f.masks[1] != 0xFF00 || f.masks[2] != 0xFF))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = Bitmap::DibSection(f.width, f.height, f.bottomUp);
    void* bits = bitmap->bits();
    HBITMAP h = AddBitmap(std::move(bitmap));
    if (h && ppvBits)
        *ppvBits = bits;
    return h;
}

HBITMAP WINAPI CreateDIBitmap(HDC, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                              const BITMAPINFO* pbmi, UINT iUsage) {
    // Only the size matters here; the depth is always the device's.
    DibFormat f;
    BITMAPINFOHEADER size{};
    if (pbmih && pbmih->biSize >= sizeof(BITMAPINFOHEADER)) {
        size = *pbmih;
        size.biSize = sizeof size;
        size.biBitCount = 32;
        size.biCompression = BI_RGB;
        size.biClrUsed = 0;
    }
    if (!pbmih || !ParseDibFormat(&size, sizeof size, f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(flInit & CBM_INIT) || !pjBits)
        return AddBitmap(std::make_shared<Bitmap>(f.width, f.height, 32, false));
    DecodedDib dib;
    DibFormat data;
    if (!ParseInfo(pbmi, iUsage, data) ||
        !DecodeDibBits(data, pjBits,
                       data.compression == BI_RGB || data.compression == BI_BITFIELDS
                           ? data.bitsBytes
                           : size_t(pbmi->bmiHeader.biSizeImage),
                       dib)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddBitmap(BitmapFrom(dib));
}

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                     LPBITMAPINFO lpbmi, UINT usage) {
    auto dc = DcOf(hdc);
    auto bitmap = lookup<Bitmap>(hbm, Kind::Bitmap);
    if (!dc || !bitmap || !lpbmi || usage != DIB_RGB_COLORS) {
        SetLastError(bitmap ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int width = bitmap->width(), height = bitmap->height();
    if (!lpvBits) {
        if (h.biBitCount == 0)
            h.biBitCount = 32;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(((size_t(width) * h.biBitCount + 31) / 32) * 4 * size_t(height));
        h.biClrUsed = 0;
        return height;
    }
    if ((h.biBitCount != 32 && h.biBitCount != 24) || h.biWidth != width ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool topDown = h.biHeight < 0;
    size_t stride = ((size_t(width) * h.biBitCount + 31) / 32) * 4;
    Canvas c = bitmap->canvas();
    auto* out = static_cast<unsigned char*>(lpvBits);
    int copied = 0;
    for (UINT r = 0; r < cLines && start + r < UINT(height); ++r) {
        int y = topDown ? int(start + r) : height - 1 - int(start + r);
        const uint32_t* row = c.row(y);
        unsigned char* d = out + size_t(r) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x] & 0xFFFFFF;
            if (h.biBitCount == 32) {
                std::memcpy(d + 4 * x, &p, 4);
            } else {
                d[3 * x] = BYTE(p);
                d[3 * x + 1] = BYTE(p >> 8);
                d[3 * x + 2] = BYTE(p >> 16);
            }
        }
        ++copied;
    }
    return copied;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                             UINT StartScan, UINT cLines, const void* lpvBits,
                             const BITMAPINFO* lpbmi, UINT ColorUse) {
    auto dc = DcOf(hdc);
    DibFormat f;
    if (!dc || !lpvBits || !ParseInfo(lpbmi, ColorUse, f) || f.compression == BI_RLE4 ||
        f.compression == BI_RLE8 || w > DWORD(kMaxBitmapSide) || h > DWORD(kMaxBitmapSide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The bits hold rows StartScan .. StartScan + cLines - 1 of the full image, counted from
    // its bottom for a bottom-up DIB and from its top otherwise.
    UINT lines = std::min<UINT>(cLines, UINT(f.height) - std::min<UINT>(StartScan, UINT(f.height)));
    if (lines == 0)
        return 0;
    DibFormat part = f;
    part.height = int(lines);
    DecodedDib dib;
    size_t stride = f.bitsBytes / size_t(f.height);
    if (!DecodeDibBits(part, lpvBits, stride * lines, dib))
        return 0;
    // Top row of the part within the full image (top-down), and of the source rectangle.
    int partTop = f.bottomUp ? f.height - int(StartScan) - int(lines) : int(StartScan);
    int srcTop = f.bottomUp ? ClampCoord(0LL + f.height - ySrc - h) : ySrc;
    BlitSource s;
    s.canvas = CanvasOf(dib);
    s.x = xSrc;
    s.y = srcTop - partTop;
    RECT area = RectFromSize(xDest, yDest, w, h);
    blit(*dc, area, &s, SRCCOPY);
    return int(lines);
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                         int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                         const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
    auto dc = DcOf(hdc);
    DibFormat f;
    DecodedDib dib;
    if (!dc || !lpBits || !ParseInfo(lpbmi, iUsage, f) ||
        !DecodeDibBits(f, lpBits,
                       f.compression == BI_RLE4 || f.compression == BI_RLE8
                           ? size_t(lpbmi->bmiHeader.biSizeImage)
                           : f.bitsBytes,
                       dib)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int srcTop = f.bottomUp ? ClampCoord(0LL + f.height - ySrc - SrcHeight) : ySrc;
    stretch(*dc, xDest, yDest, DestWidth, DestHeight, CanvasOf(dib), xSrc, srcTop, SrcWidth,
            SrcHeight, 0xFFFFFF, rop);
    return f.height;
}

BOOL WINAPI GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize) {
    // The size reported is always 0 by 0, as no dimensions are stored for a bitmap; the handle is
    // still checked.
    if (!lookup<Bitmap>(hbit, Kind::Bitmap) || !lpsize) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpsize = SIZE{0, 0};
    return TRUE;
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    auto dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    RECT area = RectFromSize(x, y, cx, cy);
    if (!RopUsesSource(rop)) {
        blit(*dc, area, nullptr, rop);
        return TRUE;
    }
    auto src = DcOf(hdcSrc);
    if (!src)
        return FALSE;
    // The source pixel under the destination's corner, in the source's canvas.
    BlitSource s =
        SourceOf(*src, ClampCoord(0LL + x1 + area.left - x), ClampCoord(0LL + y1 + area.top - y));
    blit(*dc, area, &s, rop);
    return TRUE;
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                       int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
    auto dc = DcOf(hdcDest);
    if (!dc)
        return FALSE;
    if (!RopUsesSource(rop)) {
        blit(*dc, RectFromSize(xDest, yDest, wDest, hDest), nullptr, rop);
        return TRUE;
    }
    auto src = DcOf(hdcSrc);
    if (!src)
        return FALSE;
    stretch(*dc, xDest, yDest, wDest, hDest, src->canvas(), ClampCoord(0LL + xSrc + src->OffsetX()),
            ClampCoord(0LL + ySrc + src->OffsetY()), wSrc, hSrc, src->state().bkColor, rop);
    return TRUE;
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    HRSRC info = FindResourceA(hInstance, lpBitmapName, RT_BITMAP);
    if (!info)
        return nullptr;
    HGLOBAL data = LoadResource(hInstance, info);
    DWORD size = SizeofResource(hInstance, info);
    const void* bytes = data ? LockResource(data) : nullptr;
    std::shared_ptr<const DecodedDib> dib = bytes ? DecodeResourceDib(bytes, size) : nullptr;
    if (!dib) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return AddBitmap(BitmapFrom(*dib));
}
