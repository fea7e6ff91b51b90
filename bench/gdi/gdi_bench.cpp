// GDI benchmarks: a control label drawn with cached glyphs, a solid fill and a bitmap copy,
// each against a plain memset or memcpy of the same framebuffer area.
#include <windows.h>
#include <qx/surface.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Pairs of benchmarks cover the same rectangle of an in-memory framebuffer, one through a GDI call
// on a device context and one through direct memory writes. Each builds its own Screen outside the
// timed loop, so setup is not measured. RatioReporter collects the times by benchmark name, and
// main divides each GDI time by its reference once all have run. A renamed benchmark must be
// renamed in main's pairs too, or its ratio is not printed.
constexpr int kW = 640, kH = 480;

// Members initialize in declaration order: surface takes the address of the pixel buffer and hdc
// that of surface, so they must not be reordered. The destructor body deletes the DC while both
// still exist.
struct Screen {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kW) * kH, 0xC0C0C0);
    qx::Surface surface{pixels.data(), kW, kH, kW};
    HDC hdc = qxCreateSurfaceDC(&surface, 0, 0, nullptr, 0);
    ~Screen() { DeleteDC(hdc); }
};

// The reference for an area: each row filled with memset, as a framebuffer clear would.
void fillRows(Screen& s, const RECT& r, int value) {
    // Right and bottom are exclusive. For kLabel this writes 13 rows of 200 pixels, 800 bytes
    // each, the first at pixel 20 * 640 + 20 = 12,820.
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(&s.pixels[size_t(y) * kW + r.left], value, size_t(r.right - r.left) * 4);
}

const RECT kLabel{20, 20, 220, 33};
const char kText[] = "Üzenetrészletezés küldése";

void BM_Label(benchmark::State& state) {
    Screen s;
    SetBkMode(s.hdc, TRANSPARENT);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    for (auto _ : state) {
        RECT r = kLabel;
        // Text drawn in TRANSPARENT mode leaves the old background, so the fill must come first to
        // wipe the previous round's text. The reference covers only this fill, so the ratio
        // includes the whole cost of the text.
        FillRect(s.hdc, &r, face);
        DrawTextA(s.hdc, kText, -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_Label);

void BM_LabelAreaMemset(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        fillRows(s, kLabel, 0xC0);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_LabelAreaMemset);

// It starts at 0,0, so right and bottom also serve as width and height in the copy benchmarks.
const RECT kForm{0, 0, 474, 254}; // a 316 by 156 dialog-unit form at 8 point

void BM_FillRect(benchmark::State& state) {
    Screen s;
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    for (auto _ : state) {
        FillRect(s.hdc, &kForm, face);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_FillRect);

void BM_FillAreaMemset(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        fillRows(s, kForm, 0xC0);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_FillAreaMemset);

void BM_BitBlt(benchmark::State& state) {
    Screen s;
    HDC mem = CreateCompatibleDC(s.hdc);
    HBITMAP bitmap = CreateCompatibleBitmap(s.hdc, kForm.right, kForm.bottom);
    // A new memory DC holds only a 1 by 1 bitmap; the form-sized one must be selected before it
    // can be the source.
    SelectObject(mem, bitmap);
    for (auto _ : state) {
        BitBlt(s.hdc, 0, 0, kForm.right, kForm.bottom, mem, 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(s.pixels.data());
    }
    // The DC goes first, because a bitmap cannot be deleted while it is selected into a DC.
    DeleteDC(mem);
    DeleteObject(bitmap);
}
BENCHMARK(BM_BitBlt);

void BM_CopyAreaMemcpy(benchmark::State& state) {
    Screen s;
    std::vector<uint32_t> source(size_t(kForm.right) * kForm.bottom);
    for (auto _ : state) {
        // The source rows are packed at 474 pixels while the screen's are 640 apart, so the copy
        // goes row by row, 1,896 bytes each.
        for (int y = 0; y < kForm.bottom; ++y)
            std::memcpy(&s.pixels[size_t(y) * kW], &source[size_t(y) * kForm.right],
                        size_t(kForm.right) * 4);
        benchmark::DoNotOptimize(s.pixels.data());
    }
}
BENCHMARK(BM_CopyAreaMemcpy);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_Label", "BM_LabelAreaMemset"},
        {"BM_FillRect", "BM_FillAreaMemset"},
        {"BM_BitBlt", "BM_CopyAreaMemcpy"},
    };
    std::printf("\nratio, GDI drawing against a plain memset/memcpy of the same area:\n");
    // Both names are checked first, since operator[] would insert a zero for a benchmark that was
    // filtered out.
    for (const auto& [gdi, reference] : pairs)
        if (reporter.m_times.count(gdi) && reporter.m_times.count(reference))
            std::printf("  %-12s %6.2f\n", gdi,
                        reporter.m_times[gdi] / reporter.m_times[reference]);
    return 0;
}
