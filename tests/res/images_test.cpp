// The check-box state strip (bitmap 7000), the icon group (128) and the version block.
#include "restest.h"
#include "resource.h"

#include <gtest/gtest.h>

namespace {

using qx::test::res::Dword;
using qx::test::res::Resource;
using qx::test::res::Word;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// A 4-bit bottom-up DIB as stored in a bitmap resource: header, 16 palette entries, bits.
class StateStrip {
public:
    explicit StateStrip(std::span<const uint8_t> dib) : m_dib(dib) {}

    bool Valid() const {
        return m_dib.size() >= 40 + 64 + 24 * 16 && Dword(m_dib.data()) == 40 && Width() == 48 &&
               Height() == 16 && Word(m_dib.data() + 14) == 4 && Dword(m_dib.data() + 16) == 0;
    }
    int32_t Width() const { return static_cast<int32_t>(Dword(m_dib.data() + 4)); }
    int32_t Height() const { return static_cast<int32_t>(Dword(m_dib.data() + 8)); }

    uint32_t Palette(int index) const {
        const uint8_t* q = m_dib.data() + 40 + 4 * index;
        return static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0];
    }

    // The colour of pixel (x, y) of image `image`, y counted from the top.
    uint32_t Pixel(int image, int x, int y) const {
        const int px = image * 16 + x;
        const uint8_t* row = m_dib.data() + 40 + 64 + 24 * (15 - y);
        const uint8_t byte = row[px / 2];
        return Palette(px % 2 == 0 ? byte >> 4 : byte & 0x0F);
    }

private:
    std::span<const uint8_t> m_dib;
};

TEST(Images, StateStripHasTheStandardPalette) {
    const StateStrip strip(Resource(nullptr, RT_BITMAP, IDB_STATES));
    ASSERT_TRUE(strip.Valid());
    const uint32_t standard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(strip.Palette(i), standard[i]) << "entry " << i;
}

TEST(Images, StateImagesShowNoneUncheckedAndChecked) {
    const StateStrip strip(Resource(nullptr, RT_BITMAP, IDB_STATES));
    ASSERT_TRUE(strip.Valid());

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(strip.Pixel(0, x, y), kWhite) << "image 0 at " << x << "," << y;

    // The frame's outer edge is the rectangle (2,2)-(14,14) without its right and bottom
    // edge, two pixels wide; inside it both images are white except for the cross.
    const struct {
        int x, y;
        uint32_t unchecked, checked;
    } pixels[] = {
        {1, 1, kWhite, kWhite},   {2, 2, kBlack, kBlack},   {13, 13, kBlack, kBlack},
        {14, 14, kWhite, kWhite}, {13, 2, kBlack, kBlack},  {14, 8, kWhite, kWhite},
        {8, 1, kWhite, kWhite},   {8, 3, kBlack, kBlack},   {8, 12, kBlack, kBlack},
        {3, 8, kBlack, kBlack},   {4, 8, kWhite, kWhite},   {11, 8, kWhite, kWhite},
        {4, 4, kWhite, kWhite},   {11, 11, kWhite, kWhite}, {4, 11, kWhite, kWhite},
        {5, 5, kWhite, kBlack},   {10, 10, kWhite, kBlack}, {5, 10, kWhite, kBlack},
        {10, 5, kWhite, kBlack},  {7, 7, kWhite, kBlack},   {8, 7, kWhite, kBlack},
        {6, 5, kWhite, kBlack},   {5, 8, kWhite, kWhite},   {8, 5, kWhite, kWhite},
        {7, 10, kWhite, kWhite},  {10, 7, kWhite, kWhite},
    };
    for (const auto& p : pixels) {
        EXPECT_EQ(strip.Pixel(1, p.x, p.y), p.unchecked) << "image 1 at " << p.x << "," << p.y;
        EXPECT_EQ(strip.Pixel(2, p.x, p.y), p.checked) << "image 2 at " << p.x << "," << p.y;
    }
    // Nothing but black and white is used.
    for (int image = 1; image <= 2; ++image)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t c = strip.Pixel(image, x, y);
                ASSERT_TRUE(c == kWhite || c == kBlack) << image << ":" << x << "," << y;
            }
}

TEST(Images, IconGroupHoldsBothSizes) {
    const auto group = Resource(nullptr, RT_GROUP_ICON, IDI_CENTRALALERT);
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(Word(group.data()), 0);
    EXPECT_EQ(Word(group.data() + 2), 1); // icons, not cursors
    const uint16_t count = Word(group.data() + 4);
    ASSERT_EQ(count, 2);
    ASSERT_GE(group.size(), 6u + 14u * count);

    for (int i = 0; i < count; ++i) {
        const uint8_t* e = group.data() + 6 + 14 * i;
        const int size = i == 0 ? 16 : 32;
        SCOPED_TRACE("image " + std::to_string(size));
        EXPECT_EQ(e[0], size);
        EXPECT_EQ(e[1], size);
        EXPECT_EQ(Word(e + 6), 8); // 256 colours
        const auto image = Resource(nullptr, RT_ICON, Word(e + 12));
        ASSERT_EQ(image.size(), Dword(e + 8));
        ASSERT_GE(image.size(), 40u);
        EXPECT_EQ(Dword(image.data() + 4), static_cast<uint32_t>(size));
        EXPECT_EQ(Dword(image.data() + 8), static_cast<uint32_t>(2 * size)); // colours + mask
        EXPECT_EQ(Word(image.data() + 14), 8);
        // Header, 256 palette entries, 8-bit colour rows and 1-bit mask rows.
        const size_t maskStride = (static_cast<size_t>(size) + 31) / 32 * 4;
        EXPECT_EQ(image.size(), 40 + 1024 + size * size + maskStride * size);
    }
}

TEST(Images, VersionBlockIsPresent) {
    const auto version = Resource(nullptr, RT_VERSION, 1);
    ASSERT_GE(version.size(), 40u + 52u);
    // VS_FIXEDFILEINFO follows the block's header and key; its signature is 0xFEEF04BD.
    EXPECT_EQ(Dword(version.data() + 40), 0xFEEF04BDu);
    EXPECT_EQ(Dword(version.data() + 48), 0x00010000u); // file version 1.0
}

} // namespace
