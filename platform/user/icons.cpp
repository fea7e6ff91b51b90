// Icons and cursors: loaded from a module's icon and cursor groups, or the platform's own
// (IDI_*, IDC_*), kept as shared images that GetIconInfo hands out and DrawIconEx draws.
#include "messagebox_icon.h"
#include "window_manager.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qx::user;

namespace {

struct IconImage {
    bool isIcon = true;
    int width = 0, height = 0;
    POINT hotspot{};
    std::vector<uint32_t> pixels;     // 0x00RRGGBB, top row first
    std::vector<uint8_t> transparent; // 1 where the mask lets the background through
};

struct IconTable {
    std::map<uintptr_t, IconImage> images;
    // Loading the same resource again answers the same shared handle.
    std::map<std::string, uintptr_t> shared;
    uintptr_t next = 0x7C000001;
};

IconTable& Table() {
    static IconTable table;
    return table;
}

std::string Key(HINSTANCE instance, LPCSTR name, bool isIcon) {
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(instance)) + (isIcon ? "i" : "c");
    if (IS_INTRESOURCE(name))
        return key + "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return key + ":" + name;
}

// Files `image` under `key` and answers its handle; the one already there when the key has one.
uintptr_t Share(const std::string& key, IconImage image) {
    Guard g(Lock());
    IconTable& t = Table();
    if (auto found = t.shared.find(key); found != t.shared.end())
        return found->second;
    const uintptr_t handle = t.next++;
    t.images.emplace(handle, std::move(image));
    t.shared.emplace(key, handle);
    return handle;
}

bool Lookup(HANDLE handle, IconImage& out) {
    Guard g(Lock());
    auto found = Table().images.find(reinterpret_cast<uintptr_t>(handle));
    if (found == Table().images.end()) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return false;
    }
    out = found->second;
    return true;
}

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Decodes an icon or cursor image: a DIB header of twice the height, its palette, the colour
// rows and the one-bit mask rows, both bottom row first.
bool DecodeImage(const uint8_t* data, size_t size, IconImage& out) {
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof header);
    const int bits = header.biBitCount;
    const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
    if (header.biSize < sizeof header || header.biSize > size || header.biWidth <= 0 ||
        header.biWidth > 256 || header.biHeight <= 0 || header.biHeight > 512 ||
        header.biHeight % 2 != 0 || header.biPlanes != 1 || !known ||
        header.biCompression != BI_RGB)
        return false;
    const int width = header.biWidth, height = header.biHeight / 2;
    const size_t colors = header.biClrUsed ? header.biClrUsed : bits <= 8 ? (1u << bits) : 0;
    const size_t paletteEnd = header.biSize + 4 * colors;
    const size_t xorStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t andStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t xorEnd = paletteEnd + xorStride * height;
    if (colors > 256 || xorEnd + andStride * height > size)
        return false;

    // The colour rows go through the GDI's own DIB decoding.
    std::vector<uint8_t> info(data, data + paletteEnd);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biHeight = height;
    bmi->bmiHeader.biSizeImage = 0;
    HBITMAP color =
        CreateDIBitmap(nullptr, &bmi->bmiHeader, CBM_INIT, data + paletteEnd, bmi, DIB_RGB_COLORS);
    if (!color)
        return false;
    BITMAPINFO want{};
    want.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    want.bmiHeader.biWidth = width;
    want.bmiHeader.biHeight = -height;
    want.bmiHeader.biPlanes = 1;
    want.bmiHeader.biBitCount = 32;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, color, 0, static_cast<UINT>(height), out.pixels.data(), &want,
                               DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(color);
    if (rows != height)
        return false;
    out.transparent.assign(out.pixels.size(), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + xorEnd + andStride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x)
            out.transparent[static_cast<size_t>(y) * width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return true;
}

const uint8_t* ResourceBytes(HINSTANCE instance, LPCSTR name, LPCSTR type, DWORD& size) {
    HRSRC found = FindResourceA(instance, name, type);
    if (!found)
        return nullptr;
    HGLOBAL data = LoadResource(instance, found);
    size = SizeofResource(instance, found);
    return data ? static_cast<const uint8_t*>(LockResource(data)) : nullptr;
}

// Loads the member of an icon or cursor group that is nearest the system's icon (or cursor)
// size, the deepest of those.
HANDLE LoadFromModule(HINSTANCE instance, LPCSTR name, bool isIcon) {
    DWORD size = 0;
    const uint8_t* group =
        ResourceBytes(instance, name, isIcon ? RT_GROUP_ICON : RT_GROUP_CURSOR, size);
    if (!group)
        return nullptr;
    constexpr size_t kEntry = 14;
    const size_t count = size >= 6 ? Word(group + 4) : 0;
    if (count == 0 || size < 6 + kEntry * count) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const int wanted = GetSystemMetrics(isIcon ? SM_CXICON : SM_CXCURSOR);
    int best = -1, bestDistance = 0, bestBits = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = group + 6 + kEntry * i;
        // Icon entries keep width and height in bytes (0 for 256), cursor entries in words.
        int width = isIcon ? (e[0] ? e[0] : 256) : Word(e);
        int bits = Word(e + 6);
        int distance = std::abs(width - wanted);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = static_cast<int>(i);
            bestDistance = distance;
            bestBits = bits;
        }
    }
    const uint16_t id = Word(group + 6 + kEntry * static_cast<size_t>(best) + 12);
    const uint8_t* image =
        ResourceBytes(instance, MAKEINTRESOURCEA(id), isIcon ? RT_ICON : RT_CURSOR, size);
    if (!image)
        return nullptr;
    IconImage decoded;
    decoded.isIcon = isIcon;
    const size_t skip = isIcon ? 0 : 4; // a cursor image starts with its hot spot
    if (size < skip || !DecodeImage(image + skip, size - skip, decoded)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (!isIcon)
        decoded.hotspot = POINT{Word(image), Word(image + 2)};
    else
        decoded.hotspot = POINT{decoded.width / 2, decoded.height / 2};
    return reinterpret_cast<HANDLE>(Share(Key(instance, name, isIcon), std::move(decoded)));
}

constexpr COLORREF kKey = RGB(1, 2, 3); // stands for the transparent pixels while drawing

// Draws a platform image of `size` pixels with `draw` and takes it as an icon image, the
// pixels left in the key colour transparent.
template <typename Draw> IconImage Drawn(int size, Draw draw) {
    IconImage image;
    image.width = image.height = size;
    image.pixels.assign(static_cast<size_t>(size) * size, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(size, size, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH key = CreateSolidBrush(kKey);
    const RECT all{0, 0, size, size};
    FillRect(dc, &all, key);
    DeleteObject(key);
    draw(dc);
    SelectObject(dc, old);
    BITMAPINFO want{};
    want.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    want.bmiHeader.biWidth = size;
    want.bmiHeader.biHeight = -size;
    want.bmiHeader.biPlanes = 1;
    want.bmiHeader.biBitCount = 32;
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(size), image.pixels.data(), &want, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(dc);
    const uint32_t keyPixel = (GetRValue(kKey) << 16) | (GetGValue(kKey) << 8) | GetBValue(kKey);
    image.transparent.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.transparent[i] = (image.pixels[i] & 0xFFFFFF) == keyPixel;
    return image;
}

void FillPolygon(HDC dc, std::initializer_list<POINT> points, COLORREF fill, COLORREF outline) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Polygon(dc, points.begin(), static_cast<int>(points.size()));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// The platform's icons: the four of message boxes, and a window for the application's.
HICON StockIcon(uintptr_t id) {
    UINT kind;
    switch (id) {
    case 32513: // IDI_HAND
        kind = MB_ICONHAND;
        break;
    case 32514: // IDI_QUESTION
        kind = MB_ICONQUESTION;
        break;
    case 32515: // IDI_EXCLAMATION
        kind = MB_ICONEXCLAMATION;
        break;
    case 32516: // IDI_ASTERISK
        kind = MB_ICONASTERISK;
        break;
    case 32512: // IDI_APPLICATION
    case 32517: // IDI_WINLOGO
        kind = 0;
        break;
    default:
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const std::string key = "stock icon " + std::to_string(id);
    IconImage image = Drawn(kMessageBoxIconSize, [kind](HDC dc) {
        if (kind) {
            DrawMessageBoxIcon(dc, 0, 0, kind);
            return;
        }
        FillPolygon(dc, {{2, 4}, {29, 4}, {29, 27}, {2, 27}}, RGB(255, 255, 255), RGB(0, 0, 0));
        FillPolygon(dc, {{2, 4}, {29, 4}, {29, 9}, {2, 9}}, RGB(0, 0, 128), RGB(0, 0, 0));
    });
    image.hotspot = POINT{image.width / 2, image.height / 2};
    return reinterpret_cast<HICON>(Share(key, std::move(image)));
}

// The platform's cursors share one picture, an arrow pointing up and left at its hot spot.
HCURSOR StockCursor(uintptr_t id) {
    const bool known = (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651);
    if (!known) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    IconImage image = Drawn(32, [](HDC dc) {
        FillPolygon(dc, {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}},
                    RGB(255, 255, 255), RGB(0, 0, 0));
    });
    image.isIcon = false;
    return reinterpret_cast<HCURSOR>(Share("stock cursor " + std::to_string(id), std::move(image)));
}

// Copies the image's colours, or its mask (white where transparent), into a new bitmap.
HBITMAP BitmapOf(const IconImage& image, bool mask) {
    std::vector<uint32_t> pixels = image.pixels;
    if (mask)
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = image.transparent[i] ? 0xFFFFFF : 0;
    return CreateBitmap(image.width, image.height, 1, 32, pixels.data());
}

HANDLE Load(HINSTANCE instance, LPCSTR name, bool isIcon) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (instance)
        return LoadFromModule(instance, name, isIcon);
    // Without a module only the platform's own, named by number, are there.
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto id = reinterpret_cast<uintptr_t>(name);
    return isIcon ? static_cast<HANDLE>(StockIcon(id)) : static_cast<HANDLE>(StockCursor(id));
}

} // namespace

QXAPI HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    return static_cast<HICON>(Load(instance, name, true));
}

QXAPI HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return static_cast<HCURSOR>(Load(instance, name, false));
}

QXAPI BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info) {
    IconImage image;
    if (!info || !Lookup(icon, image))
        return FALSE;
    info->fIcon = image.isIcon;
    info->xHotspot = static_cast<DWORD>(image.hotspot.x);
    info->yHotspot = static_cast<DWORD>(image.hotspot.y);
    info->hbmMask = BitmapOf(image, true);
    info->hbmColor = BitmapOf(image, false);
    return TRUE;
}

QXAPI BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH,
                             UINT flags) {
    IconImage image;
    if (!Lookup(icon, image))
        return FALSE;
    if (cx == 0)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : image.width;
    if (cy == 0)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : image.height;
    // Each target pixel takes the nearest image pixel; transparent ones leave the DC as it is.
    for (int ty = 0; ty < cy; ++ty) {
        const int sy = ty * image.height / cy;
        for (int tx = 0; tx < cx; ++tx) {
            const size_t i = static_cast<size_t>(sy) * image.width + tx * image.width / cx;
            if (image.transparent[i] && (flags & DI_MASK))
                continue;
            const uint32_t p = image.pixels[i];
            SetPixel(dc, x + tx, y + ty, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    }
    return TRUE;
}

QXAPI BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// Every icon and cursor here is shared, so destroying one leaves it for its other users.
QXAPI BOOL WINAPI DestroyIcon(HICON icon) {
    IconImage image;
    return Lookup(icon, image);
}
