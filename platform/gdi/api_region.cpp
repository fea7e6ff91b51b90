// Region functions and the DC's own clip region.
#include "devicecontext.h"
#include "handletable.h"

#include <cstring>

using namespace qx::gdi;

namespace {

// Keeps areas as lists of rectangles, both in Region objects behind handles and in a device
// context's own clip. Region calls look up their handles and rewrite or read the rects list. Clip
// calls change userClip and hasUserClip in the context's state, then call UpdateClip, and only
// then report the type, because ClipType reads the combined clip. A context without its own clip
// is treated as one huge rectangle when a region is combined with it.
std::shared_ptr<Region> RegionOf(HRGN h) {
    auto r = lookup<Region>(h, Kind::Region);
    if (!r)
        SetLastError(ERROR_INVALID_HANDLE);
    return r;
}

// Accepts corners in any order: (10, 20) and (0, 5) give left 0, top 5, right 10, bottom 20.
RECT ordered(int l, int t, int r, int b) {
    return ClampRect(RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
}

// An empty rectangle becomes an empty list, not a list holding an empty rectangle. The tests with
// empty() in this code depend on that.
RectList single(const RECT& r) {
    return IsEmpty(r) ? RectList{} : RectList{r};
}

// The DC's own clip, or the whole device when it has none.
RectList UserClipOrDevice(DeviceContext& dc) {
    if (dc.state().hasUserClip)
        return dc.state().userClip;
    // A finite rectangle of 67,108,864 units each way stands for no limit, so that subtract and
    // ExclusiveOr have something to cut from.
    return RectList{RECT{-0x4000000, -0x4000000, 0x4000000, 0x4000000}};
}

// Reports the clip that drawing uses, not userClip alone, so it must follow UpdateClip.
int ClipType(DeviceContext& dc) {
    return RegionType(dc.clip());
}

} // namespace

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto region = std::make_shared<Region>(single(ordered(x1, y1, x2, y2)));
    HRGN h = static_cast<HRGN>(HandleTable::instance().add(region));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    auto r = RegionOf(hrgn);
    if (!r)
        return FALSE;
    // Replaces the contents in place, and the handle stays the same.
    r->rects = single(ordered(left, top, right, bottom));
    return TRUE;
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int mode) {
    auto dst = RegionOf(hrgnDst);
    auto a = RegionOf(hrgnSrc1);
    if (!dst || !a)
        return ERROR;
    // Handled before the second source is looked up, so hrgnSrc2 may be null for a copy.
    if (mode == RGN_COPY) {
        dst->rects = a->rects;
        return RegionType(dst->rects);
    }
    auto b = RegionOf(hrgnSrc2);
    if (!b)
        return ERROR;
    switch (mode) {
    case RGN_AND:
        // The result is assigned after intersect has finished, so the destination may also be one
        // of the sources.
        dst->rects = intersect(a->rects, b->rects);
        break;
    case RGN_OR:
        dst->rects = unite(a->rects, b->rects);
        break;
    case RGN_XOR:
        dst->rects = ExclusiveOr(a->rects, b->rects);
        break;
    case RGN_DIFF:
        dst->rects = subtract(a->rects, b->rects);
        break;
    // An unknown mode returns before any assignment, so the destination keeps its old area.
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    return RegionType(dst->rects);
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
    auto r = RegionOf(hrgn);
    if (!r)
        return ERROR;
    offset(r->rects, x, y);
    return RegionType(r->rects);
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
    auto r = RegionOf(hrgn);
    if (!r || !lprc)
        return ERROR;
    *lprc = bounds(r->rects);
    return RegionType(r->rects);
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
    auto r = RegionOf(hrgn);
    return r && InClip(r->rects, x, y);
}

BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect) {
    auto r = RegionOf(hrgn);
    if (!r || !lprect)
        return FALSE;
    // Any overlap is enough; the rectangle need not lie fully inside.
    return !intersect(r->rects, *lprect).empty();
}

BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    auto a = RegionOf(hrgn1);
    auto b = RegionOf(hrgn2);
    if (!a || !b)
        return FALSE;
    // Compares the covered area, not the lists. One rectangle from 0 to 20 equals two from 0 to 10
    // and 10 to 20, as nothing is left over.
    return ExclusiveOr(a->rects, b->rects).empty();
}

DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
    auto r = RegionOf(hrgn);
    if (!r)
        return 0;
    // A RECT takes 16 bytes and the header 32, so three rectangles need 48 + 32 = 80.
    DWORD body = DWORD(r->rects.size() * sizeof(RECT));
    DWORD needed = DWORD(sizeof(RGNDATAHEADER)) + body;
    if (!lpRgnData || nCount < needed)
        return needed;
    lpRgnData->rdh.dwSize = sizeof(RGNDATAHEADER);
    lpRgnData->rdh.iType = RDH_RECTANGLES;
    lpRgnData->rdh.nCount = DWORD(r->rects.size());
    lpRgnData->rdh.nRgnSize = body;
    lpRgnData->rdh.rcBound = bounds(r->rects);
    // An empty region may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (body)
        std::memcpy(lpRgnData->Buffer, r->rects.data(), body);
    return needed;
}

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    auto dc = DcOf(hdc);
    if (!dc)
        return ERROR;
    DcState& st = dc->state();
    // A null region with RGN_COPY removes the context's own clip. Other modes need a region to
    // combine with and are refused.
    if (!hrgn) {
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        st.hasUserClip = false;
        st.userClip.clear();
        dc->UpdateClip();
        return ClipType(*dc);
    }
    auto r = RegionOf(hrgn);
    if (!r)
        return ERROR;
    // Taken by value before the switch, so the old clip can feed the calculation that replaces it.
    // The region's rectangles are used as device coordinates, without conversion.
    RectList current = UserClipOrDevice(*dc);
    switch (mode) {
    case RGN_COPY:
        st.userClip = r->rects;
        break;
    case RGN_AND:
        st.userClip = intersect(current, r->rects);
        break;
    case RGN_OR:
        st.userClip = unite(current, r->rects);
        break;
    case RGN_XOR:
        st.userClip = ExclusiveOr(current, r->rects);
        break;
    case RGN_DIFF:
        st.userClip = subtract(current, r->rects);
        break;
    // Leaves before the flag is set, so the clip stays as it was.
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    st.hasUserClip = true;
    dc->UpdateClip();
    return ClipType(*dc);
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = DcOf(hdc);
    if (!dc)
        return ERROR;
    // The corners are ordered first, then moved to device coordinates, because userClip is stored
    // in those.
    RECT r = dc->ToDevice(ordered(left, top, right, bottom));
    dc->state().userClip = intersect(UserClipOrDevice(*dc), r);
    dc->state().hasUserClip = true;
    dc->UpdateClip();
    return ClipType(*dc);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = DcOf(hdc);
    if (!dc)
        return ERROR;
    RECT r = dc->ToDevice(ordered(left, top, right, bottom));
    // Without an earlier clip this cuts a hole in the huge default rectangle, so drawing is still
    // allowed around it.
    dc->state().userClip = subtract(UserClipOrDevice(*dc), r);
    dc->state().hasUserClip = true;
    dc->UpdateClip();
    return ClipType(*dc);
}

int WINAPI OffsetClipRgn(HDC hdc, int x, int y) {
    auto dc = DcOf(hdc);
    if (!dc)
        return ERROR;
    // With no clip of its own the context has nothing to move, and the current type is simply
    // reported.
    if (dc->state().hasUserClip) {
        offset(dc->state().userClip, x, y);
        dc->UpdateClip();
    }
    return ClipType(*dc);
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
    auto dc = DcOf(hdc);
    if (!dc || !lprect)
        return ERROR;
    RECT b = bounds(dc->clip());
    // Moves the box back into the caller's coordinates: 100 to 200 with an offset of 100 becomes 0
    // to 100. An empty box is passed on unshifted.
    if (!IsEmpty(b)) {
        b.left -= dc->OffsetX();
        b.right -= dc->OffsetX();
        b.top -= dc->OffsetY();
        b.bottom -= dc->OffsetY();
    }
    *lprect = b;
    return ClipType(*dc);
}

int WINAPI GetClipRgn(HDC hdc, HRGN hrgn) {
    auto dc = DcOf(hdc);
    auto r = RegionOf(hrgn);
    if (!dc || !r)
        return -1;
    // Answers 0 and leaves hrgn untouched when the context has no clip of its own. Only that clip
    // is copied, not the combined one.
    if (!dc->state().hasUserClip)
        return 0;
    r->rects = dc->state().userClip;
    return 1;
}

BOOL WINAPI PtVisible(HDC hdc, int x, int y) {
    auto dc = DcOf(hdc);
    // Starting from 0LL makes the sum 64-bit, so an x near the int limit plus the offset is
    // clamped, not overflowed.
    return dc && InClip(dc->clip(), ClampCoord(0LL + x + dc->OffsetX()),
                        ClampCoord(0LL + y + dc->OffsetY()));
}

BOOL WINAPI RectVisible(HDC hdc, const RECT* lprect) {
    auto dc = DcOf(hdc);
    if (!dc || !lprect)
        return FALSE;
    return !intersect(dc->clip(), dc->ToCanvas(*lprect)).empty();
}
