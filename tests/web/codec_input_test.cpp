// Tile encoding and the checks on the page's messages.
#include "browser_input.h"
#include "display_fixture.h"
#include "dirty_rects.h"
#include "tile_codec.h"

#include <qx/display.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using qx::web::BrowserInput;
using qx::web::RgbaImage;
using qx::web::TileRect;

std::vector<uint8_t> Rgba(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> out(pixels.size() * 4);
    qx::web::PixelsToRgba(pixels.data(), static_cast<int>(pixels.size()), out.data());
    return out;
}

// An area of 256 x 128 in one colour, with a patch of noise at (70, 70).
std::vector<uint32_t> PlainWithPatch() {
    std::vector<uint32_t> px(256 * 128, 0x00C0C0C0);
    for (int y = 70; y < 80; ++y)
        for (int x = 70; x < 80; ++x)
            px[y * 256 + x] = static_cast<uint32_t>(x * 40503u + y * 9973u) & 0xFFFFFF;
    return px;
}

std::string Encode(const std::vector<uint32_t>& px, const TileRect& r, RgbaImage* known,
                   bool xorKnown) {
    std::string m = qx::web::BeginTiles();
    qx::web::FinishTiles(m, qx::web::AppendTiles(m, px.data(), r, known, xorKnown));
    return m;
}

TEST(TileCodec, CellsOfOneColourGoAsFillsAndTheRestAsPixels) {
    const std::vector<uint32_t> px = PlainWithPatch();
    const TileRect area{512, 256, 256, 128}; // where on the screen the area lies
    std::vector<uint8_t> screen(1024 * 512 * 4, 0);
    auto tiles = qx::test::web::ApplyTiles(Encode(px, area, nullptr, false), screen, 1024);

    // The top row of cells is one fill; below, the patch's cell goes as pixels between two
    // fills of the same colour.
    const int fill = static_cast<int>(qx::web::TileEncoding::Fill);
    ASSERT_EQ(tiles.size(), 4u);
    const struct {
        int x, y, w, h, encoding;
    } want[] = {{512, 256, 256, 64, fill},
                {512, 320, 64, 64, fill},
                {576, 320, 64, 64, static_cast<int>(qx::web::TileEncoding::Raw)},
                {640, 320, 128, 64, fill}};
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].r.x, want[i].x) << i;
        EXPECT_EQ(tiles[i].r.y, want[i].y) << i;
        EXPECT_EQ(tiles[i].r.w, want[i].w) << i;
        EXPECT_EQ(tiles[i].r.h, want[i].h) << i;
        EXPECT_EQ(tiles[i].encoding, want[i].encoding) << i;
    }
    const std::vector<uint8_t> rgba = Rgba(px);
    for (int y = 0; y < 128; ++y)
        ASSERT_EQ(memcmp(&screen[(static_cast<size_t>(256 + y) * 1024 + 512) * 4],
                         &rgba[static_cast<size_t>(y) * 256 * 4], 256 * 4),
                  0)
            << "row " << y;
}

TEST(TileCodec, AChangeGoesAsTheSmallerXorWithWhatTheBrowserShows) {
    std::vector<uint32_t> px(96 * 40);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const TileRect all{0, 0, 96, 40};
    RgbaImage known;
    known.Reset(96, 40);
    std::vector<uint8_t> screen(96 * 40 * 4, 0);
    const std::string first = Encode(px, all, &known, false);
    for (const qx::test::web::AppliedTile& t : qx::test::web::ApplyTiles(first, screen, 96))
        EXPECT_EQ(t.encoding, static_cast<int>(qx::web::TileEncoding::Raw));
    EXPECT_EQ(known.bytes, Rgba(px));

    // One pixel changes: the XOR with what the browser has is nearly all zeros.
    px[100] ^= 0xFF;
    const std::string second = Encode(px, all, &known, true);
    for (const qx::test::web::AppliedTile& t : qx::test::web::ApplyTiles(second, screen, 96))
        EXPECT_EQ(t.encoding, static_cast<int>(qx::web::TileEncoding::Xor));
    EXPECT_LT(second.size(), first.size() / 4);
    EXPECT_EQ(screen, Rgba(px));
    EXPECT_EQ(known.bytes, screen);
}

// The source has red in bits 16 to 23 and blue in the lowest byte. Its top byte is 0 here, yet
// alpha comes out as 255.
TEST(TileCodec, PixelsBecomeOpaqueRgba) {
    const uint32_t pixels[2] = {0x00112233, 0x00FFFFFF};
    uint8_t out[8];
    qx::web::PixelsToRgba(pixels, 2, out);
    const uint8_t want[8] = {0x11, 0x22, 0x33, 255, 255, 255, 255, 255};
    EXPECT_EQ(memcmp(out, want, 8), 0);
}

// The first two rectangles share the edge at x = 10 and become one of width 20; the third lies
// apart and stays separate. Take also empties the list.
TEST(DirtyRects, TouchingRectanglesMergeAndALongListStaysSmall) {
    qx::web::DirtyRects d;
    d.Add(TileRect{0, 0, 10, 10});
    d.Add(TileRect{10, 0, 10, 10});
    d.Add(TileRect{100, 100, 5, 5});
    auto rects = d.Take();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].w, 20);
    EXPECT_TRUE(d.Empty());
    // These 40 separate squares exceed the 32 that Take may return, so some have to merge. The
    // right edge of the last one, 785, must still be covered.
    for (int i = 0; i < 40; ++i)
        d.Add(TileRect{i * 20, i * 20, 5, 5});
    rects = d.Take();
    EXPECT_LE(rects.size(), 32u);
    int right = 0;
    for (const TileRect& r : rects)
        right = std::max(right, r.x + r.w);
    EXPECT_EQ(right, 39 * 20 + 5); // nothing is lost by merging
    // A dotted line far from a small change does not make the whole span dirty.
    for (int x = 0; x < 100; x += 2)
        d.Add(TileRect{x, 500, 1, 1});
    d.Add(TileRect{900, 0, 4, 4});
    // The dots merged into one line cover 99 pixels and the far square 16, together 115. One box
    // around both would cover 904 * 501 = 452904.
    long long area = 0;
    for (const TileRect& r : d.Take())
        area += static_cast<long long>(r.w) * r.h;
    EXPECT_LT(area, 200);
}

TEST(BrowserInput, MessagesThePageSends) {
    std::string error;
    auto in = qx::web::ParseBrowserInput(R"({"t":"mouse","e":"down","b":2,"x":5,"y":6})", error);
    // ASSERT rather than EXPECT, because the lines after it dereference the result.
    ASSERT_TRUE(in);
    EXPECT_EQ(in->mouseEvent, static_cast<unsigned>(QX_MOUSE_RIGHTDOWN));
    EXPECT_EQ(in->x, 5);
    in = qx::web::ParseBrowserInput(R"({"t":"mouse","e":"wheel","x":1,"y":2,"d":-120})", error);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->wheel, -120);
    in = qx::web::ParseBrowserInput(R"({"t":"key","code":"KeyA","down":true})", error);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->vk, static_cast<unsigned>('A'));
    in = qx::web::ParseBrowserInput(R"({"t":"key","code":"ShiftRight","down":false})", error);
    ASSERT_TRUE(in);
    // The right Shift key gives the general VK_SHIFT code, not the one for the right side.
    EXPECT_EQ(in->vk, 0x10u);
    EXPECT_FALSE(in->down);
    in = qx::web::ParseBrowserInput(R"({"t":"text","s":"ő\u0007"})", error);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->text, "ő"); // control characters are not typed
    in = qx::web::ParseBrowserInput(R"({"t":"paste","s":"a\tb\nsecond line"})", error);
    ASSERT_TRUE(in);
    // A tab becomes a space, and the pasted text ends at the first line break.
    EXPECT_EQ(in->text, "a b");
    in = qx::web::ParseBrowserInput(R"({"t":"size","w":1280,"h":720})", error);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->kind, BrowserInput::Kind::Size);
    in = qx::web::ParseBrowserInput(R"({"t":"act","id":"w10005"})", error);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->id, "w10005");
}

TEST(BrowserInput, AnythingElseIsRefused) {
    const char* bad[] = {
        "",
        "not json",
        "[1,2]",
        R"({"t":"launch"})",
        R"({"x":1})",
        R"({"t":"mouse","e":"down","b":3,"x":1,"y":1})",
        R"({"t":"mouse","e":"move","x":1,"y":1,"extra":0})",
        R"({"t":"mouse","e":"move","x":1e9,"y":1})",
        // Numbers that are no integers of the range, whatever their JSON type.
        R"({"t":"mouse","e":"move","x":18446744073709551615,"y":1})",
        R"({"t":"mouse","e":"move","x":9223372036854775808,"y":1})",
        R"({"t":"mouse","e":"move","x":4294967297,"y":1})",
        R"({"t":"mouse","e":"move","x":1.5,"y":1})",
        R"({"t":"mouse","e":"move","x":1.0,"y":1})",
        R"({"t":"mouse","e":"move","x":1e2,"y":1})",
        R"({"t":"mouse","e":"move","x":-0.0,"y":1})",
        R"({"t":"mouse","e":"wheel","x":1,"y":1,"d":18446744073709551496})",
        R"({"t":"size","w":18446744073709550000,"h":600})",
        R"({"t":"mouse","e":"move","x":"1","y":1})",
        R"({"t":"mouse","e":"fly","x":1,"y":1})",
        R"({"t":"key","code":"LaunchMail","down":true})",
        R"({"t":"key","code":"KeyA"})",
        R"({"t":"key","code":{"a":1},"down":true})",
        R"({"t":"size","w":10,"h":10})",
        R"({"t":"size","w":100000,"h":600})",
        R"({"t":"focus","id":""})",
        "{\"t\":\"text\",\"s\":\"\xff\xfe\"}",
    };
    for (const char* m : bad) {
        std::string error;
        EXPECT_FALSE(qx::web::ParseBrowserInput(m, error)) << m;
        EXPECT_FALSE(error.empty()) << m;
    }
    std::string error;
    std::string huge = R"({"t":"paste","s":")" + std::string(20000, 'a') + "\"}";
    EXPECT_FALSE(qx::web::ParseBrowserInput(huge, error));
    std::string longText = R"({"t":"text","s":")" + std::string(100, 'a') + "\"}";
    EXPECT_FALSE(qx::web::ParseBrowserInput(longText, error));
}

// VirtualKeyOfCode returns 0 for a code it does not know, so each listed code has to map to
// something else.
TEST(BrowserInput, EveryKnownCodeHasAKey) {
    auto codes = qx::web::KnownKeyCodes();
    EXPECT_GT(codes.size(), 90u);
    for (const std::string& c : codes)
        EXPECT_NE(qx::web::VirtualKeyOfCode(c), 0u) << c;
    EXPECT_EQ(qx::web::VirtualKeyOfCode("F5"), 0x74u);
    EXPECT_EQ(qx::web::VirtualKeyOfCode("Enter"), 0x0Du);
    EXPECT_EQ(qx::web::VirtualKeyOfCode("Nonsense"), 0u);
}

} // namespace
