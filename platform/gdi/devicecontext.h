// Device contexts: where drawing lands (a surface or a memory DC's bitmap), the clip, the
// selected objects, colours and modes, and the saved-state stack.
#pragma once

#include "bitmap.h"
#include "fontcache.h"
#include "region.h"
#include "surface_lock.h"

#include <qx/surface.h>

#include <memory>
#include <vector>

namespace qx::gdi {

struct DcState {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    HGDIOBJ hPen = nullptr;
    HGDIOBJ hBrush = nullptr;
    HGDIOBJ hFont = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = TA_TOP | TA_LEFT;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT position{0, 0};
    POINT brushOrg{0, 0};
    bool hasUserClip = false;
    RectList userClip; // DC device coordinates
};

class DeviceContext final : public GdiObject {
public:
    // A DC over `surface`; logical (0,0) is surface pixel (originX, originY).
    DeviceContext(Surface* surface, int originX, int originY, RectList ownerClip);
    // A memory DC holding `bitmap` (handle `hBitmap`).
    DeviceContext(std::shared_ptr<Bitmap> bitmap, HGDIOBJ hBitmap);

    bool IsMemory() const { return m_surface == nullptr; }
    // The pixels, to read.
    Canvas canvas() const;
    // Held while a primitive writes the pixels; empty for a memory DC.
    using WriteLock = std::unique_lock<std::recursive_mutex>;
    // The pixels, to draw on while `lock` is held: readers of a surface on other threads wait
    // meanwhile. The DC remembers that it drew, so that a DC used only to measure does not
    // report its area as changed.
    Canvas drawTarget(WriteLock& lock) {
        if (m_surface)
            lock = WriteLock(SurfacePixelsLock());
        m_drawn = true;
        return canvas();
    }
    bool drawn() const { return m_drawn; }
    // The effective clip in canvas coordinates.
    const RectList& clip() const { return m_clip; }

    DcState& state() { return m_state; }
    const DcState& state() const { return m_state; }

    // Logical to canvas offsets.
    int OffsetX() const {
        return ClampCoord(0LL + m_originX + m_state.viewportOrg.x - m_state.windowOrg.x);
    }
    int OffsetY() const {
        return ClampCoord(0LL + m_originY + m_state.viewportOrg.y - m_state.windowOrg.y);
    }
    // Logical to DC device offsets.
    int DeviceX() const { return ClampCoord(0LL + m_state.viewportOrg.x - m_state.windowOrg.x); }
    int DeviceY() const { return ClampCoord(0LL + m_state.viewportOrg.y - m_state.windowOrg.y); }
    RECT ToCanvas(const RECT& logical) const;
    RECT ToDevice(const RECT& logical) const;

    void SetOwnerClip(int originX, int originY, RectList ownerClip);
    // Recomputes the effective clip after the state's user clip changed.
    void UpdateClip();

    // Bitmap selection (memory DCs). Answers false when `bitmap` is in another DC.
    bool SelectBitmap(std::shared_ptr<Bitmap> bitmap, HGDIOBJ handle, HGDIOBJ& previous);
    const std::shared_ptr<Bitmap>& bitmap() const { return m_bitmap; }
    HGDIOBJ BitmapHandle() const { return m_hBitmap; }

    std::shared_ptr<FontInstance> SelectedFontInstance() const { return m_state.font->instance(); }

    int save();
    bool restore(int level);

    ~DeviceContext() override;

private:
    void ResetState();

    Surface* m_surface = nullptr;
    int m_originX = 0;
    int m_originY = 0;
    RectList m_ownerClip; // canvas coordinates
    std::shared_ptr<Bitmap> m_bitmap;
    HGDIOBJ m_hBitmap = nullptr;
    DcState m_state;
    std::vector<DcState> m_saved;
    bool m_drawn = false;
    RectList m_clip;
};

// The DC behind `hdc`, or null (and ERROR_INVALID_HANDLE) for a stale or foreign handle.
std::shared_ptr<DeviceContext> DcOf(HDC hdc);

} // namespace qx::gdi
