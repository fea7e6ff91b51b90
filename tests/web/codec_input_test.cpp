// Tile encoding and the checks on the page's messages.
#include "browser_input.h"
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

struct DecodedTile {
    TileRect r;
    int encoding;
    std::vector<uint8_t> payload;
};

DecodedTile DecodeOne(const std::string& m, size_t& at) {
    auto u16 = [&](size_t o) {
        return static_cast<uint8_t>(m[o]) | static_cast<uint8_t>(m[o + 1]) << 8;
    };
    DecodedTile t;
    t.r = TileRect{u16(at), u16(at + 2), u16(at + 4), u16(at + 6)};
    t.encoding = static_cast<uint8_t>(m[at + 8]);
    uint32_t length = 0;
    memcpy(&length, m.data() + at + 9, 4);
    at += 13;
    EXPECT_TRUE(
        qx::web::Inflate(m.substr(at, length), static_cast<size_t>(t.r.w) * t.r.h * 4, t.payload));
    at += length;
    return t;
}

TEST(TileCodec, RawFirstThenTheSmallerXorOfAChange) {
    RgbaImage known;
    known.Reset(64, 32);
    std::vector<uint8_t> now(64 * 32 * 4);
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = static_cast<uint8_t>(i * 7 % 251);
    const TileRect all{0, 0, 64, 32};

    std::string first = qx::web::BeginTiles();
    qx::web::AppendTile(first, now, known, false, all);
    qx::web::FinishTiles(first, 1);
    size_t at = 3;
    DecodedTile raw = DecodeOne(first, at);
    EXPECT_EQ(raw.encoding, 0);
    EXPECT_EQ(raw.payload, now);
    EXPECT_EQ(known.bytes, now);

    // One pixel changes: the XOR with what the browser has is nearly all zeros.
    std::vector<uint8_t> changed = now;
    changed[4 * 100] ^= 0xFF;
    std::string second = qx::web::BeginTiles();
    qx::web::AppendTile(second, changed, known, true, all);
    at = 3;
    DecodedTile diff = DecodeOne(second, at);
    EXPECT_EQ(diff.encoding, 1);
    EXPECT_LT(second.size(), first.size() / 4);
    for (size_t i = 0; i < now.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(now[i] ^ diff.payload[i]), changed[i]) << i;
    EXPECT_EQ(known.bytes, changed);
}

TEST(TileCodec, PixelsBecomeOpaqueRgba) {
    const uint32_t pixels[2] = {0x00112233, 0x00FFFFFF};
    uint8_t out[8];
    qx::web::PixelsToRgba(pixels, 2, out);
    const uint8_t want[8] = {0x11, 0x22, 0x33, 255, 255, 255, 255, 255};
    EXPECT_EQ(memcmp(out, want, 8), 0);
}

TEST(DirtyRects, TouchingRectanglesMergeAndALongListStaysSmall) {
    qx::web::DirtyRects d;
    d.Add(TileRect{0, 0, 10, 10});
    d.Add(TileRect{10, 0, 10, 10});
    d.Add(TileRect{100, 100, 5, 5});
    auto rects = d.Take();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].w, 20);
    EXPECT_TRUE(d.Empty());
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
    long long area = 0;
    for (const TileRect& r : d.Take())
        area += static_cast<long long>(r.w) * r.h;
    EXPECT_LT(area, 200);
}

TEST(BrowserInput, MessagesThePageSends) {
    std::string error;
    auto in = qx::web::ParseBrowserInput(R"({"t":"mouse","e":"down","b":2,"x":5,"y":6})", error);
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
    EXPECT_EQ(in->vk, 0x10u);
    EXPECT_FALSE(in->down);
    in = qx::web::ParseBrowserInput(R"({"t":"text","s":"ő\u0007"})", error);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->text, "ő"); // control characters are not typed
    in = qx::web::ParseBrowserInput(R"({"t":"paste","s":"a\tb\nsecond line"})", error);
    ASSERT_TRUE(in);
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
