// The window's device context starts at the window's corner, the client's inside the frame.
#include "recorder.h"

namespace {

uint32_t ScreenPixel(int x, int y) {
    const QXSURFACE* s = qxGetScreenSurface();
    return s->pixels[y * s->stride + x];
}

} // namespace

using WindowDcTest = RecorderTest;

TEST_F(WindowDcTest, WindowDcCoversTheFrameAndClientDcStartsInsideIt) {
    HWND w = Make(nullptr, WS_POPUP | WS_VISIBLE | WS_BORDER, 20, 300, 60, 40);
    qxPumpMessages();
    RECT client;
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    ASSERT_GT(origin.x, 20) << "a bordered window's client area starts inside its frame";

    HDC dc = GetWindowDC(w);
    ASSERT_NE(dc, nullptr);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 59, 39, RGB(255, 0, 0));
    SetPixel(dc, 60, 40, RGB(255, 0, 0)); // outside the window: clipped away
    ReleaseDC(w, dc);
    dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    SetPixel(dc, 0, 0, RGB(0, 255, 0));
    SetPixel(dc, -1, -1, RGB(0, 0, 255)); // the frame: outside the client DC's reach
    ReleaseDC(w, dc);
    qxFlushDisplay();

    EXPECT_EQ(ScreenPixel(20, 300), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(79, 339), 0xFF0000u);
    EXPECT_NE(ScreenPixel(80, 340), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(origin.x, origin.y), 0x00FF00u);
    EXPECT_NE(ScreenPixel(origin.x - 1, origin.y - 1), 0x0000FFu);

    DestroyWindow(w);
    EXPECT_EQ(GetWindowDC(w), nullptr) << "a stale handle gets no device context";
}
