// Sorting a three-column report list of random texts by one column (CQXReportList::SortRows,
// which moves whole rows through the list's item messages) against std::sort of the same texts
// with their row indices, the least any comparison sort of those texts costs. Each is measured
// at 10,000 and 100,000 rows in the same run; printed are the ratio at 100,000 rows (goal: at
// most 3), the growth of each from 10,000 to 100,000 rows (n log n gives 12.5; goal: at most
// 12 for the list), and how the sort compares with moving each row once through the list.
#include <CQXReportList.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kColumns = 3;

// Rows of random lower-case texts of 6 to 12 letters, the same for the same row count.
std::vector<std::vector<std::string>> RandomRows(int count) {
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_int_distribution<int> length(6, 12);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(count));
    for (auto& row : rows) {
        for (int c = 0; c < kColumns; ++c) {
            std::string text(static_cast<size_t>(length(random)), ' ');
            for (char& ch : text)
                ch = static_cast<char>(letter(random));
            row.push_back(std::move(text));
        }
    }
    return rows;
}

// A top-level window holding a list with three columns.
class ListHost {
public:
    ListHost() {
        m_frame.CreateEx(0, nullptr, "sort benchmark", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                         nullptr, nullptr);
        m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &m_frame, 1);
        for (int c = 0; c < kColumns; ++c)
            m_list.InsertColumn(c, "column", LVCFMT_LEFT, 120);
    }
    ~ListHost() {
        m_frame.DestroyWindow();
        AfxDeleteTempMaps();
    }
    CQXReportList& List() { return m_list; }

private:
    CWnd m_frame;
    CQXReportList m_list;
};

// Each benchmark runs at 10,000 and 100,000 rows, once per repetition: one sort of 100,000
// rows takes long enough to measure alone.
void RowCounts(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
}

void Fill(CQXReportList& list, const std::vector<std::vector<std::string>>& rows) {
    list.DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = list.InsertItem(LVIF_TEXT | LVIF_PARAM, static_cast<int>(i),
                                        rows[i][0].c_str(), 0, 0, 0, static_cast<LPARAM>(i));
        for (int c = 1; c < kColumns; ++c)
            list.SetItemText(row, c, rows[i][static_cast<size_t>(c)].c_str());
    }
}

void BM_ReportListSort(benchmark::State& state) {
    const auto rows = RandomRows(static_cast<int>(state.range(0)));
    ListHost host;
    CQXReportList& list = host.List();
    for (auto _ : state) {
        state.PauseTiming();
        Fill(list, rows);
        list.UpdateWindow();
        state.ResumeTiming();
        list.SortRows(1, TRUE, 0, -1);
        // The repaint that follows the sort belongs to it.
        list.UpdateWindow();
    }
}
BENCHMARK(BM_ReportListSort)->Apply(RowCounts);

// Moving every row once through the list's item messages (its image, data, state and texts
// read and written back), the least any sort that moves rows through the list costs; for
// comparison with the sort's swaps.
void BM_RowRewrite(benchmark::State& state) {
    const auto rows = RandomRows(static_cast<int>(state.range(0)));
    ListHost host;
    CQXReportList& list = host.List();
    Fill(list, rows);
    for (auto _ : state) {
        for (int row = 0; row < list.GetItemCount(); ++row) {
            LVITEMA item{};
            item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
            item.stateMask = 0xff0f;
            item.iItem = row;
            list.GetItem(&item);
            for (int c = 0; c < kColumns; ++c)
                list.SetItemText(row, c, list.GetItemText(row, c));
            list.SetItem(&item);
        }
        list.UpdateWindow();
    }
}
BENCHMARK(BM_RowRewrite)->Apply(RowCounts);

void BM_StdSort(benchmark::State& state) {
    const auto rows = RandomRows(static_cast<int>(state.range(0)));
    std::vector<std::pair<std::string, int>> keyed;
    for (size_t i = 0; i < rows.size(); ++i)
        keyed.emplace_back(rows[i][1], static_cast<int>(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto work = keyed;
        state.ResumeTiming();
        std::sort(work.begin(), work.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSort)->Apply(RowCounts);

// Keeps the median processor time of each benchmark over its repetitions: all of it is spent
// on this thread, and neither the median nor processor time suffers much from a busy machine.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_times[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }
    double TimeOf(const std::string& name, int rows) const {
        const std::string prefix = name + "/" + std::to_string(rows) + "/";
        for (const auto& [key, time] : m_times) {
            if (key.rfind(prefix, 0) == 0)
                return time;
        }
        return 0.0;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double list10 = reporter.TimeOf("BM_ReportListSort", 10000);
    const double list100 = reporter.TimeOf("BM_ReportListSort", 100000);
    const double std10 = reporter.TimeOf("BM_StdSort", 10000);
    const double std100 = reporter.TimeOf("BM_StdSort", 100000);
    if (list10 <= 0 || list100 <= 0 || std10 <= 0 || std100 <= 0) {
        std::printf("\nnot every benchmark ran; no ratio\n");
        return 0;
    }
    std::printf("\n100,000 rows: the list's sort takes %.2f times std::sort (goal: at most 3)\n",
                list100 / std100);
    const double rewrite100 = reporter.TimeOf("BM_RowRewrite", 100000);
    if (rewrite100 > 0)
        std::printf("moving each of the 100,000 rows once through the list takes %.2f times "
                    "std::sort; the sort takes %.2f times that\n",
                    rewrite100 / std100, list100 / rewrite100);
    std::printf("growth from 10,000 to 100,000 rows: list %.2f, std::sort %.2f "
                "(n log n: 12.5; goal: at most 12)\n",
                list100 / list10, std100 / std10);
    return 0;
}
