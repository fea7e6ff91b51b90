// A small framebuffer with a device context on it, for checking what was drawn pixel by pixel.
#pragma once

#include <windows.h>
#include <qx/surface.h>

#include <vector>

class PixelCanvas {
public:
    PixelCanvas(int width, int height, COLORREF fill = RGB(1, 2, 3))
        : m_pixels(static_cast<size_t>(width) * height, ToPixel(fill)), m_surface{m_pixels.data(),
                                                                                  width, height,
                                                                                  width},
          m_dc(qxCreateSurfaceDC(&m_surface, 0, 0, nullptr, 0)) {}
    ~PixelCanvas() {
        if (m_dc != nullptr) {
            DeleteDC(m_dc);
        }
    }
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    HDC Dc() const { return m_dc; }

    // The colour at (x, y) as a COLORREF.
    COLORREF At(int x, int y) const {
        const uint32_t p = m_pixels[static_cast<size_t>(y) * m_surface.stride + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    static uint32_t ToPixel(COLORREF c) {
        return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }

    std::vector<uint32_t> m_pixels;
    qx::Surface m_surface;
    HDC m_dc;
};
