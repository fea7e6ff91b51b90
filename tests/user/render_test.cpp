// Rendering one window headless: only a window that shows is written, at its own size.
#include "recorder.h"

#include <cstdio>
#include <string>

namespace {

// The width and height in a PNG file's header, or {0, 0} when it cannot be read.
SIZE PngSize(const std::string& path) {
    unsigned char head[24] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return SIZE{0, 0};
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // A file too short to hold the size counts as unreadable, the same as a missing one.
    if (got != sizeof head)
        return SIZE{0, 0};
    // Joins four bytes with the highest first, as PNG stores them: 0, 0, 0, 60 gives 60.
    auto be32 = [&](int at) {
        return LONG(head[at]) << 24 | LONG(head[at + 1]) << 16 | LONG(head[at + 2]) << 8 |
               LONG(head[at + 3]);
    };
    return SIZE{be32(16), be32(20)};
}

} // namespace

using RenderTest = RecorderTest;

TEST_F(RenderTest, OnlyAShowingWindowIsWritten) {
    HWND shown = Make(nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 60, 40);
    HWND hidden = Make(nullptr, WS_POPUP, 10, 10, 60, 40);
    HWND parent = Make(nullptr, WS_POPUP, 100, 100, 60, 40);
    // The child has WS_VISIBLE itself; only its parent keeps it from showing.
    HWND childOfHidden = Make(parent, WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, 1);
    // It covers -500..-440 by -500..-460, so no part of it reaches the screen although it is
    // visible.
    HWND offScreen = Make(nullptr, WS_POPUP | WS_VISIBLE, -500, -500, 60, 40);
    qxPumpMessages();
    const std::string dir = testing::TempDir();

    const std::string good = dir + "/qx_render_shown.png";
    // A file left by an earlier run could otherwise pass for the result of this call.
    std::remove(good.c_str());
    ASSERT_TRUE(qxRenderWindowPng(shown, good.c_str()));
    SIZE size = PngSize(good);
    EXPECT_EQ(size.cx, 60);
    EXPECT_EQ(size.cy, 40);
    std::remove(good.c_str());

    struct Case {
        const char* name;
        HWND hwnd;
    } refused[] = {{"hidden", hidden},
                   {"child of a hidden parent", childOfHidden},
                   {"off the screen", offScreen}};
    for (const Case& c : refused) {
        const std::string path = dir + "/qx_render_refused.png";
        std::remove(path.c_str());
        // Reset so that the code read below has to come from this call and not from the case
        // before.
        SetLastError(0);
        EXPECT_FALSE(qxRenderWindowPng(c.hwnd, path.c_str())) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.name;
        // PngSize gives zero for a missing file but also for one cut short, so this rules out a
        // readable PNG header.
        EXPECT_EQ(PngSize(path).cx, 0) << c.name << ": no file is left";
    }
}
