// Filling and repainting a tree view and a three-column list view, and sorted inserts into a
// tree: each measured at 100,000 items against the same at 10,000, so that the printed growth
// factor shows whether the cost grows linearly (10 times the items, at most 11 times the time;
// for sorted inserts, which search, at most 12).
#include <commctrl.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Each benchmark builds a popup window, loads it through item messages and forces a synchronous
// paint, so layout and drawing count in the measured time. The insert benchmarks make a new window
// in every iteration and destroy it with the clock stopped; the repaint ones fill a window once,
// before the loop. While they run, the reporter gathers the medians by run name, and main
// afterwards looks them up by name prefix and divides the large time by the small one.
HWND MakeWindow(const char* cls, DWORD style) {
    return CreateWindowExA(0, cls, "", WS_POPUP | WS_VISIBLE | WS_BORDER | style, 0, 0, 300, 400,
                           nullptr, nullptr, nullptr, nullptr);
}

void FillTree(HWND tree, int count) {
    TVINSERTSTRUCTA is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_STATE;
    // The state image index occupies bits 12 to 15, so index 1 is stored as 0x1000; the mask
    // limits the insert to those bits.
    is.item.stateMask = TVIS_STATEIMAGEMASK;
    is.item.state = INDEXTOSTATEIMAGEMASK(1);
    is.item.pszText = const_cast<char*>("message type");
    for (int i = 0; i < count; ++i) {
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is));
    }
}

void FillList(HWND list, int count) {
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>("column");
        column.cx = 90;
        SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    for (int i = 0; i < count; ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        // On a list that starts empty and has no sort style, index i equals the current count, so
        // the row is appended and i still names it in the text messages below.
        item.iItem = i;
        item.pszText = const_cast<char*>("address@example.org");
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // The insert sets only the text of column 0. The other two columns take a message each, so
        // 100,000 rows cost 300,000 messages.
        for (int sub = 1; sub < 3; ++sub) {
            LVITEMA text{};
            text.iSubItem = sub;
            text.pszText = const_cast<char*>("value");
            SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&text));
        }
    }
}

void Repaint(HWND hwnd) {
    // This only marks the client area as dirty; UpdateWindow then sends WM_PAINT directly, so the
    // painting is finished on return without a message loop.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

void BM_TreeInsert(benchmark::State& state) {
    for (auto _ : state) {
        HWND tree = MakeWindow(WC_TREEVIEWA, 0);
        FillTree(tree, static_cast<int>(state.range(0)));
        // The first paint lays out every row, which belongs to the cost of filling.
        UpdateWindow(tree);
        // Freeing the items also takes time that depends on their number, so it is kept out of the
        // fill time.
        state.PauseTiming();
        DestroyWindow(tree);
        state.ResumeTiming();
    }
}
// Several repetitions make the library report a median, which GrowthReporter needs; the fixed
// iteration count becomes a suffix of the run name.
BENCHMARK(BM_TreeInsert)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5);

// Sorted inserts under the root: texts in no particular order (a fixed pseudo-random
// sequence), each going to its place among the root's children, or (second argument 1) texts
// that come in order, each going last.
void BM_TreeSortedInsert(benchmark::State& state) {
    const bool ordered = state.range(1) != 0;
    for (auto _ : state) {
        HWND tree = MakeWindow(WC_TREEVIEWA, 0);
        TVINSERTSTRUCTA is{};
        is.hParent = TVI_ROOT;
        is.hInsertAfter = TVI_SORT;
        is.item.mask = TVIF_TEXT;
        // Restarting from the same seed gives every iteration the same texts.
        uint32_t seed = 12345;
        char text[32];
        for (int64_t i = 0; i < state.range(0); ++i) {
            // Unsigned arithmetic wraps modulo 2^32: the first step gives 3554416254, hence "type
            // d3dc167e". The generator runs through all 2^32 values before repeating, so no text
            // occurs twice.
            seed = seed * 1103515245u + 12345u;
            // Padding to eight digits makes text order equal number order: 9 and 16 become
            // 00000009 and 00000010, whereas a bare "10" would sort before "9".
            std::snprintf(text, sizeof text, "type %08x",
                          ordered ? static_cast<uint32_t>(i) : seed);
            // The tree view keeps its own copy of the text, so one buffer can be rewritten for
            // each item.
            is.item.pszText = text;
            SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is));
        }
        UpdateWindow(tree);
        state.PauseTiming();
        DestroyWindow(tree);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeSortedInsert)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5);

void BM_TreeRepaint(benchmark::State& state) {
    HWND tree = MakeWindow(WC_TREEVIEWA, 0);
    FillTree(tree, static_cast<int>(state.range(0)));
    // Painting once here keeps the initial layout out of the first measured repaint.
    UpdateWindow(tree);
    for (auto _ : state) {
        Repaint(tree);
    }
    DestroyWindow(tree);
}
BENCHMARK(BM_TreeRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_ListInsert(benchmark::State& state) {
    for (auto _ : state) {
        // Without LVS_REPORT the list would open in icon view and not show its columns.
        HWND list = MakeWindow(WC_LISTVIEWA, LVS_REPORT);
        FillList(list, static_cast<int>(state.range(0)));
        UpdateWindow(list);
        state.PauseTiming();
        DestroyWindow(list);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListInsert)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5);

void BM_ListRepaint(benchmark::State& state) {
    HWND list = MakeWindow(WC_LISTVIEWA, LVS_REPORT);
    FillList(list, static_cast<int>(state.range(0)));
    UpdateWindow(list);
    for (auto _ : state) {
        Repaint(list);
    }
    DestroyWindow(list);
}
BENCHMARK(BM_ListRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Keeps the median time per iteration of each benchmark (over its repetitions, which makes
// the factors steady on a busy machine) for the growth factors.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Single repetitions and the other aggregates, such as the mean, are passed over.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // The run name lacks the "_median" ending but keeps arguments and suffixes. The
                // time is in the benchmark's own unit, which cancels out in a ratio of two sizes.
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so whatever is left is reported as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\ngrowth factor of the median times, 100,000 items against 10,000 (goal: at most "
                "11, sorted inserts at most 12):\n");
    auto timeOf = [&](const std::string& prefix) {
        for (const auto& [key, time] : reporter.m_times) {
            // The slash after the prefix keeps "BM_TreeInsert/10000" from matching
            // "BM_TreeInsert/100000/iterations:3", while the equality test covers names without a
            // suffix.
            if (key == prefix || key.rfind(prefix + "/", 0) == 0) {
                return time;
            }
        }
        return 0.0;
    };
    for (const char* name :
         {"BM_TreeInsert", "BM_TreeRepaint", "BM_ListInsert", "BM_ListRepaint"}) {
        const double small = timeOf(std::string(name) + "/10000");
        const double large = timeOf(std::string(name) + "/100000");
        // A benchmark left out by a filter yields 0, so its line is dropped and nothing is divided
        // by zero.
        if (small > 0 && large > 0) {
            std::printf("  %-28s %6.2f\n", name, large / small);
        }
    }
    for (const char* order : {"0", "1"}) {
        const std::string name = "BM_TreeSortedInsert";
        const double small = timeOf(name + "/10000/" + order);
        const double large = timeOf(name + "/100000/" + order);
        if (small > 0 && large > 0) {
            std::printf("  %-28s %6.2f\n",
                        (name + (order[0] == '1' ? " (in order)" : " (shuffled)")).c_str(),
                        large / small);
        }
    }
    return 0;
}
