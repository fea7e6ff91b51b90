// Image list storage.
#include "imagelistobject.h"

#include "handletable.h"

#include <algorithm>

namespace qx::gdi {

// Both bitmaps exist even without ILC_MASK, so the other methods can write image and mask alike;
// m_masked decides whether transparency is recorded.
ImageList::ImageList(int cx, int cy, UINT flags, int initial, int grow)
    : GdiObject(Kind::ImageList), m_cx(cx), m_cy(cy), m_flags(flags), m_masked(flags & ILC_MASK),
      m_grow(std::clamp(grow, 1, 1024)) {
    m_capacity = std::clamp(initial, 1, 1024);
    m_image = std::make_shared<Bitmap>(m_cx * m_capacity, m_cy, 32, false);
    m_mask = std::make_shared<Bitmap>(m_cx * m_capacity, m_cy, 1, true);
    m_hImage = static_cast<HBITMAP>(HandleTable::instance().add(m_image, true));
    m_hMask = static_cast<HBITMAP>(HandleTable::instance().add(m_mask, true));
}

void ImageList::destroy() {
    // The bitmaps were registered as permanent so that DeleteObject cannot pull them from
    // under the list; the list itself drops them.
    auto& table = HandleTable::instance();
    // A handle is null if the table was full at construction. Clearing both afterwards makes a
    // second call harmless, and the bitmaps themselves live on through m_image and m_mask.
    for (HBITMAP h : {m_hImage, m_hMask})
        if (h)
            table.release(h);
    m_hImage = m_hMask = nullptr;
}

void ImageList::reserve(int n) {
    if (n <= m_capacity)
        return;
    // Grows by at least m_grow to spare repeated resizing: with capacity 4 and grow 4, asking for
    // 5 gives 8, while asking for 20 gives 20.
    int capacity = std::max(n, m_capacity + m_grow);
    // Keeps the bitmap within the largest allowed width.
    capacity = std::min(capacity, std::max(n, kMaxBitmapSide / std::max(1, m_cx)));
    // The same Bitmap objects are resized rather than replaced, so the registered handles keep
    // referring to them.
    m_image->resize(m_cx * capacity, m_cy);
    m_mask->resize(m_cx * capacity, m_cy);
    m_capacity = capacity;
}

// Writes one cell of both bitmaps. The caller ensures that `index` lies within the capacity and
// that m_cx columns from srcX exist in `src`; a source that is too short is padded with black
// rows.
void ImageList::store(int index, const Canvas& src, int srcX, const Canvas* mask, bool useMaskColor,
                      uint32_t maskColor) {
    Canvas img = m_image->canvas(), msk = m_mask->canvas();
    int rows = std::min(m_cy, src.height);
    for (int y = 0; y < m_cy; ++y) {
        uint32_t* di = img.row(y) + size_t(index) * m_cx;
        uint32_t* dm = msk.row(y) + size_t(index) * m_cx;
        for (int x = 0; x < m_cx; ++x) {
            uint32_t p = y < rows ? src.row(y)[srcX + x] & 0xFFFFFF : 0;
            bool transparent = false;
            // The colour key takes precedence over `mask`. The pixel's top byte was cleared above,
            // so a key with any of those bits set matches nothing.
            if (useMaskColor)
                transparent = p == maskColor;
            else if (mask && y < mask->height && srcX + x < mask->width)
                transparent = (mask->row(y)[srcX + x] & 0xFFFFFF) == 0xFFFFFF;
            if (src.mono)
                p = p ? 0xFFFFFF : 0;
            // Transparent pixels are stored black in the image and white in the mask. In an
            // unmasked list they keep their colour and the mask stays 0.
            if (transparent && m_masked)
                p = 0;
            di[x] = p;
            dm[x] = (transparent && m_masked) ? 0xFFFFFF : 0;
        }
    }
}

int ImageList::add(const Canvas& src, const Canvas* mask, bool useMaskColor, uint32_t maskColor) {
    // Leftover columns are ignored: a source 50 wide with 16-pixel images yields 3, and the last 2
    // columns are dropped.
    int n = src.width / m_cx;
    if (n < 1 || !src.pixels)
        return -1;
    if (long(m_count) + n > kMaxBitmapSide)
        return -1;
    int first = m_count;
    reserve(m_count + n);
    for (int i = 0; i < n; ++i)
        store(first + i, src, i * m_cx, mask, useMaskColor, maskColor);
    m_count += n;
    return first;
}

bool ImageList::replace(int i, const Canvas& src, const Canvas* mask) {
    if (i < 0 || i >= m_count || src.width < m_cx || !src.pixels)
        return false;
    // No colour key applies here, so without a mask the new image is fully opaque.
    store(i, src, 0, mask, false, 0);
    return true;
}

bool ImageList::remove(int i) {
    // An index of -1 empties the list but keeps its capacity and bitmaps for reuse.
    if (i == -1) {
        m_count = 0;
        return true;
    }
    if (i < 0 || i >= m_count)
        return false;
    for (Canvas c : {m_image->canvas(), m_mask->canvas()})
        for (int y = 0; y < m_cy; ++y) {
            uint32_t* row = c.row(y);
            // Closes the gap by shifting later images left: removing image 1 of 4 at width 16
            // moves columns 32..63 to 16..47. The ranges may overlap, which a forward copy allows
            // because the destination starts first.
            std::copy(row + size_t(i + 1) * m_cx, row + size_t(m_count) * m_cx,
                      row + size_t(i) * m_cx);
        }
    --m_count;
    return true;
}

void ImageList::SetCount(int n) {
    reserve(n);
    // Added images start black, and wholly transparent if the list is masked. Shrinking skips this
    // loop and only lowers the count.
    for (int i = m_count; i < n; ++i) {
        Canvas img = m_image->canvas(), msk = m_mask->canvas();
        for (int y = 0; y < m_cy; ++y) {
            std::fill_n(img.row(y) + size_t(i) * m_cx, m_cx, 0u);
            std::fill_n(msk.row(y) + size_t(i) * m_cx, m_cx, m_masked ? 0xFFFFFFu : 0u);
        }
    }
    m_count = n;
}

void ImageList::SetSize(int cx, int cy) {
    m_cx = cx;
    m_cy = cy;
    // Cell offsets depend on m_cx, so the existing images cannot survive a change of size and the
    // list becomes empty.
    m_count = 0;
    m_image->resize(m_cx * m_capacity, m_cy);
    m_mask->resize(m_cx * m_capacity, m_cy);
}

void ImageList::CopyFrom(const ImageList& other) {
    SetCount(0);
    SetSize(other.m_cx, other.m_cy);
    // Must follow SetSize(), since the bitmap width is computed from the new m_cx, and precede
    // taking the canvases, since it may resize the bitmaps.
    reserve(other.m_count);
    Canvas si = other.m_image->canvas(), sm = other.m_mask->canvas();
    Canvas di = m_image->canvas(), dm = m_mask->canvas();
    for (int y = 0; y < m_cy; ++y) {
        // Images are packed from column 0, so one run per row copies them all. This list's own
        // m_masked and growth step are left unchanged.
        std::copy_n(si.row(y), size_t(other.m_count) * m_cx, di.row(y));
        std::copy_n(sm.row(y), size_t(other.m_count) * m_cx, dm.row(y));
    }
    m_count = other.m_count;
    background = other.background;
}

} // namespace qx::gdi
