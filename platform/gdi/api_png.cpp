// PNG output of a framebuffer area.
#include <qx/diagnostics.h>
#include <qx/surface.h>
#include <windows.h>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes rows to `file`; answers an error text, empty on success.
std::string WriteRows(FILE* file, const qx::Surface& s, const RECT& r) {
    // With no error callbacks given, libpng reports a fatal error by jumping to the setjmp point
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return "libpng could not start";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "libpng could not start";
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    // Allocated before setjmp, so a jump back skips no constructor and the vector is still
    // released by the normal return.
    std::vector<unsigned char> row(size_t(w) * 3);
    // The first pass gets 0 and goes on. A failure in a later libpng call lands here with a
    // nonzero value. The locals used are not changed after this point, so they stay valid.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "libpng failed while writing";
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = r.top; y < r.bottom; ++y) {
        // Stride counts pixels, not bytes. With y 2, stride 640 and left 5, the row starts at
        // pixel 1285. The cast widens the product before it can overflow an int.
        const uint32_t* src = s.pixels + ptrdiff_t(y) * s.stride + r.left;
        for (int x = 0; x < w; ++x) {
            // Red is in bits 16 to 23, so 0x112233 is written as 11, 22, 33 in hex. The top byte
            // is dropped.
            row[size_t(x) * 3] = (unsigned char)(src[x] >> 16);
            row[size_t(x) * 3 + 1] = (unsigned char)(src[x] >> 8);
            row[size_t(x) * 3 + 2] = (unsigned char)src[x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return "";
}

BOOL fail(const char* path, const std::string& why) {
    qxLog(QXLOG_ERROR, "png", "%s: %s", path ? path : "(no path)", why.c_str());
    return FALSE;
}

} // namespace

BOOL WINAPI qxWritePng(const qx::Surface* surface, const RECT* area, const char* path) {
    if (!path || !*path)
        return fail(path, "no file name given");
    if (!surface || !surface->pixels || surface->width <= 0 || surface->height <= 0 ||
        surface->stride < surface->width)
        return fail(path, "no image to write");
    RECT r{0, 0, surface->width, surface->height};
    if (area) {
        // Cuts the area to the surface, so WriteRows reads only existing pixels: -10 to 50 on a
        // 40-pixel width becomes 0 to 40.
        r.left = std::max<LONG>(area->left, 0);
        r.top = std::max<LONG>(area->top, 0);
        r.right = std::min<LONG>(area->right, surface->width);
        r.bottom = std::min<LONG>(area->bottom, surface->height);
    }
    if (r.left >= r.right || r.top >= r.bottom)
        return fail(path, "the area is empty");
    // Written beside the target and renamed over it, so a failure leaves no half file.
    std::string temp = std::string(path) + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return fail(path, std::strerror(errno));
    std::string error = WriteRows(file, *surface, r);
    // Buffered data may fail only now. The first error is kept, since later steps fill the text
    // only while it is empty.
    if (std::fflush(file) != 0 && error.empty())
        error = std::strerror(errno);
    // fclose stands first in the condition so that the file is closed even after an earlier error.
    if (std::fclose(file) != 0 && error.empty())
        error = std::strerror(errno);
    // Renamed only after a clean close, so the target is replaced by complete data or left alone.
    if (error.empty() && std::rename(temp.c_str(), path) != 0)
        error = std::strerror(errno);
    if (!error.empty()) {
        std::remove(temp.c_str());
        return fail(path, error);
    }
    return TRUE;
}
