// Bitmap pixel storage.
#include "bitmap.h"

#include <algorithm>

namespace qx::gdi {

// Stores every bitmap as one 32-bit value per pixel, whatever depth it reports, and lends the
// pixels out as a Canvas whose row 0 is the top row. Canvases point into the storage, so one taken
// before resize() must not be used after it.
Bitmap::Bitmap(int width, int height, int bitsPixel, bool mono)
    : GdiObject(Kind::Bitmap), m_width(width), m_height(height), m_bitsPixel(bitsPixel),
      m_mono(mono), m_storage(size_t(width) * size_t(height), 0u) {}

std::shared_ptr<Bitmap> Bitmap::DibSection(int width, int height, bool bottomUp) {
    auto bitmap = std::make_shared<Bitmap>(width, height, 32, false);
    bitmap->m_dib = true;
    bitmap->m_bottomUp = bottomUp;
    return bitmap;
}

Canvas Bitmap::canvas() {
    Canvas c;
    c.width = m_width;
    c.height = m_height;
    c.mono = m_mono;
    if (m_storage.empty())
        return c;
    // Row 0 is the last stored row: at 4 by 3 it starts at index 8, and the stride of -4 brings
    // row 2 to index 0.
    if (m_bottomUp) {
        c.pixels = m_storage.data() + size_t(m_height - 1) * size_t(m_width);
        c.stride = -ptrdiff_t(m_width);
    } else {
        c.pixels = m_storage.data();
        c.stride = m_width;
    }
    return c;
}

LONG Bitmap::WidthBytes() const {
    if (m_dib)
        return m_width * 4;
    long bits = long(m_width) * m_bitsPixel;
    // Rounds up to whole 16-bit words: 17 pixels at 1 bit take 2 words, so 4 bytes.
    return LONG(((bits + 15) / 16) * 2);
}

void Bitmap::resize(int width, int height) {
    std::vector<uint32_t> next(size_t(width) * size_t(height), 0u);
    int w = std::min(width, m_width), h = std::min(height, m_height);
    // Copies row by row because a new width moves the start of each row after the first.
    for (int y = 0; y < h; ++y)
        std::copy_n(m_storage.begin() + ptrdiff_t(y) * m_width, w,
                    next.begin() + ptrdiff_t(y) * width);
    m_storage.swap(next);
    m_width = width;
    m_height = height;
}

} // namespace qx::gdi
