// Bitmaps: DIB decoding (4-bit with palette, 24 and 32-bit, both row orders), resources,
// DIB sections and reading bits back.
#include "surfacefixture.h"

#include <cstring>
#include <vector>

namespace {

// The standard 16-colour palette as RGBQUAD bytes (blue, green, red, 0).
const COLORREF kPalette[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// An odd width leaves the last byte of a 4-bit row half used: five pixels take 3 bytes, padded to
// 4.
constexpr int kW = 5, kH = 3;
// Palette index of each pixel, top row first.
const int kIndex[kH][kW] = {{0, 1, 2, 3, 4}, {15, 14, 13, 12, 11}, {7, 8, 9, 10, 15}};

// A packed 4-bit bottom-up DIB: header, 16 palette entries, rows padded to 4 bytes.
std::vector<unsigned char> packedDib4() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kW;
    h.biHeight = kH;
    h.biPlanes = 1;
    h.biBitCount = 4;
    h.biCompression = BI_RGB;
    // The result is 40 header bytes, 64 palette bytes and 12 pixel bytes, 116 in all; the tests
    // find the palette and the pixels by these sizes.
    std::vector<unsigned char> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    // Palette entries are stored blue first, the reverse of COLORREF. biClrUsed stays 0, which for
    // 4 bits means the full 16 entries, so all of them must be present.
    for (COLORREF c : kPalette) {
        unsigned char q[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        out.insert(out.end(), q, q + 4);
    }
    // A positive biHeight means bottom-up, so the last row of kIndex is written first.
    for (int r = kH - 1; r >= 0; --r) {
        unsigned char row[4] = {};
        // The left pixel of a pair goes into the high nibble: row {0, 1, 2, 3, 4} becomes 01 23 40
        // 00.
        for (int x = 0; x < kW; ++x)
            row[x / 2] |= (unsigned char)(kIndex[r][x] << ((x & 1) ? 0 : 4));
        out.insert(out.end(), row, row + 4);
    }
    return out;
}

// A compiled resource file holding one bitmap resource per (id, data).
std::vector<unsigned char>
resourceFile(const std::vector<std::pair<WORD, std::vector<unsigned char>>>& items) {
    std::vector<unsigned char> out;
    auto entry = [&](WORD type, WORD name, const std::vector<unsigned char>& data) {
        // Eight DWORDs make the 32-byte header: data size, header size, then type and name. 0xFFFF
        // in the low word marks each of these two as a number, held in the high word, instead of a
        // string.
        DWORD header[8] = {DWORD(data.size()),
                           32,
                           0xFFFFu | (DWORD(type) << 16),
                           0xFFFFu | (DWORD(name) << 16),
                           0,
                           0,
                           0,
                           0};
        // The leading empty entry has type 0 and keeps these fields zero.
        if (type)
            header[5] = 0x0030u | (DWORD(0x040E) << 16); // memory flags, Hungarian
        const auto* b = reinterpret_cast<const unsigned char*>(header);
        out.insert(out.end(), b, b + sizeof header);
        out.insert(out.end(), data.begin(), data.end());
        // The padding starts the next header on a DWORD boundary. It is not counted in the data
        // size written above.
        while (out.size() % 4)
            out.push_back(0);
    };
    // A 32-bit resource file begins with an empty entry, which sets it apart from the 16-bit
    // format.
    entry(0, 0, {});
    // Type 2 is RT_BITMAP, whose data is a packed DIB without a BITMAPFILEHEADER.
    for (const auto& [id, data] : items)
        entry(2, id, data);
    return out;
}

// The address of this byte serves as the module handle under which the tests register their
// resources; its value is not used. Tests share the handle, so each one unregisters it at the end.
const char kModuleAnchor = 0;

// Compares the whole bitmap with kIndex, where y counts from the top whatever the row order of the
// source DIB. The bitmap must not be selected into another DC on entry, and deleting the DC here
// releases it, so that the caller can delete it.
void expectIndexedPixels(HBITMAP bitmap) {
    HDC mem = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(mem, bitmap), nullptr);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(GetPixel(mem, x, y), kPalette[kIndex[y][x]]) << x << "," << y;
    DeleteDC(mem);
}

} // namespace

using BitmapTest = SurfaceTest;

TEST_F(BitmapTest, FourBitDibDecodesWithItsPalette) {
    std::vector<unsigned char> dib = packedDib4();
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    // The pixels follow the 40-byte header and the palette of 16 entries of 4 bytes.
    const unsigned char* bits = dib.data() + sizeof(BITMAPINFOHEADER) + 64;
    HBITMAP bitmap = CreateDIBitmap(m_hdc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, kW);
    EXPECT_EQ(bm.bmHeight, kH);
    expectIndexedPixels(bitmap);
    DeleteObject(bitmap);
}

TEST_F(BitmapTest, LoadBitmapReadsBitmapResources) {
    std::vector<unsigned char> good = packedDib4();
    // Cutting 5 bytes leaves 7 of the 12 pixel bytes. Header and palette stay whole, so the load
    // has to fail on the amount of pixel data.
    std::vector<unsigned char> cut(good.begin(), good.end() - 5);
    std::vector<unsigned char> res = resourceFile({{7000, good}, {7001, cut}});
    HMODULE module = reinterpret_cast<HMODULE>(const_cast<char*>(&kModuleAnchor));
    ASSERT_TRUE(qxRegisterResources(module, res.data(), DWORD(res.size())));

    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(7000));
    ASSERT_NE(bitmap, nullptr);
    expectIndexedPixels(bitmap);
    DeleteObject(bitmap);

    // Clearing the error first shows that the code read below was set by the load. A resource that
    // is present but too short and one that is absent must report different errors.
    SetLastError(0);
    EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(7001)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(7002)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    qxUnregisterResources(module);
}

// Loads of one resource share its decoding, yet each is a bitmap of its own, and a resource
// whose bytes changed at the same place is decoded anew.
TEST_F(BitmapTest, LoadBitmapDecodesEachResourceAfresh) {
    std::vector<unsigned char> res = resourceFile({{7000, packedDib4()}});
    HMODULE module = reinterpret_cast<HMODULE>(const_cast<char*>(&kModuleAnchor));
    ASSERT_TRUE(qxRegisterResources(module, res.data(), DWORD(res.size())));

    HBITMAP first = LoadBitmapA(module, MAKEINTRESOURCEA(7000));
    ASSERT_NE(first, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, first);
    // Pixel (0, 0) should be black. If both loads shared their pixels, this change would show up
    // in the second bitmap.
    SetPixel(mem, 0, 0, RGB(1, 2, 3));
    // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
    DeleteDC(mem);
    HBITMAP second = LoadBitmapA(module, MAKEINTRESOURCEA(7000));
    ASSERT_NE(second, nullptr);
    expectIndexedPixels(second);
    DeleteObject(first);
    DeleteObject(second);
    qxUnregisterResources(module);

    // The same bitmap with its first palette entry changed, in the same buffer.
    std::vector<unsigned char> dib = packedDib4();
    // Entry 0 occupies bytes 40 to 43 as blue, green, red, 0. Setting bytes 40 and 42 turns black
    // into RGB(0x20, 0, 0x40).
    const size_t palette = sizeof(BITMAPINFOHEADER);
    dib[palette] = 0x40;     // blue
    dib[palette + 2] = 0x20; // red
    std::vector<unsigned char> changed = resourceFile({{7000, dib}});
    // Equal sizes let the new bytes overwrite the old ones in place. Address, size and id then
    // match the first registration, so a decoding kept under those alone would return the old
    // colours.
    ASSERT_EQ(changed.size(), res.size());
    std::memcpy(res.data(), changed.data(), res.size());
    ASSERT_TRUE(qxRegisterResources(module, res.data(), DWORD(res.size())));
    HBITMAP third = LoadBitmapA(module, MAKEINTRESOURCEA(7000));
    ASSERT_NE(third, nullptr);
    mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, third);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0x20, 0, 0x40));
    // Index 1 was left alone and must keep its colour.
    EXPECT_EQ(GetPixel(mem, 1, 0), kPalette[1]);
    DeleteDC(mem);
    DeleteObject(third);
    qxUnregisterResources(module);
}

TEST_F(BitmapTest, MalformedDescriptionsAreRefused) {
    std::vector<unsigned char> dib = packedDib4();
    const unsigned char* bits = dib.data() + sizeof(BITMAPINFOHEADER) + 64;
    // Each function spoils one header field, so a refusal can be traced to it. The huge height
    // would need 2^30 rows of 4 bytes, 2^32 bytes, one more than 32 bits can hold. The last case
    // asks for 8-bit run-length coding while the depth is still 4.
    struct Case {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    } cases[] = {
        {"header size", [](BITMAPINFOHEADER& h) { h.biSize = 20; }},
        {"depth", [](BITMAPINFOHEADER& h) { h.biBitCount = 3; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"huge height", [](BITMAPINFOHEADER& h) { h.biHeight = 1 << 30; }},
        {"compression", [](BITMAPINFOHEADER& h) { h.biCompression = 77; }},
        {"rle depth", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
    };
    for (const Case& c : cases) {
        // A new copy keeps one case's damage out of the next; bits still points into the intact
        // DIB.
        std::vector<unsigned char> copy = dib;
        auto* info = reinterpret_cast<BITMAPINFO*>(copy.data());
        c.spoil(info->bmiHeader);
        EXPECT_EQ(CreateDIBitmap(m_hdc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS),
                  nullptr)
            << c.what;
    }
}

TEST_F(BitmapTest, SetDIBitsToDeviceHonoursRowOrder) {
    // 2 by 2, 24-bit: rows are padded to 8 bytes.
    unsigned char rows[16] = {0,   0, 255, 0,   255, 0,   0, 0,  // red, green
                              255, 0, 0,   255, 255, 255, 0, 0}; // blue, white
    // The zeroed header already says BI_RGB; the height is filled in by the loop.
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 2;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    // With -2 the first row in memory is the top one, so red lands at (3, 3) and white at (4, 4).
    // With 2 it is the bottom one, which puts blue at (3, 3) and green at (4, 4).
    for (LONG height : {-2, 2}) {
        // Both passes hit the same four pixels, so without a reset the count could not tell
        // whether the second one drew.
        reset();
        bmi.bmiHeader.biHeight = height;
        EXPECT_EQ(SetDIBitsToDevice(m_hdc, 3, 3, 2, 2, 0, 0, 0, 2, rows, &bmi, DIB_RGB_COLORS), 2);
        COLORREF first = height < 0 ? RGB(255, 0, 0) : RGB(0, 0, 255);
        EXPECT_EQ(GetPixel(m_hdc, 3, 3), first) << height;
        EXPECT_EQ(GetPixel(m_hdc, 4, 4), height < 0 ? RGB(255, 255, 255) : RGB(0, 255, 0));
        EXPECT_EQ(painted(), 4);
    }
}

TEST_F(BitmapTest, DibSectionSharesItsBitsWithDrawing) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 4;
    bmi.bmiHeader.biHeight = 2; // bottom-up: the first row in memory is the bottom one
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* raw = nullptr;
    HBITMAP section = CreateDIBSection(m_hdc, &bmi, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(raw, nullptr);
    auto* bits = static_cast<uint32_t*>(raw);
    // A 32-bit DIB pixel is 0x00RRGGBB, with red and blue the other way round from COLORREF.
    bits[0] = 0x00FF0000; // red, bottom-left
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, section);
    EXPECT_EQ(GetPixel(mem, 0, 1), RGB(255, 0, 0));
    SetPixel(mem, 3, 0, RGB(0, 0, 255));
    EXPECT_EQ(bits[4 + 3], 0x000000FFu); // top-right lives in the second memory row

    DIBSECTION ds{};
    // Passing the larger DIBSECTION size gets the section's header as well as the BITMAP part; the
    // return value is the number of bytes written.
    EXPECT_EQ(GetObjectA(section, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, raw);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);

    // GetDIBits reads the rows back bottom-up, as asked.
    BITMAPINFO query{};
    // With biBitCount 0 and no buffer, GetDIBits fills in the header from the bitmap. The image
    // size is 4 pixels * 4 bytes * 2 rows = 32. The second call reuses that header as its request,
    // so this order matters.
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(GetDIBits(m_hdc, section, 0, 2, nullptr, &query, DIB_RGB_COLORS), 2);
    EXPECT_EQ(query.bmiHeader.biSizeImage, 32u);
    uint32_t out[8] = {};
    EXPECT_EQ(GetDIBits(m_hdc, section, 0, 2, out, &query, DIB_RGB_COLORS), 2);
    EXPECT_EQ(out[0], 0x00FF0000u);
    EXPECT_EQ(out[7], 0x000000FFu);
    // Depth 8 is refused here. raw still holds the first section's address, so the null check
    // proves that the failed call cleared it.
    bmi.bmiHeader.biBitCount = 8;
    EXPECT_EQ(CreateDIBSection(m_hdc, &bmi, DIB_RGB_COLORS, &raw, nullptr, 0), nullptr);
    EXPECT_EQ(raw, nullptr);
    DeleteDC(mem);
    DeleteObject(section);
}

TEST_F(BitmapTest, RunLengthEncodedDibs) {
    // 5 by 2, 8-bit RLE, stored bottom row first: the bottom row is two pixels of colour 9
    // then an absolute run of 12, 11, 10; the top row a delta of two pixels then three of 15.
    const unsigned char stream[] = {2, 9, 0, 3, 12, 11, 10, 0, 0, 0, // row 0, end of line
                                    0, 2, 2, 0, 3,  15, 0,  1};      // delta, run, end
    // BITMAPINFO declares room for one colour, so this struct lays out the same header with a full
    // table behind it.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = 5;
    info.h.biHeight = 2;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    info.h.biCompression = BI_RLE8;
    // Just the first 16 entries count as the palette, enough for the highest index used, 15.
    info.h.biClrUsed = 16;
    for (int i = 0; i < 16; ++i)
        info.colors[i] =
            RGBQUAD{GetBValue(kPalette[i]), GetGValue(kPalette[i]), GetRValue(kPalette[i]), 0};
    // Compressed data has no fixed row size, so this length is what bounds the stream.
    info.h.biSizeImage = sizeof stream;
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    HBITMAP bitmap = CreateDIBitmap(m_hdc, &info.h, CBM_INIT, stream, bmi, DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, bitmap);
    // The absolute run of three has one padding byte after it, since such runs end on a 16-bit
    // boundary; it must not be read as a pixel or a code.
    const COLORREF bottom[5] = {kPalette[9], kPalette[9], kPalette[12], kPalette[11], kPalette[10]};
    // The delta writes nothing, so the two skipped pixels show colour 0.
    const COLORREF top[5] = {kPalette[0], kPalette[0], kPalette[15], kPalette[15], kPalette[15]};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(GetPixel(mem, x, 1), bottom[x]) << x;
        EXPECT_EQ(GetPixel(mem, x, 0), top[x]) << x;
    }
    DeleteDC(mem);
    DeleteObject(bitmap);

    // An absolute run that claims more bytes than the stream holds is refused.
    const unsigned char cut[] = {0, 40, 1, 2, 3};
    // The run announces 40 pixels and 3 bytes follow. bmi points at info, so the call sees the new
    // length.
    info.h.biSizeImage = sizeof cut;
    EXPECT_EQ(CreateDIBitmap(m_hdc, &info.h, CBM_INIT, cut, bmi, DIB_RGB_COLORS), nullptr);
}
