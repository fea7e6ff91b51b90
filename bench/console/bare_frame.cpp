// The floor of the console benchmark: a bare window-system program that shows one empty
// frame, writes the screen as PNG and exits.   bare_frame FILE.png
#include <windows.h>
#include <qx/display.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_frame FILE.png\n");
        return 2;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BareFrame";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    if (!RegisterClassA(&wc))
        return 1;
    HWND frame = CreateWindowExA(0, "BareFrame", "Bare frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 nullptr, nullptr, nullptr, nullptr);
    if (!frame)
        return 1;
    qxPumpMessages();
    BOOL ok = qxRenderScreenPng(nullptr, argv[1]);
    DestroyWindow(frame);
    return ok ? 0 : 1;
}
