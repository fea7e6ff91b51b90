// Object functions: creating pens, brushes and fonts, stock objects, selection, deletion and
// descriptions.
#include "devicecontext.h"
#include "handletable.h"
#include "stockobjects.h"

#include <algorithm>
#include <cstring>

using namespace qx::gdi;

namespace {

// Creates drawing objects, puts them in the shared handle table and looks them up again to select,
// describe or delete them. The creating calls check their input, build a shared object and hand it
// to AddObject, which returns a typed handle or sets an out-of-memory error. SelectObject stores
// both the pointer and the handle in the device context's state: the pointer keeps the object
// alive while selected, and the handle is what the next selection returns. Lookups branch on
// kind() before casting, so an object's kind must match its real class.
template <class H> H AddObject(std::shared_ptr<GdiObject> object) {
    void* h = HandleTable::instance().add(std::move(object));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<H>(h);
}

// Copies `size` bytes of `record` to `pv` (at most `c`) and answers the count, or answers the
// full size when `pv` is NULL.
int CopyOut(const void* record, int size, int c, void* pv) {
    // Tested before c, so a size query works whatever count is passed.
    if (!pv)
        return size;
    if (c <= 0)
        return 0;
    // A short buffer gets the front of the record, not a failure: 4 bytes of a LOGPEN yield just
    // the style and answer 4.
    int n = std::min(c, size);
    std::memcpy(pv, record, size_t(n));
    return n;
}

} // namespace

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    // Relies on the pen styles being consecutive numbers from PS_SOLID to PS_INSIDEFRAME. Width 0
    // is accepted. The colour's top byte is dropped below.
    if (style < PS_SOLID || style > PS_INSIDEFRAME || width < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddObject<HPEN>(std::make_shared<Pen>(style, width, color & 0xFFFFFF));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the x part of the width point is used. The range checks are left to CreatePen, where a
    // style too large for int arrives negative and is refused.
    return CreatePen(int(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    return AddObject<HBRUSH>(std::make_shared<Brush>(BS_SOLID, color & 0xFFFFFF));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
    // Solid and null are the two styles accepted; hatch and pattern brushes are refused. That is
    // why lbHatch is not read, and GetObjectA reports it as 0.
    if (!plbrush || (plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddObject<HBRUSH>(
        std::make_shared<Brush>(plbrush->lbStyle, plbrush->lbColor & 0xFFFFFF));
}

HGDIOBJ WINAPI GetStockObject(int index) {
    return StockObject(index);
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddObject<HFONT>(std::make_shared<Font>(*lplf));
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Compared with zero before narrowing, since a plain cast would turn a true value such as 256
    // into 0.
    lf.lfItalic = BYTE(bItalic != 0);
    lf.lfUnderline = BYTE(bUnderline != 0);
    lf.lfStrikeOut = BYTE(bStrikeOut != 0);
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    // The structure was zeroed and at most LF_FACESIZE - 1 characters are copied, so a longer name
    // is cut but still ends in a null.
    if (pszFaceName)
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// Returns the handle that was selected before, which callers keep to restore later. Regions are
// the exception: they set the clip and return its type.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = DcOf(hdc);
    if (!dc)
        return nullptr;
    auto object = HandleTable::instance().get(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DcState& st = dc->state();
    HGDIOBJ previous = nullptr;
    switch (object->kind()) {
    case Kind::Pen:
        previous = st.hPen;
        st.pen = std::static_pointer_cast<Pen>(object);
        st.hPen = h;
        return previous;
    case Kind::Brush:
        previous = st.hBrush;
        st.brush = std::static_pointer_cast<Brush>(object);
        st.hBrush = h;
        return previous;
    case Kind::Font:
        previous = st.hFont;
        st.font = std::static_pointer_cast<Font>(object);
        st.hFont = h;
        return previous;
    case Kind::Bitmap:
        // The memory test runs first, so SelectBitmap is never tried on another kind of device
        // context. On success it is the call that supplies previous.
        if (!dc->IsMemory() ||
            !dc->SelectBitmap(std::static_pointer_cast<Bitmap>(object), h, previous)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return previous;
    case Kind::Region: {
        // The region's rectangles are copied into the clip and the region itself is not kept, so
        // there is no earlier handle to return. The small type number is widened to pointer size
        // before the cast.
        int type = SelectClipRgn(hdc, static_cast<HRGN>(h));
        return type == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(type));
    }
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
}

BOOL WINAPI DeleteObject(HGDIOBJ h) {
    auto& table = HandleTable::instance();
    auto object = table.get(h);
    // Device contexts and image lists are refused here even though they share the table. An image
    // list has to go through ImageList_Destroy, which also destroys its contents.
    if (!object || object->kind() == Kind::DC || object->kind() == Kind::ImageList) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Permanent handles stay in the table and still report success, so callers can delete whatever
    // they hold without checking.
    if (table.IsPermanent(h))
        return TRUE;
    // Removal ends the handle, but a device context that has the object selected keeps it alive
    // through its own pointer.
    return table.remove(h) ? TRUE : FALSE;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    auto object = HandleTable::instance().get(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (object->kind()) {
    case Kind::Pen: {
        auto& pen = static_cast<Pen&>(*object);
        // The width goes into x and y stays 0, matching what CreatePenIndirect reads.
        LOGPEN lp{UINT(pen.style), POINT{pen.width, 0}, pen.color};
        return CopyOut(&lp, sizeof lp, c, pv);
    }
    case Kind::Brush: {
        auto& brush = static_cast<Brush&>(*object);
        LOGBRUSH lb{brush.style, brush.color, 0};
        return CopyOut(&lb, sizeof lb, c, pv);
    }
    case Kind::Font: {
        LOGFONTA lf = static_cast<Font&>(*object).LogFont();
        return CopyOut(&lf, sizeof lf, c, pv);
    }
    case Kind::Bitmap: {
        auto& bm = static_cast<Bitmap&>(*object);
        DIBSECTION ds{};
        ds.dsBm.bmWidth = bm.width();
        ds.dsBm.bmHeight = bm.height();
        ds.dsBm.bmWidthBytes = bm.WidthBytes();
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = WORD(bm.BitsPixel());
        // A bitmap that is not a DIB answers with the plain BITMAP, with bmBits left null by the
        // zeroed structure.
        if (!bm.IsDib())
            return CopyOut(&ds.dsBm, sizeof ds.dsBm, c, pv);
        ds.dsBm.bmBits = bm.bits();
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = bm.width();
        // The sign carries the row order: a 20-row bitmap reports 20 when stored bottom-up and -20
        // when top-down.
        ds.dsBmih.biHeight = bm.BottomUp() ? bm.height() : -bm.height();
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = 32;
        ds.dsBmih.biCompression = BI_RGB;
        // Four bytes per pixel with no row padding, so 10 by 20 gives 800.
        ds.dsBmih.biSizeImage = DWORD(bm.width()) * DWORD(bm.height()) * 4;
        // The full DIBSECTION needs a buffer that holds all of it. A smaller buffer gets just the
        // BITMAP part, and a size query with a null pv answers the BITMAP size too.
        if (pv && c >= int(sizeof ds))
            return CopyOut(&ds, sizeof ds, c, pv);
        return CopyOut(&ds.dsBm, sizeof ds.dsBm, c, pv);
    }
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
    auto object = HandleTable::instance().get(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (object->kind()) {
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Region:
        return OBJ_REGION;
    case Kind::DC:
        // The one kind that needs a look at the object itself, because memory and other contexts
        // share a Kind.
        return static_cast<DeviceContext&>(*object).IsMemory() ? OBJ_MEMDC : OBJ_DC;
    // Image lists end up here: the handle is valid but has no GDI type, so 0 is returned without
    // setting an error.
    default:
        return 0;
    }
}
