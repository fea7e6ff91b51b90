// Bitmaps: device bitmaps (32-bit or monochrome) and 32-bit DIB sections, as pixel stores.
#pragma once

#include "canvas.h"

#include <memory>
#include <vector>

namespace qx::gdi {

class DeviceContext;

class Bitmap final : public GdiObject {
public:
    // A zeroed (black) bitmap; `bitsPixel` is what GetObject reports.
    Bitmap(int width, int height, int bitsPixel, bool mono);
    // A 32-bit DIB section; `bottomUp` for a positive DIB height.
    static std::shared_ptr<Bitmap> DibSection(int width, int height, bool bottomUp);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int BitsPixel() const { return m_bitsPixel; }
    bool mono() const { return m_mono; }
    bool IsDib() const { return m_dib; }
    bool BottomUp() const { return m_bottomUp; }
    void* bits() { return m_storage.data(); }
    Canvas canvas();
    // Bytes per row as the platform reports them (WORD-aligned for device bitmaps).
    LONG WidthBytes() const;
    // Changes the size, keeping the top-left content and zeroing what is new.
    void resize(int width, int height);

    // The DC the bitmap is selected into (guarded by the selection lock).
    DeviceContext* selectedInto = nullptr;

private:
    int m_width;
    int m_height;
    int m_bitsPixel;
    bool m_mono;
    bool m_dib = false;
    bool m_bottomUp = false;
    std::vector<uint32_t> m_storage;
};

// The largest width or height a bitmap may have; keeps sizes far from overflow.
constexpr int kMaxBitmapSide = 16384;

} // namespace qx::gdi
