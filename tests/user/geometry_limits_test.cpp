// Window geometry at the ends of the int range: positions and sizes are held in range and
// point conversions saturate instead of wrapping around.
#include "recorder.h"

#include <climits>

using GeometryLimitsTest = RecorderTest;

TEST_F(GeometryLimitsTest, ExtremePositionsAndSizesKeepRectanglesOrdered) {
    HWND top = Make(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(top, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 50, 50, 1);
    struct Case {
        const char* name;
        int x, y, cx, cy;
    } cases[] = {
        {"near the largest position", INT_MAX - 10, INT_MAX - 10, 100, 100},
        {"largest size", 0, 0, INT_MAX, INT_MAX},
        {"smallest position, largest size", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {"negative size", 5, 5, -50, -50},
    };
    // The same child is moved each time, so every case after the first starts from the rectangle
    // the previous one left.
    for (const Case& c : cases) {
        ASSERT_TRUE(MoveWindow(child, c.x, c.y, c.cx, c.cy, TRUE)) << c.name;
        qxPumpMessages();
        RECT w, client;
        ASSERT_TRUE(GetWindowRect(child, &w));
        ASSERT_TRUE(GetClientRect(child, &client));
        // Plain addition would break this: INT_MAX - 10 plus 100 wraps to a negative right edge,
        // far below left.
        EXPECT_GE(w.right, w.left) << c.name;
        EXPECT_GE(w.bottom, w.top) << c.name;
        EXPECT_GE(client.right, 0) << c.name;
        EXPECT_GE(client.bottom, 0) << c.name;
        // Holds for the first case only: its width of 100 must survive, so the position has to
        // give way. The huge and negative sizes may be changed to fit.
        if (c.cx > 0 && c.cx <= 100) {
            EXPECT_EQ(w.right - w.left, c.cx) << c.name;
        }
    }
    HWND made = Make(nullptr, WS_POPUP, INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX);
    RECT r;
    ASSERT_TRUE(GetWindowRect(made, &r));
    EXPECT_GT(r.right, r.left) << "creation holds the rectangle in range too";
    EXPECT_GT(r.bottom, r.top);
}

TEST_F(GeometryLimitsTest, PointConversionsSaturate) {
    HWND top = Make(nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    POINT p{INT_MAX, INT_MAX};
    // Adding the window's offset of 100 would overflow, so the coordinate stays at the limit.
    ASSERT_TRUE(ClientToScreen(top, &p));
    EXPECT_EQ(p.x, INT_MAX);
    EXPECT_EQ(p.y, INT_MAX);
    p = POINT{INT_MIN, INT_MIN};
    ASSERT_TRUE(ScreenToClient(top, &p));
    EXPECT_EQ(p.x, INT_MIN);
    EXPECT_EQ(p.y, INT_MIN);
    // Each coordinate is handled by itself: the first x stays at INT_MIN, while the second point
    // moves to -99, -98.
    POINT pts[2] = {{INT_MIN, 0}, {1, 2}};
    MapWindowPoints(nullptr, top, pts, 2);
    EXPECT_EQ(pts[0].x, INT_MIN);
    EXPECT_EQ(pts[1].x, 1 - 100) << "ordinary points still move by the offset";
    EXPECT_EQ(pts[1].y, 2 - 100);
}
