// Device context state, clipping and bitmap selection.
#include "devicecontext.h"

#include "handletable.h"
#include "stockobjects.h"

#include <mutex>

namespace qx::gdi {

// Ties a drawing target, either a surface or a selected bitmap, to the state and clip that
// primitives draw with. Changes to the target, the owner clip or the restored state end in
// UpdateClip(), so the cached clip matches them. One process-wide lock guards surface pixels and
// is recursive, so a thread that holds it can take it again; a separate one guards the link from a
// bitmap to its DC.
std::recursive_mutex& SurfacePixelsLock() {
    static std::recursive_mutex m;
    return m;
}

namespace {
std::mutex& SelectionMutex() {
    static std::mutex m;
    return m;
}
} // namespace

DeviceContext::DeviceContext(Surface* surface, int originX, int originY, RectList ownerClip)
    : GdiObject(Kind::DC), m_surface(surface), m_originX(originX), m_originY(originY),
      m_ownerClip(std::move(ownerClip)) {
    ResetState();
    UpdateClip();
}

DeviceContext::DeviceContext(std::shared_ptr<Bitmap> bitmap, HGDIOBJ hBitmap)
    : GdiObject(Kind::DC) {
    ResetState();
    HGDIOBJ previous;
    SelectBitmap(std::move(bitmap), hBitmap, previous);
}

// Clears the link under the lock so that the bitmap can be selected elsewhere and does not point
// to a dead DC.
DeviceContext::~DeviceContext() {
    std::lock_guard lock(SelectionMutex());
    if (m_bitmap && m_bitmap->selectedInto == this)
        m_bitmap->selectedInto = nullptr;
}

void DeviceContext::ResetState() {
    auto& table = HandleTable::instance();
    m_state.hPen = StockObject(BLACK_PEN);
    m_state.hBrush = StockObject(WHITE_BRUSH);
    m_state.hFont = StockObject(DEFAULT_GUI_FONT);
    // The state holds each object beside its handle, so drawing needs no table lookup and the
    // object outlives its removal from the table.
    m_state.pen = table.get<Pen>(m_state.hPen, Kind::Pen);
    m_state.brush = table.get<Brush>(m_state.hBrush, Kind::Brush);
    m_state.font = table.get<Font>(m_state.hFont, Kind::Font);
}

Canvas DeviceContext::canvas() const {
    if (m_surface) {
        Canvas c;
        c.pixels = m_surface->pixels;
        c.width = m_surface->width;
        c.height = m_surface->height;
        c.stride = m_surface->stride;
        return c;
    }
    // With no target at all the canvas has null pixels, which blit() checks before drawing.
    return m_bitmap ? m_bitmap->canvas() : Canvas{};
}

RECT DeviceContext::ToCanvas(const RECT& r) const {
    // The sums are made in 64 bits and clamped before they are narrowed to LONG. With origin 100,
    // viewport 10 and window 5, logical 0 becomes canvas 105 but device 5.
    long long x = OffsetX(), y = OffsetY();
    return ClampRect(RECT{ClampCoord(r.left + x), ClampCoord(r.top + y), ClampCoord(r.right + x),
                          ClampCoord(r.bottom + y)});
}

RECT DeviceContext::ToDevice(const RECT& r) const {
    long long x = DeviceX(), y = DeviceY();
    return RECT{ClampCoord(r.left + x), ClampCoord(r.top + y), ClampCoord(r.right + x),
                ClampCoord(r.bottom + y)};
}

void DeviceContext::SetOwnerClip(int originX, int originY, RectList ownerClip) {
    m_originX = originX;
    m_originY = originY;
    m_ownerClip = std::move(ownerClip);
    // The current user clip is dropped with the old area, but states already saved keep theirs.
    m_state.hasUserClip = false;
    m_state.userClip.clear();
    UpdateClip();
}

void DeviceContext::UpdateClip() {
    Canvas c = canvas();
    m_clip = intersect(m_ownerClip, c.bounds());
    if (m_state.hasUserClip) {
        // Shifts a copy, because the stored region must stay in device coordinates.
        RectList user = m_state.userClip;
        offset(user, m_originX, m_originY);
        m_clip = intersect(m_clip, user);
    }
}

bool DeviceContext::SelectBitmap(std::shared_ptr<Bitmap> bitmap, HGDIOBJ handle,
                                 HGDIOBJ& previous) {
    {
        // The stock 1 by 1 bitmap sits in every fresh memory DC; any other bitmap in one DC.
        std::lock_guard lock(SelectionMutex());
        bool shared = handle == DefaultBitmap();
        // Refuses before anything has changed, so on failure the DC keeps its bitmap and
        // `previous` is not set.
        if (!shared && bitmap->selectedInto && bitmap->selectedInto != this)
            return false;
        // Releasing the old bitmap comes before claiming the new one, so selecting the same bitmap
        // again leaves it claimed.
        if (m_bitmap && m_bitmap->selectedInto == this)
            m_bitmap->selectedInto = nullptr;
        if (!shared)
            bitmap->selectedInto = this;
    }
    previous = m_hBitmap;
    m_bitmap = std::move(bitmap);
    m_hBitmap = handle;
    // Needs the new m_bitmap in place, since the whole of it becomes the owner clip.
    m_ownerClip = RectList{m_bitmap->canvas().bounds()};
    UpdateClip();
    return true;
}

int DeviceContext::save() {
    m_saved.push_back(m_state);
    return int(m_saved.size());
}

bool DeviceContext::restore(int level) {
    int depth = int(m_saved.size());
    // Levels count from 1, as save() returns them, and negative ones count back from the top. At
    // depth 3, -1 means level 3 and -3 means level 1; level 0 fails.
    int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth)
        return false;
    m_state = m_saved[size_t(target - 1)];
    // Drops the restored level along with those above it.
    m_saved.resize(size_t(target - 1));
    UpdateClip();
    return true;
}

std::shared_ptr<DeviceContext> DcOf(HDC hdc) {
    auto dc = lookup<DeviceContext>(hdc, Kind::DC);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

} // namespace qx::gdi
