// Icons and cursors from the module's resources and the platform's own.
#include "resource.h"
#include "user_fixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Checks icon and cursor loading by comparing what the user API draws with the raw resource bytes.
// Resource copies a resource out of the running module, Word reads 16-bit fields from the copy,
// and Drawn paints an icon over a known background so that see-through pixels can be told from
// painted ones. The first test joins all three; the others check refusals with their error codes
// and the platform's stock images. Resource answers an empty vector when nothing is found, so
// sizes are checked before indexing.
std::vector<uint8_t> Resource(LPCSTR type, UINT id) {
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(id), type);
    if (!found)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(self, found)));
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(self, found));
}

// Low byte first, as resources store it: the bytes 34 12 give 0x1234.
uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Draws `icon` on a memory bitmap filled with `background` and answers its pixels.
std::vector<COLORREF> Drawn(HICON icon, int size, COLORREF background) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(size, size, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    const RECT all{0, 0, size, size};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // EXPECT rather than ASSERT, because a failure still has to reach the clean-up below and the
    // function must return a value.
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
    std::vector<COLORREF> pixels;
    // Row by row from the top, so pixel (x, y) ends up at index y * size + x.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    // The bitmap has to leave the DC first: GDI does not delete one that is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

} // namespace

TEST(IconsTest, TheModulesIconComesFromItsResources) {
    HMODULE self = GetModuleHandleA(nullptr);
    HICON icon = LoadIconA(self, MAKEINTRESOURCEA(IDI_CENTRALALERT));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(self, MAKEINTRESOURCEA(IDI_CENTRALALERT)), icon) << "shared";
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAP bm{};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32) << "the member of the system icon size";
    // GetIconInfo hands out bitmaps that belong to the caller, unlike the shared icon itself,
    // which is not destroyed.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // The 32-pixel member decoded here by hand: 8-bit rows after a 256-colour palette, then
    // the mask, both bottom row first.
    const std::vector<uint8_t> group = Resource(RT_GROUP_ICON, IDI_CENTRALALERT);
    // A 6-byte header, then 14-byte entries with the image's id at offset 12. The second entry's
    // id sits at 6 + 14 + 12 = 32, so two whole entries, 34 bytes, must be there.
    ASSERT_GE(group.size(), 6u + 28u);
    const std::vector<uint8_t> image = Resource(RT_ICON, Word(group.data() + 6 + 14 + 12));
    // Header, palette, pixels and mask: 40 + 1024 + 1024 + 128 = 2216 bytes, which covers every
    // index used in the loop.
    ASSERT_GE(image.size(), 40u + 1024u + 32u * 32u + 4u * 32u);
    const COLORREF background = RGB(9, 99, 199);
    const std::vector<COLORREF> drawn = Drawn(icon, 32, background);
    int opaque = 0, transparent = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Stored rows run upwards, so screen row 0 is read from stored row 31.
            const int row = 31 - y;
            const uint8_t index = image[40 + 1024 + row * 32 + x];
            // One mask bit per pixel, four bytes a row, leftmost pixel in the high bit: x = 10 is
            // bit 5 of byte 1. A set bit lets the background through.
            const bool clear = (image[40 + 1024 + 32 * 32 + row * 4 + x / 8] >> (7 - x % 8)) & 1;
            // Palette entries are four bytes in the order blue, green, red, hence the reversed
            // indices below.
            const uint8_t* quad = image.data() + 40 + 4 * index;
            const COLORREF want = clear ? background : RGB(quad[2], quad[1], quad[0]);
            ASSERT_EQ(drawn[static_cast<size_t>(y) * 32 + x], want) << x << "," << y;
            ++(clear ? transparent : opaque);
        }
    // Both kinds of pixel must occur, or the comparison would say nothing about one of its two
    // branches.
    EXPECT_GT(opaque, 100);
    EXPECT_GT(transparent, 0);
}

TEST(IconsTest, WhatIsNotThereIsRefused) {
    HMODULE self = GetModuleHandleA(nullptr);
    struct Case {
        const char* what;
        HANDLE handle;
        DWORD error;
    };
    SetLastError(0);
    // A braced list is evaluated left to right, so GetLastError runs after the load whose error it
    // records.
    const Case missingIcon{"an icon the module lacks", LoadIconA(self, MAKEINTRESOURCEA(129)),
                           GetLastError()};
    SetLastError(0);
    const Case noCursors{"a module without cursors", LoadCursorA(self, MAKEINTRESOURCEA(128)),
                         GetLastError()};
    SetLastError(0);
    const Case unknownStock{"no such platform icon", LoadIconA(nullptr, MAKEINTRESOURCEA(7)),
                            GetLastError()};
    for (const Case& c : {missingIcon, noCursors, unknownStock}) {
        EXPECT_EQ(c.handle, nullptr) << c.what;
        EXPECT_NE(c.error, 0u) << c.what;
    }
    EXPECT_EQ(missingIcon.error, DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(unknownStock.error, DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    ICONINFO info{};
    SetLastError(0);
    EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(static_cast<uintptr_t>(0x1234)), &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ICON_HANDLE));
}

TEST(IconsTest, ThePlatformsIconsAndCursorsAreDrawnImages) {
    HICON question = LoadIconA(nullptr, IDI_QUESTION);
    HICON hand = LoadIconA(nullptr, IDI_HAND);
    ASSERT_NE(question, nullptr);
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(question, hand);
    // Index 0 of the result is the top left pixel, the corner checked next.
    const std::vector<COLORREF> stop = Drawn(hand, 32, RGB(9, 99, 199));
    EXPECT_EQ(stop[0], RGB(9, 99, 199)) << "the corner lies outside the disc";
    EXPECT_NE(std::count(stop.begin(), stop.end(), RGB(224, 0, 0)), 0) << "a red disc";

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    ICONINFO info{};
    // GetIconInfo takes cursors as well as icons; fIcon tells which it was given.
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(arrow), &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 0u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
}
