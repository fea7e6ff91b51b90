// Update regions, WM_PAINT, device contexts on the screen, the changed-rectangle report and
// what displays ask of the screen.
#include "painting.h"

#include "message_pump.h"
#include "screen_access.h"

#include "../gdi/surface_lock.h"

#include <qx/surface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

using namespace qx::user;
using namespace qx::gdi;

namespace {

// Keeps the whole screen as one pixel array that windows draw into directly, and tracks which
// windows must repaint and which pixels changed. Invalidating or uncovering a window adds to its
// update region and notifies its queue; NextPaint then makes up a WM_PAINT, and BeginPaint turns
// the region into a clipped DC. Ending a DC that was drawn on adds its area to the dirty list,
// which FlushDisplay passes to the display sink. The window lock guards this state, and it is
// released before messages are sent or the sink is called.
struct ScreenState {
    // Owns the memory that `surface` points into. Whatever reallocates or swaps this vector must
    // also update `surface`, as ResizeScreen and TrimScreen do.
    std::vector<uint32_t> pixels;
    qx::Surface surface{};
    RectList dirty;
    QXDISPLAYSINK sink = nullptr;
    void* sinkContext = nullptr;
    // DCs handed out on the screen, with the screen pixels each may touch.
    std::map<HDC, std::pair<HWND, RectList>> dcs;
};

// Allocated once and not freed, so that code still running while static objects are destroyed at
// exit can use it.
ScreenState& S() {
    static ScreenState* s = new ScreenState;
    return *s;
}

// A COLORREF has red in its lowest byte, a screen pixel has blue there. RGB(255, 128, 0) is
// 0x000080FF as a COLORREF and becomes 0x00FF8000.
uint32_t ToPixel(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Does no clipping: the rectangles must lie within the screen, or the fill writes outside the
// pixel array. The stride counts pixels, so with a stride of 1024 the point (10, 2) is element
// 2058.
void FillScreen(const RectList& area, COLORREF color) {
    qx::Surface& s = Screen();
    uint32_t px = ToPixel(color);
    for (const RECT& r : area)
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(s.pixels + y * s.stride + r.left, s.pixels + y * s.stride + r.right, px);
}

// QX_SCREEN replaces the default size when both numbers are from 64 to 8192. "800x600" is taken;
// "50x600" is rejected as a whole and leaves 1024 by 768.
void ParseScreenSize(int& cx, int& cy) {
    cx = 1024;
    cy = 768;
    if (const char* env = getenv("QX_SCREEN")) {
        int w = 0, h = 0;
        if (sscanf(env, "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192) {
            cx = w;
            cy = h;
        }
    }
}

// `area` is in screen coordinates, the update region in client coordinates. With the client area
// at (100, 100), uncovering (90, 90)-(120, 120) adds (0, 0)-(20, 20). Children of a window outside
// the area are not visited.
void ExposeWindow(HWND hwnd, const RECT& area) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE))
        return;
    RECT wr = ScreenRect(w);
    RECT hit = intersect(wr, area);
    if (IsEmpty(hit))
        return;
    RECT cr = ClientScreenRect(w);
    RECT inClient = intersect(hit, cr);
    if (!IsEmpty(inClient)) {
        OffsetRect(&inClient, -cr.left, -cr.top);
        w->update = unite(w->update, RectListOf(inClient));
        w->erase = true;
    }
    // The frame needs painting when the uncovered part reaches beyond the client area, unless the
    // window has no frame at all.
    if (!EqualRect(&hit, &inClient) && !EqualRect(&wr, &cr))
        w->ncPending = true;
    if (w->queue)
        w->queue->Notify();
    for (HWND c : w->children)
        ExposeWindow(c, area);
}

// Windows of the calling thread's queue needing paint, parents before children, siblings in
// z-order from the top.
HWND FindPaint(HWND hwnd, const ThreadQueue* queue) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE))
        return nullptr;
    if (w->queue.get() == queue && (!w->update.empty() || w->ncPending || w->internalPaint))
        return hwnd;
    for (HWND c : w->children)
        if (HWND found = FindPaint(c, queue))
            return found;
    return nullptr;
}

// An empty region is passed as one empty rectangle, so a fully covered window still gets a DC. The
// region is remembered with the DC, since FinishDc needs it to report what may have changed.
HDC MakeDc(HWND hwnd, const RectList& region, POINT origin) {
    RECT none{0, 0, 0, 0};
    HDC dc =
        qxCreateSurfaceDC(&Screen(), origin.x, origin.y, region.empty() ? &none : region.data(),
                          region.empty() ? 1 : static_cast<int>(region.size()));
    if (dc)
        S().dcs[dc] = {hwnd, region};
    return dc;
}

// Returns false for a DC that MakeDc did not register. The area has to be marked before the entry
// is erased, because the region is stored in it.
bool FinishDc(HDC dc) {
    auto& dcs = S().dcs;
    auto it = dcs.find(dc);
    if (it == dcs.end())
        return false;
    // A DC that only measured text changed nothing on the screen.
    if (qxSurfaceDCDrawn(dc))
        MarkDirty(it->second.second);
    dcs.erase(it);
    DeleteDC(dc);
    return true;
}

} // namespace

namespace qx::user {

qx::Surface& Screen() {
    ScreenState& s = S();
    if (s.pixels.empty()) {
        int cx, cy;
        ParseScreenSize(cx, cy);
        // The pixels must exist before FillScreen runs: it calls Screen() again, which would start
        // this set-up over if the array were still empty.
        s.pixels.assign(static_cast<size_t>(cx) * static_cast<size_t>(cy), 0);
        s.surface = qx::Surface{s.pixels.data(), cx, cy, cx};
        qxSetScreenMetrics(cx, cy);
        FillScreen(RectListOf(RECT{0, 0, cx, cy}), GetSysColor(COLOR_BACKGROUND));
    }
    return s.surface;
}

RectList VisibleRegion(const Window* w, bool clientOnly) {
    if (!VisibleChain(w))
        return RectList();
    qx::Surface& s = Screen();
    RECT r = clientOnly ? ClientScreenRect(w) : ScreenRect(w);
    r = intersect(r, RECT{0, 0, s.width, s.height});
    for (const Window* p = Find(w->parent); p; p = Find(p->parent))
        r = intersect(r, ClientScreenRect(p));
    RectList region = RectListOf(r);
    if (region.empty())
        return region;
    // Children are clipped out of their parent's painting.
    for (HWND c : w->children)
        if (const Window* cw = Find(c); cw && (cw->style & WS_VISIBLE))
            region = subtract(region, ScreenRect(cw));
    // Siblings above clip a top-level window always, a child window with WS_CLIPSIBLINGS.
    for (const Window* a = w; a && !region.empty();) {
        const Window* p = Find(a->parent);
        if (!p)
            break;
        if (IsTopLevel(a) || (a->style & WS_CLIPSIBLINGS)) {
            // Children are listed from the top of the z-order down, so the siblings before `a` lie
            // above it and the walk stops on reaching it. The outer loop repeats this for each
            // ancestor, as whatever covers a parent covers its children too.
            for (HWND sib : p->children) {
                const Window* sw = Find(sib);
                if (sw == a)
                    break;
                if (sw && (sw->style & WS_VISIBLE) && !sw->messageOnly)
                    region = subtract(region, ScreenRect(sw));
            }
        }
        a = p;
    }
    return region;
}

void InvalidateTree(Window* w) {
    if (!(w->style & WS_VISIBLE))
        return;
    w->update =
        RectListOf(RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top});
    w->erase = true;
    RECT whole{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    // The client rectangle is relative to the window's own corner, so it equals `whole` just when
    // the window has no frame to paint.
    w->ncPending = !EqualRect(&whole, &w->client);
    if (w->queue)
        w->queue->Notify();
    for (HWND c : w->children)
        if (Window* cw = Find(c))
            InvalidateTree(cw);
}

// Bare desktop is filled at once, while windows in the area are marked and paint themselves later.
// Clipping to the screen first keeps FillScreen inside the pixel array.
void ExposeScreen(const RECT& area) {
    qx::Surface& s = Screen();
    RECT a = intersect(area, RECT{0, 0, s.width, s.height});
    if (IsEmpty(a))
        return;
    Window* desktop = Find(Desktop());
    RectList bare = RectListOf(a);
    for (HWND t : desktop->children)
        if (Window* tw = Find(t); tw && (tw->style & WS_VISIBLE) && !tw->messageOnly)
            bare = subtract(bare, ScreenRect(tw));
    FillScreen(bare, GetSysColor(COLOR_BACKGROUND));
    MarkDirty(bare);
    for (HWND t : desktop->children)
        ExposeWindow(t, a);
}

void MarkDirty(const RectList& area) {
    S().dirty = unite(S().dirty, area);
}

// Deletes the DCs still open on this window. What was drawn through them stays on the screen, so
// it is marked as changed first.
void ForgetWindowPainting(HWND hwnd) {
    auto& dcs = S().dcs;
    for (auto it = dcs.begin(); it != dcs.end();) {
        if (it->second.first == hwnd) {
            if (qxSurfaceDCDrawn(it->first))
                MarkDirty(it->second.second);
            DeleteDC(it->first);
            it = dcs.erase(it);
        } else {
            ++it;
        }
    }
}

// WM_PAINT is not queued but made up from window state, which stays unchanged here. The same
// window is found again until BeginPaint or a validation clears that state, so a procedure that
// does neither keeps getting WM_PAINT.
bool NextPaint(HWND filter, MSG& out) {
    auto q = CurrentQueue();
    Guard g(Lock());
    HWND found = FindPaint(filter ? filter : Desktop(), q.get());
    if (!found)
        return false;
    out = MSG{};
    out.hwnd = found;
    out.message = WM_PAINT;
    return true;
}

// The list is copied and cleared under the lock, but the sink is called without it, so a slow
// display does not block other threads. Drawing done meanwhile goes into the next report. With no
// sink set, the changes are discarded.
void FlushDisplay() {
    EndInputYield();
    QXDISPLAYSINK sink;
    void* context;
    std::vector<RECT> rects;
    {
        Guard g(Lock());
        ScreenState& s = S();
        if (s.dirty.empty())
            return;
        rects = s.dirty;
        s.dirty.clear();
        sink = s.sink;
        context = s.sinkContext;
    }
    if (sink)
        sink(context, rects.data(), static_cast<int>(rects.size()));
}

// ---- what displays ask of the screen ----

BOOL ReadScreen(const std::function<BOOL(const qx::Surface&)>& read) {
    // The window lock comes before the pixel lock here, as in ResizeScreen and TrimScreen; the
    // reverse order could deadlock. Both are held while `read` runs, so it should be brief.
    Guard g(Lock());
    // Window procedures paint without the window lock: this one keeps their primitives out.
    std::lock_guard noDrawing(SurfacePixelsLock());
    return read(Screen());
}

const qx::Surface* ScreenSurface() {
    Guard g(Lock());
    return &Screen();
}

BOOL ResizeScreen(int cx, int cy) {
    const size_t size = static_cast<size_t>(cx) * static_cast<size_t>(cy);
    // A larger screen's pixels are mapped, and the old ones given back, outside the lock:
    // for the largest screens that takes tens of milliseconds, which a display reading the
    // screen would otherwise wait. A smaller screen keeps the pixels it had (until
    // TrimScreen), so that growing back maps nothing.
    std::vector<uint32_t> fresh;
    bool fits;
    {
        // Compares capacity, not size: going from 1920x1080 to 1024x768 needs 786432 pixels where
        // at least 2073600 are reserved, so nothing is allocated. The answer can be outdated once
        // the lock is released, hence the second test below.
        Guard g(Lock());
        fits = S().pixels.capacity() >= size;
    }
    if (!fits)
        fresh.assign(size, 0);
    Guard g(Lock());
    ScreenState& s = S();
    // Open DCs were made for the current pixels and clipped to the old screen size, so neither may
    // change under them.
    if (!s.dcs.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (fresh.empty() && s.pixels.capacity() < size)
        fresh.assign(size, 0); // trimmed meanwhile
    std::lock_guard noDrawing(SurfacePixelsLock());
    if (fresh.empty())
        s.pixels.assign(size, 0);
    else
        s.pixels.swap(fresh); // the old pixels go once the lock is left
    s.surface = qx::Surface{s.pixels.data(), cx, cy, cx};
    qxSetScreenMetrics(cx, cy);
    Window* d = Find(Desktop());
    d->rect = RECT{0, 0, cx, cy};
    d->client = d->rect;
    // Old rectangles may reach beyond a smaller screen. ExposeScreen reports the bare desktop
    // anew, and windows report their areas as they repaint.
    s.dirty.clear();
    ExposeScreen(RECT{0, 0, cx, cy});
    return TRUE;
}

BOOL TrimScreen() {
    std::vector<uint32_t> larger; // given back once the lock is left
    Guard g(Lock());
    ScreenState& s = S();
    if (!s.dcs.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (s.pixels.capacity() == s.pixels.size())
        return TRUE;
    std::lock_guard noDrawing(SurfacePixelsLock());
    std::vector<uint32_t> exact(s.pixels.begin(), s.pixels.end());
    larger.swap(s.pixels);
    s.pixels.swap(exact);
    // The pixels have moved to a new array while width, height and stride stay the same, so the
    // pointer alone is updated.
    s.surface.pixels = s.pixels.data();
    return TRUE;
}

// Gives the window's rectangle cut to the screen, without subtracting windows that lie over it.
// `area` is written for a hidden or off-screen window too, although the call then fails.
BOOL VisibleWindowArea(HWND hwnd, RECT* area) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    qx::Surface& s = Screen();
    *area = intersect(ScreenRect(w), RECT{0, 0, s.width, s.height});
    // A hidden window shows nothing: its rectangle holds whatever lies beneath it.
    if (!VisibleChain(w) || IsEmpty(*area)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void SetDisplaySink(QXDISPLAYSINK sink, void* context) {
    Guard g(Lock());
    S().sink = sink;
    S().sinkContext = context;
}

} // namespace qx::user

// ---- painting API ----

static BOOL AddUpdate(HWND hwnd, const RectList* area, BOOL erase, bool validate) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd ? hwnd : Desktop());
    if (!w)
        return FALSE;
    // A null window ignores the area and the erase and validate arguments.
    if (!hwnd) {
        // The desktop: repaint everything on the screen.
        ExposeScreen(w->rect);
        return TRUE;
    }
    // A window not on the screen has nothing to repaint; controls invalidate themselves often
    // while their dialog is still being made.
    if (!validate && !VisibleChain(w))
        return TRUE;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RectList part = area ? *area : RectListOf(client);
    part = intersect(part, client);
    if (validate) {
        w->update = subtract(w->update, part);
        // With nothing left to paint, a pending erase is dropped too, so that it does not carry
        // over to a later invalidation that did not ask for one.
        if (w->update.empty())
            w->erase = false;
        return TRUE;
    }
    if (part.empty())
        return TRUE;
    w->update = unite(w->update, part);
    // The flag is set but not cleared here: an earlier request to erase survives a later call
    // without one, since both areas are painted together.
    if (erase)
        w->erase = true;
    if (w->queue)
        w->queue->Notify();
    return TRUE;
}

QXAPI BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
    if (r) {
        RectList l = RectListOf(*r);
        return AddUpdate(hwnd, &l, erase, false);
    }
    return AddUpdate(hwnd, nullptr, erase, false);
}

QXAPI BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    if (!rgn)
        return AddUpdate(hwnd, nullptr, erase, false);
    DWORD size = GetRegionData(rgn, 0, nullptr);
    if (!size)
        return FALSE;
    std::vector<BYTE> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (!GetRegionData(rgn, size, data))
        return FALSE;
    RectList l = normalise(reinterpret_cast<const RECT*>(data->Buffer), data->rdh.nCount);
    return AddUpdate(hwnd, &l, erase, false);
}

QXAPI BOOL WINAPI ValidateRect(HWND hwnd, const RECT* r) {
    if (r) {
        RectList l = RectListOf(*r);
        return AddUpdate(hwnd, &l, FALSE, true);
    }
    return AddUpdate(hwnd, nullptr, FALSE, true);
}

QXAPI BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT r, BOOL) {
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    RECT b = bounds(w->update);
    if (r)
        *r = b;
    return !w->update.empty();
}

QXAPI BOOL WINAPI UpdateWindow(HWND hwnd) {
    bool needs;
    std::vector<HWND> children;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        if (w->queue && w->queue != CurrentQueue()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        needs = VisibleChain(w) && (!w->update.empty() || w->ncPending || w->internalPaint);
        // The children are copied as handles because painting runs window procedures without the
        // lock, and these may change the list or destroy windows. A child gone by then fails its
        // own lookup.
        children = w->children;
    }
    if (needs) {
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        Guard g(Lock());
        // Looked up again, since the window may have been destroyed while it painted. Clearing the
        // flag here covers procedures that do not call BeginPaint.
        if (Window* w = Find(hwnd))
            w->internalPaint = false;
    }
    for (HWND c : children)
        UpdateWindow(c);
    return TRUE;
}

QXAPI BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* r, HRGN rgn, UINT flags) {
    if (!hwnd)
        hwnd = Desktop();
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        std::vector<Window*> targets{w};
        if (flags & RDW_ALLCHILDREN) {
            // Indexed, because the list grows while it is walked: children of children are
            // appended and visited in turn.
            for (size_t i = 0; i < targets.size(); ++i)
                for (HWND c : targets[i]->children)
                    if (Window* cw = Find(c))
                        targets.push_back(cw);
        }
        RECT screenArea{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        RECT box;
        if (r)
            screenArea = *r;
        else if (rgn && GetRgnBox(rgn, &box) != ERROR)
            screenArea = box; // the region's bounding box: a repaint covers at least it
        RECT cs = ClientScreenRect(w);
        // The area goes through screen coordinates to reach each target's own. With the window's
        // client area at (100, 100) and a child's at (120, 130), an area of (0, 0)-(50, 50) covers
        // (0, 0)-(30, 20) in a child at least that large.
        OffsetRect(&screenArea, cs.left, cs.top);
        for (Window* t : targets) {
            if (!VisibleChain(t) && t != w)
                continue;
            RECT tc = ClientScreenRect(t);
            RECT part = intersect(screenArea, tc);
            OffsetRect(&part, -tc.left, -tc.top);
            if (flags & RDW_INVALIDATE) {
                if (!IsEmpty(part) && VisibleChain(t))
                    t->update = unite(t->update, RectListOf(part));
                if (flags & RDW_ERASE)
                    t->erase = true;
                if (flags & RDW_FRAME)
                    t->ncPending = true;
                if (flags & RDW_INTERNALPAINT)
                    t->internalPaint = true;
            }
            if (flags & RDW_VALIDATE) {
                t->update = subtract(t->update, part);
                if (flags & RDW_NOERASE)
                    t->erase = false;
                if (flags & RDW_NOFRAME)
                    t->ncPending = false;
            }
            if (t->queue)
                t->queue->Notify();
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow(hwnd);
    return TRUE;
}

QXAPI HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *ps = PAINTSTRUCT{};
    bool nc;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return nullptr;
        // Cleared before WM_NCPAINT is sent, so that a frame invalidated while that message is
        // handled stays pending for the next paint.
        nc = w->ncPending;
        w->ncPending = false;
    }
    if (nc)
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    HDC dc;
    bool erase;
    {
        Guard g(Lock());
        // Looked up again, because the lock was released for WM_NCPAINT and its handler may have
        // destroyed the window.
        Window* w = FindOrFail(hwnd);
        if (!w)
            return nullptr;
        RectList update = w->update;
        erase = w->erase;
        // The update region is emptied before any painting, so what the window invalidates while
        // it paints is kept for another WM_PAINT.
        w->update.clear();
        w->erase = false;
        w->internalPaint = false;
        RECT cs = ClientScreenRect(w);
        offset(update, cs.left, cs.top);
        RectList region = VisibleRegion(w, true);
        region = intersect(region, update);
        dc = MakeDc(hwnd, region, POINT{cs.left, cs.top});
        RECT box = bounds(region);
        if (!region.empty())
            OffsetRect(&box, -cs.left, -cs.top);
        ps->rcPaint = box;
    }
    if (!dc)
        return nullptr;
    ps->hdc = dc;
    ps->fErase = TRUE;
    if (erase)
        ps->fErase =
            SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

QXAPI BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc)
        return FALSE;
    Guard g(Lock());
    return FinishDc(ps->hdc);
}

// Unlike BeginPaint, this clips to the visible area and leaves the update region alone. The DC
// must go back through ReleaseDC: until then the screen can be neither resized nor trimmed.
QXAPI HDC WINAPI GetDC(HWND hwnd) {
    Guard g(Lock());
    if (!hwnd) {
        qx::Surface& s = Screen();
        return MakeDc(nullptr, RectListOf(RECT{0, 0, s.width, s.height}), POINT{0, 0});
    }
    Window* w = FindOrFail(hwnd);
    if (!w)
        return nullptr;
    RECT cs = ClientScreenRect(w);
    return MakeDc(hwnd, VisibleRegion(w, true), POINT{cs.left, cs.top});
}

QXAPI HDC WINAPI GetWindowDC(HWND hwnd) {
    Guard g(Lock());
    // GetDC takes the window lock again while it is held here, so that lock has to be recursive.
    if (!hwnd)
        return GetDC(nullptr);
    Window* w = FindOrFail(hwnd);
    if (!w)
        return nullptr;
    RECT ws = ScreenRect(w);
    return MakeDc(hwnd, VisibleRegion(w, false), POINT{ws.left, ws.top});
}

QXAPI int WINAPI ReleaseDC(HWND, HDC dc) {
    Guard g(Lock());
    return FinishDc(dc) ? 1 : 0;
}

QXAPI int WINAPI ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip,
                                HRGN, LPRECT updateOut, UINT flags) {
    std::vector<HWND> children;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return ERROR;
        RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        RECT area = scroll ? intersect(*scroll, client) : client;
        if (clip)
            area = intersect(area, *clip);
        RECT cs = ClientScreenRect(w);
        RectList visible = VisibleRegion(w, true);
        // Move what is visible and stays inside the area; everything else is uncovered.
        RECT src = area;
        OffsetRect(&src, cs.left, cs.top);
        RECT dst = src;
        OffsetRect(&dst, dx, dy);
        // The pixels that stay inside the area. Scrolling a 100 by 100 client area with dy = -10
        // moves rows 10 to 99 onto rows 0 to 89; rows 90 to 99 are uncovered.
        RECT keep = intersect(dst, RECT{cs.left + area.left, cs.top + area.top,
                                        cs.left + area.right, cs.top + area.bottom});
        RectList moved = RectListOf(keep);
        // A pixel can be moved just if its source is visible: under another window the screen
        // holds that window's pixels. Shifting the visible region by the scroll distance marks the
        // targets with a usable source.
        RectList srcVisible = visible;
        offset(srcVisible, dx, dy);
        moved = intersect(moved, srcVisible);
        moved = intersect(moved, visible);
        qx::Surface& s = Screen();
        std::vector<uint32_t> copy;
        for (const RECT& r : moved) {
            int width = r.right - r.left;
            // Each rectangle is copied through a buffer, because its source and target rows may
            // overlap.
            copy.resize(static_cast<size_t>(width) * static_cast<size_t>(r.bottom - r.top));
            for (int y = r.top; y < r.bottom; ++y)
                memcpy(copy.data() + static_cast<size_t>(y - r.top) * static_cast<size_t>(width),
                       s.pixels + (y - dy) * s.stride + (r.left - dx),
                       static_cast<size_t>(width) * 4);
            for (int y = r.top; y < r.bottom; ++y)
                memcpy(s.pixels + y * s.stride + r.left,
                       copy.data() + static_cast<size_t>(y - r.top) * static_cast<size_t>(width),
                       static_cast<size_t>(width) * 4);
        }
        MarkDirty(moved);
        RectList uncovered = RectListOf(RECT{cs.left + area.left, cs.top + area.top,
                                             cs.left + area.right, cs.top + area.bottom});
        uncovered = subtract(uncovered, moved);
        offset(uncovered, -cs.left, -cs.top);
        // Pending updates move with the pixels.
        offset(w->update, dx, dy);
        w->update = intersect(w->update, client);
        if (flags & (SW_INVALIDATE | SW_ERASE)) {
            w->update = unite(w->update, uncovered);
            if (flags & SW_ERASE)
                w->erase = true;
            if (w->queue)
                w->queue->Notify();
        }
        if (updateOut)
            *updateOut = bounds(uncovered);
        if (flags & SW_SCROLLCHILDREN)
            children = w->children;
    }
    // Children are moved after the lock is released, since SetWindowPos may run window procedures.
    // Each position is read afresh and a child destroyed meanwhile is skipped.
    for (HWND c : children) {
        RECT r;
        {
            Guard g(Lock());
            Window* cw = Find(c);
            if (!cw)
                continue;
            r = cw->rect;
        }
        SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return COMPLEXREGION;
}

QXAPI BOOL WINAPI ScrollWindow(HWND hwnd, int dx, int dy, const RECT* r, const RECT* clip) {
    // Children move along just when the whole client area scrolls; with a rectangle given they
    // stay where they are.
    return ScrollWindowEx(hwnd, dx, dy, r, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (r ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}
