// Repainting the page's form (dialog 8073): a full repaint and one check-box toggle, each
// against a plain memset of the same screen area.
#include <windows.h>
#include <qx/display.h>

#include "resource.h"

#include <qx/winres.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The window handles, with the screen rectangles of the form and the check box. The rectangles are
// read once, so the form must not move afterwards.
struct Form {
    HWND parent = nullptr;
    HWND form = nullptr;
    HWND check = nullptr;
    RECT formRect{};
    RECT checkRect{};
    std::vector<uint32_t> copy;
};

// Pixels reported to Sink since BM_Toggle last set this to 0. Overlapping rectangles count in full
// each time.
long g_reportedArea = 0;

void CALLBACK Sink(void*, const RECT* rects, int count) {
    // A rectangle from (10, 10) to (30, 20) adds 20 * 10 = 200.
    for (int i = 0; i < count; ++i)
        g_reportedArea += long(rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
}

INT_PTR CALLBACK FormProc(HWND, UINT m, WPARAM, LPARAM) {
    // TRUE tells the dialog manager that the message is handled, so clicks end here; for all
    // others FALSE leaves the default handling.
    return m == WM_COMMAND;
}

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

Form& TheForm() {
    // Built at the first call and kept for the whole run. After a failure form stays null and
    // later calls do not try again; Ready turns that into a skipped benchmark.
    static Form f = [] {
        Form f;
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "UserBenchParent";
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        RegisterClassA(&wc);
        f.parent = CreateWindowExA(0, "UserBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 700, 400,
                                   nullptr, nullptr, nullptr, nullptr);
        // The compiled template, told not to fail on a control whose class is not there yet
        // (the tree views come with their own library): the rest of the form is measured.
        HMODULE self = GetModuleHandleA(nullptr);
        HRSRC res = FindResourceA(self, MAKEINTRESOURCEA(IDD_MAILNOTIFIER), RT_DIALOG);
        if (!res)
            return f;
        const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(self, res)));
        // The resource itself is read-only, so the style is changed in a copy.
        std::vector<BYTE> tpl(bytes, bytes + SizeofResource(self, res));
        DWORD style;
        // Relies on a plain DLGTEMPLATE, whose first field is the style; an extended template
        // starts with its version and signature instead. memcpy avoids assuming that the bytes are
        // aligned.
        std::memcpy(&style, tpl.data(), sizeof style);
        style |= DS_NOFAILCREATE;
        std::memcpy(tpl.data(), &style, sizeof style);
        f.form = CreateDialogIndirectParamA(self, reinterpret_cast<const DLGTEMPLATE*>(tpl.data()),
                                            f.parent, FormProc, 0);
        if (!f.form)
            return f;
        ShowWindow(f.form, SW_SHOW); // the page's template is not visible by itself
        int controls = 0;
        for (HWND c = GetWindow(f.form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            ++controls;
        std::printf("form: dialog %d with %d of its 15 controls\n", IDD_MAILNOTIFIER, controls);
        f.check = GetDlgItem(f.form, IDC_ENABLED);
        // GetWindowRect gives screen coordinates, which MemsetArea uses directly as positions in
        // the screen surface.
        GetWindowRect(f.form, &f.formRect);
        GetWindowRect(f.check, &f.checkRect);
        qxPumpMessages();
        qxSetDisplaySink(Sink, nullptr);
        return f;
    }();
    return f;
}

void MemsetArea(Form& f, const RECT& r) {
    const QXSURFACE* s = qxGetScreenSurface();
    // Goes row by row, because a row of the area is shorter than the surface's stride. The offset
    // counts pixels but memset counts bytes, so 700 pixels take 2800. Nothing is clipped: r has to
    // lie within the surface.
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(s->pixels + y * s->stride + r.left, 0xC0, size_t(r.right - r.left) * 4);
    benchmark::DoNotOptimize(f.copy.data());
}

bool Ready(benchmark::State& state) {
    // The first call creates the form, and this happens before the timed loop.
    if (TheForm().form)
        return true;
    state.SkipWithError("dialog 8073 cannot be created (is the tree view class registered?)");
    return false;
}

void BM_FullRepaint(benchmark::State& state) {
    if (!Ready(state))
        return;
    Form& f = TheForm();
    for (auto _ : state) {
        // RDW_UPDATENOW paints before the call returns, so the work falls within the iteration;
        // RDW_ALLCHILDREN brings in the controls and RDW_FRAME the non-client area.
        RedrawWindow(f.form, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        qxFlushDisplay();
    }
}
BENCHMARK(BM_FullRepaint);

void BM_FullMemset(benchmark::State& state) {
    if (!Ready(state))
        return;
    Form& f = TheForm();
    for (auto _ : state)
        MemsetArea(f, f.formRect);
}
BENCHMARK(BM_FullMemset);

void BM_Toggle(benchmark::State& state) {
    if (!Ready(state))
        return;
    Form& f = TheForm();
    // Delivers what earlier benchmarks left pending before the count is set to 0, so that only the
    // toggles are counted.
    qxFlushDisplay();
    g_reportedArea = 0;
    for (auto _ : state) {
        // Acts like a user's click, so the time includes the WM_COMMAND sent to FormProc as well
        // as the painting.
        SendMessageA(f.check, BM_CLICK, 0, 0);
        UpdateWindow(f.form);
        qxFlushDisplay();
    }
    long checkArea =
        long(f.checkRect.right - f.checkRect.left) * (f.checkRect.bottom - f.checkRect.top);
    // The average per toggle. A value above checkbox_px means that more than the check box's own
    // rectangle was reported.
    state.counters["reported_px"] = double(g_reportedArea) / double(state.iterations());
    state.counters["checkbox_px"] = double(checkArea);
}
BENCHMARK(BM_Toggle);

void BM_ToggleMemset(benchmark::State& state) {
    if (!Ready(state))
        return;
    Form& f = TheForm();
    for (auto _ : state)
        MemsetArea(f, f.checkRect);
}
BENCHMARK(BM_ToggleMemset);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Skipped benchmarks carry an error and stay out of the map, so main prints them as not
        // measured.
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio, repainting against a plain memset of the same screen area:\n");
    const char* pairs[][2] = {{"BM_FullRepaint", "BM_FullMemset"},
                              {"BM_Toggle", "BM_ToggleMemset"}};
    for (auto& p : pairs) {
        // find adds no entry for a missing name, and the test on b keeps a zero time from being
        // the divisor.
        auto a = reporter.times.find(p[0]), b = reporter.times.find(p[1]);
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
            std::printf("  %-16s %8.2f\n", p[0], a->second / b->second);
        else
            std::printf("  %-16s (not measured)\n", p[0]);
    }
    benchmark::Shutdown();
    return 0;
}
