// The image list object: equally sized images side by side in one bitmap, with a mask
// bitmap beside it (white = transparent).
#pragma once

#include "bitmap.h"

#include <qx/imagelist.h>

namespace qx::gdi {

class ImageList final : public GdiObject {
public:
    // Registers its two bitmaps in the handle table; `destroy()` releases them.
    ImageList(int cx, int cy, UINT flags, int initial, int grow);

    int cx() const { return m_cx; }
    int cy() const { return m_cy; }
    bool masked() const { return m_masked; }
    int count() const { return m_count; }
    COLORREF background = CLR_NONE;

    // Appends the images of `src` (split into widths of cx); the mask comes from `mask`
    // (white = transparent), from `maskColor` when `useMaskColor`, or is opaque. Answers
    // the first new index, or -1 when `src` is narrower than one image.
    int add(const Canvas& src, const Canvas* mask, bool useMaskColor, uint32_t maskColor);
    // Replaces image `i` with the first image of `src`.
    bool replace(int i, const Canvas& src, const Canvas* mask);
    bool remove(int i);
    void SetCount(int n);
    void SetSize(int cx, int cy);
    void CopyFrom(const ImageList& other);

    Canvas ImageCanvas() { return m_image->canvas(); }
    Canvas MaskCanvas() { return m_mask->canvas(); }
    HBITMAP ImageHandle() const { return m_hImage; }
    HBITMAP MaskHandle() const { return m_masked ? m_hMask : nullptr; }

    // Forgets the bitmaps' handles (the list is being destroyed).
    void destroy();

private:
    void reserve(int n);
    void store(int index, const Canvas& src, int srcX, const Canvas* mask, bool useMaskColor,
               uint32_t maskColor);

    int m_cx;
    int m_cy;
    UINT m_flags;
    bool m_masked;
    int m_grow;
    int m_count = 0;
    int m_capacity = 0;
    std::shared_ptr<Bitmap> m_image;
    std::shared_ptr<Bitmap> m_mask;
    HBITMAP m_hImage = nullptr;
    HBITMAP m_hMask = nullptr;
};

} // namespace qx::gdi
