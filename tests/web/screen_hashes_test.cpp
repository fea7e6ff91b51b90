// The screen's run hashes: what a repaint changed, found without a copy of the screen.
#include "screen_hashes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qx::web::ScreenHashes;
using qx::web::TileRect;

// A screen of 100 x 60 (the last run of a row is 4 pixels) with a little pattern.
struct Screen {
    static constexpr int kWidth = 100, kHeight = 60;
    std::vector<uint32_t> px = std::vector<uint32_t>(kWidth * kHeight);
    Screen() {
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<uint32_t>(i % 7) * 0x00102030u;
    }
    uint32_t& At(int x, int y) { return px[static_cast<size_t>(y) * kWidth + x]; }
};

TEST(ScreenHashes, OnlyWhatChangedInTheRepaintedAreaGoesOut) {
    struct Point {
        int x, y;
    };
    const struct {
        const char* what;
        std::vector<Point> changed;
        TileRect repainted;
        std::vector<TileRect> want;
    } cases[] = {
        {"the same pixels drawn again", {}, {0, 0, 100, 60}, {}},
        {"one pixel: its whole run, its row", {{40, 10}}, {0, 0, 100, 60}, {{32, 10, 32, 1}}},
        {"a change beside the repainted area, in a run it touches",
         {{33, 5}},
         {40, 0, 10, 10},
         {{32, 5, 32, 1}}},
        {"a change in a run the repainted area does not touch", {{10, 5}}, {40, 0, 10, 10}, {}},
        {"the last run of a row is cut to the screen",
         {{99, 59}},
         {96, 50, 4, 10},
         {{96, 59, 4, 1}}},
        {"rows a short gap apart make one band, its columns joined",
         {{1, 20}, {70, 25}},
         {0, 0, 100, 60},
         {{0, 20, 96, 6}}},
        {"rows far apart make two bands",
         {{1, 2}, {1, 40}},
         {0, 0, 100, 60},
         {{0, 2, 32, 1}, {0, 40, 32, 1}}},
        {"an area outside the screen finds nothing", {{0, 0}}, {90, 0, 20, 10}, {}},
    };
    for (const auto& c : cases) {
        Screen s;
        ScreenHashes hashes;
        hashes.Reset(s.px.data(), Screen::kWidth, Screen::kWidth, Screen::kHeight);
        for (const Point& p : c.changed)
            s.At(p.x, p.y) ^= 0x00FFFFFF;
        auto parts = hashes.Update(s.px.data(), Screen::kWidth, c.repainted);
        ASSERT_EQ(parts.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].x, c.want[i].x) << c.what;
            EXPECT_EQ(parts[i].y, c.want[i].y) << c.what;
            EXPECT_EQ(parts[i].w, c.want[i].w) << c.what;
            EXPECT_EQ(parts[i].h, c.want[i].h) << c.what;
        }
        // What was found is known now: the same repaint again finds nothing.
        EXPECT_TRUE(hashes.Update(s.px.data(), Screen::kWidth, c.repainted).empty()) << c.what;
    }
}

TEST(ScreenHashes, TwoAreasSharingARunDoNotHideEachOthersChange) {
    Screen s;
    ScreenHashes hashes;
    hashes.Reset(s.px.data(), Screen::kWidth, Screen::kWidth, Screen::kHeight);
    s.At(34, 3) ^= 1;
    s.At(60, 3) ^= 1;
    // The first area's run also holds the second change: it goes out with the first.
    auto first = hashes.Update(s.px.data(), Screen::kWidth, TileRect{32, 0, 4, 8});
    auto second = hashes.Update(s.px.data(), Screen::kWidth, TileRect{56, 0, 8, 8});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].x, 32);
    EXPECT_EQ(first[0].w, 32);
    EXPECT_TRUE(second.empty());
}

} // namespace
