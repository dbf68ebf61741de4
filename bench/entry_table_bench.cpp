// Moving an entry one row up or down: in a list of 100,000 entries against a list of 10, and
// against writing one cell, all in the same run. A move swaps two rows, so its cost must not
// grow with the list.
//
// Target: a move in 100,000 entries within 2 x a move in 10 entries.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/entry_table.h"

namespace {

constexpr double kTargetRatio = 2.0;
double g_small_ns = 0;
double g_large_ns = 0;

// Entries of realistic length, as a load leaves them, with the middle row current.
lomtrak::EntryTable MakeTable(int entries) {
    lomtrak::EntryTable table;
    table.WriteHeadings();
    table.SetRowCount(entries + 1);
    for (int n = 1; n <= entries; ++n) {
        const std::string number = std::to_string(n);
        table.SetCell(lomtrak::kNumber, n, number);
        table.SetCell(lomtrak::kName, n, "Kamera Plze\xF2 n\xE1m\xECst\xED " + number);
        table.SetCell(lomtrak::kPath, n,
                      "http://kamery.example.com/mesto/namesti/snimek_" + number + "_\xA7t.jpg");
        table.SetCell(lomtrak::kCam, n, "1");
        table.SetCell(lomtrak::kFormat, n, "yyyymmdd_hhnnss");
    }
    table.MoveCurrentCell(lomtrak::kPath, entries / 2);
    return table;
}

void BM_MoveRow(benchmark::State& state) {
    lomtrak::EntryTable table = MakeTable(static_cast<int>(state.range(0)));
    const int row = table.Row();
    for (auto _ : state) {
        table.MoveCurrentRow(+1);
        table.MoveCurrentRow(-1);
    }
    if (table.Row() != row) state.SkipWithError("the entry did not come back");
    state.SetItemsProcessed(2 * state.iterations());
}

// The yardstick: a write of one cell, the cheapest change the table reports.
void BM_WriteCell(benchmark::State& state) {
    lomtrak::EntryTable table = MakeTable(static_cast<int>(state.range(0)));
    const std::string a = "http://kamery.example.com/mesto/namesti/snimek_a.jpg";
    const std::string b = "http://kamery.example.com/mesto/namesti/snimek_b.jpg";
    for (auto _ : state) {
        table.SetCell(lomtrak::kPath, table.Row(), a);
        table.SetCell(lomtrak::kPath, table.Row(), b);
    }
    state.SetItemsProcessed(2 * state.iterations());
}

BENCHMARK(BM_MoveRow)->Arg(10)->Arg(100'000);
BENCHMARK(BM_WriteCell)->Arg(100'000);

// Keeps the per-move times of the two list sizes for the verdict.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ns = run.GetAdjustedRealTime() / 2;  // two moves per iteration
            if (run.benchmark_name() == "BM_MoveRow/10") g_small_ns = ns;
            if (run.benchmark_name() == "BM_MoveRow/100000") g_large_ns = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_small_ns > 0 && g_large_ns > 0) {
        const double ratio = g_large_ns / g_small_ns;
        std::printf(
            "move in 100,000 entries: %.1f ns, in 10 entries: %.1f ns, ratio %.2f "
            "(target <= %.1f): %s\n",
            g_large_ns, g_small_ns, ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED");
    }
    return 0;
}
